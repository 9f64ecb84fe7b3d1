#pragma once
// A machine's achievements. The count of done achievements is what the slot screen's HR-room
// labels and unlocks read; the achievements view is the popup the slot screen opens.
// Until the achievements are built no achievement counts as done and the view closes on its
// first frame, reporting kActionClose (ClosingPopupLayer).
#include "catalogue/ClosingPopupLayer.h"

class AchievementsLayer : public ClosingPopupLayer {
public:
    // The number of the location's achievements that are done (0 until they are built).
    static int getAchievementDoneCount(int location);
    // The achievements view of the location, ready to be added to the slot screen.
    static AchievementsLayer* createSceneForLocationAndSymbol(int location);
    using ClosingPopupLayer::init;
    bool init(int location);

    int location = 0;
};
