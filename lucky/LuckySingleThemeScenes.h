#pragma once
// The single-theme scenes of the lucky challenge, each with art and motion of its own:
//   LuckyAncientVolcanoScene (kind 6): two statues with fire at their feet;
//   LuckyBlueLagoonScene (kind 9 and every kind without a scene): two statues with shadows under
//     drifting clouds;
//   LuckyEnchantedLakeScene (kind 5): two figures bobbing in a lake that dive and rise;
//   LuckyJungleVillageScene (kind 8): two coconuts that are lifted, put down and shuffled.
// The statue scenes keep the base's object fade and medal and add their effects through the hooks
// animateTouch1 and animateObject1; the lake and the village draw each object as a sprite inside
// an invisible item and replace the object story, the medal's opening, the loss and the end. The
// rules, rounds, prize, history and hand-back are the base's. Each scene's art is its luck-folder
// sheet and "<prefix>_back.jpg"; the lagoon's clouds are the app's sheet "map_cloud.plist".
#include <functional>

#include "engine/Ref.h"
#include "lucky/LuckyChallenge.h"

namespace engine {
class ParticleSystemQuad;
class Sprite;
class SpriteBatchNode;
}  // namespace engine

// ---- the draws, as plain functions (u uniform in [0, 1)) ----------------------------------------

// The lagoon's clouds at the start: (int)(3u + 3), 3 to 5.
int luckyCloudCount(double u);
// A cloud's frame number: (int)(5u + 0.5) + 1, 1 to 6, 1 and 6 half as likely as the others.
int luckyCloudFrame(double u);
// A cloud's opacity: (int)((0.2u + 0.6) x 255), 153 to 204.
int luckyCloudOpacity(double u);
// Seconds to the next cloud: 5u + 4, 4 to 9.
float luckyCloudInterval(double u);
// The lake's bob target near the home point p: (p.x, p.y - range x u), drawn again while it lies
// nearer than minDistance to q, at most kLuckyLakeBobDraws times; then the end of the range
// (p itself or p - (0, range)) farther from q, so the draw never spins.
constexpr int kLuckyLakeBobDraws = 8;
engine::Vec2 luckyLakeBobTarget(const engine::Vec2& p, float range, float minDistance, const engine::Vec2& q,
                                const std::function<double()>& draw);

struct LuckySingleThemeMembers {
    int machineKind;
    LuckySceneSetup setup;   // the sheet, the prefix and the 768 design height
    const char* frogFrames;  // the loss figure's frames ("..%d" with 1, 2, 3)
};
extern const LuckySingleThemeMembers luckyAncientVolcanoMembers;
extern const LuckySingleThemeMembers luckyBlueLagoonMembers;
extern const LuckySingleThemeMembers luckyEnchantedLakeMembers;
extern const LuckySingleThemeMembers luckyJungleVillageMembers;

class LuckySingleThemeScene : public LuckyChallenge {
public:
    // The loss figure of the scene's sheet (addAndBeginFrogAnimationAt).
    void animateFrog(const engine::Rect& rect) override;

    using LuckyChallenge::init;
    virtual bool init(double sum, lrHistoryType* history, engine::Node* owner, int mode);
    void continueLoadAndAnimate();
    virtual void addAndBeginFrogAnimationAt(const engine::Rect& rect) = 0;
    void addAndBeginFrogAnimationAtAction1();
    void addAndBeginFrogAnimationAtAction2(engine::Node* frog);

    const LuckySingleThemeMembers& members() const { return _members; }

protected:
    explicit LuckySingleThemeScene(const LuckySingleThemeMembers& members) : _members(members) {}
    // The scene's layout over the common interface.
    virtual void layOut() = 0;
    // Run after the background is hidden, before the shared sheet is asked for.
    virtual void beforeSharedSheet() {}
    // The loss figure: the first frame on a batch of the scene's sheet on the layer at z-order 4.
    engine::Sprite* makeFrog(const engine::Vec2& place, float scale);
    // The objects' menu (at the z-order) around both objects.
    void addObjectMenu(int z);

    const LuckySingleThemeMembers& _members;
    engine::Node* _objectMenu = nullptr;
};

// The volcano and the lagoon: two statues fading out and back in.
class LuckyStatueScene : public LuckySingleThemeScene {
public:
    ~LuckyStatueScene() override;
    // The figure drops in front of the picked statue; the standby glow stops emitting.
    void animateFrog(const engine::Rect& rect) override;
    void addAndBeginFrogAnimationAt(const engine::Rect& rect) override;

    engine::ParticleSystemQuad* standbyParticle = nullptr;  // held

protected:
    using LuckySingleThemeScene::LuckySingleThemeScene;
    // The two statues of the frames at the places (fractions of their own size), the glow and the
    // objects' menu at the z-order.
    void addStatues(const char* leftFrame, const char* rightFrame, int menuZ);
    void addStandbyGlow(int z);
    // The loss figure's scale.
    virtual float frogScale() const { return sceneScale; }
};

class LuckyAncientVolcanoScene : public LuckyStatueScene {
public:
    LuckyAncientVolcanoScene();
    static LuckyAncientVolcanoScene* initWithSumm(double sum, lrHistoryType* history, engine::Node* owner, int mode);
    void animateTouch1(engine::MenuItem* object) override;
    // Opacity 0: the reveal sound. Another opacity after a pick: fire at both statues 0.125 s later.
    void animateObject1(engine::MenuItem* object, float delay, float duration, uint8_t opacity) override;
    void beginAnimationsAction();
    void animateObjectAction1();

    static constexpr int kMenuZ = 1;

protected:
    void layOut() override;
};

class LuckyBlueLagoonScene : public LuckyStatueScene {
public:
    LuckyBlueLagoonScene();
    static LuckyBlueLagoonScene* initWithSumm(double sum, lrHistoryType* history, engine::Node* owner, int mode);
    void animateTouch1(engine::MenuItem* object) override;
    // The statue's shadow follows its fade; a statue that comes back sends smoke from its base.
    void animateObject1(engine::MenuItem* object, float delay, float duration, uint8_t opacity) override;
    void animateObjectAction(engine::Node* statue);
    // A cloud of a random frame, place and opacity in cloudBatch / one entering from the left,
    // and the next one 4 to 9 s later.
    engine::Sprite* getCloud();
    void generateCloud(float dt);

    engine::SpriteBatchNode* cloudBatch = nullptr;

    static constexpr int kMenuZ = 0;
    static constexpr int kShadowTag = 100;

protected:
    void layOut() override;
    void beforeSharedSheet() override;
    float frogScale() const override;
};

class LuckyEnchantedLakeScene : public LuckySingleThemeScene {
public:
    LuckyEnchantedLakeScene();
    static LuckyEnchantedLakeScene* initWithSumm(double sum, lrHistoryType* history, engine::Node* owner, int mode);
    // The base's end, and both figures fade out.
    void backToGameEnd() override;
    // The medal grows from half the scene scale.
    void animateCoinAt(const engine::Rect& rect, int value) override;
    void animateTouch1(engine::MenuItem* object) override;
    // Opacity 0: the picked figure dives (the result shows at once: 0). Another opacity: it rises
    // back home in 2 x duration, then idles and bobs again. The items' own opacity never changes.
    float animateObject(engine::MenuItem* object, float delay, float duration, uint8_t opacity) override;
    void addAndBeginFrogAnimationAt(const engine::Rect& rect) override;

    void beginAnimationsAction();
    void beginAnimationsAction2();
    // The figures' idle frames and their bob.
    void animateBaba1();
    void animateBaba2();
    void animateMoveBaba1();
    void animateMoveBaba2();
    void stopApriteAction(engine::Node* figure);
    void animateBabaAction(engine::Node* figure);
    void AABFAction1(engine::Node* frog);
    void AABFAction2(engine::Node* frog);
    // (p.x, p.y - 3u x scene scale) / the same, away from q by at least the distance.
    engine::Vec2 randomPointNearPoint(const engine::Vec2& p) const;
    engine::Vec2 randomPointNearPoint(const engine::Vec2& p, float minDistance, const engine::Vec2& q) const;

    engine::Vec2 homePointA;
    engine::Vec2 divePointA;
    engine::Vec2 homePointB;
    engine::Vec2 divePointB;
    engine::Sprite* lakeOverlay = nullptr;
    engine::RefPtr<engine::Animate> frogAnimation;

    static constexpr int kBobTag = 101;
    static constexpr int kIdleTag = 102;

protected:
    void layOut() override;

private:
    void animateBaba(engine::Node* figure, const char* frames);
    void animateMoveBaba(engine::Node* figure, const engine::Vec2& home);
};

class LuckyJungleVillageScene : public LuckySingleThemeScene {
public:
    LuckyJungleVillageScene();
    static LuckyJungleVillageScene* initWithSumm(double sum, lrHistoryType* history, engine::Node* owner, int mode);
    // No coconut story once the end has begun.
    void backToGameEnd() override;
    // The medal grows from a twentieth of the scene scale.
    void animateCoinAt(const engine::Rect& rect, int value) override;
    void animateTouch1(engine::MenuItem* object) override;
    // Nothing (0) before the first pick and after the end. Opacity 0: the coconut is lifted
    // (0.16). Another opacity: it is put down, and shuffled while rounds remain (1.1).
    float animateObject(engine::MenuItem* object, float delay, float duration, uint8_t opacity) override;
    void addAndBeginFrogAnimationAt(const engine::Rect& rect) override;

    void beginAnimationsAction();
    // The coconut's frames 1 .. n (or n .. 1), 0.8 s in all, once.
    engine::Animate* coconutAnimation(const char* frames, int count, bool reverse) const;
    void animateObjectAction1();
    // Both coconuts cross twice on opposite arcs and end where they started.
    void animateShuffle();
    void animateShuffleAction();

protected:
    void layOut() override;
};
