#pragma once
// The frame and the rows that the quest list and the goals list share: a panel "goals/goal_back.png"
// over a window-size shade, with its coloured header bar, title, corner pieces, a vertical scroll
// list and the yellow close button; each row a "goals/goal_item_panel.png" with a dot, a text,
// a progress bar below 100 %, the reward icon with "%dx" and a done / play / collect button.
#include <string>

#include "engine/MenuItem.h"

namespace engine {
class Layer;
class Node;
class ScrollView;
class Sprite;
}  // namespace engine

namespace daily {

struct GoalListFrame {
    engine::Sprite* panel = nullptr;
    engine::ScrollView* list = nullptr;
    engine::MenuItem* closeButton = nullptr;
};

// The shade (taps on it call onBack), the panel at the window's centre (scale fScaleN, z 2) with
// the header bar at 94 % of its height holding the title, the corner pieces, the list of the
// panel's width and `listHeight` of its height with its origin at (2.5 %, listY), and the close
// button at the top-right corner at scale 0.5.
GoalListFrame buildGoalListFrame(engine::Layer* layer, const std::string& headerBar, const std::string& title,
                                 float listHeight, float listY, const engine::MenuCallback& onClose,
                                 const engine::MenuCallback& onBack);

struct GoalRow {
    std::string text;
    std::string font;
    float fontSize = 20;
    int progress = 0;  // percent; a bar is shown below 100
    int reward = 0;    // scratch cards
    bool claimed = false;
};

// Row `index` of `count` rows, stacked from the top of the list's content; its button is tagged
// `tag` and calls `onTap`. Returns the row's panel.
engine::Sprite* addGoalRow(engine::ScrollView* list, int index, int count, const GoalRow& row, int tag,
                           const engine::MenuCallback& onTap);
// The button of a row made by addGoalRow.
engine::MenuItem* goalRowButton(engine::Node* rowPanel);
// Sizes the list's content to `count` rows and scrolls it to the top.
void finishGoalList(engine::ScrollView* list, int count);

}  // namespace daily
