#pragma once
// The item-pair scenes of the lucky challenge: the player's two choices are a pair of items on
// the machine theme's background, laid out in the background's own space. One code path serves
// the seven scenes, driven by their row of luckyItemPairScenes. Two templates:
//   A (horse, Duvudiv): the items are highlight overlays over objects painted into the
//     background, invisible except when they flash;
//   B (Velvaro, Peter, Aladdin, Pinnochio, Rapunzel): the items are the objects themselves and
//     stay visible; they blink, and a loss hides both.
// The art comes from the current location's luck folder under the same names for every theme:
// the sheet "lucky.plist" / "lucky.png" (frames "lucky_item_1", "lucky_item_2", "lucky_frog_%d")
// and "lucky_back.jpg".
#include "lucky/LuckyChallenge.h"

enum LuckyItemTemplate : int {
    kLuckyItemOverlays = 0,  // template A
    kLuckyItemObjects = 1,   // template B
};

struct LuckyItemPairMembers {
    int machineKind;
    int itemTemplate;            // LuckyItemTemplate
    engine::Vec2 leftPosition;   // fractions of the background's content width and height
    engine::Vec2 rightPosition;
    float frogOffset;            // the failure figure stands k x the item's height above the item
    bool bobbing;                // the items bob between their heights for as long as they exist
};
constexpr int kLuckyItemPairSceneCount = 7;
// Horse (2), Duvudiv (11), Velvaro (12), Peter (13), Aladdin (14), Pinnochio (15), Rapunzel (16).
extern const LuckyItemPairMembers luckyItemPairScenes[kLuckyItemPairSceneCount];
// The row of a machine kind; null when the kind has no item-pair scene.
const LuckyItemPairMembers* luckyItemPairSceneFor(int machineKind);

class LuckyItemPairScene : public LuckyChallenge {
public:
    void animateCoinAt(const engine::Rect& rect, int value) override;
    void animateFrog(const engine::Rect& rect) override;
    // The item highlight over 2 x duration, started at once (the delay is ignored); returns
    // 2 x duration. Template A: opacity 0 flashes the overlay, others fade it out; both end
    // transparent. Template B: opacity 0 shows the object again, others blink it; both end opaque.
    float animateObject(engine::MenuItem* object, float delay, float duration, uint8_t opacity) override;

    using LuckyChallenge::init;
    virtual bool init(double sum, lrHistoryType* history, engine::Node* owner, int mode);
    // The items on the background over the common interface, then the intro.
    void continueLoadAndAnimate();
    // The highlight's two final steps.
    void stopMovePS(engine::Node* object);
    void stopMovePS2(engine::Node* object);
    void addAndBeginFrogAnimationAt(const engine::Rect& rect);

    const LuckyItemPairMembers& members() const { return _members; }

protected:
    explicit LuckyItemPairScene(const LuckyItemPairMembers& members) : _members(members) {}

private:
    // The opacity an item rests at between its highlights.
    uint8_t restingOpacity() const { return _members.itemTemplate == kLuckyItemOverlays ? 0 : 255; }

    const LuckyItemPairMembers& _members;
};

LUCKY_DECLARE_SCENE(LuckyHorseScene, LuckyItemPairScene);
LUCKY_DECLARE_SCENE(LuckyDuvudivScene, LuckyItemPairScene);
LUCKY_DECLARE_SCENE(LuckyVelvaroScene, LuckyItemPairScene);
LUCKY_DECLARE_SCENE(LuckyPeterScene, LuckyItemPairScene);
LUCKY_DECLARE_SCENE(LuckyAladdinScene, LuckyItemPairScene);
LUCKY_DECLARE_SCENE(LuckyPinnochioScene, LuckyItemPairScene);
LUCKY_DECLARE_SCENE(LuckyRapunzelScene, LuckyItemPairScene);
