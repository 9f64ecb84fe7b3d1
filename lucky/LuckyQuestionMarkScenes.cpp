/*
 * Runs the three challenge scenes that mark their two choices with a pair of bobbing prompts
 * instead of one. The shared class loads the sheets, creates the prompts and items, and then calls
 * the scene's own layOut, which places everything and starts the round after 0.3 s. A tap passes
 * through animateTouch1, which records the side, and chooseDisapear, which relies on that record
 * to treat the two prompts differently. Each scene's animateObject then plays the pick (opacity 0)
 * or the reset (other opacities), steered by pickResult: below 2 it does nothing, 2 gives one
 * outcome and higher values the other.
 */
#include "lucky/LuckyQuestionMarkScenes.h"

#include "catalogue/AssetAccess.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "engine/ActionEase.h"
#include "engine/Animation.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Random.h"
#include "engine/Sprite.h"

using namespace engine;

// The null pairs mean no extra sheets; init skips them.
const LuckyQuestionMarkMembers luckyHunterMembers{
    kMachineRainforest, {"Lucky.plist", "Lucky.png", "lucky", 768.0f, false}, {{nullptr, nullptr}, {nullptr, nullptr}},
    "lucky_question",   nullptr,
    "lucky_tap_trap.plist"};
// Each shovel has a sheet of its own, which init must register before layOut can ask for its
// frames by name.
const LuckyQuestionMarkMembers luckyHiddenCaveMembers{
    kMachinePirates,
    {"Lucky6.plist", "Lucky6.png", "lucky6", 768.0f, false},
    {{"Lucky6_lopataL.plist", "Lucky6_lopataL.png"}, {"Lucky6_lopataR.plist", "Lucky6_lopataR.png"}},
    "lucky6_question",
    nullptr,
    "lucky6_tap_circle.plist"};
// The prompt is a separate picture here, not a frame of a sheet, so the frame name stays null and
// makePrompt takes the image path.
const LuckyQuestionMarkMembers luckyOceanReefMembers{
    kMachinePearlReef,
    {"Lucky7.plist", "Lucky7.png", "lucky7", 768.0f, false},
    {{"Lucky7_Sunduk1.plist", "Lucky7_Sunduk1.png"}, {"Lucky7_Sunduk2.plist", "Lucky7_Sunduk2.png"}},
    nullptr,
    "lucky7_question.png",
    "lucky7_tap_chest.plist"};

namespace {

// Scaling leaves the sprite's content size as it was, so layouts that read that size must multiply
// by the scale themselves.
Sprite* scaledFrame(const std::string& frame, float scale) {
    Sprite* sprite = Sprite::createWithSpriteFrameName(frame);
    sprite->setScale(scale);
    return sprite;
}

// An action that runs a call after a delay.
Action* after(float seconds, const std::function<void()>& call) {
    // The wait belongs to the node that runs the action: stopping that node's actions also cancels
    // the call.
    return Sequence::create(DelayTime::create(seconds), CallFunc::create(call), nullptr);
}

}  // namespace

// ---- the shared prompt group --------------------------------------------------------------------------

bool LuckyQuestionMarkScene::init(double sum, lrHistoryType* history, Node* owner, int mode) {
    return initScene(
        _members.setup, sum, history, owner, mode, [this] { continueLoadAndAnimate(); },
        [this] {
            for (const auto& sheet : _members.extraSheets)
                if (sheet[0] && sheet[1]) addLuckSheet(sheet[0], sheet[1]);
        });
}

void LuckyQuestionMarkScene::continueLoadAndAnimate() {
    // The base step comes first because layOut builds on what the scene already has, such as its
    // scale and background.
    LuckyChallenge::continueLoadAndAnimate();
    layOut();
}

void LuckyQuestionMarkScene::beginAnimationsAction() { beginAnimations(); }

Sprite* LuckyQuestionMarkScene::makePrompt() const {
    if (_members.promptImage) return LocationLoadSprite(luckAssetPath(_members.promptImage));
    return Sprite::createWithSpriteFrameName(_members.promptFrame ? _members.promptFrame : "");
}

void LuckyQuestionMarkScene::makeCTA() {
    // The two marks stand in for the single prompt.
    ctaSprite = nullptr;
    leftPrompt = makePrompt();
    rightPrompt = makePrompt();
    for (Sprite* prompt : {leftPrompt, rightPrompt}) {
        if (!prompt) continue;
        prompt->setScale(sceneScale);
        // Prompts start unseen; the fades in beginCTAAnimation and reShowCTA bring them up.
        prompt->setOpacity(0);
        addChild(prompt, 2);
    }
}

// The homes are stored apart from the sprites' positions because bobbing moves the sprites;
// beginCTAAnimation and chooseDisapear both return to these points.
void LuckyQuestionMarkScene::placePrompts(const Vec2& left, const Vec2& right) {
    leftPromptHome = left;
    rightPromptHome = right;
    if (leftPrompt) leftPrompt->setPosition(left);
    if (rightPrompt) rightPrompt->setPosition(right);
}

void LuckyQuestionMarkScene::reShowCTA(float delay) {
    for (Sprite* prompt : {leftPrompt, rightPrompt}) {
        if (!prompt) continue;
        // After the delay the mark swells to 1.2 times its scale and settles again in 0.8 s, while
        // it fades in during the first 0.2 s. Bobbing may go on meanwhile, since it changes only
        // the position.
        prompt->runAction(Sequence::create(
            DelayTime::create(delay),
            Spawn::create(Sequence::create(ScaleTo::create(0.4f, 1.2f * sceneScale), ScaleTo::create(0.4f, sceneScale),
                                           nullptr),
                          FadeIn::create(0.2f), nullptr),
            nullptr));
    }
}

void LuckyQuestionMarkScene::beginCTAAnimation(float) {
    const float qH = leftPrompt ? leftPrompt->getContentSize().height : 0.0f;
    // Content height is unscaled, hence the factor: a mark 100 high at scale 0.5 bobs by 4. The
    // left mark's height serves both, and without a left mark the distance is 0.
    const Vec2 bob(0, 0.08f * qH * sceneScale);
    for (bool left : {true, false}) {
        Sprite* prompt = left ? leftPrompt : rightPrompt;
        if (!prompt) continue;
        // The old bobbing has to end in either case, or two relative moves would add up. Stopping
        // by tag lets other actions of the mark, such as a fade or a swell, run on.
        if (stopsBobbingOnly())
            prompt->stopActionByTag(kBobTag);
        else
            prompt->stopAllActions();
        // Bobbing may have been cut off halfway, and the moves below are relative, so starting
        // anywhere but home would shift the whole cycle.
        prompt->setPosition(left ? leftPromptHome : rightPromptHome);
        prompt->runAction(FadeTo::create(0.3f, 255));
        // In opposite phase: the left one goes down first, the right one up; each cycle is 3 s
        // and ends at home.
        FiniteTimeAction* down = EaseSineInOut::create(MoveBy::create(1.95f, -bob));
        FiniteTimeAction* up = EaseSineInOut::create(MoveBy::create(1.05f, bob));
        Action* bobbing = RepeatForever::create(left ? Sequence::create(down, up, nullptr)
                                                     : Sequence::create(up, down, nullptr));
        bobbing->setTag(kBobTag);
        prompt->runAction(bobbing);
    }
}

// Uses tappedLeft, so animateTouch1 must have run for this pick; otherwise the side of an earlier
// tap would count.
void LuckyQuestionMarkScene::chooseDisapear() {
    for (bool left : {true, false}) {
        Sprite* prompt = left ? leftPrompt : rightPrompt;
        if (!prompt) continue;
        // Must come before touchMark and disappearMark, since it would also stop the actions they
        // start on the marks.
        prompt->stopAllActions();
        prompt->runAction(MoveTo::create(0.3f, left ? leftPromptHome : rightPromptHome));
    }
    // touchMark also cancels the pending start of the bobbing.
    touchMark(tappedLeft ? leftPrompt : rightPrompt);
    disappearMark(tappedLeft ? rightPrompt : leftPrompt);
}

void LuckyQuestionMarkScene::animateCTAAndNextRoud(float delay) {
    for (Sprite* prompt : {leftPrompt, rightPrompt}) {
        if (!prompt) continue;
        // Both marks are hidden and put back to normal scale at once, so nothing of the last round
        // shows during the delay. The fade in beginCTAAnimation reveals them again.
        prompt->setOpacity(0);
        prompt->setScale(sceneScale);
    }
    // Run on the scene and not on a mark, so that stopping a mark's actions cannot cancel the next
    // round.
    runAction(after(delay, [this] { animateCTAAndNextRoudAction(); }));
}

void LuckyQuestionMarkScene::animateCTAAndNextRoudAction() {
    beginCTAAnimation(0);
    playNextRound();
}

void LuckyQuestionMarkScene::animateTouch1(MenuItem* object) {
    // Anything other than the left object counts as right, including null, for which
    // animatePSForTouch then adds no particle.
    tappedLeft = object == leftObject;
    animatePSForTouch(object);
}

// An item's position can be used directly in the scene because the menu holding it stands at the
// origin. The reef overrides this to shift the burst.
Vec2 LuckyQuestionMarkScene::tapParticlePlace(MenuItem* object) const { return object->getPosition(); }

void LuckyQuestionMarkScene::animatePSForTouch(MenuItem* object) {
    if (!object) return;
    addLocationParticle(this, luckAssetPath(_members.tapParticle), tapParticlePlace(object), 2, sceneScale);
}

void LuckyQuestionMarkScene::animateCoinAt(const Rect& rect, int) {
    presentMedal(this, getLocalZOrder() - 1, 0.05f * sceneScale, false, rect, 0.3f);
}

// Gives back an item that is still transparent; the caller decides whether it is ever faded in.
// The first call creates the menu at the scene's origin and the second adds to it, so both items
// share one menu. The selected picture may be null.
MenuItem* LuckyQuestionMarkScene::addItem(Sprite* normal, Sprite* selected, bool left) {
    MenuItem* item = makePickItem(normal, selected, left);
    item->setOpacity(0);
    if (!_objectMenu) {
        _objectMenu = Menu::create(item, nullptr);
        _objectMenu->setPosition(Vec2::ZERO);
        addChild(_objectMenu, 1);
    } else {
        _objectMenu->addChild(item);
    }
    return item;
}

// ---- the hunter: the elephant and the two holes -------------------------------------------------------

LUCKY_DEFINE_SCENE(LuckyHunterScene, LuckyQuestionMarkScene, luckyHunterMembers)

void LuckyHunterScene::layOut() {
    const float w = winSize.width;
    const float h = winSize.height;
    const float cx = w / 2;
    const float cy = h / 2;
    const float s = sceneScale;

    // Created at zero and moved afterwards, because its place depends on its scaled size, which is
    // known only once the scale is set.
    elephant = addSheetSprite(this, 3, luckAssetPath("Lucky.png"), "lucky_slon_stand_1", Vec2::ZERO);
    elephant->setScale(s);
    const Size e = elephant->getBoundingBox().size;
    // For an elephant 200 high this is 20 above the middle of the window.
    elephantStart = Vec2(cx, cy + 0.1f * e.height);
    elephant->setPosition(elephantStart);
    elephant->setOpacity(0);

    // The foreground, its bottom edge on the background's.
    Sprite* overlay = Sprite::createWithSpriteFrameName("lucky_nakladka");
    overlay->setScale(sceneScaleW, sceneScaleH);
    overlay->setAnchorPoint(Vec2(0.5f, 0.0f));
    // The bounding box gives the height as shown. With a window 768 high and a picture 900 high
    // the bottom edge lies at -66; without a picture it is the window's own edge, 0.
    const float backHeight = background ? background->getBoundingBox().size.height : h;
    overlay->setPosition(cx, (h - backHeight) / 2);
    addChild(overlay, 5);

    // The holes under the leaves; both items show the same leaves.
    leftHole = scaledFrame("lucky_hole_l", s);
    // The hole is on layer 0, beneath the leaves' menu on 1, the prompts on 2 and the foreground
    // on 5.
    addChild(leftHole, 0);
    leftObject = addItem(scaledFrame("lucky_leaves_l", s), scaledFrame("lucky_leaves_l", s), true);
    const Size li = leftObject->getContentSize();
    // With a centre of (512, 384) and leaves 200 x 100, the left item lands at (420, 269) and the
    // right one below at (629, 269).
    leftObject->setPosition(cx - 0.46f * li.width, cy - 1.15f * li.height);
    leftHole->setPosition(leftObject->getPosition());
    // Kept hidden while the leaves fade in, as it would show through them. beginAnimationsAction2
    // reveals both holes 0.9 s after the layout.
    leftHole->setOpacity(0);

    rightHole = scaledFrame("lucky_hole_r", s);
    addChild(rightHole, 0);
    rightObject = addItem(scaledFrame("lucky_leaves_l", s), scaledFrame("lucky_leaves_l", s), false);
    const Size ri = rightObject->getContentSize();
    rightObject->setPosition(cx + 0.585f * ri.width, cy - 1.15f * ri.height);
    rightHole->setPosition(rightObject->getPosition());
    rightHole->setOpacity(0);

    const Vec2 l = leftHole->getPosition();
    const Vec2 r = rightHole->getPosition();
    // The elephant is placed by its middle, so it has to stop above the hole: 76 higher for a
    // height of 200. The escape points lie outward and 1.2 heights below the holes.
    leftWalkTarget = l + Vec2(0, 0.38f * e.height);
    rightWalkTarget = r + Vec2(0, 0.345f * e.height);
    leftEscape = l + Vec2(-0.6f * e.width, -1.2f * e.height);
    rightEscape = r + Vec2(0.6f * e.width, -1.2f * e.height);
    placePrompts(l, r);

    elephant->runAction(FadeIn::create(0.3f));
    leftObject->runAction(FadeIn::create(0.3f));
    rightObject->runAction(FadeIn::create(0.3f));
    runAction(after(0.3f, [this] { beginAnimationsAction(); }));

    // The ambient particles are placed in multiples of the prompt's scaled size: -1.1 with a
    // prompt 100 wide at scale 0.5 is 55 left of centre. Without a prompt they all fall on the
    // centre.
    const Size q = leftPrompt ? leftPrompt->getContentSize() : Size::ZERO;
    const struct {
        const char* file;
        float fx, fy;
    } ambient[] = {{"lucky_waterfall_L.plist", -1.1f, 0.9f},
                   {"lucky_waterfall_R.plist", 0.6f, 0.85f},
                   {"lucky_smoke_L.plist", -1.1f, 0.3f},
                   {"lucky_smoke_R.plist", 0.6f, 0.15f},
                   {"lucky_waves.plist", -2.1f, -0.5f}};
    for (const auto& a : ambient)
        addLocationParticle(this, luckAssetPath(a.file), Vec2(cx + a.fx * q.width * s, cy + a.fy * q.height * s), -1, s);
}

void LuckyHunterScene::beginAnimationsAction() {
    beginAnimations();
    runAction(after(0.6f, [this] { beginAnimationsAction2(); }));
    // Stopping first ensures that only one stand loop runs, since each loop restarts itself.
    stopSlonStandAnimation();
    beginSlonStandAnimation();
}

void LuckyHunterScene::beginAnimationsAction2() {
    if (leftHole) leftHole->setOpacity(255);
    if (rightHole) rightHole->setOpacity(255);
}

void LuckyHunterScene::beginSlonStandAnimation() {
    if (!elephant) return;
    // Each turn draws its own pause, then starts the loop over.
    Animate* stand = Animate::create(luckyFrameAnimation("lucky_slon_stand_%d", {1, 2, 3, 4, 5, 6, 1}, 0.8f / 6, true));
    // Drawn afresh on every turn, which is why the loop calls this method again and is not a
    // RepeatForever. A draw of 0.5 gives a pause of 1.2 s.
    const float pause = 0.6f + 1.2f * static_cast<float>(Random::effectUniform());
    Action* loop = Sequence::create(stand, DelayTime::create(pause), DelayTime::create(0.01f),
                                    CallFunc::create([this] { beginSlonStandAnimation(); }), nullptr);
    // The tag lets stopSlonStandAnimation end the loop without touching the elephant's other
    // actions, such as its fade in.
    loop->setTag(kStandTag);
    elephant->runAction(loop);
}

void LuckyHunterScene::stopSlonStandAnimation() {
    if (elephant) elephant->stopActionByTag(kStandTag);
}

// Covers three cases: the pick, where the elephant walks to the chosen side and falls in
// (pickResult 2) or walks on out of the scene; the reset before a further round; and the end after
// the last round. It returns a time in seconds and ignores the delay.
float LuckyHunterScene::animateObject(MenuItem* object, float, float duration, uint8_t opacity) {
    if (pickResult < 2 || !elephant || !object) return 0;
    const float s = sceneScale;
    const bool left = object == leftObject;
    if (opacity == 0) {
        // This also ends the stand loop, whose frames would otherwise mix with the walk and whose
        // last step would start it again.
        elephant->stopAllActions();
        Animate* walk = Animate::create(luckyFrameAnimation("lucky_slon_go_%d", luckyFrameRange(1, 10), 1.0f / 10));
        playEffect("sound/lucky4_elephant_walk.mp3");
        FiniteTimeAction* approach =
            Spawn::create(walk, MoveTo::create(walk->getDuration(), left ? leftWalkTarget : rightWalkTarget), nullptr);
        if (pickResult == 2) {
            // Held in a member because animateObjectAction5 later reads its length to time the
            // leaves.
            secondAnimation =
                Animate::create(luckyFrameAnimation("lucky_slon_falling_%d", luckyFrameRange(1, 17), 1.0f / 17));
            auto* item = dynamic_cast<MenuItemSprite*>(object);
            // The reference is held by the callback below, so the picture still exists when the
            // walk is over and its fade starts.
            RefPtr<Node> leaves(item ? item->getNormalImage() : nullptr);
            // After the walk the fall, the fading of the leaves and a squash all start together.
            // The squash waits 0.3 s and is over at 0.6 s; the elephant fades once the longest of
            // them ends.
            elephant->runAction(Sequence::create(
                approach, CallFunc::create([this] { animateObjectAction3(); }),
                Spawn::create(secondAnimation.get(), CallFunc::create([this, leaves] { animateObjectAction5(leaves.get()); }),
                              Sequence::create(DelayTime::create(0.3f), ScaleTo::create(0.15f, 1.1f * s, 0.9f * s),
                                               ScaleTo::create(0.15f, s), nullptr),
                              nullptr),
                FadeOut::create(0.15f), nullptr));
            // The extra 0.3 s covers the final 0.15 s fade and leaves 0.15 s over. A walk and a
            // fall of 1 s each give 2.3 s.
            return secondAnimation->getDuration() + walk->getDuration() + 0.3f;
        }
        secondAnimation = Animate::create(luckyFrameAnimation("lucky_slon_go_%d", luckyFrameRange(1, 10), 2.3f / 10));
        // Having reached the leaves, the elephant goes on walking for 2.3 s to the escape point
        // below, growing to 1.5 times its size as if coming nearer.
        elephant->runAction(Sequence::create(
            approach,
            Spawn::create(secondAnimation.get(), MoveTo::create(2.3f, left ? leftEscape : rightEscape),
                          ScaleTo::create(2.3f, 1.5f * s), CallFunc::create([this] { animateObjectAction1(); }), nullptr),
            nullptr));
        // No fall follows, so both holes go at the moment of the pick and the elephant crosses
        // leaves with nothing beneath.
        leftHole->setOpacity(0);
        rightHole->setOpacity(0);
        return secondAnimation->getDuration() + walk->getDuration();
    }
    if (round < getTotalRoundCount()) {
        // The elephant drops back from above the window onto its start.
        elephant->stopAllActions();
        elephant->setSpriteFrame("lucky_slon_stand_1");
        // A full height above the window's top edge hides it completely: with a window of 768 and
        // a height of 200 its middle is at 968 and its lower edge at 868.
        elephant->setPosition(elephantStart.x, winSize.height + elephant->getBoundingBox().size.height);
        // The fall ended with a fade out, so the opacity has to be restored before the drop.
        elephant->setOpacity(255);
        elephant->runAction(Sequence::create(MoveTo::create(0.5f, elephantStart),
                                             CallFunc::create([this] { animateObjectAction7(); }),
                                             ScaleTo::create(0.15f, 1.1f * s, 0.9f * s), ScaleTo::create(0.15f, s), nullptr));
        // Timed to the landing. The stand loop changes only frames, so it can overlap the squash,
        // which changes only the scale.
        runAction(after(0.5f, [this] { beginSlonStandAnimation(); }));
        for (MenuItem* item : {leftObject, rightObject}) {
            // The item and its picture are restored separately, because the fall fades the picture
            // itself and not the item.
            item->runAction(FadeTo::create(0.5f, 255));
            if (auto* sprite = dynamic_cast<MenuItemSprite*>(item); sprite && sprite->getNormalImage())
                sprite->getNormalImage()->runAction(FadeTo::create(0.5f, 255));
        }
        return 0.5f;
    }
    // After the last round the elephant stays away, and a hole is hidden only if its item still
    // has some opacity. A duration of 0.5 gives 0.9 s.
    if (leftObject->getOpacity() != 0) leftHole->setOpacity(0);
    if (rightObject->getOpacity() != 0) rightHole->setOpacity(0);
    return 1.8f * duration;
}

void LuckyHunterScene::animateObjectAction1() {
    playEffect("sound/lucky4_elephant_walk.mp3");
    runAction(after(0.1f, [this] { animateObjectAction2(); }));
}

void LuckyHunterScene::animateObjectAction2() { playEffect("sound/lucky4_elephant_win.mp3"); }

void LuckyHunterScene::animateObjectAction3() {
    playEffect("sound/lucky4_elephant_scream.mp3");
    runAction(after(0.4f, [this] { animateObjectAction4(); }));
}

void LuckyHunterScene::animateObjectAction4() { playEffect("sound/lucky4_elephant_fall.mp3"); }

// The leaves start to fade after 30% of the fall, at 0.3 s for a fall of 1 s, and are gone 0.15 s
// later.
void LuckyHunterScene::animateObjectAction5(Node* leaves) {
    const float fall = secondAnimation ? secondAnimation->getDuration() : 1.0f;
    if (leaves) leaves->runAction(Sequence::create(DelayTime::create(0.3f * fall), FadeOut::create(0.15f), nullptr));
    // The picked item is taken now and kept alive, because the dust is raised 0.83 s later and the
    // member may have changed by then.
    RefPtr<MenuItem> item(pickedObject);
    runAction(after(0.83f, [this, item] { animateObjectAction6(item.get()); }));
}

void LuckyHunterScene::animateObjectAction6(Node* item) {
    if (!item) return;
    const Size size = item->getContentSize();
    addLocationParticle(this, luckAssetPath("lucky_stop_dirt.plist"),
                        item->getPosition() + Vec2(0.5f * size.width, 0.25f * size.height), 4, sceneScale);
}

void LuckyHunterScene::animateObjectAction7() {
    playEffect("sound/lucky4_elephant_arrive.mp3");
    if (!elephant) return;
    // Dust rises near the feet, 0.35 of the height below the middle. The call comes before the
    // landing squash, so the measured height is not distorted by it.
    addLocationParticle(this, luckAssetPath("lucky_stop_dirt.plist"),
                        elephant->getPosition() + Vec2(0, -0.35f * elephant->getBoundingBox().size.height), 2,
                        sceneScale);
}

// No figure is shown for a loss here; after 0.5 s the base's closing step runs on the scene
// itself.
void LuckyHunterScene::animateFrog(const Rect&) { runAction(after(0.5f, [this] { animateFrogAction1(); })); }

void LuckyHunterScene::animateFrogAction1() { LuckyChallenge::animateFrogAction(this); }

// ---- the cave: two digging spots and their shovels ----------------------------------------------------

LUCKY_DEFINE_SCENE(LuckyHiddenCaveScene, LuckyQuestionMarkScene, luckyHiddenCaveMembers)

void LuckyHiddenCaveScene::layOut() {
    const float cx = winSize.width / 2;
    const float cy = winSize.height / 2;
    const float s = sceneScale;
    // Places are fractions of this box, whose sides follow the horizontal and vertical scales
    // separately, while the pictures use the one scene scale. At scale 1 wL is 77.76 and hL is
    // 61.1.
    const Size box(486 * sceneScaleW, 94 * sceneScaleH);
    const float wL = 0.16f * box.width;
    const float hL = 0.65f * box.height;
    const float wR = 0.15f * box.width;
    const float hR = 0.6f * box.height;

    leftObject = addItem(scaledFrame("lucky6_dig_left", s), scaledFrame("lucky6_dig_left", s), true);
    const Size li = leftObject->getContentSize();
    leftObject->setPosition(cx - 1.85f * wL + 0.5f * li.width, cy - 4.22f * hL);
    Sprite* leftShovel = addSheetSprite(this, 1, luckAssetPath("Lucky6_lopataL.png"), "lucky6_lopataleft_1",
                                        Vec2(cx + 0.79f * wL, cy - 1.15f * hL));
    leftShovel->setScale(s);
    // Stored as a plain Node and cast back to Sprite in animateObject, so only sprites may be put
    // in sceneNodeA and sceneNodeB.
    sceneNodeA = leftShovel;

    rightObject = addItem(scaledFrame("lucky6_dig_right", s), scaledFrame("lucky6_dig_right", s), false);
    const Size ri = rightObject->getContentSize();
    rightObject->setPosition(cx + 2 * wR + 0.5f * ri.width, cy - 4.55f * hR);
    Sprite* rightShovel = addSheetSprite(this, 1, luckAssetPath("Lucky6_lopataR.png"), "lucky6_lopataright_1",
                                         Vec2(cx + 4.15f * wR, cy - 1.2f * hR));
    rightShovel->setScale(s);
    sceneNodeB = rightShovel;

    placePrompts(leftObject->getPosition() + Vec2(0.05f * li.width, 0.5f * li.height),
                 rightObject->getPosition() + Vec2(0.05f * ri.width, 0.5f * ri.height));
    for (Node* node : {static_cast<Node*>(leftShovel), static_cast<Node*>(rightShovel), static_cast<Node*>(leftObject),
                       static_cast<Node*>(rightObject)}) {
        node->setOpacity(0);
        node->runAction(FadeIn::create(0.2f));
    }
    // Leaves 0.1 s after the fades are complete before the round begins.
    runAction(after(0.3f, [this] { beginAnimationsAction(); }));
    addLocationParticle(this, luckAssetPath("lucky6_waves.plist"), Vec2(cx + 0.2f * box.width, cy - 0.1f * box.height),
                        -1, s);
}

void LuckyHiddenCaveScene::backToGameEnd() {
    // A value below 2 makes animateObject return at once, so any call of it from here on neither
    // digs nor resets the shovels.
    pickResult = 1;
    LuckyChallenge::backToGameEnd();
}

// A pick plays the chosen side's shovel while both spots and the other shovel fade away. Any other
// opacity restores all four nodes, whichever object was passed.
float LuckyHiddenCaveScene::animateObject(MenuItem* object, float, float, uint8_t opacity) {
    if (pickResult < 2 || !object || !sceneNodeA || !sceneNodeB) return 0;
    auto* leftShovel = static_cast<Sprite*>(sceneNodeA);
    auto* rightShovel = static_cast<Sprite*>(sceneNodeB);
    if (opacity == 0) {
        playEffect("sound/lucky-choose.mp3");
        playEffect("sound/lucky6_dig.mp3");
        const bool left = object == leftObject;
        Sprite* digging = left ? leftShovel : rightShovel;
        Sprite* other = left ? rightShovel : leftShovel;
        digging->runAction(Animate::create(luckyFrameAnimation(left ? "lucky6_lopataleft_%d" : "lucky6_lopataright_%d",
                                                               luckyFrameRange(1, 19), 1.2f / 19)));
        for (Node* node : {static_cast<Node*>(leftObject), static_cast<Node*>(rightObject), static_cast<Node*>(other)})
            node->runAction(FadeOut::create(0.25f));
        RefPtr<Node> keep(digging);
        // The digging shovel stays until 1.3 s and then fades, after the returned 1.1 s have
        // passed. The held reference keeps it alive until then.
        runAction(after(1.3f, [this, keep] { animateObjectAction2(keep.get()); }));
        return 1.1f;
    }
    // The sound and the bursts come halfway through the 0.25 s fade that brings everything back.
    runAction(after(0.125f, [this] { animateObjectAction1(); }));
    // The shovel that dug stopped on its last frame, so both return to the first one before they
    // fade in.
    leftShovel->setSpriteFrame("lucky6_lopataleft_1");
    rightShovel->setSpriteFrame("lucky6_lopataright_1");
    for (Sprite* shovel : {leftShovel, rightShovel}) shovel->setScale(sceneScale);
    for (Node* node : {static_cast<Node*>(leftShovel), static_cast<Node*>(rightShovel), static_cast<Node*>(leftObject),
                       static_cast<Node*>(rightObject)})
        node->runAction(FadeTo::create(0.25f, 255));
    return 1.1f;
}

void LuckyHiddenCaveScene::animateObjectAction1() {
    playEffect("sound/lucky6_shovel_put.mp3");
    for (MenuItem* item : {leftObject, rightObject})
        if (item) addLocationParticle(this, luckAssetPath("lucky6_bottom_appear.plist"), item->getPosition(), 2, sceneScale);
}

void LuckyHiddenCaveScene::animateObjectAction2(Node* shovel) {
    if (shovel) shovel->runAction(FadeOut::create(0.25f));
}

void LuckyHiddenCaveScene::animateFrog(const Rect& rect) { addAndBeginFrogAnimationAt(rect); }

void LuckyHiddenCaveScene::addAndBeginFrogAnimationAt(const Rect& rect) {
    // Stands a quarter of the way into the rect: origin (100, 200) and size 80 x 40 give (120,
    // 210).
    Sprite* frog = addSheetSprite(this, 4, luckAssetPath("Lucky6.png"), "lucky6_frog_1",
                                  Vec2(rect.origin.x + 0.25f * rect.size.width, rect.origin.y + 0.25f * rect.size.height));
    frog->setScale(sceneScale);
    frog->setOpacity(0);
    // The failure sound waits for the 0.3 s fade in, and the base's closing step gets the figure
    // itself only after its frames have played.
    frog->runAction(Sequence::create(FadeIn::create(0.3f), CallFunc::create([this] { addAndBeginFrogAnimationAtAction1(); }),
                                     Animate::create(animationArrayForFrog("lucky6_frog_%d")),
                                     CallFuncN::create([this](Node* n) { addAndBeginFrogAnimationAtAction2(n); }), nullptr));
}

void LuckyHiddenCaveScene::addAndBeginFrogAnimationAtAction1() { playEffect("sound/lucky-failure.mp3"); }

void LuckyHiddenCaveScene::addAndBeginFrogAnimationAtAction2(Node* frog) { LuckyChallenge::animateFrogAction(frog); }

// ---- the reef: two chests -----------------------------------------------------------------------------

LUCKY_DEFINE_SCENE(LuckyOceanReefScene, LuckyQuestionMarkScene, luckyOceanReefMembers)

void LuckyOceanReefScene::layOut() {
    const float cx = winSize.width / 2;
    const float cy = winSize.height / 2;
    const float s = sceneScale;
    // Each item's image is a transparent copy of its chest; the chest itself stands in a batch on
    // the item, which passes the item's opacity no further.
    for (bool left : {true, false}) {
        const char* frame = left ? "sunduk1_full_4" : "sunduk2_full_4";
        Sprite* image = scaledFrame(frame, s);
        image->setOpacity(0);
        const Size chestSize = image->getContentSize();
        MenuItem* item = addItem(image, nullptr, left);
        if (left) {
            // The chest's size is unscaled, so it is multiplied by the scene scale: 200 wide at
            // 0.5 puts the item 114 left of the centre.
            item->setPosition(cx - 1.14f * chestSize.width * s, cy - 0.38f * chestSize.height * s);
            leftObject = item;
        } else {
            item->setPosition(cx, cy - 0.69f * chestSize.height * s);
            rightObject = item;
        }
        const Size is = item->getContentSize();
        Sprite* chest = addSheetSprite(item, 1, luckAssetPath(left ? "Lucky7_Sunduk1.png" : "Lucky7_Sunduk2.png"), frame,
                                       Vec2(0.5f * is.width, 0.5f * is.height));
        chest->setScale(s);
        chest->setOpacity(0);
        // The chest needs a fade of its own because the item's opacity does not reach it.
        chest->runAction(FadeIn::create(0.2f));
        (left ? sceneNodeA : sceneNodeB) = chest;
    }
    const Size li = leftObject->getContentSize();
    const Size ri = rightObject->getContentSize();
    placePrompts(leftObject->getPosition() + Vec2(0.15f * li.width, 0.2f * li.height),
                 rightObject->getPosition() + Vec2(0, 0.2f * ri.height));
    runAction(after(0.3f, [this] { beginAnimationsAction(); }));
    for (const char* file : {"Water_BackgroundWaves.plist", "Water_FallingPieces.plist"})
        addLocationParticle(this, bonusGameAssetPath(file), Vec2(cx, cy), 0);
}

Vec2 LuckyOceanReefScene::tapParticlePlace(MenuItem* object) const {
    const Size size = object->getContentSize();
    // The burst sits a tenth of the height lower than the item on both sides, and on the right
    // also a tenth of the width to the left.
    const Vec2 offset = object == leftObject ? Vec2(0, -0.1f * size.height) : Vec2(-0.1f * size.width, -0.1f * size.height);
    return object->getPosition() + offset;
}

void LuckyOceanReefScene::backToGameEnd() {
    // Below 2, so animateObject ignores any call during the hand-back and the chests stay as they
    // are.
    pickResult = 1;
    LuckyChallenge::backToGameEnd();
}

// The contents depend on pickResult at the moment of the call: 2 gives the full chest, everything
// else the empty one. In both sets frame 4 is the one a chest starts from.
const char* LuckyOceanReefScene::chestFrames(bool left) const {
    if (pickResult == 2) return left ? "sunduk1_full_%d" : "sunduk2_full_%d";
    return left ? "sunduk1_empty_%d" : "sunduk2_empty_%d";
}

float LuckyOceanReefScene::animateObject(MenuItem* object, float, float, uint8_t opacity) {
    if (pickResult < 2 || !object) return 0;
    const bool left = object == leftObject;
    Node* chest = left ? sceneNodeA : sceneNodeB;
    if (!chest) return 0;
    if (opacity == 0) {
        playEffect("sound/lucky7_open_chest.mp3");
        // Frames 4 to 12 are nine frames, hence the division by 9.
        chest->runAction(Animate::create(luckyFrameAnimation(chestFrames(left), luckyFrameRange(4, 12), 0.8f / 9)));
        return 0.7f;
    }
    // The frame is swapped between the two fades, while the chest is invisible, so the lid is not
    // seen to jump shut. The fades take 0.8 s, so the returned 0.7 s end shortly before the chest
    // is fully opaque.
    chest->runAction(Sequence::create(FadeOut::create(0.4f),
                                      CallFuncN::create([this, left](Node* n) { animateObjectAction1(n, left); }),
                                      FadeIn::create(0.4f), nullptr));
    return 0.7f;
}

void LuckyOceanReefScene::animateObjectAction1(Node* chest, bool left) {
    auto* sprite = dynamic_cast<Sprite*>(chest);
    if (!sprite) return;
    sprite->setSpriteFrame(luckyFrameName(chestFrames(left), 4));
    sprite->setScale(sceneScale);
}

void LuckyOceanReefScene::animateFrog(const Rect&) {
    MenuItem* item = pickedObject;
    if (!item) {
        LuckyChallenge::animateFrogAction(this);
        return;
    }
    // Run on the picked item, so the callback receives that item as its node. Without a pick the
    // closing step above runs on the scene at once.
    item->runAction(Sequence::create(DelayTime::create(0.2f), CallFuncN::create([this](Node* n) { animateFrogAction(n); }),
                                     nullptr));
}

void LuckyOceanReefScene::animateFrogAction(Node* item) {
    playEffect("sound/lucky7_lose.mp3");
    const Size size = item->getContentSize();
    const float fx = item == leftObject ? 0.55f : 0.45f;
    // The bubbles are a child of the item, so the place is in its own space: an item of 200 x 100
    // gives (110, 65) on the left and (90, 65) on the right.
    addLocationParticle(item, bonusGameAssetPath("Water_BubblesEmpty.plist"), Vec2(fx * size.width, 0.65f * size.height), 2);
    LuckyChallenge::animateFrogAction(item);
}
