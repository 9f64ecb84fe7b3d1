#pragma once
// The ask-for-review prompt: a panel with five bobbing stars that slides in over a dark window,
// a rate button (the store page, AdsManager::rateUS) and a later button (the time of the
// refusal under "kAppiraterReminderRequestDate"). The first press decides: both buttons stop
// working, the prompt fades out and removes itself. Whenever it leaves the scene (answered or
// with its scene) the slot screen, when there is one, gets its buttons back and the sprite frames
// of "askreview.plist" and the texture "askreview.png" are unloaded.
//
// The kind given to create is kept in kind() and changes nothing of the prompt.
#include <array>

#include "engine/Geometry.h"
#include "engine/Node.h"

namespace engine {
class MenuItem;
class Sprite;
}  // namespace engine

class AskReviewScene : public engine::Node {
public:
    // Creates the prompt of a kind; the caller adds it to the scene.
    static AskReviewScene* create(int kind);
    bool init() override;
    ~AskReviewScene() override;
    void onExit() override;

    // The idle animations, once the parts have slid in.
    void enterAction();
    // The rate button.
    void okButtonClick(engine::Ref* button);
    // The later button.
    void laterButtonClick(engine::Ref* button);
    // One star's bobbing.
    void starAction(engine::Node* node, engine::Sprite* star);
    // Removes the prompt's content and the prompt.
    void removeSelfAction(engine::Node* node);

    // The kind passed to the last create.
    static int kind() { return _kind; }

    static constexpr int kStarCount = 5;
    static constexpr int kRatePulseTag = -120;
    static constexpr const char* kReminderKey = "kAppiraterReminderRequestDate";

    // ---- parts ----
    engine::Sprite* panel = nullptr;
    engine::Sprite* question = nullptr;
    engine::Sprite* laterSprite = nullptr;
    engine::MenuItem* laterButton = nullptr;
    engine::MenuItem* rateButton = nullptr;
    engine::Sprite* rateLabel = nullptr;
    std::array<engine::Sprite*, 2> lights{};
    std::array<engine::Sprite*, kStarCount> stars{};  // retained until the prompt goes
    // Where the moving parts come to rest.
    engine::Vec2 panelAt, questionAt, laterAt, rateAt;
    bool entered = false;   // the parts have slid in (enterAction ran)
    bool answered = false;  // a button was pressed
    // The prompt waits for the player's answer.
    bool waiting() const { return entered && !answered; }

private:
    void leave();

    static int _kind;
    bool _unloaded = false;
};
