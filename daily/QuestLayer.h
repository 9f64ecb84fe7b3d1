#pragma once
// The daily quests: four small goals a day, one per slot (0 scratch cards used, 1 coins won or
// staked on a machine, 2 three/four/five of a kind on a machine, 3 a best ratio, single win or
// bet on a machine). A quest at 100 % pays its reward in scratch cards once. Everything lives in
// GameData::questInfo, which travels with the profile:
//
//   "quests"     vector of four quest maps, in slot order:
//                  "description" text ("(MAP)" stands for the machine's picture), "type" the row
//                  drawn from the slot's table (group = type / 3), "X" the target, "reward",
//                  "rewardType" (stored only), "param1" the location row counted (-1 for slot 0),
//                  "param2" -1
//   "times"      int, read by the roll (difficulty-2 rows only once it is above 1)
//   "last_time"  double, seconds since the epoch of the last roll
//   "claimed_0".."claimed_3"  bool
//
// The lobby rolls a new set once a day (getTimeToQuestRoll below 1 s): the roll first pays the
// finished quests of the last set, then draws the new one and uploads the profile. Progress is read
// from running totals at the moment it is asked for: slot 0 counts GameData::scratchCountUsed (all
// its rows say "Scratch a card"), the others the machine's statistics (GameData::betStats).
// A drawn target is never below one step of its row, so no quest has a target of 0.
//
// The quest list popup (createQuestLayer) shows the quests with their bars and collect buttons; it
// rolls when its refresh time runs out.
#include "engine/Layer.h"
#include "engine/Value.h"

#include <string>

namespace engine {
class Label;
class MenuItem;
class ScrollView;
class Sprite;
}  // namespace engine

constexpr int kQuestSlots = 4;
constexpr int kQuestTableRows = 20;
// The quest tables: per slot, rows of {difficulty, target min, target max, target step, reward
// type (-1 drawn), reward min, reward max}; a row whose first value is -1 ends the slot.
extern const double questTable[kQuestSlots][kQuestTableRows][7];

class QuestLayer : public engine::Layer {
public:
    // Seconds until the next roll ("last_time" + 86,400 - now); 0 when no roll was made yet.
    // Below 0 once the day has passed.
    static double getTimeToQuestRoll();
    // Pays the finished quests of the last set, draws a new set and uploads the profile.
    static void rollQuest();
    // Pays the slot's quest when it is at 100 % or more and not yet paid (does not upload).
    static void claimQuest(int slot);
    // The progress of the slot's quest in percent, truncated, not capped; 0 without a quest.
    static int getQuestPercent(int slot);
    static bool isQuestClaimed(int slot);
    // The number of rows of a slot's table (9, 9, 18, 9); 0 outside 0..3.
    static int getQuestTypeCount(int slot);
    static void addQuest(const std::string& description, int type, double X, double reward, int rewardType,
                         int param1, int param2);
    // The statistics map of a location row, created zeroed when missing (and GameData::betStats
    // with it).
    static engine::ValueMap& getMachineStats(int row);
    // The quest of a slot, or null.
    static const engine::ValueMap* questAt(int slot);

    // The quest list popup (autoreleased); remembered as the open one until it leaves the scene.
    static QuestLayer* createQuestLayer(int unused);
    static QuestLayer* getInstance() { return sInstance; }
    using engine::Layer::init;
    bool init(int unused);
    void onExit() override;
    void update(float dt) override;

    // A row's button: claims its slot, uploads the profile and rebuilds the list.
    void onQuestClaim(engine::Ref* sender);
    void onClose(engine::Ref* sender);

    engine::Sprite* panel = nullptr;
    engine::ScrollView* list = nullptr;
    engine::MenuItem* closeButton = nullptr;
    engine::Label* refreshLabel = nullptr;
    // The rows' panels in list order, and the slot each shows.
    std::vector<engine::Sprite*> rows;
    std::vector<int> rowSlots;

private:
    void populateList();
    static QuestLayer* sInstance;
    bool _closing = false;
};
