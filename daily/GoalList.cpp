/*
 * Builds the frame and the stacked rows of a goal list as plain engine nodes and keeps no state
 * between calls. A caller makes the frame once, adds its rows to the frame's list, then calls
 * finishGoalList to size and scroll the content. Rows are placed by their distance from the last
 * one, so addGoalRow and finishGoalList need the same count. A tap reaches the caller through the
 * tag it gave the row's button.
 */
#include "daily/GoalList.h"

#include <cstdio>

#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "daily/DailyWidgets.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/ProgressTimer.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"

using namespace engine;

namespace daily {

namespace {
// Marks the menu inside a row, not the button itself; the button carries the caller's own tag.
constexpr int kRowButtonTag = 7001;
}

GoalListFrame buildGoalListFrame(Layer* layer, const std::string& headerBar, const std::string& title,
                                 float listHeight, float listY, const MenuCallback& onClose,
                                 const MenuCallback& onBack) {
    GoalListFrame frame;
    addTouchShield(layer, "temno.png", 0, onBack);

    frame.panel = Sprite::create("goals/goal_back.png");
    frame.panel->setScale(fScaleN);
    frame.panel->setPosition(Vec2(winSize.width / 2, winSize.height / 2));
    layer->addChild(frame.panel, 2);
    // The unscaled size: children are placed in the panel's own coordinates, so fScaleN must not
    // be applied to them again.
    const Size s = frame.panel->getContentSize();

    Sprite* header = addSpriteAt(frame.panel, headerBar, Vec2(0.5f, 0.94f), 1);
    addSpriteAt(header, title, Vec2(0.5f, 0.5f), 1);
    Sprite* left = addSpriteAt(frame.panel, "goals/goal_decor_left.png", Vec2(0, 1), 2);
    left->setAnchorPoint(Vec2(0, 1));
    Sprite* right = addSpriteAt(frame.panel, "goals/goal_decor_right.png", Vec2(1, 1), 2);
    right->setAnchorPoint(Vec2(1, 1));

    frame.list = ScrollView::create(Size(s.width, s.height * listHeight));
    frame.list->setDirection(ScrollView::Direction::VERTICAL);
    frame.list->setPosition(Vec2(s.width * 0.025f, s.height * listY));
    frame.panel->addChild(frame.list, 1);

    MenuItemImage* close = makeCloseButton(onClose);
    close->setAnchorPoint(Vec2(1, 1));
    close->setScale(0.5f);
    close->setPosition(Vec2(s.width, s.height));
    addMenuWith(frame.panel, close, 3);
    frame.closeButton = close;

    CommonUtiles::animatePopup(frame.panel);
    return frame;
}

Sprite* addGoalRow(ScrollView* list, int index, int count, const GoalRow& row, int tag, const MenuCallback& onTap) {
    Sprite* back = Sprite::create("goals/goal_item_panel.png");
    const Size r = back->getContentSize();
    back->setAnchorPoint(Vec2::ZERO);
    // The y axis points up, so the first row gets the largest offset. With count 3, row 0 sits at
    // two row heights and row 2 at 0.
    back->setPosition(Vec2(0, static_cast<float>(count - index - 1) * r.height));
    list->addChild(back);

    addSpriteAt(back, "bonus_common/gold_point.png", Vec2(0.04f, 0.6f));
    addLabelAt(back, row.text, row.font, row.fontSize, Vec2(0.07f, 0.6f), Vec2(0, 0.5f));
    if (row.progress < 100) {
        Sprite* bar = addSpriteAt(back, "goals/goal_progress_back.png", Vec2(0.4f, 0.2f));
        ProgressTimer* fill = ProgressTimer::create(Sprite::create("goals/goal_progress_fill.png"));
        fill->setType(ProgressTimer::Type::BAR);
        // The midpoint at the left edge and a change rate of 1 in x only make the bar grow from
        // left to right at full height.
        fill->setMidpoint(Vec2(0, 0.5f));
        fill->setBarChangeRate(Vec2(1, 0));
        // A negative percentage is drawn as empty; the enclosing test already keeps the value
        // below 100.
        fill->setPercentage(static_cast<float>(row.progress < 0 ? 0 : row.progress));
        fill->setPosition(Vec2(bar->getContentSize().width / 2, bar->getContentSize().height / 2));
        bar->addChild(fill, 1);
    }
    Sprite* icon = addSpriteAt(back, "goals/goal_reward_2.png", Vec2(0.72f, 0.5f));
    char text[32];
    std::snprintf(text, sizeof text, "%dx", row.reward);
    addLabelAt(icon, text, kEbrima, 20, Vec2(0.5f, 0.15f));

    // The done picture is the default and serves a claimed row whatever its progress. An unclaimed
    // row at 40 gets the play button, and one at 100 gets the collect button.
    const char* normal = "goals/goal_btn_done_orange.png";
    const char* pressed = normal;
    if (!row.claimed && row.progress < 100) {
        normal = "goals/goal_btn_play_orange_normal.png";
        pressed = "goals/goal_btn_play_orange_press.png";
    } else if (!row.claimed) {
        normal = "goals/goal_btn_collect_orange.png";
        pressed = "goals/goal_btn_collect_orange_press.png";
    }
    MenuItemImage* button = MenuItemImage::create(normal, pressed, onTap);
    button->setTag(tag);
    button->setPosition(Vec2(r.width * 0.87f, r.height * 0.5f));
    Menu* menu = addMenuWith(back, button, 2);
    menu->setTag(kRowButtonTag);
    return back;
}

// Goes from the row to its tagged menu and takes that menu's first child. Gives null for a null
// row, a row without the menu or an empty menu.
MenuItem* goalRowButton(Node* rowPanel) {
    Node* menu = rowPanel ? rowPanel->getChildByTag(kRowButtonTag) : nullptr;
    if (!menu || menu->getChildren().empty()) return nullptr;
    return dynamic_cast<MenuItem*>(menu->getChildren().front());
}

void finishGoalList(ScrollView* list, int count) {
    const Size view = list->getViewSize();
    // A sprite made only to measure the picture addGoalRow uses, so that both work with the same
    // row height.
    const Size row = Sprite::create("goals/goal_item_panel.png")->getContentSize();
    list->setContentSize(Size(view.width, row.height * static_cast<float>(count)));
    // Must follow setContentSize, because the offset depends on the content's height.
    list->setContentOffset(list->minContainerOffset());
}

}  // namespace daily
