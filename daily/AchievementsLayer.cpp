#include "daily/AchievementsLayer.h"

int AchievementsLayer::getAchievementDoneCount(int) { return 0; }

AchievementsLayer* AchievementsLayer::createSceneForLocationAndSymbol(int location) {
    return engine::createObject<AchievementsLayer>(location);
}

bool AchievementsLayer::init(int l) {
    if (!ClosingPopupLayer::init()) return false;
    location = l;
    return true;
}
