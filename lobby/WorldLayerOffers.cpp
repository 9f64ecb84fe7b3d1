// The lobby's offers: the offer it schedules after the return bonus, the teleport popup and the
// social features of a guest, the gift button, the rewarded-video notices, and the weekday-event
// check and special offers that other screens run on the lobby.
#include "catalogue/Globals.h"
#include "daily/HRUILayer.h"
#include "daily/LighteningLayer.h"
#include "daily/RiverUILayer.h"
#include "daily/WheelUILayer.h"
#include "lobby/FacebookInterface.h"
#include "lobby/LobbyFlowRules.h"
#include "lobby/VideoLayer.h"
#include "lobby/WorldLayer.h"
#include "slot/GameControllerView.h"
#include "slot/panels/JackpotPanel.h"
#include "state/GameData.h"
#include "state/MachineStats.h"
#include "state/WeekdayEvents.h"
#include "store/AdsManager.h"
#include "store/MixPanel.h"
#include "store/SpecialOfferLayer.h"
#include "store/TrioOfferLayer.h"
#include "store/VipOfferLayer.h"

using namespace engine;

namespace {

// Event and video popups at 301 draw above store offers at 100 when both are open.
constexpr int kOfferZOrder = 100;
constexpr int kEventPopupZOrder = 301;
constexpr int kVideoZOrder = 301;
constexpr int kGiftOrigin = 5;
constexpr int kTrioFromDateCheck = 2;

// Today's weekday (0 Sunday), the record's local time refreshed.
int today(const GameData& d) {
    if (_cData) updateLocalTime();
    return d.localTime.tm_wday;
}

}  // namespace

// ---- the lobby's offer ----------------------------------------------------------------------------

void WorldLayer::checkFBStatus(int returnValue) {
    GameData& d = data();
    const LobbyOffer offer =
        lobbyOfferFor(fb_log_status, today(d), d.sundaySlot, GameControllerView::getInstance() != nullptr);
    // The counter also rises when no offer is due; only the social login leaves it alone.
    if (offer != LobbyOffer::SocialLogin) d.fbStatusCheckCount += 1;
    switch (offer) {
        case LobbyOffer::SocialLogin:
            if (SpecialOfferLayer* login = SpecialOfferLayer::create(kOfferFacebookLogin, 0)) {
                // The origin the social login carries once accepted.
                login->packIndex = returnValue;
                addChild(login, kOfferZOrder);
            }
            break;
        case LobbyOffer::VipStore:
            if (VipOfferLayer* store = VipOfferLayer::create()) {
                addChild(store, kOfferZOrder);
                MixPanel::sendIAPWindowOpen("in-game, VipOfferNew");
            }
            break;
        case LobbyOffer::TrioOffer:
            if (TrioOfferLayer* trio = TrioOfferLayer::create(0)) {
                addChild(trio, kOfferZOrder);
                MixPanel::sendIAPWindowOpen("in-game, SpecialOfferNew");
            }
            break;
        case LobbyOffer::None:
            break;
    }
}

// A guest is sent to the offer check instead of the gifts. For a signed-in player the origin is
// stored before the gift count is requested.
void WorldLayer::onGiftClick(Ref*) {
    if (!fb_log_status) {
        checkFBStatus(kGiftOrigin);
        return;
    }
    fbIndex = kGiftOrigin;
    getGiftCount(2);
}

// ---- the rewarded-video notices -------------------------------------------------------------------

void WorldLayer::checkVideo(float) {
    GameData& d = data();
    const bool available = AdsManager::isVideoAvailable();
    const VideoCheck check = videoCheckFor(available, d.videoLastLevelIdx, d.level, d.videoShownTimes, d.totalMoneySpent);
    if (check.refreshLabels) updateAllLabels();
    if (check.notice != kVideoNoticeNone) {
        if (VideoLayer* notice = VideoLayer::createVideoLayer(check.notice)) addChild(notice, kVideoZOrder);
    }
    if (check.recordLevel) d.videoLastLevelIdx = d.level;
    // Has to stay last: updateAllLabels above may already have set the button's visibility by a
    // rule that ignores shown times and money spent, and this result replaces it.
    if (videoButton) videoButton->setVisible(videoButtonShown(available, d.level, d.videoShownTimes, d.totalMoneySpent));
}

// ---- the weekday-event check ----------------------------------------------------------------------

void WorldLayer::checkDate() {
    GameData& d = data();
    DateCheckFacts facts;
    facts.level = d.level;
    facts.worldMode = d.worldMode;
    facts.hrUnlockedShowIdx = d.hrUnlockedShowIdx;
    facts.weekday = today(d);
    facts.lighteningWeekday = d.sundaySlot;
    facts.frenzyWeekday = d.tuesdaySlot;
    facts.saleWeekday = d.saturdaySlot;
    facts.dateCheckDone = d.dateCheckDone;
    facts.wheelDayTimeLeft = wheelDaySecondsLeft() > 0;
    facts.riverDialogShown = d.riverDialogShown != 0;
    // Passed as a function, so the river time is computed only if the rules ask for it.
    facts.riverWindowOpen = [] { return riverSecondsLeft() > 0; };

    switch (dateCheckStepFor(facts)) {
        case DateCheckStep::HighRollerUnlocked:
            // Raised before the popup is made, so the popup receives the new number: a stored 0
            // opens popup 1.
            d.hrUnlockedShowIdx += 1;
            if (HRUILayer* popup = HRUILayer::createHRUILayer(d.hrUnlockedShowIdx)) {
                popup->setOwner(this);
                addChild(popup, kEventPopupZOrder);
            }
            break;
        case DateCheckStep::LighteningFirstCheck:
            // Marked done even when no lightening time is left, so the first check is used up
            // without a popup.
            d.dateCheckDone = true;
            if (lighteningSecondsLeft() > 0) {
                if (LighteningLayer* popup = LighteningLayer::createLighteningLayer()) {
                    popup->setOwner(this);
                    addChild(popup, kEventPopupZOrder);
                    popup->setScale(fScaleY);
                }
            }
            break;
        case DateCheckStep::LighteningLaterCheck:
            d.fbStatusCheckCount += 1;
            if (GameControllerView::getInstance()) {
                if (TrioOfferLayer* trio = TrioOfferLayer::create(kTrioFromDateCheck)) {
                    trio->setOwner(this);
                    addChild(trio, kOfferZOrder);
                    MixPanel::sendIAPWindowOpen("in-game, TrioOfferNew");
                }
            }
            // Both counters of this step rise even outside a game view, where no offer is opened.
            d.iapOpenTimes += 1;
            break;
        case DateCheckStep::WheelDay:
            if (WheelUILayer* popup = WheelUILayer::createWheelUILayer(2)) {
                popup->setOwner(this);
                addChild(popup, kEventPopupZOrder);
            }
            break;
        case DateCheckStep::RiverIntro:
            d.riverDialogShown = 1;
            if (RiverUILayer* popup = RiverUILayer::createRiverUILayer(kRiverIntro)) {
                popup->delegate = this;
                addChild(popup, kEventPopupZOrder);
            }
            break;
        case DateCheckStep::JackpotFrenzy:
            if (JackpotFrenzy* popup = JackpotFrenzy::createFrenzy()) {
                popup->owner = this;
                addChild(popup, kOfferZOrder);
            }
            break;
        case DateCheckStep::None:
            break;
    }
}

// ---- the special offers ---------------------------------------------------------------------------

bool WorldLayer::checkSpecialOfferHappy() {
    GameData& d = data();
    if (!happyOfferDue(d.happyOfferCounter)) return false;
    if (SpecialOfferLayer* offer = SpecialOfferLayer::create(kOfferHappy, 0)) addChild(offer, kOfferZOrder);
    d.happyOfferCounter += 1;
    MixPanel::sendIAPWindowOpen("in-game, HappyOfferNew");
    return true;
}

// Depends on the weekday alone and records nothing, so each call on a due day offers it again.
void WorldLayer::checkSpecialOfferStarter() {
    GameData& d = data();
    if (!starterOfferDue(today(d), d.saturdaySlot, d.sundaySlot)) return;
    if (SpecialOfferLayer* offer = SpecialOfferLayer::create(kOfferStarter, 0)) addChild(offer, kOfferZOrder);
    MixPanel::sendIAPWindowOpen("in-game, PurchaseCnacelOffer");
}
