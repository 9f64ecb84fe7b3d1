#pragma once
// A machine's goals: five ladders (coins won, coins staked, three, four and five of a kind on a
// line), each with rising thresholds read from the machine's statistics (getMachineWinTimes on its
// location row, symbol -1). Each level reached can be collected once for scratch cards; the claims
// live in GameData::achievementUnlockLvl under "%d_%d_%d_%d" (row, -1, level, kind).
//
// The popup (createGoalsLayerForLocationAndSymbol) lists first the levels reached and not yet
// collected, then each kind's next level with its progress (none for a kind whose every level is
// reached), then the collected levels. A list item is a value map {"achieveId" kind, "level",
// "progress" percent, "claimed"}.
#include <string>

#include "catalogue/ActionDelegate.h"
#include "engine/Layer.h"
#include "engine/Value.h"

namespace engine {
class MenuItem;
class ScrollView;
class Sprite;
}  // namespace engine

constexpr int kGoalKinds = 5;
constexpr int kGoalLevels = 9;
struct GoalLevel {
    double threshold;  // 0 ends the kind
    double reward;     // scratch cards
};
extern const GoalLevel goalsTable[kGoalKinds][kGoalLevels];

class GoalsLayer : public engine::Layer {
public:
    // The number of levels a kind has (before its end marker).
    static int levelCount(int kind);
    // The levels of a kind reached on a row: the highest level whose threshold the value reaches,
    // plus 1; 0 for a value of 0.
    static int levelsReached(int row, int kind);
    static double kindValue(int row, int kind);
    static std::string claimKey(int row, int level, int kind);
    static bool isClaimed(int row, int level, int kind);
    // The list items of a row in list order.
    static engine::ValueVector listItems(int row);

    // The popup of a row (autoreleased); remembered as the open one until it leaves the scene.
    static GoalsLayer* createGoalsLayerForLocationAndSymbol(int row);
    static GoalsLayer* getInstance() { return sInstance; }
    using engine::Layer::init;
    bool init(int row);
    void onExit() override;

    void addItem(int kind, int level, int progress, bool claimed);
    void populateList();
    // A row's button (tagged with the item's position): collects a reached level once.
    void onItemClaim(engine::Ref* sender);
    void onClose(engine::Ref* sender);
    void onBackTouch(engine::Ref* sender);

    void setOwner(ActionDelegate* owner) { _owner = owner; }

    int location = 0;
    int symbol = -1;
    engine::Sprite* panel = nullptr;
    engine::ScrollView* list = nullptr;
    engine::MenuItem* closeButton = nullptr;
    engine::ValueVector items;
    // The rows' panels in list order.
    std::vector<engine::Sprite*> rows;

private:
    static GoalsLayer* sInstance;
    ActionDelegate* _owner = nullptr;
    bool _closing = false;
};
