/*
 * Rolls, measures and pays the daily quests and shows them in a popup. rollQuest settles the old
 * set, draws one quest per slot from questTable into the profile's questInfo map and saves.
 * Progress is not stored: getQuestPercent compares a live statistic with the stored target, and
 * claiming, sorting and the bars all rely on it. The popup reads the same map, so populateList has
 * to run after a roll or a claim to show the change. Its update rolls a new set when the day runs
 * out.
 */
#include "daily/QuestLayer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "catalogue/AssetAccess.h"
#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/Rules.h"
#include "catalogue/Tables.h"
#include "daily/DailyWidgets.h"
#include "daily/GoalList.h"
#include "engine/Clock.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/Random.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "state/GameData.h"
#include "state/ProfileSync.h"

using namespace engine;

// clang-format off
const double questTable[kQuestSlots][kQuestTableRows][7] = {
    {   // scratch cards used
        {0, 1, 3, 1, 0, 1, 1}, {1, 4, 6, 1, 0, 2, 3}, {2, 8, 10, 1, 0, 4, 5},
        {0, 1, 3, 1, 1, 1, 1}, {1, 4, 6, 1, 1, 2, 3}, {2, 8, 10, 1, 1, 4, 5},
        {0, 1, 3, 1, 2, 1, 1}, {1, 4, 6, 1, 2, 2, 3}, {2, 8, 10, 1, 2, 4, 5},
        {-1, 0, 0, 0, 0, 0, 0},
    },
    {   // coins won or staked on a machine
        {0, 100000, 500000, 10000, -1, 1, 1}, {1, 1000000, 5000000, 100000, -1, 2, 3},
        {2, 10000000, 50000000, 1000000, -1, 4, 5},
        {0, 5000, 25000, 5000, -1, 2, 2}, {1, 50000, 250000, 50000, -1, 3, 4},
        {2, 500000, 2500000, 500000, -1, 5, 6},
        {0, 8000, 40000, 10000, -1, 2, 2}, {1, 80000, 400000, 100000, -1, 3, 4},
        {2, 800000, 4000000, 1000000, -1, 5, 6},
        {-1, 0, 0, 0, 0, 0, 0},
    },
    {   // three, four or five of a kind on a machine
        {0, 6, 15, 1, -1, 1, 1}, {1, 16, 21, 1, 0, 2, 3}, {2, 22, 28, 1, 0, 4, 5},
        {0, 4, 8, 1, 1, 2, 2}, {1, 10, 14, 1, 1, 3, 4}, {2, 16, 20, 1, 1, 5, 6},
        {0, 2, 4, 1, 2, 3, 3}, {1, 6, 8, 1, 2, 4, 5}, {2, 10, 12, 1, 2, 6, 7},
        {0, 3, 5, 1, -1, 1, 1}, {1, 6, 9, 1, 0, 2, 3}, {2, 10, 13, 1, 0, 4, 5},
        {0, 2, 4, 1, 1, 2, 2}, {1, 5, 7, 1, 1, 3, 4}, {2, 8, 10, 1, 1, 5, 6},
        {0, 1, 2, 1, 2, 3, 3}, {1, 3, 4, 1, 2, 4, 5}, {2, 5, 6, 1, 2, 6, 7},
        {-1, 0, 0, 0, 0, 0, 0},
    },
    {   // best ratio, single win or bet on a machine
        {0, 2, 5, 0.1, -1, 1, 1}, {1, 6, 9, 1, 0, 2, 3}, {2, 10, 15, 1, 0, 4, 5},
        {0, 5000, 25000, 500, 1, 1, 1}, {1, 50000, 250000, 5000, 1, 2, 2},
        {2, 500000, 25000000, 10000, 1, 3, 3},
        {0, 5000, 25000, 5000, 1, 2, 2}, {1, 50000, 250000, 25000, 1, 3, 4},
        {2, 500000, 25000000, 50000, 1, 5, 6},
        {-1, 0, 0, 0, 0, 0, 0},
    },
};
// clang-format on

namespace {

constexpr double kQuestDay = 86400.0;

// Creates the map on first use, so null means only that there is no profile and callers may write
// through the pointer.
ValueMap* questInfo() {
    if (!_cData) return nullptr;
    if (!_cData->questInfo) _cData->questInfo.emplace();
    return &*_cData->questInfo;
}

// A missing or wrongly typed "quests" entry reads as no quests. The pointer is good only until
// rollQuest replaces the vector.
const ValueVector* quests() {
    ValueMap* info = questInfo();
    if (!info) return nullptr;
    auto it = info->find("quests");
    if (it == info->end() || !it->second.isVector()) return nullptr;
    return &it->second.asValueVector();
}

std::string claimedKey(int slot) { return "claimed_" + std::to_string(slot); }

// Converting a double outside the int range is undefined in C++, so the limits are tested first:
// 3e9 gives INT32_MAX. NaN fails the first comparison, enters that branch and gives 0.
int truncToInt(double v) {
    if (!(v > -2147483648.0)) return v != v ? 0 : INT32_MIN;
    if (v >= 2147483647.0) return INT32_MAX;
    return static_cast<int>(v);
}

// The statistic a quest counts, read now.
double questValue(int slot, const ValueMap& quest) {
    if (slot == 0) return _cData ? _cData->scratchCountUsed : 0;
    // Table rows come in threes, one per difficulty, so the division yields the kind of goal: in
    // slot 1, row 7 is in group 2 and counts the coins staked.
    const int group = valueForKey(quest, "type").asInt() / 3;
    const int row = valueForKey(quest, "param1").asInt();
    // This test must come before getMachineStats, which creates an entry for whatever row it is
    // asked for.
    if (row < 0 || row >= GameData::kLocationRows) return 0;
    const ValueMap& stats = QuestLayer::getMachineStats(row);
    const char* key = "win";
    if (slot == 1) {
        key = group == 2 ? "invest" : "win";
    } else if (slot == 2) {
        static const char* const kinds[3] = {"3_win_times", "4_win_times", "5_win_times"};
        // Slot 2 has six groups, two runs of three kinds, so group 3 counts three of a kind again.
        // The double modulo keeps the index in 0..2 even for a negative stored type.
        key = kinds[((group % 3) + 3) % 3];
    } else {
        key = group == 0 ? "max_ratio" : group == 1 ? "max_single_win" : "max_bet";
    }
    return valueForKey(stats, key).asDouble();
}

// The first row from 0 that is neither a high-roller row nor unlocked (19 when none of 0..18).
int firstLockedRow() {
    // Reads _cData unchecked; rollQuest calls it only after questInfo has confirmed the profile.
    for (int j = 0; j < 19; ++j) {
        if (!locationTable[j].isHrRow && !_cData->locationUnlocked[j]) return j;
    }
    return 19;
}

// Must choose the same goal per group as questValue, or the text would promise something other
// than what is counted. Only group 0 of slot 3 prints a decimal, since its first row has a target
// step of 0.1. "(MAP)" stays in the text for rowText to replace.
std::string questText(int slot, int row, double X) {
    const int group = row / 3;
    const std::string commas = numberWithCommas(X);
    const long whole = static_cast<long>(X);
    char text[160];
    switch (slot) {
        case 0:
            std::snprintf(text, sizeof text, "Scratch a card %ld times", whole);
            break;
        case 1:
            std::snprintf(text, sizeof text,
                          group == 2 ? "Invest %s in Lucky Challenge wagers on map (MAP)" : "Win %s coin on map (MAP)",
                          commas.c_str());
            break;
        case 2: {
            static const char* const kinds[3] = {"three", "four", "five"};
            std::snprintf(text, sizeof text, "Get %s of a kind %ld times on map (MAP)", kinds[group % 3], whole);
            break;
        }
        default:
            if (group == 0)
                std::snprintf(text, sizeof text, "Win %.1f times your bet on map (MAP)", X);
            else if (group == 1)
                std::snprintf(text, sizeof text, "Win %s in a single spin on map (MAP)", commas.c_str());
            else
                std::snprintf(text, sizeof text, "Place a bet of %s credits or more on map (MAP)", commas.c_str());
            break;
    }
    return text;
}

// A quest's row text: a line break after the last blank at or before position 35 of a longer
// text, and three blanks where the machine's picture goes.
std::string rowText(const std::string& description) {
    std::string text = description;
    if (text.size() > 35) {
        // "Win 1,200,000 in a single spin on map (MAP)" has 43 characters; the last blank up to
        // position 35 is at 33, so the line breaks after "on". The blank is overwritten, which
        // leaves the length unchanged.
        const size_t blank = text.rfind(' ', 35);
        if (blank != std::string::npos) text[blank] = '\n';
    }
    const size_t map = text.find("(MAP)");
    if (map != std::string::npos) text.replace(map, 5, "   ");
    return text;
}

}  // namespace

QuestLayer* QuestLayer::sInstance = nullptr;

double QuestLayer::getTimeToQuestRoll() {
    ValueMap* info = questInfo();
    if (!info) return 0;
    const double last = valueForKey(*info, "last_time").asDouble();
    if (last == 0) return 0;
    // With a last roll at 1,000,000 and the clock at 1,050,000, 36,400 seconds remain.
    return last + kQuestDay - Clock::now();
}

// The index of the terminating row is the count. Every slot needs that row: without it the result
// is 0, and rollQuest would take a modulo by zero.
int QuestLayer::getQuestTypeCount(int slot) {
    if (slot < 0 || slot >= kQuestSlots) return 0;
    for (int row = 0; row < kQuestTableRows; ++row) {
        if (questTable[slot][row][0] == -1.0) return row;
    }
    return 0;
}

// The pointer leads into the stored vector, so it must not be kept across addQuest or rollQuest.
const ValueMap* QuestLayer::questAt(int slot) {
    const ValueVector* list = quests();
    if (!list || slot < 0 || static_cast<size_t>(slot) >= list->size()) return nullptr;
    const Value& quest = (*list)[static_cast<size_t>(slot)];
    return quest.isMap() ? &quest.asValueMap() : nullptr;
}

int QuestLayer::getQuestPercent(int slot) {
    const ValueMap* quest = questAt(slot);
    if (!quest) return 0;
    const double X = valueForKey(*quest, "X").asDouble();
    if (!(X > 0)) return 0;  // a target of 0 from an older profile is never reached
    // Two of three scratch cards give 66. Truncation keeps a quest at 99.9 percent below the 100
    // that claimQuest asks for.
    return truncToInt(questValue(slot, *quest) * 100.0 / X);
}

bool QuestLayer::isQuestClaimed(int slot) {
    ValueMap* info = questInfo();
    return info && valueForKey(*info, claimedKey(slot)).asBool();
}

// Safe to repeat: the flag set after the payment makes the next call return early. Saving is left
// to the caller, so rollQuest can settle all slots with one save.
void QuestLayer::claimQuest(int slot) {
    const ValueMap* quest = questAt(slot);
    if (!quest || isQuestClaimed(slot) || getQuestPercent(slot) < 100) return;
    _cData->scratchCount += truncToInt(valueForKey(*quest, "reward").asDouble());
    (*questInfo())[claimedKey(slot)] = Value(true);
}

// The quest's place in the vector is its slot, so calls must come in slot order on an emptied
// list, as rollQuest makes them.
void QuestLayer::addQuest(const std::string& description, int type, double X, double reward, int rewardType,
                          int param1, int param2) {
    ValueMap* info = questInfo();
    if (!info) return;
    Value& list = (*info)["quests"];
    if (!list.isVector()) list = Value(ValueVector{});
    ValueMap quest;
    quest["description"] = Value(description);
    quest["type"] = Value(type);
    quest["X"] = Value(X);
    quest["reward"] = Value(reward);
    quest["rewardType"] = Value(rewardType);
    quest["param1"] = Value(param1);
    quest["param2"] = Value(param2);
    list.asValueVector().emplace_back(std::move(quest));
}

ValueMap& QuestLayer::getMachineStats(int row) {
    static ValueMap none;
    // Without a profile callers get a shared map, emptied on each such call so that earlier writes
    // to it do not show up.
    if (!_cData) return none = ValueMap{};
    if (!_cData->betStats) _cData->betStats.emplace();
    Value& entry = (*_cData->betStats)[std::to_string(row)];
    // Even a plain read adds the zeroed entry to the profile. Counts start as ints, amounts and
    // ratios as doubles.
    if (!entry.isMap()) {
        ValueMap stats;
        for (const char* key : {"3_win_times", "4_win_times", "5_win_times"}) stats[key] = Value(0);
        for (const char* key : {"win", "invest", "max_single_win", "max_ratio", "max_bet"}) stats[key] = Value(0.0);
        entry = Value(std::move(stats));
    }
    return entry.asValueMap();
}

void QuestLayer::rollQuest() {
    ValueMap* info = questInfo();
    if (!info) return;
    // Finished quests must be paid before the list is replaced below, because their targets and
    // rewards are lost with it.
    for (int slot = 0; slot < kQuestSlots; ++slot) claimQuest(slot);

    Value& timesValue = (*info)["times"];
    if (!timesValue.isNumber()) timesValue = Value(0);
    const int times = timesValue.asInt();
    (*info)["quests"] = Value(ValueVector{});

    const double L = _cData->level;
    for (int slot = 0; slot < kQuestSlots; ++slot) {
        const int count = getQuestTypeCount(slot);
        // While times is at most 1, rows of difficulty 2 are drawn again. The loop can end because
        // every slot also has rows of difficulty 0 and 1.
        int row = static_cast<int>(lrand48() % count);
        while (times <= 1 && questTable[slot][row][0] == 2) row = static_cast<int>(lrand48() % count);
        const double* r = questTable[slot][row];

        double low = r[1], high = r[2];
        const double step = r[3];
        // Only coin amounts exceed 100, so counts and ratios keep their range. Each level adds a
        // tenth of the base: at level 10, 5,000 to 25,000 becomes 10,000 to 50,000.
        if (low > 100) {
            low += L * low / 10;
            high += L * high / 10;
        }
        double X = low;
        // Rounds down to a whole step: in that range with step 5,000, a uniform value of 0.3 gives
        // 22,000 and so a target of 20,000.
        if (low != high) X = std::floor((low + (high - low) * Random::uniform()) / step) * step;
        // Rounding down can reach 0 when the step exceeds the low end: 8,800 with a step of 10,000
        // becomes 0 and is raised to 10,000.
        if (X < step) X = step;

        int rewardType = static_cast<int>(r[4]);
        if (rewardType == -1) rewardType = static_cast<int>(lrand48() % 3);
        const int rewardLow = static_cast<int>(r[5]), rewardHigh = static_cast<int>(r[6]);
        int reward = rewardLow;
        if (rewardHigh != rewardLow) reward = rewardLow + static_cast<int>(lrand48() % (rewardHigh - rewardLow));

        const int j = firstLockedRow();
        // With the first locked row at 4, the draw covers rows 0 to 4, the locked one included.
        // The + 1 also keeps the divisor above zero when row 0 is locked. From 18 on, all 19 rows
        // take part.
        int machine = static_cast<int>(lrand48() % (j <= 17 ? j + 1 : 19));
        // Scratch cards belong to no machine; the -1 also makes populateList leave out the
        // picture.
        if (slot == 0) {
            machine = -1;
            rewardType = 1;
        }
        addQuest(questText(slot, row, X), row, X, reward, rewardType, machine, -1);
    }
    // The flags may be cleared only after the claims at the top, or quests already paid would be
    // paid again.
    for (int slot = 0; slot < kQuestSlots; ++slot) (*info)[claimedKey(slot)] = Value(false);
    (*info)["last_time"] = Value(Clock::now());
    saveUserInfo();
}

// ---- the quest list popup -------------------------------------------------------------------

QuestLayer* QuestLayer::createQuestLayer(int unused) {
    QuestLayer* layer = createObject<QuestLayer>(unused);
    if (layer) sInstance = layer;
    return layer;
}

bool QuestLayer::init(int) {
    if (!Layer::init()) return false;
    daily::GoalListFrame frame = daily::buildGoalListFrame(
        this, "goals/goal_header_bar_orange.png", "goals/goal_title_quests.png", 0.62f, 0.16f,
        [this](Ref* sender) { onClose(sender); }, nullptr);
    panel = frame.panel;
    list = frame.list;
    closeButton = frame.closeButton;
    refreshLabel = daily::addLabelAt(panel, "QUESTS WILL REFRESH IN 00h 00m", daily::kEbrima, 32, Vec2(0.5f, 0.11f));
    // A profile without quests gets its first set here, before the list is filled.
    if (!quests() || quests()->empty()) rollQuest();
    populateList();
    scheduleUpdate();
    return true;
}

void QuestLayer::onExit() {
    // A newer popup may have registered itself meanwhile; its pointer must survive this one's
    // exit.
    if (sInstance == this) sInstance = nullptr;
    Layer::onExit();
}

void QuestLayer::update(float) {
    // Truncation makes the last fraction of a second count as expired. The roll sets a new
    // last_time, so the following frames go back to the countdown: 5,025 seconds show as 1h 23m.
    const int t = truncToInt(getTimeToQuestRoll());
    if (t <= 0) {
        rollQuest();
        populateList();
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "QUESTS WILL REFRESH IN %dh %dm", t / 3600, t / 60 % 60);
    refreshLabel->setString(text);
}

void QuestLayer::populateList() {
    // Removing the children can destroy the row sprites, so the pointers in rows are dropped along
    // with them.
    list->removeAllChildrenWithCleanup(true);
    rows.clear();
    rowSlots.clear();
    const ValueVector* all = quests();
    const int count = all ? static_cast<int>(std::min<size_t>(all->size(), kQuestSlots)) : 0;
    std::vector<int> order;
    // Three passes sort the slots: ready to collect, in progress, claimed, each in slot order. If
    // slot 1 is claimed, slot 2 is at 100 and slots 0 and 3 are below, the order is 2, 0, 3, 1.
    for (int pass = 0; pass < 3; ++pass) {
        for (int slot = 0; slot < count; ++slot) {
            if (!questAt(slot)) continue;
            const bool claimed = isQuestClaimed(slot);
            const int percent = getQuestPercent(slot);
            const int group = claimed ? 2 : percent > 99 ? 0 : 1;
            if (group == pass) order.push_back(slot);
        }
    }
    const int shown = static_cast<int>(order.size());
    for (int i = 0; i < shown; ++i) {
        const int slot = order[static_cast<size_t>(i)];
        const ValueMap& quest = *questAt(slot);
        daily::GoalRow row;
        row.text = rowText(valueForKey(quest, "description").asString());
        row.font = daily::kEbrima;
        row.fontSize = 20;
        row.progress = getQuestPercent(slot);
        row.reward = truncToInt(valueForKey(quest, "reward").asDouble());
        row.claimed = isQuestClaimed(slot);
        // Both the list position and the slot are passed, as sorting makes them differ;
        // onQuestClaim needs the slot and reads it from the button's tag.
        Sprite* back = daily::addGoalRow(list, i, shown, row, slot, [this](Ref* sender) { onQuestClaim(sender); });
        rows.push_back(back);
        rowSlots.push_back(slot);

        const int machine = valueForKey(quest, "param1").asInt();
        if (slot != 0 && machine >= 0 && machine < GameData::kLocationRows) {
            if (Sprite* picture = WorldLoadSprite(characterImagePath(locationIdAt(machine) + 1), machine, false)) {
                const Size p = picture->getContentSize();
                // Cuts a square from the upper middle, both sides taken from the width: a 200 by
                // 300 picture gives 60 by 60 at (70, 30), shown at 24 by 24 after scaling.
                picture->setTextureRect(Rect(p.width * 0.35f, p.height * 0.1f, p.width * 0.3f, p.width * 0.3f));
                picture->setScale(0.4f);
                Label* text = nullptr;
                // Takes the first label among the row's children as the quest text, so this
                // depends on the order in which addGoalRow adds its labels.
                for (Node* child : back->getChildren())
                    if ((text = dynamic_cast<Label*>(child))) break;
                // Aims at the text's bottom right corner, counting from a position at the middle
                // of its left edge. A row without a label falls back to a fixed point.
                const Vec2 end = text ? Vec2(text->getPositionX() + text->getContentSize().width,
                                             text->getPositionY() - text->getContentSize().height / 2)
                                      : Vec2(back->getContentSize().width * 0.6f, back->getContentSize().height * 0.5f);
                picture->setAnchorPoint(Vec2(1, 0));
                picture->setPosition(end);
                back->addChild(picture, 2);
            }
        }
    }
    daily::finishGoalList(list, shown);
}

void QuestLayer::onQuestClaim(Ref* sender) {
    Node* button = dynamic_cast<Node*>(sender);
    if (!button) return;
    const int slot = button->getTag();
    // claimQuest makes the same tests, but stopping here also spares the save when the button is
    // tapped again before the list is rebuilt.
    if (isQuestClaimed(slot) || getQuestPercent(slot) < 100) return;
    claimQuest(slot);
    saveUserInfo();
    // The list is rebuilt after the tap has been handled, so that the tapped button outlives it.
    scheduleOnce([this](float) { populateList(); }, 0.0f, "rebuild");
}

void QuestLayer::onClose(Ref*) {
    // Closing finishes in a callback, so a second call in the meantime must not start it again.
    if (_closing) return;
    _closing = true;
    if (closeButton) closeButton->setEnabled(false);
    daily::closePanelThen(panel, [this] {
        unscheduleUpdate();
        // Removal may release the last reference to the layer, so nothing after it may use a
        // member.
        removeFromParentAndCleanup(true);
    });
}
