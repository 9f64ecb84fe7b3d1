/*
 * Plays a two-choice challenge whose pair of items lives inside the theme's background, so the
 * items keep their places on the picture at any window size. A scene is bound to one row of
 * luckyItemPairScenes; init gives the base a callback to continueLoadAndAnimate, which builds the
 * items and starts the round 0.3 s later. From then on animateObject plays the highlights, each
 * ending in stopMovePS or stopMovePS2, which return the item to its template's resting opacity.
 * The medal and the failure figure are added to the same background.
 */
#include "lucky/LuckyItemPairScenes.h"

#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "engine/Actions.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"

using namespace engine;

namespace {

constexpr LuckySceneSetup kItemPairSheet{"lucky.plist", "lucky.png", "lucky", 640.0f, true};
constexpr const char* kFailureFrames = "lucky_frog_%d";

}  // namespace

// Rows are found by machineKind, so their order is free. Every kind named in a scene definition at
// the end of the file needs a row here, because the lookup's result is dereferenced there.
const LuckyItemPairMembers luckyItemPairScenes[kLuckyItemPairSceneCount] = {
    {kMachineGoldRush, kLuckyItemOverlays, {0.316f, 0.4f}, {0.69f, 0.4f}, -0.35f, false},
    {kMachineEmeraldCity, kLuckyItemOverlays, {0.242f, 0.47f}, {0.755f, 0.47f}, -0.35f, false},
    {kMachineLasVegas, kLuckyItemObjects, {0.3f, 0.45f}, {0.7f, 0.45f}, -0.15f, false},
    {kMachineNeverland, kLuckyItemObjects, {0.35f, 0.4f}, {0.65f, 0.4f}, -0.26f, false},
    {kMachineArabianNight, kLuckyItemObjects, {0.34f, 0.3f}, {0.663f, 0.3f}, -0.26f, false},
    {kMachineGepetto, kLuckyItemObjects, {0.33f, 0.5f}, {0.672f, 0.5f}, -0.42f, false},
    {kMachineRapunzel, kLuckyItemObjects, {0.4f, 0.3f}, {0.6f, 0.5f}, -0.42f, true},
};

const LuckyItemPairMembers* luckyItemPairSceneFor(int machineKind) {
    for (const LuckyItemPairMembers& row : luckyItemPairScenes)
        if (row.machineKind == machineKind) return &row;
    return nullptr;
}

bool LuckyItemPairScene::init(double sum, lrHistoryType* history, Node* owner, int mode) {
    return initScene(kItemPairSheet, sum, history, owner, mode, [this] { continueLoadAndAnimate(); });
}

void LuckyItemPairScene::continueLoadAndAnimate() {
    if (!background) {
        // Without the picture the items still need their frame: an empty one covering the window.
        background = Sprite::create();
        // The size is divided by the cover scale because the scale is applied again below: with a
        // window 1000 wide and a scale of 2, the node is 500 wide and covers 1000.
        background->setContentSize(Size(winSize.width / sceneCoverScale, winSize.height / sceneCoverScale));
        background->setPosition(winSize.width / 2, winSize.height / 2);
        background->setScale(sceneCoverScale);
        addChild(background, -10);
    }
    LuckyChallenge::continueLoadAndAnimate();
    // The bounding box includes the prompt's scale, so this lifts it by half its height as seen on
    // screen.
    ctaSprite->setPositionY(ctaSprite->getPositionY() + ctaSprite->getBoundingBox().size.height / 2);

    const Size frame = background->getContentSize();
    // Content size is unscaled, which suits children of the background: 0.316 and 0.4 on a 1000 x
    // 800 picture give (316, 320).
    const Vec2 left(_members.leftPosition.x * frame.width, _members.leftPosition.y * frame.height);
    const Vec2 right(_members.rightPosition.x * frame.width, _members.rightPosition.y * frame.height);
    leftObject = makePickObject("lucky_item_1", true, 1.0f, 1.0f);
    rightObject = makePickObject("lucky_item_2", false, 1.0f, 1.0f);
    leftObject->setPosition(left);
    rightObject->setPosition(right);
    if (_members.itemTemplate == kLuckyItemOverlays) {
        leftObject->setOpacity(0);
        rightObject->setOpacity(0);
    }
    rightObject->runAction(FadeIn::create(0.3f));
    leftObject->runAction(FadeIn::create(0.3f));
    if (_members.bobbing) {
        // Each item travels to the other's height and back in 4 s, keeping its own x. For heights
        // 0.3 and 0.5 they pass each other at 0.4. The targets are absolute, so repeated cycles do
        // not drift.
        leftObject->runAction(RepeatForever::create(Sequence::create(
            MoveTo::create(2.0f, Vec2(left.x, right.y)), MoveTo::create(2.0f, left), nullptr)));
        rightObject->runAction(RepeatForever::create(Sequence::create(
            MoveTo::create(2.0f, Vec2(right.x, left.y)), MoveTo::create(2.0f, right), nullptr)));
    }
    Menu* menu = Menu::create(leftObject, rightObject, nullptr);
    // With the menu at the background's origin, item positions are background coordinates.
    menu->setPosition(Vec2::ZERO);
    background->addChild(menu, 0);
    runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([this] { beginAnimations(); }), nullptr));
}

float LuckyItemPairScene::animateObject(MenuItem* object, float, float duration, uint8_t opacity) {
    const float d = 2 * duration;
    // A missing object still reports the full time, so the caller's timing stays the same.
    if (!object) return d;
    const bool objects = _members.itemTemplate == kLuckyItemObjects;
    if (opacity == 0) {
        // An object rests opaque, so it must be made transparent first or the fade in would show
        // nothing. An overlay already rests at 0.
        if (objects) object->setOpacity(0);
        object->runAction(Sequence::create(FadeIn::create(d), CallFuncN::create([this](Node* n) { stopMovePS(n); }),
                                           nullptr));
    } else {
        if (objects) object->setOpacity(255);
        object->runAction(Sequence::create(FadeOut::create(d), CallFuncN::create([this](Node* n) { stopMovePS2(n); }),
                                           nullptr));
    }
    return d;
}

void LuckyItemPairScene::stopMovePS(Node* object) {
    if (object) object->setOpacity(restingOpacity());
}

void LuckyItemPairScene::stopMovePS2(Node* object) {
    if (object) object->setOpacity(restingOpacity());
}

void LuckyItemPairScene::animateCoinAt(const Rect& rect, int) { presentMedal(background, 0, 0.5f, false, rect); }

void LuckyItemPairScene::animateFrog(const Rect& rect) { addAndBeginFrogAnimationAt(rect); }

void LuckyItemPairScene::addAndBeginFrogAnimationAt(const Rect& rect) {
    if (_members.itemTemplate == kLuckyItemObjects) {
        if (leftObject) leftObject->setVisible(false);
        if (rightObject) rightObject->setVisible(false);
    }
    // The offsets in the table are negative, so the figure stands below the rect's origin: y 300,
    // height 200 and -0.35 give 230.
    addFailureFigure(background, luckAssetPath("lucky.png"), kFailureFrames,
                     Vec2(rect.origin.x, rect.origin.y + _members.frogOffset * rect.size.height));
}

// ---- the scenes ------------------------------------------------------------------------------------------

LUCKY_DEFINE_SCENE(LuckyHorseScene, LuckyItemPairScene, *luckyItemPairSceneFor(kMachineGoldRush))
LUCKY_DEFINE_SCENE(LuckyDuvudivScene, LuckyItemPairScene, *luckyItemPairSceneFor(kMachineEmeraldCity))
LUCKY_DEFINE_SCENE(LuckyVelvaroScene, LuckyItemPairScene, *luckyItemPairSceneFor(kMachineLasVegas))
LUCKY_DEFINE_SCENE(LuckyPeterScene, LuckyItemPairScene, *luckyItemPairSceneFor(kMachineNeverland))
LUCKY_DEFINE_SCENE(LuckyAladdinScene, LuckyItemPairScene, *luckyItemPairSceneFor(kMachineArabianNight))
LUCKY_DEFINE_SCENE(LuckyPinnochioScene, LuckyItemPairScene, *luckyItemPairSceneFor(kMachineGepetto))
LUCKY_DEFINE_SCENE(LuckyRapunzelScene, LuckyItemPairScene, *luckyItemPairSceneFor(kMachineRapunzel))
