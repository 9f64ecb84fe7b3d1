#pragma once
// The door scenes of the lucky challenge: the two objects are a pair of doors (or bottles) side by
// side over the scene's background. One code path serves the five scenes, driven by their row of
// luckyDoorScenes; the temple's doors slide up behind a mask, the other four open and close their
// objects with a fade. The rules, rounds, prize, history, prompt and hand-back are the base's.
//
// Each scene's art comes from the current location's luck folder (its sheet, "<prefix>_back.jpg",
// the dust particles "lucky_move_dirt.plist" and "lucky_stop_dirt.plist", the temple's
// "door_mask.jpg"); a picture, batch or particle that cannot be loaded is left out.
#include <functional>

#include "lucky/LuckyChallenge.h"

namespace engine {
class ParticleSystemQuad;
}

struct LuckyDoorSceneMembers {
    int machineKind;
    LuckySceneSetup setup;
    const char* leftFrame;
    const char* rightFrame;
    engine::Vec2 leftPosition;   // fractions of the window's width and height
    engine::Vec2 rightPosition;
    const char* overlayFrame;    // a frame of the sheet laid over the background; null: none
    bool slidingDoors;           // the doors slide up behind "door_mask.jpg"
};
constexpr int kLuckyDoorSceneCount = 5;
// Temple (3), Greece (1), Egypt (4), beauty (17), Alice (18).
extern const LuckyDoorSceneMembers luckyDoorScenes[kLuckyDoorSceneCount];
// The row of a machine kind; null when the kind has no door scene.
const LuckyDoorSceneMembers* luckyDoorSceneFor(int machineKind);

class LuckyDoorScene : public LuckyChallenge {
public:
    void animateCoinAt(const engine::Rect& rect, int value) override;
    void animateFrog(const engine::Rect& rect) override;
    // Opacity 0 (the pick): the object opens (the open sound and a burst of dust, the object
    // fading out) and 0 is returned, so the result shows at once. Other opacities (intro, next
    // round, end): it closes (the close sound, dust, the object fading in); returns 2 x duration.
    // The delay is ignored.
    float animateObject(engine::MenuItem* object, float delay, float duration, uint8_t opacity) override;

    using LuckyChallenge::init;
    virtual bool init(double sum, lrHistoryType* history, engine::Node* owner, int mode);
    // The scene's objects over the common interface, then the intro.
    void continueLoadAndAnimate();

    // Dust while an object moves: at the object's place on the layer below the objects; null
    // when the particle cannot be loaded.
    engine::ParticleSystemQuad* addMovePs(engine::MenuItem* object);
    // The dust stops; the second form also raises the settling dust under the object.
    void stopMovePS(engine::Node* particle);
    void stopMovePS2(engine::Node* particle, engine::MenuItem* object);
    void addAndBeginFrogAnimationAt(const engine::Rect& rect);

    const LuckyDoorSceneMembers& members() const { return _members; }
    // The menu holding both objects.
    engine::Node* objectMenu() const { return _objectMenu; }

protected:
    explicit LuckyDoorScene(const LuckyDoorSceneMembers& members) : _members(members) {}
    // Called once both objects stand at their places.
    std::function<void()> _objectsPlaced;

private:
    engine::MenuItem* makeObject(const char* frame, const engine::Vec2& fraction, bool left);

    const LuckyDoorSceneMembers& _members;
    engine::Node* _objectMenu = nullptr;
};

class LuckyMysticTempleScene : public LuckyDoorScene {
public:
    LuckyMysticTempleScene();
    static LuckyMysticTempleScene* initWithSumm(double sum, lrHistoryType* history, engine::Node* owner, int mode);
    // The doors slide: a pick raises a closed door 0.95 of its height (the result shows at once
    // while it rises behind the mask); other opacities lower an open door and return
    // 2 x duration. A door moves only from one resting place to the other.
    float animateObject(engine::MenuItem* object, float delay, float duration, uint8_t opacity) override;

    engine::Vec2 leftDoorClosed;
    engine::Vec2 leftDoorOpen;
    engine::Vec2 rightDoorClosed;
    engine::Vec2 rightDoorOpen;
};

LUCKY_DECLARE_SCENE(LuckyGreeceScene, LuckyDoorScene);
LUCKY_DECLARE_SCENE(LuckyEgyptScene, LuckyDoorScene);
LUCKY_DECLARE_SCENE(LuckyBeautyScene, LuckyDoorScene);
LUCKY_DECLARE_SCENE(LuckyAliceScene, LuckyDoorScene);
