#include "daily/WheelPopup.h"

#include "slot/GameControllerView.h"
#include "state/CreditLedger.h"
#include "state/GameData.h"
#include "state/ProfileSync.h"

WheelPopup* WheelPopup::create(WheelPopupType type, double win, bool flag) {
    return engine::createObject<WheelPopup>(type, win, flag);
}

bool WheelPopup::init(WheelPopupType t, double w, bool f) {
    if (!ClosingPopupLayer::init()) return false;
    type = t;
    win = w;
    flag = f;
    return true;
}

void WheelPopup::closeAtOnce() {
    retain();
    if (type == kWheelPopupFromSpin && _cData) {
        addCredit(_cData->totalWin, kCreditAddFromSpinWin, 1.0);
        saveUserInfo();
        if (GameControllerView* screen = GameControllerView::getInstance()) screen->switchToStageZero(true);
    }
    reportToOwner(kActionClose);
    removeFromParentAndCleanup(true);
    release();
}
