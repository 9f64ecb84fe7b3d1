#pragma once
// The level-up celebration over the slot screen. It pays the level's reward, previews the next
// machine and, when it finishes, restores the slot screen: the bottom panel, the main music, the
// labels, the spin lock the level-up check set (GameControllerView::spinInProgress), the
// credits-over check, and 2.6 s later the buttons and the leaderboard tutorial.
//
// Until the view itself is built it finishes on its first frame without a presentation and
// without paying a reward: only the restoring steps run.
#include "engine/Layer.h"

class LevelUpView : public engine::Layer {
public:
    // Creates the view and adds it to the owner at z 100.
    static LevelUpView* initWithParameters(engine::Node* owner);
    using engine::Layer::init;
    bool init(engine::Node* owner);
    void onEnter() override;

private:
    void finish();
    bool _finished = false;
};
