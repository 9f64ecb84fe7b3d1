/*
 * Holds the table of achievement goals, works out from the machine statistics which are met, and
 * shows them in a popup with a scrolling list. No progress is stored here: achievementProgress()
 * reads the statistic on each call, getAchievements() turns the results into value maps, and both
 * the done count and the list are built on those. init() fills the list once, so an open popup
 * keeps the numbers it opened with.
 */
#include "daily/AchievementsLayer.h"

#include <algorithm>
#include <cstdio>

#include "catalogue/AssetAccess.h"
#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/Rules.h"
#include "daily/DailyWidgets.h"
#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Numbers.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "state/MachineStats.h"

using namespace engine;

namespace {

// One goal, met on a machine once the statistic chosen by kind and symbol reaches the target in
// all.
struct Achievement {
    const char* description;
    int symbol;         // the statistic's symbol (-1: the whole machine)
    unsigned int kind;  // the statistic (MachineStatKind)
    int all;            // the target
    int symbolid;       // the picture in the text, or -1
};

// An entry's index is its id, and descriptionOf() relies on entry 2 being the one with a %s, so
// reordering the table means changing that test too. The wide gap in the "on a line" texts leaves
// room for the symbol picture that populateList() lays over the row.
const Achievement kAchievements[kAchievementCount] = {
    {"Win the jackpot 5 times", 12, kMachineStatWinsAll, 5, 12},
    {"Win free spins 3 times", 10, kMachineStatWinsAll, 3, 10},
    {"Play %s 3 times", 11, kMachineStatWinsAll, 3, 11},
    {"Get 3            on a line", 2, kMachineStatWins3, 20, 2},
    {"Get 4            on a line", 6, kMachineStatWins4, 50, 6},
    {"Get 4            on a line", 8, kMachineStatWins4, 40, 8},
    {"Get 3            on a line", 5, kMachineStatWins3, 200, 5},
    {"Spend 100,000,000 coins", -1, kMachineStatInvest, 100000000, -1},
    {"Get 3            on a line", 0, kMachineStatWins3, 100, 0},
    {"Get 5            on a line", 7, kMachineStatWins5, 8, 7},
    {"Get 3            on a line", 4, kMachineStatWins3, 100, 4},
};

// The bonus game's name of the row's machine, "bonus game" when the list has none.
std::string bonusGameNameOf(int row) {
    const int kind = locationIdAt(row);
    // The range test protects the array index; an empty name falls through to the general wording.
    if (kind >= 0 && kind < kBonusGameNameSlots && !bonusGameNames[kind].empty()) return bonusGameNames[kind];
    return "bonus game";
}

std::string descriptionOf(int row, int id) {
    // Only entry 2 goes through snprintf; the other texts are returned as they are. The buffer
    // cuts a very long name so that the whole text fits in 159 characters.
    if (id != 2) return kAchievements[id].description;
    char text[160];
    std::snprintf(text, sizeof text, kAchievements[id].description, bonusGameNameOf(row).c_str());
    return text;
}

}  // namespace

// Indexed by symbol number from 0, while the numbers inside the names start at 1: symbol 2 is
// "Normal_Objects_Basic_Symbol3_f1".
const char* const AchievementsLayer::symbolFrameNames[14] = {
    "Normal_Objects_Basic_Symbol1_f1",    "Normal_Objects_Basic_Symbol2_f1",    "Normal_Objects_Basic_Symbol3_f1",
    "Normal_Objects_Basic_Symbol4_f1",    "Normal_Objects_Advanced_Symbol5_f1", "Normal_Objects_Advanced_Symbol6_f1",
    "Normal_Objects_Advanced_Symbol7_f1", "Normal_Objects_Advanced_Symbol8_f1", "Normal_Objects_Advanced_Symbol9_f1",
    "Normal_Objects_Wild_f1",             "Normal_Objects_Freespins_Small",     "Normal_Objects_Bonusgame_Pic",
    "Normal_Objects_Jackpot_Pic",         "Normal_Objects_Orb",
};

ValueMap AchievementsLayer::makeItem(int id, const std::string& description, int done, int all, int symbolid) {
    ValueMap item;
    item["id"] = Value(id);
    item["description"] = Value(description);
    item["done"] = Value(done);
    item["all"] = Value(all);
    item["symbolid"] = Value(symbolid);
    return item;
}

int AchievementsLayer::achievementProgress(int row, int id) {
    if (id < 0 || id >= kAchievementCount) return 0;
    const Achievement& a = kAchievements[id];
    // The statistic is brought into int range before it is compared with the int targets, so a
    // total of 3,000,000,000 still counts as past 100,000,000.
    return clampToInt32(getMachineWinTimes(row, a.symbol, a.kind));
}

ValueVector AchievementsLayer::getAchievements(int row) {
    ValueVector items;
    for (int id = 0; id < kAchievementCount; ++id) {
        const Achievement& a = kAchievements[id];
        const bool done = achievementProgress(row, id) >= a.all;
        // "done" is a flag of 0 or 1, not the count reached, which is why populateList() asks
        // achievementProgress() again for its "x of y" text.
        items.emplace_back(makeItem(id, descriptionOf(row, id), done ? 1 : 0, a.all, a.symbolid));
    }
    return items;
}

int AchievementsLayer::getAchievementDoneCount(int row) {
    int count = 0;
    for (const Value& item : getAchievements(row)) count += valueForKey(item.asValueMap(), "done").asInt() != 0;
    return count;
}

// With the eleven goals in the table, more than 10 means all of them: 10 done gives false. The
// limit is a literal and has to change along with the table.
bool AchievementsLayer::isAchievementDoneForLevel(int row) { return getAchievementDoneCount(row) > 10; }

// Takes a machine kind, whereas the static method of the same name takes a row of the location
// list, hence the conversion.
bool isAchievementDoneForLevel(int machineKind) {
    if (machineKind < 0 || machineKind >= kMachineKindCount) return false;
    return AchievementsLayer::isAchievementDoneForLevel(locationIndexForId(machineKind));
}

// ---- the popup -------------------------------------------------------------------------------------

AchievementsLayer* AchievementsLayer::createSceneForLocationAndSymbol(int row) {
    return createObject<AchievementsLayer>(row);
}

bool AchievementsLayer::init(int row) {
    if (!Layer::init()) return false;
    location = row;
    daily::addTouchShield(this, "temno.png", 0, [this](Ref* sender) { onBackTouch(sender); });

    panel = Sprite::create("hr/hr_achievement_back.png");
    panel->setScale(fScaleN);
    panel->setPosition(Vec2(winSize.width / 2, winSize.height / 2));
    addChild(panel, 2);
    // This is the size before scaling, the space in which the panel's children are placed; they
    // inherit fScaleN from the panel.
    const Size s = panel->getContentSize();

    // Together with the position below, the list covers the panel from 4% to 76% of its height,
    // leaving the top free.
    list = ScrollView::create(Size(s.width, s.height * 0.72f));
    list->setDirection(ScrollView::Direction::VERTICAL);
    list->setPosition(Vec2(0, s.height * 0.04f));
    panel->addChild(list, 1);

    closeButton = daily::makeCloseButton([this](Ref* sender) { onClose(sender); });
    closeButton->setAnchorPoint(Vec2(1, 1));
    closeButton->setScale(0.5f);
    closeButton->setPosition(Vec2(s.width * 0.99f, s.height * 0.99f));
    daily::addMenuWith(panel, closeButton, 2);

    // Needs location and list, which are both set above.
    populateList();
    CommonUtiles::animatePopup(panel);
    return true;
}

void AchievementsLayer::populateList() {
    const ValueVector items = getAchievements(location);
    const Size view = list->getViewSize();
    float rowHeight = 0;
    for (int i = 0; i < kAchievementCount; ++i) {
        const ValueMap& item = items[static_cast<size_t>(i)].asValueMap();
        Sprite* back = Sprite::create("hr/hr_achievement_item_back.png");
        const Size r = back->getContentSize();
        rowHeight = r.height;
        back->setAnchorPoint(Vec2::ZERO);
        // y grows upwards, so the first goal gets the highest place: with eleven rows of 80
        // points, row 0 lies at 800 and row 10 at 0.
        back->setPosition(Vec2(view.width * 0.02f, static_cast<float>(kAchievementCount - i - 1) * r.height));
        list->addChild(back);

        Sprite* dot = daily::addSpriteAt(back, "hr/hr_achievement_point.png", Vec2(0.05f, 0.5f));
        daily::addLabelAt(back, valueForKey(item, "description").asString(), daily::kEbrima, 23, Vec2(0.08f, 0.5f),
                          Vec2(0, 0.5f));
        const int symbol = valueForKey(item, "symbolid").asInt();
        // Only symbols 0 to 8 get a picture; the goals with 10, 11, 12 or -1 have no gap in their
        // text for one.
        if (symbol >= 0 && symbol <= 8) {
            Sprite* picture = Sprite::createWithSpriteFrameName(symbolFrameNames[symbol]);
            picture->setScale(0.4f);
            picture->setPosition(Vec2(dot->getPositionX() + 110, r.height * 0.5f));
            back->addChild(picture, 2);
        }
        Sprite* plate = daily::addSpriteAt(back, "hr/hr_achievement_progress.png", Vec2(0.85f, 0.5f));
        const int all = valueForKey(item, "all").asInt();
        // Capped at the target, so 57 wins towards 20 read "20 of 20".
        const int progress = std::min(achievementProgress(location, i), all);
        char text[64];
        std::snprintf(text, sizeof text, "%d of %s", progress, numberWithCommas(all).c_str());
        Label* label = daily::addLabelAt(plate, text, daily::kEbrima, 30, Vec2(0.5f, 0.5f));
        const int length = label->getStringLength();
        // Up to nine characters fit at full scale. "5 of 100,000,000" has 16, so it shrinks to
        // 9/16, about 0.56.
        if (length > 9) label->setScale(9.0f / static_cast<float>(length));
    }
    list->setContentSize(Size(view.width, rowHeight * kAchievementCount));
    // The first achievement at the top of the window.
    list->setContentOffset(list->minContainerOffset());
}

// A touch on the shield ends here without closing the popup.
void AchievementsLayer::onBackTouch(Ref*) {}

void AchievementsLayer::onClose(Ref*) {
    // A second tap during the closing animation must not start it again.
    if (_closing) return;
    _closing = true;
    if (closeButton) closeButton->setEnabled(false);
    daily::closePanelThen(panel, [this] { daily::reportCloseAndLeave(this, _owner); });
}
