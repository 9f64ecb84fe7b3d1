#pragma once
// The river-challenge popup with its faces (RiverType), and the queries the slot screen's
// side-feature panel makes of a machine's river challenges.
// Until the popup itself is built it closes on its first frame and reports kActionClose to its
// owner (ClosingPopupLayer); the two queries read the machine's record and statistics.
#include "catalogue/ClosingPopupLayer.h"

enum RiverType : int {
    kRiverIntro = 0,
    kRiverNewChallenge = 1,
    kRiverChallengeComplete = 2,
    kRiverMap = 3,
};

enum RiverAchivementType : int {
    kRiverAchivementTotalA = 0,
    kRiverAchivementTotalB = 1,
    kRiverAchivementJackpotWins = 2,
    kRiverAchivementFreeSpinWins = 3,
    kRiverAchivementWildWinsA = 4,
    kRiverAchivementWildWinsB = 5,
    kRiverAchivementBonusGameWins = 6,
    kRiverAchivementTotalC = 7,
    kRiverAchivementTotalD = 8,
    kRiverAchivementTotalE = 9,
};

class RiverUILayer : public ClosingPopupLayer {
public:
    static RiverUILayer* createRiverUILayer(RiverType kind);
    using ClosingPopupLayer::init;
    bool init(RiverType kind);

    // The challenges the machine of a location row has collected (0..10; 0 for a row without a
    // machine).
    static int getRiverAchievementDoneCount(int location);
    // Whether the machine's statistics reach the target of the challenge; the progress (truncated)
    // goes to progress when it is given. A type outside the table is never done (progress 0).
    static bool isRiverAchivementDone(int location, RiverAchivementType type, int* progress);

    // The popup's owner, null at creation (set by the opener).
    ActionDelegate* delegate = nullptr;
    RiverType kind = kRiverIntro;

protected:
    void closeAtOnce() override;
};
