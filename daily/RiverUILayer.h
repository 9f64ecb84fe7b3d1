#pragma once
// The river challenge's popup, one class with four faces (RiverType), all about the machine of
// locationIndex:
//
//   kRiverIntro              the how-to of the event (the lobby, the panel's info button)
//   kRiverNewChallenge       "NEW CHALLENGE": the current step, its progress and "???????"
//   kRiverChallengeComplete  "CHALLENGE COMPLETE!": the reached step, its coins and COLLECT
//   kRiverMap                the river board: the ten islands and the boat
//
// Faces 1-3 stand on the board: one island per step (a question mark until it is reached, only
// the current one enabled; a tap on it opens NEW CHALLENGE), the boat at the collected count.
// COLLECT on a reached step claims it once (claimRiverStep), counts the coins down to 0 in 5 s and
// then makes way for the next step's NEW CHALLENGE face; every other button closes the popup.
// A machine with all ten steps collected has no current step: the two challenge faces are not
// made for it (createRiverUILayer answers null).
//
// The opener adds the popup and may set `delegate`; the popup tells it kActionClose when it
// leaves (after the panel's close animation) and then removes itself. The side-feature panel
// (BonusTopPanel) is the usual delegate.
#include <vector>

#include "catalogue/ActionDelegate.h"
#include "daily/RiverRules.h"
#include "engine/Layer.h"
#include "state/NetworkLayer.h"

namespace engine {
class Label;
class MenuItem;
class Sprite;
}  // namespace engine

enum RiverType : int {
    kRiverIntro = 0,
    kRiverNewChallenge = 1,
    kRiverChallengeComplete = 2,
    kRiverMap = 3,
};

class RiverUILayer : public engine::Layer, private NetworkLayer {
public:
    // The popup of a face (autoreleased); null for a challenge face of a machine without a
    // current step (all ten collected, or no machine).
    static RiverUILayer* createRiverUILayer(RiverType kind);
    using engine::Layer::init;
    bool init(RiverType kind);

    // The machine's collected steps, 0..10 (riverDoneCount).
    static int getRiverAchievementDoneCount(int row);
    // Whether the machine reaches the challenge's target (riverChallengeDone).
    static bool isRiverAchivementDone(int row, RiverAchivementType type, int* progress);
    // Pays the machine's step (claimRiverStep): its coins, or 0 when the step is not the current one.
    static double claimRiverReward(int row, int step);

    // ---- buttons ----
    void onHelpOKTouch(engine::Ref* sender);
    void onBackTouch(engine::Ref* sender);
    void onItemTouch(engine::Ref* sender);
    void onChallengeCollectTouch(engine::Ref* sender);
    // Closes the popup (the panel's close animation first, when there is a panel).
    void closePopup();

    // The collect count-down.
    void update(float dt) override;

    // Whether COLLECT has claimed the step (the count-down runs or has run).
    bool hasClaimed() const { return _claimed; }
    bool isClosing() const { return _closing; }

    // The popup's owner, null at creation (set by the opener).
    ActionDelegate* delegate = nullptr;
    RiverType kind = kRiverIntro;
    // The panel carrying the face's texts (null on the board face) and the board (null on the
    // how-to face).
    engine::Sprite* panel = nullptr;
    engine::Sprite* board = nullptr;
    engine::Sprite* boat = nullptr;
    std::vector<engine::MenuItem*> islands;
    engine::MenuItem* okButton = nullptr;     // OK or COLLECT (faces 0-2)
    engine::MenuItem* closeButton = nullptr;
    engine::Label* titleLabel = nullptr;
    engine::Label* challengeLabel = nullptr;
    engine::Label* progressLabel = nullptr;
    engine::Label* rewardLabel = nullptr;
    // The count-down: the coins still to count and the coins per second.
    double amountLeft = 0;
    double amountPerSecond = 0;

private:
    void addBoard(int done);
    void addChallengePanel(int done);
    void addHowToPanel();
    // After the count-down: the next step's face, the owner told, the popup gone.
    void finishCollect();
    void leave();

    bool _claimed = false;
    bool _closing = false;
};
