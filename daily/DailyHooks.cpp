// The progression screens' part of the game state's hooks: the achievements test that the profile
// restore asks before it unlocks a high-roller machine.
#include "daily/AchievementsLayer.h"
#include "state/ProfileSync.h"

namespace {

[[maybe_unused]] const bool kHooksFilled = [] {
    setAchievementDoneFunction(&isAchievementDoneForLevel);
    return true;
}();

}  // namespace
