// The lobby's daily-bonus answer.

#include <string>

#include "daily/GameServerCalls.h"
#include "engine/HttpClient.h"
#include "engine/MenuItem.h"
#include "engine/UserDefault.h"
#include "lobby/Character.h"
#include "lobby/LobbyRules.h"
#include "lobby/WorldLayer.h"
#include "catalogue/Globals.h"
#include "catalogue/Tables.h"
#include "state/GameData.h"

using namespace engine;

namespace {

// Its presence on the layer tells the code below that the lobby must not be opened yet.
constexpr int kDailyPopupTag = 301;

}  // namespace

void WorldLayer::getDailyBonusResponse(HttpClient*, HttpResponse* response) {
    removeNetworkRequest(response->getHttpRequest());
    // Comes before the answer is looked at, so a failed request does not leave the buttons off.
    enableButtons();

    // An answer is used only when it says it succeeded; each member only when it is present and
    // of its kind.
    GameData& d = data();
    // Without a status the three stored values stay as they were, and the rest of the method still
    // runs.
    if (const auto status = gameserver::readDailyBonusStatus(response->isSucceed() ? response->getResponseDataString() : "")) {
        if (status->dailyStatus) applyDailyStatusText(*status->dailyStatus, d.dailyStatus, GameData::kDailyDays);
        if (status->dailyIndex) d.dailyIndex = *status->dailyIndex;
        if (status->dailyTime) d.dailyTime = *status->dailyTime;
    }

    refreshPlayerPhoto();
    updateAllLabels();

    // A missing key counts as 0, so the icons are left alone until the stored step is 4 or more.
    if (UserDefault::getInstance()->getIntegerForKey("Tutor", 0) > 3) refreshIconStates();

    scheduleUpdate();

    if (!getChildByTag(kDailyPopupTag)) {
        showWorld();
        // Mode 1 asks for the badge on the gift button, not for the gift popup.
        getGiftCount(1);
        if (idolItem) idolItem->setEnabled(true);
    }
}

void WorldLayer::refreshIconStates() {
    const GameData& d = data();
    // Icon i stands for row first + i: in world 1, icon 2 is row kSlotsPerWorld + 2.
    const int first = world() * kSlotsPerWorld;
    for (size_t i = 0; i < characters.size(); ++i) {
        const int row = first + static_cast<int>(i);
        // The range is tested before the row is used as an index. Locked rows keep their present
        // look.
        if (row < 0 || row >= GameData::kLocationRows || !d.locationUnlocked[row]) continue;
        if (row == locationIndex) {
            characters[i]->setActive();
        } else {
            characters[i]->setStatus(kCharacterUnlocked);
            characters[i]->setInActive();
        }
    }
}
