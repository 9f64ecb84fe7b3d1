/*
 * Decides what the lobby shows next from plain values handed in by the caller, and keeps no state
 * between calls. The tests in each function run in order of priority and the first that holds
 * wins. The video rules build on the lock and reward functions of the lobby rules, and the date
 * check can call back into its caller for the river window.
 */
#include "lobby/LobbyFlowRules.h"

#include "catalogue/Tables.h"
#include "lobby/LobbyRules.h"

bool returnBonusReady(const int32_t* dailyStatus, int days, int dailyIndex) {
    // The range test comes before the read, so a bad index never reaches the array.
    if (!dailyStatus || dailyIndex < 0 || dailyIndex >= days) return false;
    return dailyStatus[dailyIndex] == 1;
}

WorldEntry worldEntryFor(int tutor, const int32_t* dailyStatus, int days, int dailyIndex) {
    if (tutor < kTutorReturnBonusDone) return WorldEntry::TutorialStep1;
    if (tutor == kTutorReturnBonusDone) return WorldEntry::TutorialStep4;
    return returnBonusReady(dailyStatus, days, dailyIndex) ? WorldEntry::ReturnBonus : WorldEntry::Nothing;
}

LobbyOffer lobbyOfferFor(bool loggedIn, int weekday, int lighteningWeekday, bool slotScreenExists) {
    if (!loggedIn) return LobbyOffer::SocialLogin;
    if (weekday == lighteningWeekday) return LobbyOffer::VipStore;
    return slotScreenExists ? LobbyOffer::TrioOffer : LobbyOffer::None;
}

VideoCheck videoCheckFor(bool videoAvailable, int lastLevel, int level, int videoShownTimes, double totalMoneySpent) {
    VideoCheck check;
    if (!videoAvailable || lastLevel == level) return check;
    check.recordLevel = true;
    // With no video shown and nothing spent, going from level -1 to 0 lifts the lock and gives the
    // unlocked notice. Going from 22 to 23 leaves the lock alone but raises the reward from 5,000
    // to 6,000.
    if (videoLockedFor(lastLevel, videoShownTimes, totalMoneySpent) != videoLockedFor(level, videoShownTimes, totalMoneySpent)) {
        check.notice = kVideoNoticeUnlocked;
        check.refreshLabels = true;
    } else if (videoRewardForLevel(lastLevel) != videoRewardForLevel(level)) {
        check.notice = kVideoNoticeIncreased;
    }
    return check;
}

bool videoButtonShown(bool videoAvailable, int level, int videoShownTimes, double totalMoneySpent) {
    return videoAvailable && !videoLockedFor(level, videoShownTimes, totalMoneySpent);
}

DateCheckStep dateCheckStepFor(const DateCheckFacts& f) {
    // The index has to be 1 in the high-roller room and 0 elsewhere.
    if (f.level > 2 && f.hrUnlockedShowIdx == (f.worldMode == kHrRoomWorld ? 1 : 0)) return DateCheckStep::HighRollerUnlocked;
    if (f.weekday == f.lighteningWeekday)
        return f.dateCheckDone ? DateCheckStep::LighteningLaterCheck : DateCheckStep::LighteningFirstCheck;
    if (f.wheelDayTimeLeft) return DateCheckStep::WheelDay;
    // The callback comes last because calling it has effects; testing it first matters because
    // calling an empty std::function throws.
    if (!f.riverDialogShown && f.riverWindowOpen && f.riverWindowOpen()) return DateCheckStep::RiverIntro;
    if (f.weekday == f.frenzyWeekday || f.weekday == f.saleWeekday) return DateCheckStep::JackpotFrenzy;
    return DateCheckStep::None;
}

bool happyOfferDue(int happyOfferCounter) { return happyOfferCounter <= 1; }

bool starterOfferDue(int weekday, int saleWeekday, int lighteningWeekday) {
    return weekday != saleWeekday && weekday != lighteningWeekday;
}
