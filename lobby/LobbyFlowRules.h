#pragma once
// The rules of the lobby's flows, as functions of their inputs: what the world map shows on entry
// (the first-run tutorial's steps or the daily return bonus), which offer the lobby opens when it
// schedules one, when the rewarded-video notices come, and the lobby's weekday-event check. The
// lobby (WorldLayerTutorial.cpp, WorldLayerOffers.cpp) calls the same functions.
#include <cstdint>
#include <functional>

// ---- the first-run tutorial ---------------------------------------------------------------------

// The preference that holds the tutorial's progress: 0 (or absent) new player, 1 step 1 done,
// 2 and 3 written by the return-bonus popup (3: steps 2 and 3 done), 4 done; the slot screen's own
// tutorial then writes 5.
inline constexpr const char* kTutorKey = "Tutor";
inline constexpr int kTutorStep1Done = 1;
inline constexpr int kTutorReturnBonusDone = 3;
inline constexpr int kTutorDone = 4;

// The tags of the tutorial's tap catcher: the step it shows.
inline constexpr int kTutorTagStep1 = 1;
inline constexpr int kTutorTagStep4 = 3;
inline constexpr int kTutorTagStep5 = 5;
inline constexpr int kTutorTagStep6 = 6;

// Seconds without a tap before the hint shows.
inline constexpr float kTutorHintSeconds = 10.0f;

enum class WorldEntry {
    TutorialStep1,  // "Tutor" below 3 (an interrupted run starts again here)
    TutorialStep4,  // "Tutor" 3
    ReturnBonus,    // the tutorial is done and today's return bonus is ready
    Nothing,
};

// Whether the daily status marks the day at the index ready (1). The index comes from the server:
// one outside 0 .. days - 1 marks nothing.
bool returnBonusReady(const int32_t* dailyStatus, int days, int dailyIndex);
WorldEntry worldEntryFor(int tutor, const int32_t* dailyStatus, int days, int dailyIndex);

// ---- the lobby's offer --------------------------------------------------------------------------

enum class LobbyOffer {
    None,
    SocialLogin,  // a guest: the social-login bonus offer
    VipStore,     // logged in, on the lightening weekday
    TrioOffer,    // logged in, another day, while a slot screen exists
};

LobbyOffer lobbyOfferFor(bool loggedIn, int weekday, int lighteningWeekday, bool slotScreenExists);

// ---- the rewarded-video notices -----------------------------------------------------------------

// The notice kinds of the video layer.
inline constexpr int kVideoNoticeNone = -1;
inline constexpr int kVideoNoticeUnlocked = 0;
inline constexpr int kVideoNoticeIncreased = 1;

struct VideoCheck {
    int notice = kVideoNoticeNone;
    bool recordLevel = false;  // the level becomes the one last considered
    bool refreshLabels = false;
};

// The once-a-second check: with a video available and a level other than the one last considered,
// the unlock (the lock test differs between the two levels) shows the "unlocked" notice, else a
// grown reward the "increase" notice; either way, and when nothing changed, the level is recorded.
VideoCheck videoCheckFor(bool videoAvailable, int lastLevel, int level, int videoShownTimes, double totalMoneySpent);
// The lobby's video button: a video is available and it is not locked at the level.
bool videoButtonShown(bool videoAvailable, int level, int videoShownTimes, double totalMoneySpent);

// ---- the weekday-event check --------------------------------------------------------------------

enum class DateCheckStep {
    None,
    HighRollerUnlocked,      // the high-roller popup with the raised show index
    LighteningFirstCheck,    // the day's first check: the flag set, the announcement while time is left
    LighteningLaterCheck,    // a later check that day: the counters, the trio offer with a slot screen
    WheelDay,                // the wheel-event popup
    RiverIntro,              // the river how-to face, once per river window
    JackpotFrenzy,           // the jackpot-frenzy popup
};

struct DateCheckFacts {
    int level = 0;            // 0-based
    int worldMode = 0;
    int hrUnlockedShowIdx = 0;
    int weekday = 0;          // 0 Sunday
    int lighteningWeekday = 0;
    int frenzyWeekday = 0;    // GameData::tuesdaySlot
    int saleWeekday = 0;      // GameData::saturdaySlot
    bool dateCheckDone = false;  // the lightening day's first check of the app run has been made
    bool wheelDayTimeLeft = false;
    bool riverDialogShown = false;
    // Asked only when the check comes to the river: it runs the river window's bookkeeping.
    std::function<bool()> riverWindowOpen;
};

// The first step of the check whose condition holds; the rest of the check does not run.
DateCheckStep dateCheckStepFor(const DateCheckFacts& facts);

// ---- the special offers -------------------------------------------------------------------------

// The happy-hour offer is shown while the counter is at most 1.
bool happyOfferDue(int happyOfferCounter);
// The starter offer is shown on days other than the sale and lightening weekdays.
bool starterOfferDue(int weekday, int saleWeekday, int lighteningWeekday);
