#pragma once
// The ask-for-review prompt. Until the prompt itself is built it is an empty layer that removes
// itself on the first frame after it entered the scene, so the screens that show it go on as
// after a dismissed prompt.
#include "engine/Layer.h"

class AskReviewScene : public engine::Layer {
public:
    // Creates the prompt of a kind (kept in kind() for init); the caller adds it to the scene.
    static AskReviewScene* create(int kind);
    bool init() override;
    void onEnter() override;

    // The kind passed to the last create.
    static int kind() { return _kind; }

private:
    static int _kind;
};
