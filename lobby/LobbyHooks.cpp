// The lobby's part of core's hook table.
#include "catalogue/ScreenHooks.h"
#include "lobby/FacebookInterface.h"
#include "lobby/WorldLayer.h"

namespace {

[[maybe_unused]] const bool kHooksFilled = [] {
    screenHooks().lobbyNoticeClosed = [] {
        // A notice over the slot screen (a slot-screen social result) leaves the lobby alone.
        if (fbIndex > 10) return;
        if (WorldLayer* lobby = WorldLayer::getInstance()) {
            lobby->setTouchEnabled(true);
            lobby->lockedWarningShown = false;
        }
    };
    return true;
}();

}  // namespace
