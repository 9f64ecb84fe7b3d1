#pragma once
// Program-wide values that the slot screen reads and that other screens fill or read: the XP
// table, the reel-window geometry tables read at start-up, the pending award, the two
// promotion windows that let a player use a locked machine, and the level-up ratio.
#include "engine/Geometry.h"

// ---- XP ------------------------------------------------------------------------------------------

constexpr int kLevelCount = 300;  // level indexes 0..299

// XP needed to finish each level index: the stage length of the level times the highest stake the
// level allows, so that a player betting the top stake rises about once a stage.
extern const double limit_xp[kLevelCount];
// limit_xp of a level index from outside, clamped into 0..299.
double xpNeededForLevel(int level);

// The ratio of the stage length at the last level-up to the configured stage length.
extern double LevelAwardRatio;

// The payout model's flag that a new machine theme has started; sent with the friends-invite
// analytics event. Nothing sets it yet: it stays false.
extern bool bNewThemeStarted;

// The run whose gameCount equals it gets three wilds: a random number modulo 10 drawn at launch;
// -1 (never) until the launch draws it.
extern int firstBigWinIndex;

// ---- reel-window geometry --------------------------------------------------------------------------

// Entries 1..4 by visible row count (entry 0 unused), in window points; filled at start-up from
// "positions.plist" by loadReelGeometry. The slot screen selects the entry of its machine
// (GameControllerView::switchSize).
extern engine::Size symbolSizes[5];
extern double symbolVerticalSpaces[5];
extern double symbolVerticalPlaces[5];
extern engine::Size reelSize;
extern double symbolHorizontalSpace;

// Reads the geometry property list (values in design points of the 1152 x 784 layout), scales it
// by realX / realY and sets the tables above and symbolHorizontalPlace. A missing entry leaves its
// table entry at 0; false when the file cannot be read.
bool loadReelGeometry(const char* file = "positions.plist");

// ---- pending award ---------------------------------------------------------------------------------

// An award that another screen leaves to be paid on the slot screen (GameControllerView::newBBB).
struct NewHabarRecord {
    double amount = 0;
    int flag = 0;
};
extern NewHabarRecord _newHabar;

// ---- promotions on locked machines -----------------------------------------------------------------

// A window in which a locked machine may be played for a number of spins. Restored at start-up
// from the preference dictionaries "volcano" and "underwater"; counted down by the slot screen.
struct PromoRecord {
    bool active = false;
    double start = 0;  // seconds since the epoch
    double end = 0;
    int count = 0;     // spins left
};
extern PromoRecord volcanoPromo;
extern PromoRecord underwaterPromo;
inline constexpr const char* kVolcano = "volcano";
inline constexpr const char* kUnderWater = "underwater";
