// The world map's entry: the first-run tutorial's steps over the lobby, and the daily return bonus
// once the tutorial is done.
//
// "Tutor" 0 (or an interrupted 1 or 2) shows step 1; its tap hands over to the return-bonus
// popup, which shows steps 2 and 3, writes 3 and calls showWorld again; 3 shows step 4, whose taps
// move on to steps 5 and 6; step 6's tap writes 4 and sends the player into the first location.
#include "catalogue/Globals.h"
#include "catalogue/PlayerSnapshot.h"
#include "daily/ReturnBonusLayer.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "lobby/Character.h"
#include "lobby/LobbyFlowRules.h"
#include "lobby/SplashScene.h"
#include "lobby/WorldLayer.h"
#include "state/GameData.h"
#include "store/AdsManager.h"
#include "store/MixPanel.h"

using namespace engine;

namespace {

// The tutorial's pieces use 100 to 111, with the frame over the person and the hint text over
// both. The daily popup at 301 lies above them all.
constexpr int kOverlayZOrder = 100;
constexpr int kPersonZOrder = 101;
constexpr int kFrameZOrder = 102;
constexpr int kGlowZOrder = 100;
constexpr int kHandZOrder = 100;
constexpr int kHintZOrder = 111;
constexpr int kDailyPopupZOrder = 301;
constexpr int kDailyPopupTag = 301;
constexpr const char* kTutorTimerKey = "tutorTimer";
constexpr const char* kHintText = "TAP ANYWHERE TO CONTINUE!";

// Takes the pointer by reference so that the member itself becomes null. Other methods read null
// as "not on the screen": setTutorFrame then creates a frame instead of changing one, and step 5's
// tap adds a hand only when there is none.
template <typename T>
void removeNode(T*& node) {
    if (node) node->removeFromParent();
    node = nullptr;
}

}  // namespace

// The choice is left to worldEntryFor; this method gathers the saved step and the daily state and
// acts on the answer. A key that was never written reads as 0, so a fresh profile starts at step
// 1.
void WorldLayer::showWorld() {
    const GameData& d = data();
    const Size win = winSize;
    const int tutor = UserDefault::getInstance()->getIntegerForKey(kTutorKey, 0);
    switch (worldEntryFor(tutor, d.dailyStatus, GameData::kDailyDays, d.dailyIndex)) {
        case WorldEntry::TutorialStep1: {
            showTutorStep(kTutorTagStep1, "tutor/Frame_Tutorial_01.png", Vec2(0.5f * win.width, 0.75f * win.height));
            // An interrupted tutorial shows step 1 again and so logs this event again, with the
            // player's figures of that moment.
            const PlayerSnapshot p = takePlayerSnapshot();
            MixPanel::logTutorialEvent(p.credits, p.level, p.xp, p.purchaseTimes, p.totalMoneySpent, p.killStreakCount,
                                       p.lastKillStreak, p.biggestWinX, p.playTime, 1, true);
            break;
        }
        case WorldEntry::TutorialStep4:
            showTutorStep(kTutorTagStep4, "tutor/Frame_Tutorial_04.png", Vec2(0.5f * win.width, 0.7f * win.height));
            break;
        case WorldEntry::ReturnBonus:
            openReturnBonus(true);
            break;
        case WorldEntry::Nothing:
            break;
    }
}

void WorldLayer::openReturnBonus(bool fromWorldMap) {
    ReturnBonusLayer* popup = ReturnBonusLayer::create();
    if (!popup) return;
    popup->fromLobby = fromWorldMap;
    addChild(popup, kDailyPopupZOrder, kDailyPopupTag);
}

// Builds a whole step around a window-sized menu item that catches the tap. The item's tag is the
// current step, which tutorAction reads. Steps 5 and 6 are not built here: they reuse these nodes
// with a new tag and frame.
void WorldLayer::showTutorStep(int tag, const char* frame, const Vec2& framePoint) {
    // A step shown again replaces the one on the screen.
    removeTutorial();
    const float W = winSize.width;
    const float H = winSize.height;
    const Rect window(0, 0, W, H);
    tutorOverlay = MenuItemSprite::create(Sprite::create("temno.png", window), Sprite::create("temno.png", window),
                                          [this](Ref* item) { tutorAction(item); });
    tutorOverlay->setPosition(Vec2(W / 2, H / 2));
    tutorOverlay->setTag(tag);
    Menu* menu = Menu::create(tutorOverlay, nullptr);
    menu->setPosition(Vec2::ZERO);
    addChild(menu, kOverlayZOrder);

    tutorPerson = Sprite::create("tutor/loading_pers.png");
    tutorPerson->setScale(fScaleN);
    // The bounding box includes the scale, so the scale has to be set first. With W 1000 and a
    // scaled width of 200 the centre lands at 910.
    tutorPerson->setPosition(Vec2(W - 0.45f * tutorPerson->getBoundingBox().size.width, 0.1f * H));
    addChild(tutorPerson, kPersonZOrder);

    setTutorFrame(frame, framePoint);

    tutorGlow = Sprite::create("tutor/Tutorial_glow.png");
    const float glowHeight = tutorGlow->getContentSize().height;
    // Stretches the glow to the window's height; a texture without height keeps its scale, which
    // avoids a division by zero. The box is read after this, so the glow sits flush in the top
    // right corner.
    if (glowHeight > 0) tutorGlow->setScale(H / glowHeight);
    tutorGlow->setFlippedX(true);
    const Size glow = tutorGlow->getBoundingBox().size;
    tutorGlow->setPosition(Vec2(W - glow.width / 2, H - glow.height / 2));
    addChild(tutorGlow, kGlowZOrder);

    startTutorTimer();
}

void WorldLayer::setTutorFrame(const char* frame, const Vec2& point) {
    if (!tutorFrame) {
        tutorFrame = Sprite::create(frame);
        tutorFrame->setScale(fScaleN);
        addChild(tutorFrame, kFrameZOrder);
    } else {
        tutorFrame->setTexture(frame);
    }
    tutorFrame->setPosition(point);
}

void WorldLayer::startTutorTimer() {
    tutorCountdown = kTutorHintSeconds;
    // Resetting the countdown is enough while the timer runs. It is scheduled again only after
    // tutorTimer or removeTutorial has stopped it.
    if (!isScheduled(kTutorTimerKey)) schedule([this](float dt) { tutorTimer(dt); }, kTutorTimerKey);
}

void WorldLayer::tutorTimer(float dt) {
    tutorCountdown -= dt;
    if (tutorCountdown > 0) return;
    unschedule(kTutorTimerKey);
    // A hint still on the layer has to go before the pointer is overwritten, or nothing could
    // remove the old label later.
    removeTutorHint();
    tutorTapLabel = Label::createWithBMFont("fonts/Gold_1.fnt", kHintText);
    tutorTapLabel->setScale(0.4f * fScaleN);
    tutorTapLabel->setPosition(Vec2(0.5f * winSize.width, 0.3f * winSize.height));
    tutorTapLabel->runAction(RepeatForever::create(Sequence::create(FadeTo::create(0.5f, 100), FadeTo::create(0.5f, 255))));
    addChild(tutorTapLabel, kHintZOrder);
}

void WorldLayer::removeTutorHint() { removeNode(tutorTapLabel); }

// Can be called with nothing shown, since each removal checks for null. The overlay sits inside
// its own Menu, so the menu is what leaves the layer; removing the item alone would leave an empty
// menu behind.
void WorldLayer::removeTutorial() {
    unschedule(kTutorTimerKey);
    removeNode(tutorHand);
    if (tutorOverlay) {
        Node* menu = tutorOverlay->getParent();
        if (menu) menu->removeFromParent();
        tutorOverlay = nullptr;
    }
    removeNode(tutorPerson);
    removeNode(tutorFrame);
    removeNode(tutorGlow);
    removeTutorHint();
}

// Steps 4 and 5 rewrite the tag in place, so the same item carries the next tap to the next case.
// Steps 1 and 6 take the overlay down, so nothing may use it after removeTutorial.
void WorldLayer::tutorAction(Ref* item) {
    auto* overlay = dynamic_cast<MenuItem*>(item);
    if (!overlay) return;
    const float W = winSize.width;
    const float H = winSize.height;
    switch (overlay->getTag()) {
        case kTutorTagStep1:
            removeTutorial();
            UserDefault::getInstance()->setIntegerForKey(kTutorKey, kTutorStep1Done);
            // Its own tutorial shows steps 2 and 3, then hands back through showWorld.
            openReturnBonus(false);
            break;
        case kTutorTagStep4: {
            overlay->setTag(kTutorTagStep5);
            setTutorFrame("tutor/Frame_Tutorial_05.png", Vec2(0.8f * W, 0.2f * H));
            removeTutorHint();
            // The countdown starts again; its timer too, when it had already run out.
            startTutorTimer();
            break;
        }
        case kTutorTagStep5: {
            overlay->setTag(kTutorTagStep6);
            setTutorFrame("tutor/Frame_Tutorial_06.png", Vec2(0.45f * W, 0.7f * H));
            Character* first = characters.empty() ? nullptr : characters.front();
            if (first && first->playItem && !tutorHand) {
                const float scale = first->getScale();
                const Size icon = first->getBoundingBox().size;
                const Vec2 button = first->playItem->getPosition();
                tutorHand = Sprite::createWithSpriteFrameName("casual_1.png");
                tutorHand->setScale(scale);
                // Treats the first character as centred at half the width and 0.48 of the height,
                // steps to its lower left corner, then adds the button's scaled offset. With W
                // 1000, an icon 300 wide, a button at 150 and scale 0.5, x is 500 - 150 + 75 =
                // 425.
                tutorHand->setPosition(Vec2(W / 2 - icon.width / 2 + button.x * scale,
                                            0.48f * H - icon.height / 2 + button.y * scale));
                addChild(tutorHand, kHandZOrder);
            }
            removeTutorHint();
            break;
        }
        case kTutorTagStep6:
            removeTutorial();
            UserDefault::getInstance()->setIntegerForKey(kTutorKey, kTutorDone);
            locationIndex = 0;
            crossFadeTo(SplashScene::scene(kSplashToMachine, true));
            AdsManager::registerChannel();
            break;
        default:
            break;
    }
}
