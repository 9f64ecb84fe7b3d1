#pragma once
// The bonus-triggered overlay over the slot screen: it shows the bonus symbols at their screen
// places and waits for a tap; the tap puts the curtains (open) on the slot screen and lets the
// slot screen close them and open the bonus game (GameControllerView::animateCloseUp with the
// overlay's bonus flag).
//
// Until the overlay itself is built it acts on its first frame as if it had been tapped.
#include <vector>

#include "engine/Geometry.h"
#include "engine/Layer.h"

class BonusGameWait : public engine::Layer {
public:
    // Creates the overlay and adds it to the owner (on top).
    static BonusGameWait* initWithSpritePos(const engine::Point* points, int count, engine::Node* owner, int flag);
    using engine::Layer::init;
    bool init(const engine::Point* points, int count, engine::Node* owner, int flag);
    void onEnter() override;

    std::vector<engine::Point> places;
    int flag = 0;

private:
    void tapped();
    bool _tapped = false;
};
