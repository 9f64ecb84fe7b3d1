/*
 * Builds and animates four two-choice scenes of the lucky challenge (volcano, lagoon, lake and
 * village) as layers of behaviour over LuckyChallenge. init hands the theme's table and two
 * callbacks to initScene; the load callback ends in layOut, which places the pick items and starts
 * the opening 0.3 s later. After that the scenes react through overrides: a tap adds particles,
 * animateObject or animateObject1 plays the pick when the opacity is 0 and the return otherwise,
 * and addAndBeginFrogAnimationAt plays the figure that ends in animateFrogAction. The overrides
 * share leftObject and rightObject, the figures sceneNodeA and sceneNodeB that stand on them in
 * the lake and the village, and pickResult. layOut has to set these before the opening runs.
 */
#include "lucky/LuckySingleThemeScenes.h"

#include <cmath>
#include <utility>

#include "catalogue/AssetAccess.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "engine/ActionEase.h"
#include "engine/Animation.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatchNode.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

using namespace engine;

// The last field is a whole number pattern for the figure's frames, not one built from the prefix:
// the lagoon's has no underscore before the number.
const LuckySingleThemeMembers luckyAncientVolcanoMembers{
    kMachineTreasureMountain, {"Lucky8.plist", "Lucky8.png", "lucky8", 768.0f, false}, "lucky8_frog_%d"};
const LuckySingleThemeMembers luckyBlueLagoonMembers{
    kMachineSandDollar, {"Lucky1.plist", "Lucky1.png", "lucky1", 768.0f, false}, "lucky1_frog%d"};
const LuckySingleThemeMembers luckyEnchantedLakeMembers{
    kMachineWishingHalls, {"Lucky3.plist", "Lucky3.png", "lucky3", 768.0f, false}, "lucky3_frog_%d"};
const LuckySingleThemeMembers luckyJungleVillageMembers{
    kMachineRubies, {"Lucky5.plist", "Lucky5.png", "lucky5", 768.0f, false}, "lucky5_frog_%d"};

namespace {

// The cloud sheet is named without luckAssetPath, unlike the themes' own art.
constexpr const char* kCloudSheet = "map_cloud.plist";
constexpr const char* kCloudTexture = "map_cloud.png";
// generateCloud schedules and unschedules under this one key, so at most one next cloud is
// pending.
const char* const kCloudKey = "lagoonCloud";

// The delay counts from the moment a node runs the returned action; until then nothing happens.
Action* after(float seconds, const std::function<void()>& call) {
    return Sequence::create(DelayTime::create(seconds), CallFunc::create(call), nullptr);
}

// The scale changes the sprite's bounding box but not its content size, so the layouts multiply
// content sizes by the scale themselves.
Sprite* scaledFrame(const std::string& frame, float scale) {
    Sprite* sprite = Sprite::createWithSpriteFrameName(frame);
    sprite->setScale(scale);
    return sprite;
}

}  // namespace

// ---- the draws ------------------------------------------------------------------------------------------

int luckyCloudCount(double u) { return static_cast<int>(3 * u + 3); }
// For u from 0 up to 1 this gives frames 1 to 6. The two end frames come up half as often as the
// others: u below 0.1 gives 1, 0.1 to 0.3 gives 2, and 0.9 upwards gives 6.
int luckyCloudFrame(double u) { return static_cast<int>(5 * u + 0.5) + 1; }
// Runs from 153 to 204, so it fits the byte it is later cast to; u = 0.5 gives 178.
int luckyCloudOpacity(double u) { return static_cast<int>((0.2 * u + 0.6) * 255); }
float luckyCloudInterval(double u) { return static_cast<float>(5 * u + 4); }

// Draws a point on the vertical stretch from p down to p.y - range that lies at least minDistance
// from q. With range 3, minDistance 1.5 and q at p, a draw of 0.5 or more is accepted and a
// smaller one is tried again.
Vec2 luckyLakeBobTarget(const Vec2& p, float range, float minDistance, const Vec2& q,
                        const std::function<double()>& draw) {
    // The limit on tries keeps the loop finite when q sits in the middle: with range 3 and q 1.5
    // below p, only the two ends are 1.5 away.
    for (int i = 0; i < kLuckyLakeBobDraws; ++i) {
        const Vec2 t(p.x, p.y - range * static_cast<float>(draw()));
        if (t.distance(q) >= minDistance) return t;
    }
    // Near the middle of the range hardly a draw lies far enough: the farther end does.
    const Vec2 top = p;
    const Vec2 bottom(p.x, p.y - range);
    // The farther end is at least half the range from q, so the fallback also meets any
    // minDistance up to range / 2. A tie goes to the top.
    return top.distance(q) >= bottom.distance(q) ? top : bottom;
}

// ---- shared by the four scenes -----------------------------------------------------------------------

bool LuckySingleThemeScene::init(double sum, lrHistoryType* history, Node* owner, int mode) {
    // The steps are passed as callbacks, so initScene decides when the layout and the theme's
    // extra loading run.
    return initScene(_members.setup, sum, history, owner, mode, [this] { continueLoadAndAnimate(); },
                     [this] { beforeSharedSheet(); });
}

// The base's step goes first because layOut measures from ctaSprite and topPanel, which nothing
// here creates.
void LuckySingleThemeScene::continueLoadAndAnimate() {
    LuckyChallenge::continueLoadAndAnimate();
    layOut();
}

// Call this once both items exist: the argument list ends at the first null. With the menu at the
// origin, an item's position is also its place in the scene, and the tap particles rely on that.
void LuckySingleThemeScene::addObjectMenu(int z) {
    _objectMenu = Menu::create(leftObject, rightObject, nullptr);
    _objectMenu->setPosition(Vec2::ZERO);
    addChild(_objectMenu, z);
}

// Gives the figure on frame 1 with its scale already set, so a caller can measure its bounding box
// at once. Opacity, movement and frames are left to the caller.
Sprite* LuckySingleThemeScene::makeFrog(const Vec2& place, float scale) {
    Sprite* frog = addSheetSprite(this, 4, luckAssetPath(_members.setup.sheetImage),
                                  luckyFrameName(_members.frogFrames, 1), place);
    frog->setScale(scale);
    return frog;
}

// Goes through the virtual method so that each theme can supply its own entrance for the figure.
void LuckySingleThemeScene::animateFrog(const Rect& rect) { addAndBeginFrogAnimationAt(rect); }

void LuckySingleThemeScene::addAndBeginFrogAnimationAtAction1() { playEffect("sound/lucky-failure.mp3"); }

void LuckySingleThemeScene::addAndBeginFrogAnimationAtAction2(Node* frog) { animateFrogAction(frog); }

// ---- the statue scenes --------------------------------------------------------------------------------

LuckyStatueScene::~LuckyStatueScene() {
    // The glow's pointer is kept for the scene's whole life, so animateFrog can still reach it;
    // the scene's reference is given back here.
    if (standbyParticle) standbyParticle->release();
}

// Leaves the positions to the caller, which can measure the finished items first. Both statues
// start transparent.
void LuckyStatueScene::addStatues(const char* leftFrame, const char* rightFrame, int menuZ) {
    leftObject = makePickObject(leftFrame, true, sceneScale, sceneScale);
    rightObject = makePickObject(rightFrame, false, sceneScale, sceneScale);
    leftObject->setOpacity(0);
    rightObject->setOpacity(0);
    addObjectMenu(menuZ);
}

void LuckyStatueScene::addStandbyGlow(int z) {
    // A second glow would overwrite the pointer, and the destructor could then release only the
    // newer one.
    if (standbyParticle) return;
    standbyParticle = makeParticle("Particles/Standby_CenterField.plist");
    if (!standbyParticle) return;
    standbyParticle->setScale(sceneScale);
    standbyParticle->setPosition(winSize.width / 2, winSize.height / 2);
    addChild(standbyParticle, z);
}

// stopSystem ends the emission only; particles already in the air live out their time.
void LuckyStatueScene::animateFrog(const Rect& rect) {
    addAndBeginFrogAnimationAt(rect);
    if (standbyParticle) standbyParticle->stopSystem();
}

// The figure fades in at the corner of rect, drops by 0.88 of its height in 0.2 s, plays its
// frames and is then handed to animateFrogAction. One 100 units tall drops 88.
void LuckyStatueScene::addAndBeginFrogAnimationAt(const Rect& rect) {
    Sprite* frog = makeFrog(rect.origin, frogScale());
    frog->setOpacity(0);
    // Measured after makeFrog has set the scale, so the drop is in proportion to the size on
    // screen.
    const float h = frog->getBoundingBox().size.height;
    frog->runAction(Sequence::create(FadeIn::create(0.3f), CallFunc::create([this] { addAndBeginFrogAnimationAtAction1(); }),
                                     MoveBy::create(0.2f, Vec2(0, -0.88f * h)),
                                     Animate::create(animationArrayForFrog(_members.frogFrames)),
                                     CallFuncN::create([this](Node* n) { addAndBeginFrogAnimationAtAction2(n); }), nullptr));
}

// ---- the volcano ----------------------------------------------------------------------------------------

LUCKY_DEFINE_SCENE(LuckyAncientVolcanoScene, LuckyStatueScene, luckyAncientVolcanoMembers)

void LuckyAncientVolcanoScene::layOut() {
    const float w = winSize.width;
    const float h = winSize.height;
    // The prompt's centre hangs 1.2 panel heights below the top edge: with a height of 768 and a
    // panel of 100 it stands at 648.
    if (ctaSprite && topPanel) ctaSprite->setPosition(w / 2, h - 1.2f * topPanel->getBoundingBox().size.height);
    addStatues("lucky8_statue_l", "lucky8_statue_r", kMenuZ);
    // Two statue widths apart, centred.
    const Size item = leftObject->getContentSize();
    leftObject->setPosition(w / 2 - item.width, h / 2 - 0.265f * item.height);
    rightObject->setPosition(w / 2 + rightObject->getContentSize().width,
                             h / 2 - 0.265f * rightObject->getContentSize().height);
    runAction(after(0.3f, [this] { beginAnimationsAction(); }));
    // One step below the menu, so the glow is drawn behind the statues.
    addStandbyGlow(kMenuZ - 1);
    // Without a prompt the size is zero and the waves fall back to the middle of the screen.
    const Size c = ctaSprite ? ctaSprite->getBoundingBox().size : Size::ZERO;
    addLocationParticle(this, luckAssetPath("lucky8_waves.plist"), Vec2(w / 2 + 0.1f * c.width, h / 2 - 3.8f * c.height),
                        0, sceneScale);
}

void LuckyAncientVolcanoScene::beginAnimationsAction() { beginAnimations(); }

// The particle's z-order is one above the menu's, so it is drawn over the tapped statue.
void LuckyAncientVolcanoScene::animateTouch1(MenuItem* object) {
    if (object)
        addLocationParticle(this, luckAssetPath("lucky8_tap_statue.plist"), object->getPosition(), kMenuZ + 1, sceneScale);
}

// Adds sound and fire only; the object itself is not touched. With pickResult at 0 the return has
// no fire.
void LuckyAncientVolcanoScene::animateObject1(MenuItem*, float, float, uint8_t opacity) {
    if (opacity == 0) {
        playEffect("sound/lucky8_reveal_statue.mp3");
    } else if (pickResult != 0) {
        runAction(after(0.125f, [this] { animateObjectAction1(); }));
    }
}

// Lights both statues, whichever was picked, a third of a statue's height below each centre.
void LuckyAncientVolcanoScene::animateObjectAction1() {
    playEffect("sound/lucky8_statue_fire.mp3");
    for (MenuItem* statue : {leftObject, rightObject}) {
        if (!statue) continue;
        addLocationParticle(this, luckAssetPath("lucky8_botton_statue.plist"),
                            statue->getPosition() - Vec2(0, 0.33f * statue->getContentSize().height), kMenuZ + 1,
                            sceneScale);
    }
}

// ---- the lagoon ---------------------------------------------------------------------------------------

LUCKY_DEFINE_SCENE(LuckyBlueLagoonScene, LuckyStatueScene, luckyBlueLagoonMembers)

void LuckyBlueLagoonScene::beforeSharedSheet() {
    // layOut creates the clouds by frame name and their batch from this texture, so both must be
    // in the caches before it runs.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kCloudSheet);
    TextureCache::getInstance()->addImage(kCloudTexture);
}

float LuckyBlueLagoonScene::frogScale() const { return fScaleN; }

void LuckyBlueLagoonScene::layOut() {
    const float w = winSize.width;
    const float h = winSize.height;
    addStatues("lucky1_green_statue", "lucky1_red_statue", kMenuZ);
    leftObject->setPosition(0.25f * w, 0.3f * h);
    rightObject->setPosition(0.75f * w, 0.3f * h);
    // The shadows behind the statues: the left at fScaleN, the right at the scene scale.
    const struct {
        MenuItem* statue;
        const char* frame;
        float scale;
    } shadows[] = {{leftObject, "lucky1_green_shadow", fScaleN}, {rightObject, "lucky1_red_shadow", sceneScale}};
    // Each shadow is a child of its statue at z-order -1, so it moves with the statue and is drawn
    // behind it. The tag is how animateObject1 finds it again.
    for (const auto& s : shadows) {
        Sprite* shadow = scaledFrame(s.frame, s.scale);
        const Size item = s.statue->getContentSize();
        shadow->setPosition(0.11f * item.width, 0.11f * item.height);
        // Starts hidden like its statue; animateObject1 later fades it to the statue's opacity.
        shadow->setOpacity(0);
        s.statue->addChild(shadow, -1, kShadowTag);
    }
    runAction(after(0.3f, [this] { beginAnimations(); }));
    addStandbyGlow(-1);
    addLocationParticle(this, luckAssetPath("lucky1_waves.plist"), Vec2(w / 2, h / 2), -1, sceneScale);

    // Needed before the first getCloud, which adds every cloud to this batch.
    cloudBatch = SpriteBatchNode::create(kCloudTexture, 29);
    cloudBatch->setContentSize(Size(w, h));
    addChild(cloudBatch, -1);
    const int clouds = luckyCloudCount(Random::effectUniform());
    // The first clouds are scattered over the whole width, so the sky is not empty while the
    // generated ones drift in. Six widths in 240 s is one width in 40 s, so each is well past the
    // right edge when it fades and is removed.
    for (int i = 0; i < clouds; ++i) {
        Sprite* cloud = getCloud();
        cloud->runAction(Sequence::create(MoveBy::create(240.0f, Vec2(6 * w, 0)), FadeOut::create(0.2f),
                                          RemoveSelf::create(), nullptr));
    }
    generateCloud(0);
}

// Places a still cloud at a random spot in the top 30% of the screen; the caller gives it its
// motion. Each draw has its own statement because C++ does not fix the order in which a call's
// arguments are evaluated.
Sprite* LuckyBlueLagoonScene::getCloud() {
    const float w = winSize.width;
    const float h = winSize.height;
    // One draw after another, in this order.
    const int k = luckyCloudFrame(Random::effectUniform());
    const float x = static_cast<float>(Random::effectUniform()) * w;
    const float y = 0.7f * h + static_cast<float>(Random::effectUniform()) * 0.3f * h;
    const int opacity = luckyCloudOpacity(Random::effectUniform());
    Sprite* cloud = Sprite::createWithSpriteFrameName(luckyFrameName("map_cloud%d", k));
    cloud->setPosition(x, y);
    cloudBatch->addChild(cloud);
    cloud->setOpacity(static_cast<uint8_t>(opacity));
    cloud->setScale(sceneScale);
    return cloud;
}

// Adds one cloud and books the next, so the chain keeps itself going. Clouds last about 240 s and
// come 4 to 9 s apart, which settles at roughly 37 at a time.
void LuckyBlueLagoonScene::generateCloud(float) {
    if (!cloudBatch) return;
    Sprite* cloud = getCloud();
    // Replaces the drawn x with a start one cloud width left of the edge, so the cloud drifts in
    // instead of popping up; the drawn height stays.
    cloud->setPositionX(-cloud->getBoundingBox().size.width);
    cloud->runAction(Sequence::create(MoveBy::create(240.0f, Vec2(6 * winSize.width, 0)), FadeTo::create(0.2f, 0),
                                      RemoveSelf::create(), nullptr));
    const float next = luckyCloudInterval(Random::effectUniform());
    unschedule(kCloudKey);
    scheduleOnce([this](float dt) { generateCloud(dt); }, next, kCloudKey);
}

void LuckyBlueLagoonScene::animateTouch1(MenuItem* object) {
    if (!object) return;
    playEffect("sound/lucky1_turn_statue.mp3");
    const Vec2 place = object->getPosition() + Vec2(0, 0.26f * object->getContentSize().width);
    addLocationParticle(this, luckAssetPath("lucky1_tap_statue.plist"), place, 1, sceneScale);
    addLocationParticle(this, luckAssetPath(object == leftObject ? "lucky1_tap_smoke2.plist" : "lucky1_tap_smoke.plist"),
                        place, 2, sceneScale);
}

// The shadow follows the statue's opacity in both directions, after the same delay. Smoke is added
// only on the return, 0.15 s into it, while the shadow is still fading.
void LuckyBlueLagoonScene::animateObject1(MenuItem* object, float delay, float, uint8_t opacity) {
    if (!object) return;
    if (Node* shadow = object->getChildByTag(kShadowTag))
        shadow->runAction(Sequence::create(DelayTime::create(delay), FadeTo::create(0.2f, opacity), nullptr));
    if (opacity != 0)
        object->runAction(Sequence::create(DelayTime::create(delay + 0.15f),
                                           CallFuncN::create([this](Node* n) { animateObjectAction(n); }), nullptr));
}

void LuckyBlueLagoonScene::animateObjectAction(Node* statue) {
    if (!statue) return;
    // The bounding box includes the scale, so half its height reaches the statue's foot as drawn.
    addLocationParticle(this, luckAssetPath("lucky1_statue_bottom_smoke.plist"),
                        statue->getPosition() - Vec2(0, 0.5f * statue->getBoundingBox().size.height), 1, sceneScale);
}

// ---- the lake -------------------------------------------------------------------------------------------

LUCKY_DEFINE_SCENE(LuckyEnchantedLakeScene, LuckySingleThemeScene, luckyEnchantedLakeMembers)

void LuckyEnchantedLakeScene::layOut() {
    const float w = winSize.width;
    const float h = winSize.height;
    const float s = sceneScale;
    // The particles are placed in multiples of the prompt's size; with no prompt they all gather
    // in the middle of the screen.
    const Size c = ctaSprite ? ctaSprite->getBoundingBox().size : Size::ZERO;
    addLocationParticle(this, luckAssetPath("lucky3_waterfall_L.plist"), Vec2(w / 2 - 0.45f * c.width, h / 2 + 1.5f * c.height),
                        -2, fScaleN);
    addLocationParticle(this, luckAssetPath("lucky3_smoke.plist"), Vec2(w / 2 - 0.3f * c.width, h / 2 - 1.2f * c.height), -1,
                        s);
    addLocationParticle(this, luckAssetPath("lucky1_waves.plist"), Vec2(w / 2 - 0.1f * c.width, h / 2 - 2.2f * c.height), 1,
                        s);
    if (ctaSprite && topPanel) ctaSprite->setPosition(w / 2, h - 1.43f * topPanel->getBoundingBox().size.height);

    // Each figure stands in a batch on an invisible item; its home and dive points are in the
    // item's space.
    for (bool left : {true, false}) {
        const char* frame = left ? "lucky3_baba1_1" : "lucky3_baba2_1";
        // This transparent image gives the item its size; the figure the player sees is the
        // separate sprite placed on it below.
        Sprite* image = scaledFrame(frame, s);
        image->setOpacity(0);
        const Size size = image->getContentSize();
        MenuItem* item = makePickItem(image, nullptr, left);
        // Home is the centre of the scaled item and the dive point lies 1.1 scaled heights lower.
        // For a 200 x 300 frame at scale 0.5, home is (50, 75) and the dive point (50, -90).
        const Vec2 home(0.5f * size.width * s, 0.5f * size.height * s);
        const Vec2 dive = home - Vec2(0, 1.1f * size.height * s);
        Sprite* figure = addSheetSprite(item, 1, luckAssetPath("Lucky3.png"), frame, home);
        figure->setScale(s);
        if (left) {
            item->setPosition(w / 2 - 1.18f * size.width * s, h / 2 - 0.16f * size.height * s);
            leftObject = item;
            // A always belongs to the left item and B to the right one; animateObject and
            // animateBabaAction depend on this pairing.
            sceneNodeA = figure;
            homePointA = home;
            divePointA = dive;
        } else {
            item->setPosition(w / 2 + 1.02f * size.width * s, h / 2 - 0.16f * size.height * s);
            rightObject = item;
            sceneNodeB = figure;
            homePointB = home;
            divePointB = dive;
        }
    }
    // The menu is at 0 and the water layers below are at 1, so a diving figure disappears behind
    // them.
    addObjectMenu(0);

    // The water's foreground over the figures.
    if (Sprite* mask = LocationLoadSprite(luckAssetPath("lucky3_back_mask.png"))) {
        mask->setScale(sceneScaleW, sceneScaleH);
        // Half of the already scaled height puts the mask's lower edge on the bottom of the
        // screen, so the scale has to be set first.
        mask->setPosition(w / 2, mask->getBoundingBox().size.height / 2);
        addChild(mask, 1);
    }
    lakeOverlay = Sprite::createWithSpriteFrameName("lucky3_nakladka");
    lakeOverlay->setScale(sceneScaleW, sceneScaleH);
    lakeOverlay->setPosition(w / 2, 0.229f * h);
    addChild(lakeOverlay, 1);

    for (Node* figure : {sceneNodeA, sceneNodeB}) {
        figure->setOpacity(0);
        figure->runAction(FadeIn::create(0.2f));
    }
    runAction(after(0.3f, [this] { beginAnimationsAction(); }));
}

// The idle frames start at once and the bobbing 0.3 s later, after the figures' 0.2 s fade-in.
void LuckyEnchantedLakeScene::beginAnimationsAction() {
    beginAnimations();
    animateBaba2();
    animateBaba1();
    runAction(after(0.3f, [this] { beginAnimationsAction2(); }));
}

void LuckyEnchantedLakeScene::beginAnimationsAction2() {
    animateMoveBaba1();
    animateMoveBaba2();
}

// Waits 2 to 5 s, plays frames 1 to 10 and 1 again, waits another 2 to 5 s and calls itself with
// fresh draws. The pattern is captured as a bare pointer, so callers must pass text that outlives
// the loop, as the literals here do.
void LuckyEnchantedLakeScene::animateBaba(Node* figure, const char* frames) {
    if (!figure) return;
    // One idle loop per figure: a new start replaces the running one.
    figure->stopActionByTag(kIdleTag);
    const float before = 2 + 3 * static_cast<float>(Random::effectUniform());
    const float between = 2 + 3 * static_cast<float>(Random::effectUniform());
    std::vector<int> numbers = luckyFrameRange(1, 10);
    numbers.push_back(1);
    Action* idle = Sequence::create(DelayTime::create(before), Animate::create(luckyFrameAnimation(frames, numbers, 0.1f)),
                                    DelayTime::create(between), CallFuncN::create([this, frames](Node* n) {
                                        animateBaba(n, frames);
                                    }),
                                    nullptr);
    idle->setTag(kIdleTag);
    figure->runAction(idle);
}

void LuckyEnchantedLakeScene::animateBaba1() { animateBaba(sceneNodeA, "lucky3_baba1_%d"); }
void LuckyEnchantedLakeScene::animateBaba2() { animateBaba(sceneNodeB, "lucky3_baba2_%d"); }

// The result is at or below p, by less than 3 scaled units.
Vec2 LuckyEnchantedLakeScene::randomPointNearPoint(const Vec2& p) const {
    return Vec2(p.x, p.y - 3 * static_cast<float>(Random::effectUniform()) * sceneScale);
}

Vec2 LuckyEnchantedLakeScene::randomPointNearPoint(const Vec2& p, float minDistance, const Vec2& q) const {
    return luckyLakeBobTarget(p, 3 * sceneScale, minDistance, q, [] { return Random::effectUniform(); });
}

// Moves to a new point near home and then calls itself. The target is at least 1.5 scaled units
// away, half the range, so no step shrinks to almost no time: at scale 1 a move of 1.5 to 3 units
// takes about 0.43 to 0.86 s.
void LuckyEnchantedLakeScene::animateMoveBaba(Node* figure, const Vec2& home) {
    if (!figure) return;
    figure->stopActionByTag(kBobTag);
    const Vec2 from = figure->getPosition();
    const Vec2 to = randomPointNearPoint(home, 1.5f * sceneScale, from);
    Action* bob = Sequence::create(EaseSineInOut::create(MoveTo::create(to.distance(from) / 3.5f, to)),
                                   CallFuncN::create([this, home](Node* n) { animateMoveBaba(n, home); }), nullptr);
    bob->setTag(kBobTag);
    figure->runAction(bob);
}

void LuckyEnchantedLakeScene::animateMoveBaba1() { animateMoveBaba(sceneNodeA, homePointA); }
void LuckyEnchantedLakeScene::animateMoveBaba2() { animateMoveBaba(sceneNodeB, homePointB); }

// A pick sends the figure down and returns 0, so the caller is not asked to wait for the dive. The
// return brings it home and reports the full travel time: a duration of 0.3 gives 0.6.
float LuckyEnchantedLakeScene::animateObject(MenuItem* object, float, float duration, uint8_t opacity) {
    if (!object) return 0;
    const bool right = object == rightObject;
    Node* figure = right ? sceneNodeB : sceneNodeA;
    if (!figure) return 0;
    // The bobbing also sets the position, so it must end before the dive or the rise starts.
    figure->stopActionByTag(kBobTag);
    if (opacity == 0) {
        playEffect("sound/lucky3_go_underwater.mp3");
        figure->runAction(Sequence::create(EaseSineIn::create(MoveTo::create(2 * duration, right ? divePointB : divePointA)),
                                           CallFuncN::create([this](Node* n) { stopApriteAction(n); }), nullptr));
        return 0;
    }
    if (pickResult != 0) playEffect("sound/lucky3_rusalka_go_up.mp3");
    figure->runAction(Sequence::create(EaseSineOut::create(MoveTo::create(2 * duration, right ? homePointB : homePointA)),
                                       CallFuncN::create([this](Node* n) { animateBabaAction(n); }), nullptr));
    return 2 * duration;
}

// Once the figure is down this also ends its idle loop; animateBabaAction starts both loops again
// when it is back home.
void LuckyEnchantedLakeScene::stopApriteAction(Node* figure) {
    if (figure) figure->stopAllActions();
}

void LuckyEnchantedLakeScene::animateBabaAction(Node* figure) {
    if (figure == sceneNodeA) {
        animateBaba1();
        animateMoveBaba1();
    } else if (figure == sceneNodeB) {
        animateBaba2();
        animateMoveBaba2();
    }
}

void LuckyEnchantedLakeScene::backToGameEnd() {
    LuckyChallenge::backToGameEnd();
    // The figures are separate sprites on transparent items, so they need a fade of their own.
    for (Node* figure : {sceneNodeA, sceneNodeB})
        if (figure) figure->runAction(FadeOut::create(0.2f));
}

// The value is not used; only the place and the medal's scale are passed on.
void LuckyEnchantedLakeScene::animateCoinAt(const Rect& rect, int) {
    presentMedal(this, getLocalZOrder() - 1, 0.5f * sceneScale, false, rect, 0.2f);
}

void LuckyEnchantedLakeScene::animateTouch1(MenuItem* object) {
    if (object) addLocationParticle(this, luckAssetPath("lucky3_tap_rusalka.plist"), object->getPosition(), 1, sceneScale);
}

// The figure starts 0.65 of a lake figure's height below the corner of rect and rises by 0.33:
// with a height of 100, from 65 below to 32 below. It is mirrored when the left item was picked.
void LuckyEnchantedLakeScene::addAndBeginFrogAnimationAt(const Rect& rect) {
    const float figure = sceneNodeA ? sceneNodeA->getBoundingBox().size.height : 0.0f;
    Sprite* frog = makeFrog(Vec2(rect.origin.x, rect.origin.y - 0.65f * figure), sceneScale);
    if (pickedLeft) frog->setScaleX(-sceneScale);
    frog->setOpacity(255);
    // Held in a member because it runs only in AABFAction1, about 0.6 s later.
    frogAnimation = Animate::create(animationArrayForFrog(_members.frogFrames));
    frog->runAction(Sequence::create(DelayTime::create(0.3f), MoveBy::create(0.3f, Vec2(0, 0.33f * figure)),
                                     CallFuncN::create([this](Node* n) { AABFAction1(n); }), nullptr));
}

void LuckyEnchantedLakeScene::AABFAction1(Node* frog) {
    playEffect("sound/lucky-failure.mp3");
    // Out of the batch onto the layer, over everything; the batch stands at the layer's origin.
    RefPtr<Node> keep(frog);
    // Has to be computed before the removal, while the figure still has a parent to convert from.
    const Vec2 place = convertToNodeSpace(frog->getParent()->convertToWorldSpace(frog->getPosition()));
    // No cleanup, because this call comes from the figure's own running sequence, which cleanup
    // would stop.
    frog->removeFromParentAndCleanup(false);
    frog->setPosition(place);
    addChild(frog, 200);
    if (!frogAnimation) frogAnimation = Animate::create(animationArrayForFrog(_members.frogFrames));
    frog->runAction(Sequence::create(frogAnimation.get(), CallFuncN::create([this](Node* n) { AABFAction2(n); }), nullptr));
}

void LuckyEnchantedLakeScene::AABFAction2(Node* frog) { animateFrogAction(frog); }

// ---- the village -------------------------------------------------------------------------------------

LUCKY_DEFINE_SCENE(LuckyJungleVillageScene, LuckySingleThemeScene, luckyJungleVillageMembers)

void LuckyJungleVillageScene::layOut() {
    const float w = winSize.width;
    const float h = winSize.height;
    const float s = sceneScale;
    if (ctaSprite && topPanel) ctaSprite->setPosition(w / 2, h - 2.63f * topPanel->getBoundingBox().size.height);
    for (bool left : {true, false}) {
        const char* frame = left ? "kokonut1_1" : "kokonut2_1";
        Sprite* image = scaledFrame(frame, s);
        image->setOpacity(0);
        const Size box = image->getBoundingBox().size;
        MenuItem* item = makePickItem(image, nullptr, left);
        // The visible coconut sits at the centre of its transparent item, so moving the item in
        // the shuffle carries it along.
        Sprite* coconut = addSheetSprite(item, 1, luckAssetPath("Lucky5.png"), frame, Vec2(0.5f * box.width, 0.5f * box.height));
        coconut->setScale(s);
        coconut->setOpacity(0);
        coconut->runAction(FadeTo::create(0.2f, 255));
        if (left) {
            item->setPosition(w / 2 - 0.45f * box.width * s, h / 2 - 0.47f * box.height * s);
            leftObject = item;
            sceneNodeA = coconut;
        } else {
            item->setPosition(w / 2 + 0.705f * box.width * s, h / 2 - 0.47f * box.height * s);
            rightObject = item;
            sceneNodeB = coconut;
        }
    }
    addObjectMenu(0);
    runAction(after(0.3f, [this] { beginAnimationsAction(); }));
    const float cw = ctaSprite ? ctaSprite->getBoundingBox().size.width : 0.0f;
    addLocationParticle(this, luckAssetPath("lucky5_windowlight.plist"), Vec2(w / 2 - 0.72f * cw, h / 2), 20, s);
}

void LuckyJungleVillageScene::beginAnimationsAction() { beginAnimations(); }

// The whole animation lasts 0.8 s whatever the count: 14 frames get about 0.057 s each, 11 about
// 0.073 s.
Animate* LuckyJungleVillageScene::coconutAnimation(const char* frames, int count, bool reverse) const {
    const std::vector<int> numbers = reverse ? luckyFrameRange(count, 1) : luckyFrameRange(1, count);
    return Animate::create(luckyFrameAnimation(frames, numbers, 0.8f / static_cast<float>(count)));
}

// Does nothing while pickResult is 1 or less, which is how backToGameEnd silences it. A pick
// returns 0.16, so the result may appear while the 0.8 s lift is still playing. The return starts
// from frame 11 and reports 1.1.
float LuckyJungleVillageScene::animateObject(MenuItem* object, float, float, uint8_t opacity) {
    if (pickResult <= 1 || !object) return 0;
    const bool right = object == rightObject;
    Node* coconut = right ? sceneNodeB : sceneNodeA;
    if (!coconut) return 0;
    const char* frames = right ? "kokonut2_%d" : "kokonut1_%d";
    if (opacity == 0) {
        playEffect("sound/lucky5_pickup_coconut.mp3");
        coconut->runAction(coconutAnimation(frames, 14, false));
        return 0.16f;
    }
    playEffect("sound/lucky5_putdown_coconut.mp3");
    coconut->runAction(Sequence::create(coconutAnimation(frames, 11, true),
                                        CallFunc::create([this] { animateObjectAction1(); }), nullptr));
    return 1.1f;
}

void LuckyJungleVillageScene::animateObjectAction1() {
    // After the last round there is no next pick, so the coconuts stay where they are.
    if (round < getTotalRoundCount()) animateShuffle();
}

// The items swap places in 0.2 s and swap back in another 0.2 s, so each ends where it began and
// left stays left. In each half one passes above the middle and the other below, so they do not
// meet.
void LuckyJungleVillageScene::animateShuffle() {
    if (!leftObject || !rightObject || !sceneNodeA) return;
    const double u = Random::effectUniform();
    const Vec2 l = leftObject->getPosition();
    const Vec2 r = rightObject->getPosition();
    const Vec2 m = (l + r) * 0.5f;
    // For a frame 160 high q is 40; since both control points share that height, the curve itself
    // bends about 30 away from the line between the items.
    const float q = 0.25f * sceneNodeA->getContentSize().height;
    float high = m.y + q;
    float low = m.y - q;
    // The draw decides only whether the left item goes over or under first.
    if (!(u > 0.5)) std::swap(high, low);
    auto arc = [](float y, float x, const Vec2& end) {
        BezierConfig c;
        c.controlPoint_1 = Vec2(x, y);
        c.controlPoint_2 = Vec2(x, y);
        c.endPosition = end;
        return BezierTo::create(0.2f, c);
    };
    playEffect("sound/lucky5_swap_coconut.mp3");
    leftObject->runAction(Sequence::create(arc(high, m.x, r), CallFunc::create([this] { animateShuffleAction(); }),
                                           arc(low, m.x, l), nullptr));
    rightObject->runAction(Sequence::create(arc(low, m.x, l), arc(high, m.x, r), nullptr));
}

void LuckyJungleVillageScene::animateShuffleAction() { playEffect("sound/lucky5_swap_coconut.mp3"); }

void LuckyJungleVillageScene::backToGameEnd() {
    // Set before the base's call, so that any animateObject call during the ending returns 0
    // without sound or movement.
    pickResult = 1;
    LuckyChallenge::backToGameEnd();
}

void LuckyJungleVillageScene::animateCoinAt(const Rect& rect, int) {
    presentMedal(this, getLocalZOrder() - 1, 0.05f * sceneScale, false, rect, 0.3f, sceneScale);
}

void LuckyJungleVillageScene::animateTouch1(MenuItem* object) {
    if (!object) return;
    for (const char* file : {"lucky5_take1.plist", "lucky5_take2.plist"})
        addLocationParticle(this, luckAssetPath(file), object->getPosition(), 1, sceneScale);
}

void LuckyJungleVillageScene::addAndBeginFrogAnimationAt(const Rect& rect) {
    // A quarter of the way into rect from its corner: for a corner at (100, 200) and a size of 80
    // x 40 that is (120, 210). Here the figure stays in place while its frames play.
    Sprite* frog = makeFrog(rect.origin + Vec2(0.25f * rect.size.width, 0.25f * rect.size.height), sceneScale);
    frog->setOpacity(0);
    frog->runAction(Sequence::create(FadeIn::create(0.3f), CallFunc::create([this] { addAndBeginFrogAnimationAtAction1(); }),
                                     Animate::create(animationArrayForFrog(_members.frogFrames)),
                                     CallFuncN::create([this](Node* n) { addAndBeginFrogAnimationAtAction2(n); }), nullptr));
}
