#pragma once
// What the reels view and the outcome rules ask of the slot screen, answered by the screen
// (internal to the slot screen's sources).
#include "slot/GameControllerView.h"
#include "slot/math/SlotRules.h"
#include "slot/reels/GameFieldViewListener.h"

class GameControllerView::Bridge : public GameFieldViewListener, public SlotHooks {
public:
    explicit Bridge(GameControllerView& screen) : screen(screen) {}
    GameControllerView& screen;
};
