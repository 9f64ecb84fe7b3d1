// What waits for the player's tap on the slot screen.
#include "app/player/PlayerTaps.h"
#include "catalogue/Globals.h"
#include "engine/Event.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "slot/GameControllerView.h"
#include "slot/features/FreeSpinsWait.h"
#include "slot/features/ResultsShow.h"

using namespace engine;

bool tapSlotWaitingPopup() {
    if (ResultsShow* results = ResultsShow::mInstance; results && !results->isClosing()) {
        MenuItem* button = results->collectButton ? results->collectButton : results->screenButton;
        return button && button->isEnabled() && pressMenuItem(button);
    }
    GameControllerView* screen = GameControllerView::getInstance();
    if (!screen) return false;
    for (Node* child : screen->getChildren()) {
        auto* banner = dynamic_cast<FreeSpinsWait*>(child);
        if (banner && !banner->isTapped() && banner->isTouchEnabled() && banner->isRunning()) {
            RefPtr<Touch> touch(Touch::create(0, Vec2(winSize.width / 2, winSize.height / 2)));
            banner->onTouchesBegan({touch.get()}, nullptr);
            return true;
        }
    }
    if (MenuItem* collect = actionItemIn(screen->jackpotHelpLayer)) return pressMenuItem(collect);
    // A tutorial window closes on a tap anywhere (its window-size button).
    if (MenuItem* tap = actionItemIn(screen->tutorialWindow)) return pressMenuItem(tap);
    return false;
}
