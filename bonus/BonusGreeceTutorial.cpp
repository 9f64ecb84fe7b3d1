// The Greece scene's first-play tutorial: a darkened window with a character, a speech picture and
// a glow over the boxes, taken away by a tap anywhere; after 10 s a blinking "tap anywhere" label.
#include "bonus/BonusBoxScenes.h"
#include "catalogue/Globals.h"
#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"

using namespace engine;

namespace {

constexpr int kTutorialButtonZ = 100;
constexpr int kTutorialCharacterZ = 101;
constexpr int kTutorialSpeechZ = 102;
constexpr int kTutorialGlowZ = 100;
constexpr int kTutorialLabelZ = 111;
constexpr int kTutorialCharacterTag = 1;
constexpr int kTutorialSpeechTag = 2;
constexpr double kTutorialCountdown = 10.0;

const char* const kTutorTimerKey = "bonusTutorTimer";

}  // namespace

// Builds the tutorial or refreshes it. The button, character and glow are made only when their
// pointers are null, so a second call leaves them alone, while the speech picture is taken out and
// made again. Each call also puts the countdown back to 10 s.
void BonusGreeceScene::addTutorialLayer(int tag, int) {
    const float W = winSize.width, H = winSize.height;
    if (!tutorialButton) {
        Sprite* normal = Sprite::create("temno.png", Rect(0, 0, W, H));
        Sprite* pressed = Sprite::create("temno.png", Rect(0, 0, W, H));
        if (normal) {
            tutorialButton = MenuItemSprite::create(normal, pressed, [this](Ref* sender) { tutorAction(sender); });
            tutorialButton->setPosition(W / 2, H / 2);
            _tutorialMenu = Menu::create(tutorialButton, nullptr);
            _tutorialMenu->setPosition(Vec2::ZERO);
            addChild(_tutorialMenu, kTutorialButtonZ);
        }
    }
    // The tag decides whether a tap closes the tutorial: tutorAction acts on tag 1 alone, so a
    // call with another tag leaves the window up when tapped.
    if (tutorialButton) tutorialButton->setTag(tag);

    if (!tutorialCharacter) {
        tutorialCharacter = Sprite::create("tutor/loading_pers.png");
        if (tutorialCharacter) {
            tutorialCharacter->setScale(fScaleN);
            // The box is read after setScale, so it is the size on screen. At 0.45 of the width, a
            // centred sprite hangs 5% of its width over the left edge.
            tutorialCharacter->setPosition(0.45f * tutorialCharacter->getBoundingBox().size.width, 0.1f * H);
            addChild(tutorialCharacter, kTutorialCharacterZ, kTutorialCharacterTag);
        }
    }

    if (tutorialSpeech) tutorialSpeech->removeFromParentAndCleanup(true);
    tutorialSpeech = Sprite::create("bonus_common/bounus_tutorial.png");
    if (tutorialSpeech) {
        tutorialSpeech->setScale(fScaleN);
        tutorialSpeech->setPosition(W / 2, 0.7f * H);
        addChild(tutorialSpeech, kTutorialSpeechZ, kTutorialSpeechTag);
    }

    if (!tutorialGlow) {
        tutorialGlow = Sprite::create("tutor/Tutorial_glow.png");
        if (tutorialGlow) {
            const float h = tutorialGlow->getContentSize().height;
            // Scaled to the window's height first, so that the box read below is the final one and
            // the glow ends flush with the right edge.
            if (h > 0) tutorialGlow->setScale(H / h);
            tutorialGlow->setFlippedX(true);
            const Size g = tutorialGlow->getBoundingBox().size;
            tutorialGlow->setPosition(W - g.width / 2, H - g.height / 2);
            addChild(tutorialGlow, kTutorialGlowZ);
        }
    }

    tutorialCountdown = kTutorialCountdown;
    schedule([this](float dt) { tutorTimer(dt); }, kTutorTimerKey);
}

void BonusGreeceScene::tutorTimer(float dt) {
    // Counts real time down from 10 s, then stops itself. A label already on screen is kept, so
    // running the timer again does not stack a second one.
    tutorialCountdown -= dt;
    if (tutorialCountdown > 0) return;
    unschedule(kTutorTimerKey);
    if (tutorialTapLabel) return;
    tutorialTapLabel = Label::createWithBMFont("fonts/Gold_1.fnt", "TAP ANYWHERE TO CONTINUE!", TextHAlignment::CENTER);
    if (!tutorialTapLabel) return;
    tutorialTapLabel->setScale(fScaleN * 0.4f);
    tutorialTapLabel->setPosition(winSize.width / 2, 0.3f * winSize.height);
    addChild(tutorialTapLabel, kTutorialLabelZ);
    tutorialTapLabel->runAction(
        RepeatForever::create(Sequence::create(FadeTo::create(0.5f, 100), FadeTo::create(0.5f, 255), nullptr)));
}

void BonusGreeceScene::tutorAction(Ref* sender) {
    auto* node = dynamic_cast<Node*>(sender);
    if (node && node->getTag() == 1) removeTutorialLayer();
}

void BonusGreeceScene::removeTutorialLayer() {
    // The timer goes first, or it could still add the label after the tutorial has closed.
    // Clearing the pointers is what lets addTutorialLayer build everything anew.
    unschedule(kTutorTimerKey);
    if (_tutorialMenu) _tutorialMenu->removeFromParentAndCleanup(true);
    for (Sprite** part : {&tutorialCharacter, &tutorialSpeech, &tutorialGlow})
        if (*part) (*part)->removeFromParentAndCleanup(true);
    if (tutorialTapLabel) tutorialTapLabel->removeFromParentAndCleanup(true);
    _tutorialMenu = nullptr;
    // The button is the menu's child and leaves the scene with it, so only the pointer needs
    // clearing.
    tutorialButton = nullptr;
    tutorialCharacter = tutorialSpeech = tutorialGlow = nullptr;
    tutorialTapLabel = nullptr;
}
