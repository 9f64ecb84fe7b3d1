/*
 * Builds a prompt out of parts that start beyond the window's edges and slides them to rest points
 * worked out once in init. A delayed call then runs enterAction, which starts the endless idle
 * loops and marks the prompt as waiting. Either button goes through leave(), which blocks further
 * presses, fades the node and, after a pause, has removeSelfAction take it out of its parent.
 * Leaving the scene runs onExit, which gives the slot screen its buttons back and unloads the
 * artwork, so that cleanup also happens when the scene closes without an answer.
 */
#include "store/AskReviewScene.h"

#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Clock.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "slot/GameControllerView.h"
#include "state/QDUserDefaults.h"
#include "store/AdsManager.h"

using namespace engine;

// Shared by all prompts: a new create overwrites the kind of one still open.
int AskReviewScene::_kind = 0;

namespace {

constexpr const char* kSheet = "askreview.plist";
constexpr const char* kSheetTexture = "askreview.png";
constexpr float kSlideSeconds = 0.5f;

// The menu sits at the origin, so the item's position reads in the parent's coordinates and the
// slide targets fit it. Cascading opacity lets the fade in leave() pass through the menu to the
// item.
Menu* menuOf(MenuItem* item, Node* parent, int z) {
    Menu* menu = Menu::create(item, nullptr);
    menu->setPosition(Vec2::ZERO);
    menu->setCascadeOpacityEnabled(true);
    parent->addChild(menu, z);
    return menu;
}

// These sprites carry fScaleN: getBoundingBox gives their size on screen, for placing them in the
// window, while getContentSize stays unscaled, for placing children inside them.
Sprite* scaledFrame(const char* name) {
    Sprite* s = Sprite::createWithSpriteFrameName(name);
    s->setScale(fScaleN);
    s->setCascadeOpacityEnabled(true);
    return s;
}

FiniteTimeAction* slideTo(const Vec2& at) { return EaseExponentialOut::create(MoveTo::create(kSlideSeconds, at)); }

}  // namespace

AskReviewScene* AskReviewScene::create(int kind) {
    _kind = kind;
    return createObject<AskReviewScene>();
}

bool AskReviewScene::init() {
    if (!Node::init()) return false;
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet, kSheetTexture);
    setCascadeOpacityEnabled(true);
    const float W = winSize.width, H = winSize.height;
    const Vec2 centre(W / 2, H / 2);

    // The dark window that takes the touches behind the prompt.
    const Rect dark(0, 0, 2 * W, 2 * H);
    // The callback is null, so a press on the window does nothing. At z -2 it lies behind the
    // buttons' menus at 1 and 2.
    auto* shield = MenuItemSprite::create(Sprite::create("temno.png", dark), Sprite::create("temno.png", dark), nullptr);
    shield->setPosition(centre);
    shield->setCascadeOpacityEnabled(true);
    menuOf(shield, this, -2);

    panel = scaledFrame("askreview-main.png");
    const Size p = panel->getBoundingBox().size;
    panelAt = centre + Vec2(0, 0.15f * p.height);
    // Starts a full panel height above the top edge. The other parts are therefore placed from
    // panelAt, the rest point, and not from the panel's present position.
    panel->setPosition(Vec2(panelAt.x, H + p.height));
    addChild(panel, 0);

    question = scaledFrame("askreview-ask.png");
    const Size q = question->getBoundingBox().size;
    questionAt = panelAt + Vec2(-0.41f * q.width, -0.37f * p.height);
    question->setPosition(Vec2(-q.width, questionAt.y));
    addChild(question, 1);

    laterSprite = scaledFrame("askreview-later.png");
    const Size l = laterSprite->getBoundingBox().size;
    laterAt = panelAt + Vec2(0.41f * l.width, -0.37f * p.height);
    const Vec2 laterFrom(W + l.width, laterAt.y);
    laterSprite->setPosition(laterFrom);
    addChild(laterSprite, 1);
    const Size lc = laterSprite->getContentSize();
    // The picture and the item that takes the press are separate nodes. The item is transparent
    // and half the picture's width and height, so both need the same start, target and slide to
    // stay together.
    Sprite* laterArea = Sprite::create("temno.png", Rect(0, 0, lc.width / 2, lc.height / 2));
    laterArea->setOpacity(0);
    auto* later = MenuItemSprite::create(laterArea, nullptr, [this](Ref* b) { laterButtonClick(b); });
    later->setScale(fScaleN);
    later->setPosition(laterFrom);
    laterButton = later;
    menuOf(later, this, 1);

    auto* rate = MenuItemSprite::create(Sprite::createWithSpriteFrameName("askreview-okback.png"),
                                        Sprite::createWithSpriteFrameName("askreview-okback.png"),
                                        [this](Ref* b) { okButtonClick(b); });
    rate->setScale(fScaleN);
    rate->setCascadeOpacityEnabled(true);
    const Size r = rate->getContentSize();
    rateAt = centre - Vec2(0, 1.2f * rate->getBoundingBox().size.height);
    rate->setPosition(Vec2(rateAt.x, -rate->getBoundingBox().size.height));
    rateButton = rate;
    menuOf(rate, this, 2);
    // Children of the button use its unscaled coordinates, so the middle comes from the content
    // size and fScaleN applies to them through the parent.
    const Vec2 onRate(r.width / 2, r.height / 2);
    rateLabel = Sprite::createWithSpriteFrameName("askreview-ok.png");
    rateLabel->setPosition(onRate);
    rate->addChild(rateLabel, 2);
    for (Sprite*& light : lights) {
        light = Sprite::createWithSpriteFrameName("underbuttonlight.png");
        light->setPosition(onRate);
        // Adds the light multiplied by the colour beneath: 0.5 under a light of 0.4 becomes 0.5 +
        // 0.2 = 0.7, while black stays black.
        light->setBlendFunc(BlendFunc{GL_DST_COLOR, GL_ONE});
        // Scale 0 hides the lights until enterAction grows them.
        light->setScale(0);
        light->setOpacity(160);
        rate->addChild(light, 1);
    }

    const Size pc = panel->getContentSize();
    // The first star stands at 22% of the panel's width and 25% of its height; each next one is
    // 1.05 star widths further right.
    Vec2 starAt(pc.width * 0.5f - pc.width * 0.28f, pc.height * 0.5f - pc.height * 0.25f);
    for (Sprite*& star : stars) {
        star = Sprite::createWithSpriteFrameName("askreview-star.png");
        // The extra reference keeps the pointers in stars valid after
        // removeAllChildrenWithCleanup; the destructor gives it back.
        star->retain();
        star->setPosition(starAt);
        panel->addChild(star, 1);
        starAt.x += 1.05f * star->getContentSize().width;
    }

    panel->runAction(slideTo(panelAt));
    question->runAction(slideTo(questionAt));
    laterSprite->runAction(slideTo(laterAt));
    laterButton->runAction(slideTo(laterAt));
    rateButton->runAction(slideTo(rateAt));
    // Comes 0.02 s before the slides end, when the exponential ease-out has all but stopped.
    runAction(Sequence::create(DelayTime::create(0.48f), CallFunc::create([this] { enterAction(); }), nullptr));
    return true;
}

// Entries are still null when init returned early.
AskReviewScene::~AskReviewScene() {
    for (Sprite* star : stars)
        if (star) star->release();
}

void AskReviewScene::enterAction() {
    // Turns waiting() on. The buttons do not check it, so a press during the slide already counts.
    entered = true;
    for (size_t i = 0; i < lights.size(); ++i) {
        lights[i]->runAction(ScaleTo::create(0.7f, 1.0f));
        lights[i]->runAction(RepeatForever::create(RotateBy::create(3.8f, i == 0 ? 360.0f : -360.0f)));
    }
    // Stopping by tag keeps a repeated call from running two pulses on one label.
    rateLabel->stopActionByTag(kRatePulseTag);
    Action* pulse = RepeatForever::create(Sequence::create(ScaleTo::create(0.4f, 1.1f), ScaleTo::create(0.4f, 1.0f), nullptr));
    pulse->setTag(kRatePulseTag);
    rateLabel->runAction(pulse);
    for (int i = 0; i < kStarCount; ++i) {
        Sprite* star = stars[i];
        // Staggers the stars into a wave: the fifth starts 0.28 s after the first.
        runAction(Sequence::create(DelayTime::create(0.07f * i), CallFunc::create([this, star] { starAction(this, star); }), nullptr));
    }
}

void AskReviewScene::starAction(Node*, Sprite* star) {
    if (!star) return;
    // Down and up by the same distance, so a star ends each 1.6 s round where it began and does
    // not drift.
    const float dip = 0.2f * star->getContentSize().height;
    star->runAction(RepeatForever::create(
        Sequence::create(MoveBy::create(0.8f, Vec2(0, -dip)), MoveBy::create(0.8f, Vec2(0, dip)), nullptr)));
}

// ---- the answer ------------------------------------------------------------------------------------

void AskReviewScene::okButtonClick(Ref*) {
    if (answered) return;
    AdsManager::rateUS();
    leave();
    playEffect("sound/playnow.mp3");
}

void AskReviewScene::laterButtonClick(Ref*) {
    if (answered) return;
    QDUserDefaults* defaults = QDUserDefaults::standardUserDefaults();
    // Stored before leave(), so the refusal is kept even if the scene closes during the fade.
    defaults->setDouble(static_cast<double>(Clock::time()), kReminderKey);
    defaults->synchronize();
    leave();
    playEffect("sound/creditsover.mp3");
}

void AskReviewScene::leave() {
    // One press decides.
    answered = true;
    rateButton->setEnabled(false);
    laterButton->setEnabled(false);
    // Removal follows 1.1 s after the press; until then the dark window still covers the screen.
    runAction(Sequence::create(FadeTo::create(0.5f, 0), DelayTime::create(0.6f),
                               CallFunc::create([this] { removeSelfAction(this); }), nullptr));
}

void AskReviewScene::removeSelfAction(Node*) {
    // Removal from the parent may drop the last outside reference while this method still runs;
    // the retain keeps the object alive until release.
    retain();
    removeAllChildrenWithCleanup(true);
    removeFromParentAndCleanup(true);
    release();
}

void AskReviewScene::onExit() {
    Node::onExit();
    if (GameControllerView* screen = GameControllerView::getInstance()) screen->enableAllButtons();
    // Only the unloading is limited to once; the buttons are given back at each exit.
    if (_unloaded) return;
    _unloaded = true;
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSheet);
    TextureCache::getInstance()->removeTextureForKey(kSheetTexture);
}
