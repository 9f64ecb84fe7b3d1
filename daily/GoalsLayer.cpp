/*
 * Turns a machine's statistics into a list of goals and pays scratch cards for the levels reached.
 * The static functions compute levels, claims and list order from the statistics and the game
 * data; populateList copies their result into items and builds one row for each. A row's button
 * tag is its index in items, which is how onItemClaim finds the goal that was tapped. A claim
 * changes the game data first and rebuilds the list afterwards, so items is a snapshot that can
 * briefly lag behind the stored claims.
 */
#include "daily/GoalsLayer.h"

#include <cstdio>

#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "daily/DailyWidgets.h"
#include "daily/GoalList.h"
#include "engine/MenuItem.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "state/GameData.h"
#include "state/MachineStats.h"
#include "state/ProfileSync.h"

using namespace engine;

// clang-format off
const GoalLevel goalsTable[kGoalKinds][kGoalLevels] = {
    {{1e4, 1}, {1e5, 2}, {1e6, 3}, {1e7, 4}, {1e8, 6}, {1e9, 8}, {1e10, 10}, {1e11, 20}, {0, 0}},
    {{1e4, 1}, {1e5, 2}, {1e6, 4}, {1e7, 6}, {1e8, 8}, {1e9, 10}, {1e10, 20}, {0, 0}, {0, 0}},
    {{5, 2}, {25, 4}, {125, 6}, {625, 8}, {3125, 10}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
    {{4, 3}, {16, 6}, {64, 9}, {256, 12}, {1024, 15}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
    {{2, 4}, {4, 8}, {8, 12}, {16, 16}, {32, 20}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
};
// clang-format on

namespace {

// The first two formats take a string and the others an int. goalText picks the argument by kind <
// 2, so reordering the kinds means changing that test too.
const char* const kKindTexts[kGoalKinds] = {"Win %s coins", "Invest %s coins", "Get three on a line %d times",
                                            "Get four on a line %d times", "Get five on a line %d times"};

std::string goalText(int kind, int level) {
    const double threshold = goalsTable[kind][level].threshold;
    char text[96];
    if (kind < 2)
        std::snprintf(text, sizeof text, kKindTexts[kind], numberWithCommas(threshold).c_str());
    else
        std::snprintf(text, sizeof text, kKindTexts[kind], static_cast<int>(threshold));
    return text;
}

ValueMap makeItem(int kind, int level, int progress, bool claimed) {
    ValueMap item;
    item["achieveId"] = Value(kind);
    item["level"] = Value(level);
    item["progress"] = Value(progress);
    item["claimed"] = Value(claimed);
    return item;
}

}  // namespace

GoalsLayer* GoalsLayer::sInstance = nullptr;

// Counts entries up to the first zero threshold, giving 8 for kind 0 and 5 for kind 2. The bound
// is tested before the entry is read, so a kind that filled the whole row would not be overrun. An
// unknown kind has no levels.
int GoalsLayer::levelCount(int kind) {
    if (kind < 0 || kind >= kGoalKinds) return 0;
    int n = 0;
    while (n < kGoalLevels && goalsTable[kind][n].threshold != 0) ++n;
    return n;
}

double GoalsLayer::kindValue(int row, int kind) {
    // Indexed by kind, so the order must match the rows of goalsTable.
    static const unsigned int kStat[kGoalKinds] = {kMachineStatWin, kMachineStatInvest, kMachineStatWins3,
                                                   kMachineStatWins4, kMachineStatWins5};
    if (kind < 0 || kind >= kGoalKinds) return 0;
    return getMachineWinTimes(row, -1, kStat[kind]);
}

int GoalsLayer::levelsReached(int row, int kind) {
    const double v = kindValue(row, kind);
    if (v == 0) return 0;
    // Searched from the highest level down, so the first match is the answer. A value of 30 for
    // kind 2 passes 25 but not 125 and gives 2; a value of 3 gives 0.
    for (int i = levelCount(kind) - 1; i >= 0; --i)
        if (v >= goalsTable[kind][i].threshold) return i + 1;
    return 0;
}

// Row 3, level 0, kind 2 gives "3_-1_0_2". Claims are looked up by this exact text, so a changed
// format would make the ones already stored count as uncollected.
std::string GoalsLayer::claimKey(int row, int level, int kind) {
    char key[64];
    std::snprintf(key, sizeof key, "%d_%d_%d_%d", row, -1, level, kind);
    return key;
}

bool GoalsLayer::isClaimed(int row, int level, int kind) {
    // Without game data or a claims map nothing counts as claimed.
    if (!_cData || !_cData->achievementUnlockLvl) return false;
    return valueForKey(*_cData->achievementUnlockLvl, claimKey(row, level, kind)).asBool();
}

ValueVector GoalsLayer::listItems(int row) {
    ValueVector out;
    for (int kind = 0; kind < kGoalKinds; ++kind) {
        const int reached = levelsReached(row, kind);
        for (int level = 0; level < reached; ++level)
            if (!isClaimed(row, level, kind)) out.emplace_back(makeItem(kind, level, 100, false));
    }
    // The count of levels reached is also the index of the next level. The check against
    // levelCount keeps the end marker, whose threshold is 0, out of the division below.
    for (int kind = 0; kind < kGoalKinds; ++kind) {
        const int next = levelsReached(row, kind);
        if (next >= levelCount(kind)) continue;  // every level reached: no next row
        const double progress = kindValue(row, kind) * 100.0 / goalsTable[kind][next].threshold;
        // The cast drops the fraction: 30 of 125 gives 24, and 99.9 stays 99. A level not yet
        // reached therefore doesn't show the 100 that onItemClaim requires.
        out.emplace_back(makeItem(kind, next, static_cast<int>(progress), false));
    }
    for (int kind = 0; kind < kGoalKinds; ++kind) {
        for (int level = 0; level < levelCount(kind); ++level)
            if (isClaimed(row, level, kind)) out.emplace_back(makeItem(kind, level, 100, true));
    }
    return out;
}

// ---- the popup --------------------------------------------------------------------------------

GoalsLayer* GoalsLayer::createGoalsLayerForLocationAndSymbol(int row) {
    GoalsLayer* layer = createObject<GoalsLayer>(row);
    if (layer) sInstance = layer;
    return layer;
}

bool GoalsLayer::init(int row) {
    if (!Layer::init()) return false;
    location = row;
    daily::GoalListFrame frame = daily::buildGoalListFrame(
        this, "goals/goal_header_bar_blue.png", "goals/goal_title_goals.png", 0.72f, 0.06f,
        [this](Ref* sender) { onClose(sender); }, [this](Ref* sender) { onBackTouch(sender); });
    panel = frame.panel;
    list = frame.list;
    closeButton = frame.closeButton;
    populateList();
    return true;
}

void GoalsLayer::onExit() {
    // A newer popup may have taken over the pointer, so it is cleared only while it still refers
    // to this one.
    if (sInstance == this) sInstance = nullptr;
    Layer::onExit();
}

void GoalsLayer::addItem(int kind, int level, int progress, bool claimed) {
    items.emplace_back(makeItem(kind, level, progress, claimed));
}

void GoalsLayer::populateList() {
    items.clear();
    for (const Value& item : listItems(location)) {
        const ValueMap& m = item.asValueMap();
        addItem(valueForKey(m, "achieveId").asInt(), valueForKey(m, "level").asInt(),
                valueForKey(m, "progress").asInt(), valueForKey(m, "claimed").asBool());
    }
    list->removeAllChildrenWithCleanup(true);
    // The pointers in rows refer to the children just removed, so they are dropped at the same
    // time.
    rows.clear();
    const int count = static_cast<int>(items.size());
    for (int i = 0; i < count; ++i) {
        const ValueMap& m = items[static_cast<size_t>(i)].asValueMap();
        const int kind = valueForKey(m, "achieveId").asInt();
        const int level = valueForKey(m, "level").asInt();
        daily::GoalRow row;
        row.text = goalText(kind, level);
        row.font = daily::kArialBlack;
        row.fontSize = 25;
        row.progress = valueForKey(m, "progress").asInt();
        row.reward = static_cast<int>(goalsTable[kind][level].reward);
        row.claimed = valueForKey(m, "claimed").asBool();
        // The index is passed as the tag too, so items and rows must keep the same order until the
        // next rebuild.
        rows.push_back(daily::addGoalRow(list, i, count, row, i, [this](Ref* sender) { onItemClaim(sender); }));
    }
    daily::finishGoalList(list, count);
}

void GoalsLayer::onItemClaim(Ref* sender) {
    Node* button = dynamic_cast<Node*>(sender);
    if (!button || !_cData) return;
    const int index = button->getTag();
    if (index < 0 || static_cast<size_t>(index) >= items.size()) return;
    const ValueMap& m = items[static_cast<size_t>(index)].asValueMap();
    const int kind = valueForKey(m, "achieveId").asInt();
    const int level = valueForKey(m, "level").asInt();
    // Every row's button calls this method, so taps on play and done rows end here.
    if (valueForKey(m, "claimed").asBool() || valueForKey(m, "progress").asInt() != 100) return;
    // The stored claims are asked as well, because the item still reads as unclaimed until the
    // scheduled rebuild; without this a quick second tap would pay again.
    if (isClaimed(location, level, kind)) return;
    if (!_cData->achievementUnlockLvl) _cData->achievementUnlockLvl.emplace();
    (*_cData->achievementUnlockLvl)[claimKey(location, level, kind)] = Value(true);
    // Level 1 of kind 3, for example, adds 6 cards.
    _cData->scratchCount += static_cast<int>(goalsTable[kind][level].reward);
    // Rebuilt after the tap has been handled, so that the tapped button outlives it.
    scheduleOnce([this](float) { populateList(); }, 0.0f, "rebuild");
    // Comes after both the claim and the cards are set, so one save covers the two.
    saveUserInfo();
}

// A tap on the shade deliberately has no effect, so it leaves the popup open.
void GoalsLayer::onBackTouch(Ref*) {}

void GoalsLayer::onClose(Ref*) {
    // Lets only the first tap start the closing, so the owner isn't told twice.
    if (_closing) return;
    _closing = true;
    if (closeButton) closeButton->setEnabled(false);
    daily::closePanelThen(panel, [this] { daily::reportCloseAndLeave(this, _owner); });
}
