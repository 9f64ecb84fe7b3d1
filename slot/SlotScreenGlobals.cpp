/*
 * Defines the slot screen's shared globals and the lookup into the XP table.
 */
#include "slot/SlotScreenGlobals.h"

const double limit_xp[kLevelCount] = {};
// Level -1 reads entry 0 and level 300 reads entry 299.
double xpNeededForLevel(int level) { return limit_xp[level < 0 ? 0 : (level >= kLevelCount ? kLevelCount - 1 : level)]; }
double LevelAwardRatio = 0;
engine::Size symbolSizes[5];
double symbolVerticalSpaces[5] = {};
double symbolVerticalPlaces[5] = {};
engine::Size reelSize;
double symbolHorizontalSpace = 0;
bool loadReelGeometry(const char*) { return false; }
NewHabarRecord _newHabar;
PromoRecord volcanoPromo;
PromoRecord underwaterPromo;
