#pragma once
// A machine's eleven achievements and the popup that lists them. Nothing is stored: each is read
// from the machine's statistics (getMachineWinTimes on its location row) whenever it is asked for,
// as a value map made by makeItem:
//
//   "id" int 0..10, "description" text, "done" int (1 when reached), "all" int (the target),
//   "symbolid" int (the symbol whose picture stands in the text's blank, or -1)
//
// Having all eleven done on a machine is what opens the high-roller machine after it (the slot
// screen's stage check, and the profile restore through isAchievementDoneForLevel below).
//
// The popup (createSceneForLocationAndSymbol) shows one row per achievement with its progress
// towards the target ("%d of %s"); the opener adds it and sets itself as the owner, which is told
// kActionClose once the close animation has run. The popup names the symbol pictures from a list
// of its own and leaves the slot screen's symbol list alone.
#include <string>

#include "catalogue/ActionDelegate.h"
#include "engine/Layer.h"
#include "engine/Value.h"

namespace engine {
class MenuItem;
class ScrollView;
class Sprite;
}  // namespace engine

constexpr int kAchievementCount = 11;

class AchievementsLayer : public engine::Layer {
public:
    // One achievement's value map.
    static engine::ValueMap makeItem(int id, const std::string& description, int done, int all, int symbolid);
    // The eleven achievements of a location row, in list order.
    static engine::ValueVector getAchievements(int row);
    // How many of them are done (0..11).
    static int getAchievementDoneCount(int row);
    // All eleven are done.
    static bool isAchievementDoneForLevel(int row);
    // The progress of achievement `id` on a row (truncated), as its row shows it; 0 for an id
    // outside 0..10.
    static int achievementProgress(int row, int id);

    // The popup of a row (autoreleased).
    static AchievementsLayer* createSceneForLocationAndSymbol(int row);
    using engine::Layer::init;
    bool init(int row);

    // The close button: the close animation, then the owner told kActionClose and the popup gone.
    void onClose(engine::Ref* sender);
    // The shade over the window; a tap on it does nothing.
    void onBackTouch(engine::Ref* sender);

    void setOwner(ActionDelegate* owner) { _owner = owner; }
    ActionDelegate* getOwner() const { return _owner; }

    int location = 0;
    engine::Sprite* panel = nullptr;
    engine::ScrollView* list = nullptr;
    engine::MenuItem* closeButton = nullptr;
    // The symbol frame names by symbol id 0..13.
    static const char* const symbolFrameNames[14];

private:
    void populateList();

    ActionDelegate* _owner = nullptr;
    bool _closing = false;
};

// Whether all achievements of a machine kind are done (on the kind's location row); false for a
// value that is no machine kind. The profile restore asks it, for the machine before a high-roller
// machine, through setAchievementDoneFunction.
bool isAchievementDoneForLevel(int machineKind);
