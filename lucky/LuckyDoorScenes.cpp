/*
 * Runs five pick-a-side scenes from one table: a row gives the sheet, the two objects' frames and
 * places, and whether the objects fade or slide. Control enters at init, which asks for the shared
 * texture; its completion runs continueLoadAndAnimate, which builds the objects, fades them in and
 * starts the base intro 0.3 s later. From then on the base flow calls back through animateObject,
 * animateCoinAt and animateFrog to open or close an object and to show a win or a loss. The temple
 * scene alone replaces the fade with a movement between two resting places, recorded once its
 * doors have been positioned.
 */
#include "lucky/LuckyDoorScenes.h"

#include "catalogue/AssetAccess.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"

using namespace engine;

namespace {

// The divisor sets which window height leaves the art unstretched: at 1136 x 640 the height scale
// is 1 for kVipSheet, but 640 / 768 = 0.83 for kDoorSheet.
constexpr LuckySceneSetup kDoorSheet{"Lucky2.plist", "Lucky2.png", "lucky2", 768.0f, false};
constexpr LuckySceneSetup kVipSheet{"lucky.plist", "lucky.png", "lucky", 640.0f, false};
constexpr const char* kFailureFrames = "lucky2_frog_%d";
// Objects closer than this to a door's resting place stand at it.
constexpr float kRestingTolerance = 0.01f;

}  // namespace

// Positions are fractions of the window: at 1136 wide, the Olympus doors stand at x = 384 and 752.
// Keep the row count equal to kLuckyDoorSceneCount, since missing rows would be zero-filled and
// still be searched.
const LuckyDoorSceneMembers luckyDoorScenes[kLuckyDoorSceneCount] = {
    {kMachineTemple, kDoorSheet, "lucky2_door1", "lucky2_door2", {0.361f, 0.305f}, {0.66f, 0.305f}, nullptr, true},
    {kMachineOlympus, kDoorSheet, "lucky2_door1", "lucky2_door2", {0.338f, 0.353f}, {0.662f, 0.353f}, nullptr, false},
    {kMachinePharaohs, kDoorSheet, "lucky2_door1", "lucky2_door2", {0.345f, 0.356f}, {0.655f, 0.356f}, nullptr, false},
    {kMachineBeauty, kVipSheet, "lucky_door_left", "lucky_door_right", {0.314f, 0.525f}, {0.686f, 0.525f}, "mask", false},
    {kMachineAlice, kVipSheet, "bottle_left", "bottle_right", {0.355f, 0.478f}, {0.631f, 0.478f}, nullptr, false},
};

const LuckyDoorSceneMembers* luckyDoorSceneFor(int machineKind) {
    for (const LuckyDoorSceneMembers& row : luckyDoorScenes)
        if (row.machineKind == machineKind) return &row;
    // The scene constructors dereference this result unchecked, so every kind they name must keep
    // its row in the table.
    return nullptr;
}

bool LuckyDoorScene::init(double sum, lrHistoryType* history, Node* owner, int mode) {
    // The completion may run inside this call when the texture is already in memory, so the
    // objects can exist before the overlay is added. Explicit z-orders, 0 for the overlay and -9
    // for the menu, keep the stacking the same either way.
    if (!initScene(_members.setup, sum, history, owner, mode, [this] { continueLoadAndAnimate(); })) return false;
    if (_members.overlayFrame) {
        Sprite* overlay = Sprite::createWithSpriteFrameName(_members.overlayFrame);
        overlay->setScale(sceneScaleW, sceneScaleH);
        overlay->setPosition(0.5f * winSize.width, 173.0f / 640.0f * winSize.height);
        addChild(overlay, 0);
    }
    return true;
}

MenuItem* LuckyDoorScene::makeObject(const char* frame, const Vec2& fraction, bool left) {
    MenuItem* item = makePickObject(frame, left, sceneScaleW, sceneScaleH);
    item->setPosition(fraction.x * winSize.width, fraction.y * winSize.height);
    // Starts invisible because continueLoadAndAnimate fades it in only after both objects are
    // placed.
    item->setOpacity(0);
    return item;
}

void LuckyDoorScene::continueLoadAndAnimate() {
    // Must come first: the next line already uses the prompt, which it lifts by half its height.
    LuckyChallenge::continueLoadAndAnimate();
    ctaSprite->setPositionY(ctaSprite->getPositionY() + ctaSprite->getBoundingBox().size.height / 2);
    if (_members.slidingDoors) {
        if (Sprite* mask = LocationLoadSprite(luckAssetPath("door_mask.jpg"))) {
            // The mask's top edge meets the window's top. At z-order -8 it covers the menu at -9,
            // so a rising door disappears behind it.
            mask->setScale(sceneScaleW, sceneScaleH);
            addChild(mask, -8);
            mask->setPosition(winSize.width / 2, winSize.height - mask->getBoundingBox().size.height / 2);
        }
    }
    leftObject = makeObject(_members.leftFrame, _members.leftPosition, true);
    rightObject = makeObject(_members.rightFrame, _members.rightPosition, false);
    Menu* menu = Menu::create(leftObject, rightObject, nullptr);
    menu->setPosition(Vec2::ZERO);
    addChild(menu, -9);
    _objectMenu = menu;
    // Runs after both objects have their final positions and before any action could move them.
    if (_objectsPlaced) _objectsPlaced();
    leftObject->runAction(FadeIn::create(0.3f));
    rightObject->runAction(FadeIn::create(0.3f));
    runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([this] { beginAnimations(); }), nullptr));
}

// Opacity 0 means open; any other value means close and fades to full opacity, whatever the
// number. The delay is ignored and the fade lasts twice the duration: with 0.5 it takes 1 s.
// Opening returns 0, so the caller goes on during the fade, while closing returns the full 1 s. A
// null object gives the same waits without effects.
float LuckyDoorScene::animateObject(MenuItem* object, float, float duration, uint8_t opacity) {
    const float t = 2 * duration;
    if (!object) return opacity == 0 ? 0.0f : t;
    if (opacity == 0) {
        playEffect("sound/lucky2_door_open.mp3");
        stopMovePS(addMovePs(object));
        object->runAction(EaseSineIn::create(FadeOut::create(t)));
        return 0;
    }
    playEffect("sound/lucky2_door_close.mp3");
    stopMovePS2(addMovePs(object), object);
    object->runAction(EaseSineOut::create(FadeIn::create(t)));
    return t;
}

ParticleSystemQuad* LuckyDoorScene::addMovePs(MenuItem* object) {
    ParticleSystemQuad* dust = LocationGetParticleSystemQuad(luckAssetPath("lucky_move_dirt.plist"));
    if (!dust) return nullptr;
    // Nothing keeps a reference to the dust; once stopped, it removes itself when its last
    // particles die.
    dust->setAutoRemoveOnFinish(true);
    dust->setScale(sceneScale);
    const Size box = object->getBoundingBox().size;
    dust->setPosition(object->getPosition() + Vec2(box.width / 2, 0.15f * box.height));
    addChild(dust, -10);
    return dust;
}

void LuckyDoorScene::stopMovePS(Node* particle) {
    // A null particle is fine here, since the cast then yields null; callers can pass on a failed
    // addMovePs unchecked.
    if (auto* system = dynamic_cast<ParticleSystem*>(particle)) system->stopSystem();
}

void LuckyDoorScene::stopMovePS2(Node* particle, MenuItem* object) {
    stopMovePS(particle);
    if (!object) return;
    ParticleSystemQuad* settling = LocationGetParticleSystemQuad(luckAssetPath("lucky_stop_dirt.plist"));
    if (!settling) return;
    settling->setAutoRemoveOnFinish(true);
    settling->setScale(sceneScale);
    // Taken from the object's position at the time of the call, so a moving door must have arrived
    // before this runs.
    settling->setPosition(object->getPosition() - Vec2(0, object->getContentSize().height / 2));
    addChild(settling, 2);
}

void LuckyDoorScene::animateCoinAt(const Rect& rect, int) {
    // With the layer at z-order 100 the medal gets 99, above everything else added in this code.
    // It appears at half the scene scale, without a fade.
    presentMedal(this, getLocalZOrder() - 1, 0.5f * sceneScale, false, rect);
}

void LuckyDoorScene::animateFrog(const Rect& rect) { addAndBeginFrogAnimationAt(rect); }

void LuckyDoorScene::addAndBeginFrogAnimationAt(const Rect& rect) {
    // The figure stands below the picked object's place by 0.35 of its height: 140 lower for a
    // height of 400.
    addFailureFigure(this, luckAssetPath(_members.setup.sheetImage), kFailureFrames,
                     rect.origin - Vec2(0, 0.35f * rect.size.height));
}

// ---- the temple ----------------------------------------------------------------------------------------

LuckyMysticTempleScene::LuckyMysticTempleScene() : LuckyDoorScene(*luckyDoorSceneFor(kMachineTemple)) {
    // Deferred to a callback because the doors don't exist yet while the constructor runs. A door
    // with a content height of 400 opens 380 upwards, so 20 of it stays below its closed top edge.
    _objectsPlaced = [this] {
        leftDoorClosed = leftObject->getPosition();
        leftDoorOpen = leftDoorClosed + Vec2(0, 0.95f * leftObject->getContentSize().height);
        rightDoorClosed = rightObject->getPosition();
        rightDoorOpen = rightDoorClosed + Vec2(0, 0.95f * rightObject->getContentSize().height);
    };
}

LuckyMysticTempleScene* LuckyMysticTempleScene::initWithSumm(double sum, lrHistoryType* history, Node* owner, int mode) {
    return createLuckyScene<LuckyMysticTempleScene>(sum, history, owner, mode);
}

float LuckyMysticTempleScene::animateObject(MenuItem* object, float, float duration, uint8_t opacity) {
    const float t = 2 * duration;
    const bool left = object && object == leftObject;
    // An object that is neither door gets the usual wait but no movement.
    if (!object || (!left && object != rightObject)) return opacity == 0 ? 0.0f : t;
    const Vec2 closed = left ? leftDoorClosed : rightDoorClosed;
    const Vec2 open = left ? leftDoorOpen : rightDoorOpen;
    const float rise = 0.85f * object->getBoundingBox().size.height;
    if (opacity == 0) {
        // Only a door resting at its closed place starts to rise, so a repeated call during the
        // movement or on an open door starts no second action or sound. The return value is the
        // same in either case.
        if (object->getPosition().fuzzyEquals(closed, kRestingTolerance)) {
            playEffect("sound/lucky2_door_open.mp3");
            ParticleSystemQuad* dust = addMovePs(object);
            object->runAction(EaseSineIn::create(MoveTo::create(t, open)));
            if (dust)
                dust->runAction(Sequence::create(EaseSineIn::create(MoveBy::create(t, Vec2(0, rise))),
                                                 CallFuncN::create([this](Node* p) { stopMovePS(p); }), nullptr));
        }
        // The result shows at once while the door rises behind the mask.
        return 0;
    }
    if (object->getPosition().fuzzyEquals(open, kRestingTolerance)) {
        playEffect("sound/lucky2_door_close.mp3");
        // Created while the door is still up, so the dust starts there and comes down with the
        // same easing and time as the door. The settling burst waits for the end of that movement,
        // when the door is back at its closed place.
        ParticleSystemQuad* dust = addMovePs(object);
        object->runAction(EaseSineOut::create(MoveTo::create(t, closed)));
        if (dust)
            dust->runAction(Sequence::create(EaseSineOut::create(MoveBy::create(t, Vec2(0, -rise))),
                                             CallFuncN::create([this, object](Node* p) { stopMovePS2(p, object); }),
                                             nullptr));
    }
    return t;
}

// ---- the fading scenes -----------------------------------------------------------------------------------

LUCKY_DEFINE_SCENE(LuckyGreeceScene, LuckyDoorScene, *luckyDoorSceneFor(kMachineOlympus))
LUCKY_DEFINE_SCENE(LuckyEgyptScene, LuckyDoorScene, *luckyDoorSceneFor(kMachinePharaohs))
LUCKY_DEFINE_SCENE(LuckyBeautyScene, LuckyDoorScene, *luckyDoorSceneFor(kMachineBeauty))
LUCKY_DEFINE_SCENE(LuckyAliceScene, LuckyDoorScene, *luckyDoorSceneFor(kMachineAlice))
