/*
 * Runs a bonus game of question-mark circles in which a tapped circle releases a fruit that flies
 * to an animal and pays a prize, or a sign that ends the game. Each round goes from
 * beginRoundAnimation, which shows the marks and then unlocks the circles, through circleAction to
 * eatFuitForm, whose last step starts the next round, or to makeEndOff, which leads to
 * animationEnd. The rounds share pickIndex, the place in pickSequence, and the opacity of the
 * circles, where 0 means already taken. The two derived scenes supply the pictures and timings
 * through art(), the animals' places and the path of the fruit.
 */
#include "bonus/BonusFruitScenes.h"

#include <algorithm>

#include "bonus/RevealSceneParts.h"
#include "catalogue/AssetAccess.h"
#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatchNode.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "state/GameData.h"

using namespace engine;

// Being static, these counters keep their values from one scene object to the next.
int BonusHunterScene::payoutSoundStep = 0;
int BonusChameleonScene::payoutSoundStep = 0;

namespace {

constexpr float kArtWidth = 1136;
// Among the scene's children the fruit (4) is drawn above the circles (2) but below the animals
// (10), so it passes behind the animal it flies to. kQuestionZ counts only inside a circle.
constexpr int kBackgroundZ = -2;
constexpr int kStandbyZ = 0;
constexpr int kMiddleZ = 1;
constexpr int kCircleZ = 2;
constexpr int kQuestionZ = 1;
constexpr int kFruitZ = 4;
constexpr int kBirdZ = 10;
constexpr int kTapParticleZ = 100;

// Names the timer that restarts the idle loop. Scheduling and both unschedule calls must use the
// same key, or the timer could not be cancelled.
const char* const kIdleKey = "fruitBirdIdle";

}  // namespace

BonusFruitCircleScene::~BonusFruitCircleScene() {
    // This gives back a reference besides the one the scene graph drops when it removes the child,
    // so makeParticle must hand over one that belongs to the scene.
    if (standbyParticle) standbyParticle->release();
}

// ---- set-up ------------------------------------------------------------------------------------------

bool BonusFruitCircleScene::init(BonusGameType type) {
    if (!beginSetUp(type)) return false;
    // Circles that cannot be built leave their entry null, and the loops below rely on that to
    // skip them.
    circleItems.fill(nullptr);
    firstRound = true;
    middleParticle = nullptr;

    const Art& a = art();
    // The sheets must be in the frame cache before initBegin, because the field and the animals
    // are created from their frames by name.
    for (const char* sheet : a.sheets) loadBonusSheet(sheet);
    addCoinSheet();

    // This comes before anything is placed, since positions and sizes below are worked out from
    // sceneScale. The reference height differs by scene: 768 or 640.
    scaleAgainst(kArtWidth, a.referenceHeight);
    background = loadBonusSprite(a.background);
    addStretchedBackground(background, kBackgroundZ);
    CommonUtiles::makeUp(topCurtain, bottomCurtain, true, this);

    initBegin();
    makeBestGame();
    phase = kPhaseComposed;
    return true;
}

void BonusFruitCircleScene::initBegin() {
    standbyParticle = makeParticle("Particles/Standby_CenterField.plist");
    if (standbyParticle) {
        standbyParticle->setScale(sceneScale);
        standbyParticle->setPosition(winSize.width / 2, winSize.height / 2);
        addChild(standbyParticle, kStandbyZ);
    }
    // The panel and its label, then the birds and the grid (initGameField), then the corners.
    BonusSceneFrame::initBegin();
}

SpriteBatchNode* BonusFruitCircleScene::birdBatch(const char* picture) {
    SpriteBatchNode* batch = LocationCreateSpriteBatchNode(bonusGameAssetPath(picture), 29);
    if (!batch) {
        noteMissing(picture);
        return nullptr;
    }
    // The batch is added without a position, so a bird placed inside it uses scene coordinates and
    // can be compared with the circles and the mouth point. When no batch can be made, the callers
    // leave the bird pointer alone.
    addChild(batch, kBirdZ);
    return batch;
}

void BonusFruitCircleScene::initGameField() {
    const Size panel = interfacePanel ? interfacePanel->getBoundingBox().size : Size();
    placeBirds(panel.width, panel.height);

    const Art& a = art();
    const float s = sceneScale;
    const float W = winSize.width, H = winSize.height;
    // This sprite is not added to the scene. It only gives the circle's width on screen, d, which
    // is the spacing of the grid.
    Sprite* measure = Sprite::createWithSpriteFrameName(a.circle);
    if (measure) measure->setScale(s);
    const float d = measure ? measure->getBoundingBox().size.width : 0;
    // With a 1000 x 600 window and d = 100, x0 is 495 and y0 is 385. Circle 5 then stands in
    // column 1 of row 1 at (595, 285), and fieldMiddle is (645, 210), halfway between columns 1
    // and 2.
    const float x0 = W / 2 - 0.05f * d, y0 = H / 2 + 0.85f * d;
    fieldMiddle = Vec2(x0 + 1.5f * d, y0 - 1.75f * d);

    for (int k = 0; k < kCircleCount; ++k) {
        MenuItemSprite* item = reveal::frameItem(a.circle, s, [this](Ref* sender) { circleAction(sender); });
        if (!item) continue;
        item->setPosition(x0 + static_cast<float>(k % 4) * d, y0 - static_cast<float>(k / 4) * d);
        item->setTag(kCircleTagBase + k);
        if (Sprite* question = Sprite::createWithSpriteFrameName(a.question)) {
            question->setScale(s);
            // The mark is a child of the circle, so it is centred in the circle's unscaled
            // coordinates. Its tag is how questionMarkOf finds it again.
            const Size c = item->getContentSize();
            question->setPosition(c.width / 2, c.height / 2);
            question->setOpacity(0);
            item->addChild(question, kQuestionZ, kQuestionTag);
        }
        // Opacity 0 also keeps enableAllCircles from unlocking a circle that has not begun to
        // appear.
        item->setOpacity(0);
        Menu* menu = Menu::create(item, nullptr);
        menu->setPosition(Vec2::ZERO);
        addChild(menu, kCircleZ);
        circleItems[k] = item;
    }
    disableAllCircles();
}

Node* BonusFruitCircleScene::questionMarkOf(int k) const {
    MenuItem* item = circleAt(k);
    return item ? item->getChildByTag(kQuestionTag) : nullptr;
}

void BonusFruitCircleScene::disableAllCircles() {
    for (MenuItem* item : circleItems)
        if (item) item->setEnabled(false);
}

void BonusFruitCircleScene::enableAllCircles() {
    // Opacity tells which circles are left: circlePressAnimation fades the tapped one to 0, so it
    // stays locked for the rest of the game. The fade takes 0.3 s and must end before the next
    // round gets here; eating takes longer than that in both scenes.
    for (MenuItem* item : circleItems)
        if (item && item->getOpacity() != 0) item->setEnabled(true);
}

// ---- entry and turns -----------------------------------------------------------------------------------

void BonusFruitCircleScene::animateOpenUpAction(Node*) {
    phase = kPhaseAppearing;
    runAction(
        Sequence::create(DelayTime::create(1.0f), CallFuncN::create([this](Node* n) { beginAnimations(n); }), nullptr));
}

void BonusFruitCircleScene::beginAnimations(Node*) {
    const float W = winSize.width, H = winSize.height;
    if (interfacePanel) {
        const float h = interfacePanel->getBoundingBox().size.height;
        // The panel's centre ends half its height below the top edge, so the panel sits flush with
        // the top of the window.
        interfacePanel->runAction(EaseSineOut::create(MoveTo::create(0.3f, Vec2(W / 2, H - h / 2))));
    }
    // The slide runs alongside the start of the round; nothing waits for it.
    if (tukanSitSprite) tukanSitSprite->runAction(MoveTo::create(0.5f, birdRestPoint()));
    beginRoundAnimation();
}

void BonusFruitCircleScene::beginRoundAnimation() {
    // Both calls start their animation at once and return the time to wait before the circles may
    // be tapped.
    const float delay = firstRound ? circlesAppear() : qMarksFadeIn();
    runAction(Sequence::create(DelayTime::create(delay),
                               CallFuncN::create([this](Node* n) { beginRoundAnimationAction(n); }), nullptr));
}

void BonusFruitCircleScene::beginRoundAnimationAction(Node*) {
    // The delayed call can arrive after the game has ended, and must not unlock the field then.
    if (_over) return;
    makePSMiddle();
    enableAllCircles();
    animateCircleWait();
    // Restarting the idle loop also brings back the sitting picture that eatFuitForm hid for the
    // meal.
    beginTukanSitAnimation(0);
    phase = kPhaseWaiting;
}

float BonusFruitCircleScene::circlesAppear() {
    const float s = sceneScale;
    for (int k = 0; k < kCircleCount; ++k) {
        MenuItem* item = circleItems[k];
        if (!item) continue;
        // Circle 4 starts at 0.3 s. Its mark follows 0.2 s later, at 0.5 s, growing to 1.1 times
        // its size before it settles.
        const float t = 0.075f * static_cast<float>(k);
        item->runAction(Sequence::create(DelayTime::create(t), FadeIn::create(0.15f), nullptr));
        if (Node* question = questionMarkOf(k)) {
            question->setOpacity(0);
            question->setScale(0.01f);
            question->runAction(Sequence::create(
                DelayTime::create(t + 0.2f), CallFuncN::create([this](Node* n) { circlesAppearAction(n); }),
                Spawn::create(FadeIn::create(0.15f),
                              Sequence::create(ScaleTo::create(0.15f, 1.1f * s), ScaleTo::create(0.15f, s), nullptr),
                              nullptr),
                nullptr));
        }
    }
    // Later rounds only fade the marks back in, through qMarksFadeIn, and the circles themselves
    // are not shown again.
    firstRound = false;
    // The wait ends 0.075 s after the last circle starts, halfway through its 0.15 s fade. Its
    // opacity is above 0 by then, which is what enableAllCircles needs.
    return kCircleCount * 0.075f;
}

void BonusFruitCircleScene::circlesAppearAction(Node* question) { addBonusParticle(question, art().appearParticle, 0); }

float BonusFruitCircleScene::qMarksFadeIn() {
    for (int k = 0; k < kCircleCount; ++k) {
        MenuItem* item = circleItems[k];
        Node* question = questionMarkOf(k);
        // Taken circles are passed over, or their marks would come back over an empty place.
        if (item && question && item->getOpacity() != 0) question->runAction(FadeIn::create(0.3f));
    }
    // As long as the fade, so the marks are visible when animateCircleWait looks at their opacity.
    return 0.3f;
}

void BonusFruitCircleScene::makePSMiddle() {
    // stopSystem ends only the emission; particles already in the air live out their time while
    // the new system starts.
    if (middleParticle) middleParticle->stopSystem();
    middleParticle = loadBonusParticle(art().middleParticle);
    if (middleParticle) {
        middleParticle->setScale(sceneScale);
        middleParticle->setPosition(fieldMiddle);
        addChild(middleParticle, kMiddleZ);
    }
}

void BonusFruitCircleScene::animateCircleWait() {
    for (int k = 0; k < kCircleCount; ++k) {
        Node* question = questionMarkOf(k);
        if (!question || question->getOpacity() == 0) continue;
        const float rise = 0.05f * question->getBoundingBox().size.height;
        // Circles with an odd index get the other setting, so neighbours in a row do not move
        // alike.
        question->runAction(reveal::bobForever(rise, k % 2 == 1));
    }
}

void BonusFruitCircleScene::stopCircleWait() {
    MenuItem* first = circleItems[0];
    const Size c = first ? first->getContentSize() : Size();
    for (int k = 0; k < kCircleCount; ++k) {
        Node* question = questionMarkOf(k);
        if (!question) continue;
        // The bobbing may stop at any height, so each mark is led back to the circle's middle;
        // otherwise the next round would bob from a shifted place. All circles come from one
        // frame, so the first one's size serves for all.
        question->stopAllActions();
        question->runAction(MoveTo::create(0.15f, Vec2(c.width / 2, c.height / 2)));
    }
}

// ---- the bird's idle loop ----------------------------------------------------------------------------------

void BonusFruitCircleScene::beginTukanSitAnimation(float) {
    if (!tukanSitSprite) return;
    // The sitting and eating pictures are two sprites that take turns by opacity. This is the
    // reverse of the switch in eatFuitForm.
    tukanSitSprite->setOpacity(255);
    if (tukanEatSprite) tukanEatSprite->setOpacity(0);
    const Art& a = art();
    // The pause is drawn anew for each pass, so the animal does not move to a fixed beat: a draw
    // of 0.5 gives 0.8 + 1.05 = 1.85 s.
    const float pause = static_cast<float>(0.8 + 2.1 * Random::effectUniform());
    auto* loop =
        Sequence::create(Animate::create(createFrameAnimation(a.sitFrame, a.sitFrames, 1.1f)), DelayTime::create(pause),
                         CallFuncN::create([this](Node* n) { beginTukanSitAnimationAction(n); }), nullptr);
    // With the tag, the loop can be stopped by itself, without cutting off the slide that runs on
    // the same sprite.
    loop->setTag(kIdleActionTag);
    tukanSitSprite->runAction(loop);
}

void BonusFruitCircleScene::beginTukanSitAnimationAction(Node*) {
    // The next pass starts from a timer instead of from inside the callback of the sequence that
    // is just ending.
    scheduleOnce([this](float dt) { beginTukanSitAnimation(dt); }, 0.01f, kIdleKey);
}

void BonusFruitCircleScene::stopTukanSitAnimation() {
    // Both halves are needed. Between two passes no tagged action exists, only the timer, and
    // during a pass it is the other way round.
    unschedule(kIdleKey);
    if (tukanSitSprite) tukanSitSprite->stopActionByTag(kIdleActionTag);
}

Animation* BonusFruitCircleScene::createFrameAnimation(const char* pattern, int count, float total) {
    return reveal::frameAnimation(pattern, count, total, true);
}

// ---- a tap ----------------------------------------------------------------------------------------------------

void BonusFruitCircleScene::circleAction(Ref* sender) {
    auto* item = dynamic_cast<Node*>(sender);
    if (!item || _over) return;
    const int k = item->getTag() - kCircleTagBase;
    if (k < 0 || k >= kCircleCount) return;
    circlePressAnimation(k);
    // The outcome depends on how many picks came before, not on which circle was tapped; k only
    // says where to show it. Past the end of the sequence the pick counts as kFrogPick.
    const int v = pickIndex < static_cast<int>(pickSequence.size()) ? pickSequence[pickIndex] : kFrogPick;
    if (v > 0) {
        eatFuitForm(k);
    } else {
        makeEndOff(k);
    }
}

void BonusFruitCircleScene::circlePressAnimation(int k) {
    phase = kPhaseRevealing;
    if (middleParticle) middleParticle->stopSystem();
    // The next round makes its own system, so makePSMiddle must not find this one again.
    middleParticle = nullptr;
    // This has to come before the fades below, because it stops every action on every mark and
    // would cancel them.
    stopCircleWait();
    disableAllCircles();
    const float s = sceneScale;
    MenuItem* circle = circleItems[k];
    if (Node* question = questionMarkOf(k))
        question->runAction(Spawn::create(FadeOut::create(0.3f), ScaleTo::create(0.3f, 2 * s), nullptr));
    if (circle) {
        circle->runAction(FadeOut::create(0.3f));
        if (ParticleSystemQuad* tap = loadBonusParticle(art().tapParticle)) {
            tap->setScale(s);
            tap->setPosition(circle->getPosition());
            addChild(tap, kTapParticleZ);
        }
    }
    for (int j = 0; j < kCircleCount; ++j) {
        Node* question = questionMarkOf(j);
        // The other marks vanish while the fruit flies, and qMarksFadeIn brings them back. Marks
        // of taken circles are at 0 already.
        if (j != k && question && question->getOpacity() != 0) question->runAction(FadeOut::create(0.2f));
    }
    playEffect("sound/lucky-choose.mp3");
}

int BonusFruitCircleScene::fruitNumber(double u) { return static_cast<int>(4 * u + 0.5) + 1; }

Sprite* BonusFruitCircleScene::getRandomFuit() {
    lastFruitFrame = reveal::numbered(art().fruit, fruitNumber(Random::effectUniform()));
    return Sprite::createWithSpriteFrameName(lastFruitFrame);
}

void BonusFruitCircleScene::eatFuitForm(int k) {
    // Two chains run side by side: the fruit's, which pays the prize, and the animal's, which
    // starts the next round. makePayment reads pickIndex and eatFuitFormAction3 raises it, so the
    // meal must outlast the pop-in and the flight, or the next pick would be paid instead. For the
    // toucan the flight takes 0.5 s, against 1.5 s of frames plus a 0.5 s pause.
    MenuItem* circle = circleItems[k];
    const Vec2 from = circle ? circle->getPosition() : fieldMiddle;
    const float circleHeight = circle ? circle->getBoundingBox().size.height : 0;
    const float s = sceneScale;
    if (Sprite* fruit = getRandomFuit()) {
        fruit->setPosition(from);
        fruit->setOpacity(0);
        fruit->setScale(0);
        addChild(fruit, kFruitZ);
        fruit->runAction(Sequence::create(reveal::popIn(s), fruitFlight(from, circleHeight),
                                          CallFunc::create([this, k] { makePayment(k); }), FadeOut::create(0.2f),
                                          CallFuncN::create([this](Node* n) { eatFuitFormAction2(n); }), nullptr));
    } else {
        // Without the fruit's picture the prize is still paid when the fruit would arrive.
        runAction(Sequence::create(DelayTime::create(0.4f), fruitFlight(from, circleHeight),
                                   CallFunc::create([this, k] { makePayment(k); }), nullptr));
    }

    if (tukanSitSprite) tukanSitSprite->setOpacity(0);
    // Without this the idle loop could run on and show the sitting animal again in the middle of
    // the meal.
    stopTukanSitAnimation();
    const Art& a = art();
    auto* ate = CallFuncN::create([this](Node* n) { eatFuitFormAction3(n); });
    if (tukanEatSprite) {
        tukanEatSprite->setOpacity(255);
        tukanEatSprite->runAction(
            Sequence::create(Animate::create(createFrameAnimation(a.eatFrame, a.eatFrames, a.eatSeconds)),
                             DelayTime::create(0.5f), ate, nullptr));
    } else {
        // Without the eating sprite a plain delay keeps the game going. It counts one frame more
        // than eatFrames: for the toucan 1.5 * 22 / 21 + 0.5, about 2.07 s.
        runAction(Sequence::create(DelayTime::create(a.eatSeconds * (a.eatFrames + 1) / a.eatFrames + 0.5f), ate, nullptr));
    }
}

void BonusFruitCircleScene::eatFuitFormAction2(Node* fruit) {
    if (fruit) fruit->removeFromParentAndCleanup(true);
}

void BonusFruitCircleScene::eatFuitFormAction3(Node*) {
    // This only queues the unlocking of the circles, so pickIndex has moved on before the next tap
    // can be accepted.
    beginRoundAnimation();
    pickIndex += 1;
}

void BonusFruitCircleScene::makePayment(int) {
    phase = kPhasePaying;
    // A pick beyond the sequence falls back to step 0 of the ladder, and a value outside the
    // ladder pays 0.
    const int v = pickIndex < static_cast<int>(pickSequence.size()) ? pickSequence[pickIndex] : 0;
    const double amount = v >= 0 && v < kPrizeLadderSize ? prizeLadder[v] : 0.0;
    const double newTotal = displayedWin + amount;
    addSwingLabel(paymentLabelPoint(), numberWithCommas(amount), 0.8, true);
    // The count starts from the old total, so displayedWin may change only afterwards. With 500
    // shown and a prize of 200, the label reads 200 and the count runs from 500 to 700 in half a
    // second.
    countWinFrom(displayedWin, newTotal, 0.5);
    displayedWin = newTotal;
    playEffect("sound/bonus1-revealprize.mp3");
}

// ---- the end ----------------------------------------------------------------------------------------------------

void BonusFruitCircleScene::makeEndOff(int k) {
    phase = kPhaseFrog;
    MenuItem* circle = circleItems[k];
    const float s = sceneScale;
    auto* ended = CallFuncN::create([this](Node* n) { makeEndOffAction2(n); });
    // With or without the picture the failure sound, the half-second pause and the end follow in
    // the same order, so a missing sign cannot leave the game hanging.
    if (Sprite* sign = Sprite::createWithSpriteFrameName(art().endSign)) {
        sign->setPosition(circle ? circle->getPosition() : fieldMiddle);
        sign->setOpacity(0);
        sign->setScale(0);
        addChild(sign, kFruitZ);
        sign->runAction(Sequence::create(reveal::popIn(s), CallFuncN::create([this](Node* n) { makeEndOffAction(n); }),
                                         DelayTime::create(0.5f), ended, nullptr));
    } else {
        runAction(Sequence::create(DelayTime::create(0.4f), CallFuncN::create([this](Node* n) { makeEndOffAction(n); }),
                                   DelayTime::create(0.5f), ended, nullptr));
    }
    // The move is one width to the left. The toucan rests with its centre half a width from the
    // left edge, so this takes it just out of the window.
    if (tukanSitSprite)
        tukanSitSprite->runAction(MoveBy::create(0.2f, Vec2(-tukanSitSprite->getBoundingBox().size.width, 0)));
}

void BonusFruitCircleScene::makeEndOffAction(Node*) { playEffect("sound/lucky-failure.mp3"); }

void BonusFruitCircleScene::makeEndOffAction2(Node*) { animationEnd(); }

void BonusFruitCircleScene::animationEnd() {
    if (_over) return;
    // Set before gameDone so that a late tap, a pending round or a second call here finds the game
    // closed; gameDone is thus reached once from this method.
    _over = true;
    phase = kPhaseEnding;
    disableAllCircles();
    gameDone(nullptr);
}

// ---- the count-up's sound: every third step of the class's counter --------------------------------

void BonusFruitCircleScene::countUpStepSound() {
    // Taken by reference, so the increment is kept. Counting from 0, steps 0, 3 and 6 sound.
    int& step = payoutSoundCounter();
    if (step % 3 == 0) playEffect("sound/payout-money01.mp3");
    ++step;
}

// ---- leaving ---------------------------------------------------------------------------------------------------------

void BonusFruitCircleScene::onExit() {
    unschedule(kIdleKey);
    TextureCache::getInstance()->removeUnusedTextures();
    BonusSceneFrame::onExit();
}

void BonusFruitCircleScene::cleanup() {
    // Takes out the frames that init loaded with loadBonusSheet. The art table holds bare sheet
    // names, so the ending is added here.
    for (const char* sheet : art().sheets)
        LocationRemoveSpriteFramesWithFile(bonusGameAssetPath(std::string(sheet) + ".plist"));
    BonusSceneFrame::cleanup();
}

// ---- the toucan -------------------------------------------------------------------------------------------------------

const BonusFruitCircleScene::Art& BonusHunterScene::art() const {
    // The values are matched to the fields of Art by position, so two texts exchanged would still
    // compile but show the wrong picture. The table is built once and handed out by reference,
    // which makes repeated art() calls cheap.
    static const Art a{{"bgame", "bgame_sit", "bgame_eat"},
                       768,
                       "bgame_bg.jpg",
                       "bgame_circle",
                       "bgame_question",
                       "bgame_circle_appear.plist",
                       "bgame_field_middle.plist",
                       "bgame_tap_question.plist",
                       "bgame_fruit%d",
                       "bgame_endofchapter",
                       "bgame_sit.png",
                       "bgame_eat.png",
                       "bgame_tukan_sitting_%d",
                       10,
                       "bgame_tukan_eating_%d",
                       21,
                       1.5f};
    return a;
}

void BonusHunterScene::placeBirds(float panelWidth, float panelHeight) {
    const float s = sceneScale;
    // The perch is measured from the window's middle in panel sizes; without a panel both are 0
    // and it falls on the middle itself.
    perchPoint = Vec2(winSize.width / 2 - 1.02f * panelWidth, winSize.height / 2 - 1.05f * panelHeight);
    float ws = 0;
    if (SpriteBatchNode* batch = birdBatch(art().sitSheet)) {
        tukanSitSprite = Sprite::createWithSpriteFrameName("bgame_tukan_sitting_1");
        if (tukanSitSprite) {
            tukanSitSprite->setScale(s);
            batch->addChild(tukanSitSprite);
            ws = tukanSitSprite->getBoundingBox().size.width;
            // The toucan starts one and a half widths left of the perch, and beginAnimations
            // slides it to birdRestPoint.
            tukanSitSprite->setPosition(perchPoint.x - 1.5f * ws, perchPoint.y);
        }
    }
    Size eat;
    if (SpriteBatchNode* batch = birdBatch(art().eatSheet)) {
        tukanEatSprite = Sprite::createWithSpriteFrameName("bgame_tukan_eating_1");
        if (tukanEatSprite) {
            tukanEatSprite->setScale(s);
            // The same point as birdRestPoint, so the toucan does not jump when the two pictures
            // change places.
            tukanEatSprite->setPosition(ws / 2, perchPoint.y);
            tukanEatSprite->setOpacity(0);
            batch->addChild(tukanEatSprite);
            eat = tukanEatSprite->getBoundingBox().size;
        }
    }
    // The mouth lies a quarter of the eating picture right of and above its centre. With ws = 200,
    // a picture of 300 x 240 and the perch at height 100 it is (175, 160).
    mouthPoint = Vec2(ws / 2 + eat.width / 4, perchPoint.y + eat.height / 4);
}

Vec2 BonusHunterScene::birdRestPoint() const {
    const float ws = tukanSitSprite ? tukanSitSprite->getBoundingBox().size.width : 0;
    return Vec2(ws / 2, perchPoint.y);
}

FiniteTimeAction* BonusHunterScene::fruitFlight(const Vec2& from, float circleHeight) {
    // The shrinking lasts as long as the arc, so the fruit reaches the mouth at 0.7 of the scene's
    // scale. The arc's height follows the circle's size on screen.
    return Spawn::create(reveal::arcTo(0.5f, from, mouthPoint, 0.7f * circleHeight),
                         ScaleTo::create(0.5f, 0.7f * sceneScale), nullptr);
}

// ---- the chameleon -------------------------------------------------------------------------------------------------

const BonusFruitCircleScene::Art& BonusChameleonScene::art() const {
    static const Art a{{"bgame4", "chameleon_breath", "chameleon_eat"},
                       640,
                       "bg_back.jpg",
                       "bgame4_circle",
                       "bgame4_question",
                       "bgame4_circle_appear.plist",
                       "bgame4_field_middle.plist",
                       "bgame4_tap_question.plist",
                       "bgame4_fruit%d",
                       "bgame4_endofchapter",
                       "chameleon_breath.png",
                       "chameleon_eat.png",
                       "chameleon_b_%d.png",
                       14,
                       "chameleon_e_%d.png",
                       18,
                       1.0f};
    return a;
}

void BonusChameleonScene::placeBirds(float, float) {
    const float s = sceneScale;
    Size sit;
    if (SpriteBatchNode* batch = birdBatch(art().sitSheet)) {
        tukanSitSprite = Sprite::createWithSpriteFrameName("chameleon_b_1.png");
        if (tukanSitSprite) {
            tukanSitSprite->setScale(s);
            // Anchored at the lower left corner, unlike the toucan, so the points below are
            // offsets from that corner of the picture.
            tukanSitSprite->setAnchorPoint(Vec2::ZERO);
            batch->addChild(tukanSitSprite);
            sit = tukanSitSprite->getBoundingBox().size;
        }
    }
    // Places depend on the sitting picture's size and not on the panel. A 200 x 100 picture gives
    // a perch of (10, 110) and an eating place of (9, 99).
    perchPoint = Vec2(0.05f * sit.width, 1.1f * sit.height);
    if (tukanSitSprite) tukanSitSprite->setPosition(perchPoint);
    const Vec2 eatAt = perchPoint * 0.9f;
    Size eat;
    if (SpriteBatchNode* batch = birdBatch(art().eatSheet)) {
        tukanEatSprite = Sprite::createWithSpriteFrameName("chameleon_e_1.png");
        if (tukanEatSprite) {
            tukanEatSprite->setScale(s);
            tukanEatSprite->setAnchorPoint(Vec2::ZERO);
            tukanEatSprite->setPosition(eatAt);
            tukanEatSprite->setOpacity(0);
            batch->addChild(tukanEatSprite);
            eat = tukanEatSprite->getContentSize() * s;
        }
    }
    // Continuing with an eating picture of 400 x 200, the mouth is at (9 + 320, 99 + 60) = (329,
    // 159) and labelPoint at (197.4, 206.7).
    mouthPoint = Vec2(eatAt.x + 0.8f * eat.width, eatAt.y + 0.3f * eat.height);
    labelPoint = Vec2(0.6f * mouthPoint.x, 1.3f * mouthPoint.y);
}

FiniteTimeAction* BonusChameleonScene::fruitFlight(const Vec2& from, float circleHeight) {
    const float s = sceneScale;
    // The fruit first flies to the mouth in 0.6 s, then moves on to labelPoint in 0.2 s while it
    // shrinks further. The payment therefore follows 0.8 s after the pop-in, still within the 1.5
    // s of frames and pause that the meal takes.
    return Sequence::create(
        Spawn::create(reveal::arcTo(0.6f, from, mouthPoint, 0.7f * circleHeight), ScaleTo::create(0.6f, 0.6f * s), nullptr),
        Spawn::create(MoveTo::create(0.2f, labelPoint), ScaleTo::create(0.2f, 0.3f * s), nullptr), nullptr);
}
