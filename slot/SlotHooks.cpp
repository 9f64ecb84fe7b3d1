// The slot screen's part of core's hook table.
#include "catalogue/ScreenHooks.h"
#include "slot/GameControllerView.h"

namespace {

[[maybe_unused]] const bool kHooksFilled = [] {
    screenHooks().leaveMachine = [] {
        if (GameControllerView* slot = GameControllerView::getInstance()) slot->exitGame(false);
    };
    return true;
}();

}  // namespace
