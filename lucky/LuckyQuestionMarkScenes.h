#pragma once
// The question-mark scenes of the lucky challenge: a bobbing question mark over each of the two
// choices in place of the single prompt, and a longer story for every pick.
//   LuckyHunterScene (kind 0): an elephant between two leaf-covered holes walks to the picked one
//     and falls in (a win) or walks on past it towards the viewer (a loss);
//   LuckyHiddenCaveScene (kind 10): two digging spots, each with a shovel; the picked one digs, a
//     win shows the medal, a loss a small figure jumping out of the hole;
//   LuckyOceanReefScene (kind 7): two chests; the picked one opens, full on a win and empty on a
//     loss, and a loss releases bubbles.
// The rules, rounds, prize, history, medal curve, money-meter panel and hand-back are the base's.
// Each scene's art is its luck-folder sheets and "<prefix>_back.jpg" (LuckyQuestionMarkMembers).
//
// animateObject tells the pick story: nothing (0) before the first pick; with opacity 0 the pick
// (the time until the result may show), with any other opacity the reset for the next pick (or,
// in the hunter, the last round's).
#include "engine/Ref.h"
#include "lucky/LuckyChallenge.h"

namespace engine {
class Animate;
class Sprite;
}  // namespace engine

struct LuckyQuestionMarkMembers {
    int machineKind;
    LuckySceneSetup setup;           // the first sheet, the prefix and the 768 design height
    const char* extraSheets[2][2];   // further sheets of the luck folder (frames file, image); null: none
    const char* promptFrame;         // the question mark: a frame of the sheets, or
    const char* promptImage;         // ... a picture of the luck folder
    const char* tapParticle;         // luck folder, at the tapped item
};
// Hunter (0), cave (10), reef (7).
extern const LuckyQuestionMarkMembers luckyHunterMembers;
extern const LuckyQuestionMarkMembers luckyHiddenCaveMembers;
extern const LuckyQuestionMarkMembers luckyOceanReefMembers;

class LuckyQuestionMarkScene : public LuckyChallenge {
public:
    // The prompt group: the two question marks instead of the single prompt.
    void makeCTA() override;
    void chooseDisapear() override;
    void beginCTAAnimation(float unused) override;
    void reShowCTA(float delay) override;
    void animateCTAAndNextRoud(float delay) override;
    // The medal grows from a twentieth of the scene scale, then flies as the base's does.
    void animateCoinAt(const engine::Rect& rect, int value) override;
    // The tapped-left flag and the tap particle.
    void animateTouch1(engine::MenuItem* object) override;

    using LuckyChallenge::init;
    virtual bool init(double sum, lrHistoryType* history, engine::Node* owner, int mode);
    void continueLoadAndAnimate();
    // 0.3 s after the layout: the base's opening.
    virtual void beginAnimationsAction();
    void animateCTAAndNextRoudAction();
    // The tap particle at the tapped item.
    void animatePSForTouch(engine::MenuItem* object);

    engine::Sprite* leftPrompt = nullptr;
    engine::Sprite* rightPrompt = nullptr;
    engine::Vec2 leftPromptHome;
    engine::Vec2 rightPromptHome;
    bool tappedLeft = false;

    // The tag of the prompts' bobbing.
    static constexpr int kBobTag = 200;

    const LuckyQuestionMarkMembers& members() const { return _members; }

protected:
    explicit LuckyQuestionMarkScene(const LuckyQuestionMarkMembers& members) : _members(members) {}
    // The scene's own layout over the common interface; places the prompts and their homes.
    virtual void layOut() = 0;
    // Whether beginCTAAnimation stops only the bobbing (the hunter) or all of the prompts' actions.
    virtual bool stopsBobbingOnly() const { return false; }
    // Where the tap particle goes for the tapped item.
    virtual engine::Vec2 tapParticlePlace(engine::MenuItem* object) const;
    // A pick item over images of the scene (the selected one may be null), put in the objects'
    // menu (made with the first one at z-order 1), transparent, cascading, disabled.
    engine::MenuItem* addItem(engine::Sprite* normal, engine::Sprite* selected, bool left);
    // The question mark as the members name it.
    engine::Sprite* makePrompt() const;
    // The prompts' homes, where they are put.
    void placePrompts(const engine::Vec2& left, const engine::Vec2& right);

    const LuckyQuestionMarkMembers& _members;
    engine::Node* _objectMenu = nullptr;
};

class LuckyHunterScene : public LuckyQuestionMarkScene {
public:
    LuckyHunterScene();
    static LuckyHunterScene* initWithSumm(double sum, lrHistoryType* history, engine::Node* owner, int mode);
    // Pick: the elephant walks to the hole, then falls in (2.3) or walks off (3.3). Reset: drops
    // from above the window back to its start (0.5); at the last round hides the holes
    // (1.8 x duration).
    float animateObject(engine::MenuItem* object, float delay, float duration, uint8_t opacity) override;
    // The base's ending after 0.5 s (no figure).
    void animateFrog(const engine::Rect& rect) override;

    void beginAnimationsAction2();
    void beginSlonStandAnimation();
    void stopSlonStandAnimation();
    void animateObjectAction1();
    void animateObjectAction2();
    void animateObjectAction3();
    void animateObjectAction4();
    void animateObjectAction5(engine::Node* leaves);
    void animateObjectAction6(engine::Node* item);
    void animateObjectAction7();
    void animateFrogAction1();
    // The base's opening, the holes shown 0.6 s later and the elephant's idle loop.
    void beginAnimationsAction() override;

    engine::Sprite* elephant = nullptr;
    engine::Vec2 elephantStart;
    engine::Vec2 leftWalkTarget;
    engine::Vec2 rightWalkTarget;
    engine::Vec2 leftEscape;
    engine::Vec2 rightEscape;
    engine::Sprite* leftHole = nullptr;
    engine::Sprite* rightHole = nullptr;
    engine::RefPtr<engine::Animate> secondAnimation;  // the current pick's fall or second walk

    static constexpr int kStandTag = 100;

protected:
    void layOut() override;
    bool stopsBobbingOnly() const override { return true; }
};

class LuckyHiddenCaveScene : public LuckyQuestionMarkScene {
public:
    LuckyHiddenCaveScene();
    static LuckyHiddenCaveScene* initWithSumm(double sum, lrHistoryType* history, engine::Node* owner, int mode);
    // No pick story once the end has begun.
    void backToGameEnd() override;
    // Pick: the picked shovel digs (1.1). Reset, every round and the last: shovels and spots
    // come back (1.1).
    float animateObject(engine::MenuItem* object, float delay, float duration, uint8_t opacity) override;
    // The figure jumping out of the hole.
    void animateFrog(const engine::Rect& rect) override;

    void animateObjectAction1();
    void animateObjectAction2(engine::Node* shovel);
    void addAndBeginFrogAnimationAt(const engine::Rect& rect);
    void addAndBeginFrogAnimationAtAction1();
    void addAndBeginFrogAnimationAtAction2(engine::Node* frog);

protected:
    void layOut() override;
};

class LuckyOceanReefScene : public LuckyQuestionMarkScene {
public:
    LuckyOceanReefScene();
    static LuckyOceanReefScene* initWithSumm(double sum, lrHistoryType* history, engine::Node* owner, int mode);
    void backToGameEnd() override;
    // Pick: the picked chest opens, full or empty (0.7). Reset: it closes on frame 4 (0.7).
    float animateObject(engine::MenuItem* object, float delay, float duration, uint8_t opacity) override;
    // Bubbles out of the empty chest after 0.2 s.
    void animateFrog(const engine::Rect& rect) override;

    void animateObjectAction1(engine::Node* chest, bool left);
    void animateFrogAction(engine::Node* item);

protected:
    void layOut() override;
    engine::Vec2 tapParticlePlace(engine::MenuItem* object) const override;

private:
    // The chest's frame pattern for the last pick's result.
    const char* chestFrames(bool left) const;
};
