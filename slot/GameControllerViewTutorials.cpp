// The slot screen's tutorials (the first-play tutorial, the leaderboard tutorial and the three
// hint windows) and the machine's starting bet (setBonusBetIndex).
//
// Every tutorial darkens the screen with one overlay sprite (tutorialWindow) and takes its taps
// through one invisible full-window item; in the first-play and leaderboard tutorials that item is
// tutorialButton and its tag is the step.
#include <string>

#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "slot/GameControllerView.h"
#include "slot/features/SlotFeatureRules.h"
#include "slot/panels/LeaderboardPanel.h"
#include "state/GameData.h"
#include "state/MachineStats.h"

using namespace engine;

namespace {

// The saved progress of the first-play tutorial: showNewTutor opens at value 4 alone, and the last
// step stores 5, so a finished tutorial does not open again.
constexpr const char* kTutorKey = "Tutor";
const Color3B kTutorialTextColour(248, 249, 171);

// The common overlay: the dark window sprite on the screen at z and its invisible full-window item
// (tag, action) in a menu at (0, 0) inside it.
Sprite* buildTutorialOverlay(Node* screen, int z, int tag, const MenuCallback& action, int menuZ, MenuItem** itemOut) {
    // The window is as large as the screen and centred on it, so its children can be placed with
    // screen coordinates.
    Sprite* window = Sprite::create("temno.png", Rect(0, 0, winSize.width, winSize.height));
    window->setPosition(Vec2(winSize.width / 2, winSize.height / 2));
    screen->addChild(window, z);
    Sprite* image = Sprite::create("temno.png", Rect(0, 0, winSize.width, winSize.height));
    // The picture is fully transparent but keeps its full size, so a tap anywhere on the screen
    // reaches the item.
    image->setOpacity(0);
    MenuItemSprite* item = MenuItemSprite::create(image, nullptr, action);
    item->setPosition(Vec2(winSize.width / 2, winSize.height / 2));
    item->setTag(tag);
    Menu* menu = Menu::create(item, nullptr);
    menu->setPosition(Vec2::ZERO);
    window->addChild(menu, menuZ);
    // The hint windows pass null here, as they have no steps and need no access to the item later.
    if (itemOut) *itemOut = item;
    return window;
}

// The overlay a hint window's item belongs to (item -> menu -> window).
Node* overlayOf(Ref* sender) {
    // Each link is tested, so a sender that is not a node or has already left its menu gives null
    // and the caller can choose a fallback.
    auto* item = dynamic_cast<Node*>(sender);
    Node* menu = item ? item->getParent() : nullptr;
    return menu ? menu->getParent() : nullptr;
}

Label* tutorialText(const std::string& text, float size, const Color3B& colour = kTutorialTextColour) {
    Label* label = Label::createWithTTF(text, "fonts/ebrimabd.ttf", size * fScaleN, Size::ZERO, TextHAlignment::CENTER);
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    label->setTextColor(Color4B(colour, 255));
    return label;
}

Sprite* tutorialArrow(float rotation, float scale) {
    Sprite* arrow = Sprite::create("tutor/tutor_arrow.png");
    arrow->setScale(scale * fScaleN);
    arrow->setRotation(rotation);
    return arrow;
}

// One text of a tutorial step. The tag lets a later step remove it, x is a share of the window
// width, and y goes through the height conversion in tutorAction.
struct TextElement {
    int tag;
    const char* text;
    float size;
    float x;  // of the window width
    double y; // a of Y(a)
};
struct ArrowElement {
    int tag;
    float rotation;
    float scale;
    float x;
    double y;
};

// The speech pictures of the leaderboard tutorial, on the character.
void placeSpeech(Sprite* speech, const Sprite* character, const Vec2& anchor, float fx, float fy) {
    // The unscaled size is right here, because the speech is a child of the character and takes
    // over its scale. On a character of 200 by 400, shares of 1.0 and 0.8 give the point (200,
    // 320).
    const Size c = character->getContentSize();
    speech->setAnchorPoint(anchor);
    speech->setPosition(Vec2(fx * c.width, fy * c.height));
}

Sprite* leaderboardGlow(bool flipped) {
    Sprite* glow = Sprite::create("tutor/Tutorial_glow.png");
    const float h = glow->getContentSize().height;
    // Scaled to fill the screen's height, so a picture 320 high on a screen of 640 is doubled. A
    // picture without height keeps its scale instead of dividing by zero.
    if (h > 0) glow->setScale(winSize.height / h);
    glow->setFlippedX(flipped);
    return glow;
}

}  // namespace

// ---- the first-play tutorial ----------------------------------------------------------------------------

void GameControllerView::showNewTutor() {
    if (UserDefault::getInstance()->getIntegerForKey(kTutorKey, 0) != 4) return;
    // The spin button stays off through the steps and is switched on again in step 4.
    if (spinButton) spinButton->setEnabled(false);
    MenuItem* item = nullptr;
    tutorialWindow = buildTutorialOverlay(this, 100, 1, [this](Ref* s) { tutorAction(s); }, 888, &item);
    tutorialButton = item;
    const float W = winSize.width, H = winSize.height;

    Sprite* character = Sprite::create("tutor/loading_pers.png");
    character->setScale(fScaleN);
    // The bounding box includes the scale, so the scale has to be set before this line.
    character->setPosition(Vec2(W - 0.45f * character->getBoundingBox().size.width, 0.1f * H));
    tutorialWindow->addChild(character, 0, 1);
    Sprite* message = Sprite::create("tutor/Frame_Tutorial_07.png");
    message->setScale(fScaleN);
    message->setPosition(Vec2(0.6f * W, 0.45f * H));
    tutorialWindow->addChild(message, 0, 2);

    Sprite* glow = leaderboardGlow(true);
    const Size g = glow->getBoundingBox().size;
    glow->setPosition(Vec2(W - g.width / 2, H - g.height / 2));
    // The glow is a child of the screen and not of the overlay. Removing the overlay would leave
    // it behind, which is why step 1 removes tag 3 from the screen itself.
    addChild(glow, 0, 3);
}

// Handles the taps of two tutorials by the tag of the tapped item: 1 to 4 are the first-play steps
// and 10 to 12 the leaderboard steps. A step that has a successor writes its number into the
// item's tag, so the next tap arrives there.
void GameControllerView::tutorAction(Ref* sender) {
    playEffect("sound/menubuttonclick.mp3");
    clearWinLines();
    const float W = winSize.width, H = winSize.height;
    // Heights are measured in relation to the interface panel. Without a panel, 0.168 of the
    // screen height stands in for it.
    const double board = interfacePanel ? interfacePanel->getBoundingBox().size.height : 0.168 * H;
    auto Y = [board](double a) { return static_cast<float>(tutorialHeight(a, board)); };
    auto* node = dynamic_cast<Node*>(sender);
    // A sender that is not a node gets -1, which matches no step and changes nothing.
    const int tag = node ? node->getTag() : -1;

    auto addTexts = [&](std::initializer_list<TextElement> texts) {
        for (const TextElement& t : texts) {
            Label* label = tutorialText(t.text, t.size);
            label->setPosition(Vec2(t.x * W, Y(t.y)));
            tutorialWindow->addChild(label, 0, t.tag);
        }
    };
    auto addArrows = [&](std::initializer_list<ArrowElement> arrows) {
        for (const ArrowElement& a : arrows) {
            Sprite* arrow = tutorialArrow(a.rotation, a.scale);
            arrow->setPosition(Vec2(a.x * W, Y(a.y)));
            tutorialWindow->addChild(arrow, 0, a.tag);
        }
    };
    auto removeTags = [this](int from, int to) {
        for (int t = from; t <= to; ++t)
            while (Node* child = tutorialWindow->getChildByTag(t)) child->removeFromParentAndCleanup(true);
    };
    auto raise = [](Node* n, int by) {
        // The shift is relative, so a panel that was raised has to be lowered by the same amount
        // to return to its old place, as steps 1 and 4 do with 1000.
        if (n && n->getParent()) n->getParent()->reorderChild(n, n->getLocalZOrder() + by);
    };

    // The helpers above use tutorialWindow without testing it, so none of them may be called
    // before this line.
    if (!tutorialWindow) return;
    switch (tag) {
        case 1: {
            if (spinButton) spinButton->setEnabled(false);
            if (tutorialButton) tutorialButton->setTag(2);
            removeTags(1, 2);
            removeChildByTag(3, true);
            // The overlay lies at 100, so the raise lifts the interface panel above the darkness,
            // and the labels and arrows can point at visible buttons.
            raise(interfacePanel, 1000);
            Label* tapAnywhere = tutorialText("TAP ANYWHERE TO CONTINUE.", 40, Color3B(10, 240, 220));
            tapAnywhere->setPosition(Vec2(W / 2, H / 2));
            // Tag 1 lies outside the ranges that steps 2 and 3 remove, so this line of text stays
            // until step 4 closes the overlay.
            tutorialWindow->addChild(tapAnywhere, 0, 1);
            addTexts({{2, "Paytable", 24, 0.25f, 0.4},
                      {4, "Lines Played", 24, 0.5f, 0.4},
                      {6, "Decrease Bet", 24, 0.66f, 0.3},
                      {8, "Increase Bet", 24, 0.86f, 0.3},
                      {10, "YOUR TOTAL BET\nAND CREDIT BALANCE", 24, 0.78f, 0.4}});
            addArrows({{3, 180, 0.5f, 0.25f, 0.25},
                       {5, 180, 0.5f, 0.5f, 0.25},
                       {7, 180, 0.3f, 0.66f, 0.2},
                       {9, 180, 0.3f, 0.84f, 0.2},
                       {11, 200, 0.5f, 0.76f, 0.25}});
            break;
        }
        case 2:
            if (tutorialButton) tutorialButton->setTag(3);
            removeTags(2, 11);
            addTexts({{6, "YOUR CURRENT\nLEVEL AND XP", 26, 0.25f, 0.41},
                      {8, "YOUR WIN FOR EACH SPIN", 26, 0.6f, 0.38},
                      {10, "SPIN", 30, 0.925f, 0.38}});
            addArrows({{7, 180, 0.5f, 0.25f, 0.25}, {9, 180, 0.5f, 0.5f, 0.25}, {11, 180, 0.5f, 0.925f, 0.25}});
            break;
        case 3: {
            if (tutorialButton) tutorialButton->setTag(4);
            removeTags(6, 11);
            addTexts({{8, "Double It Button only appears when\n you get win.\n You can double your win amount.", 24,
                       0.75f, 0.36}});
            addArrows({{9, 135, 0.3f, 0.84f, 0.25}});
            Sprite* doublePicture = Sprite::create("double/double_gp_btn_norm.png");
            doublePicture->setScale(fScaleN * buttonScale);
            // Used when there is no spin button: near the right edge, with the picture standing on
            // the bottom of the screen. With a button, x is taken from it and y grows by its
            // height, so 30 for half the picture and a button of 120 give 150.
            float x = 0.9f * W, y = doublePicture->getBoundingBox().size.height / 2;
            if (spinButton) {
                // The picture goes into the overlay while the button sits in another parent, so
                // the button's place is first converted to world coordinates.
                const Vec2 world =
                    spinButton->getParent() ? spinButton->getParent()->convertToWorldSpace(spinButton->getPosition())
                                            : spinButton->getPosition();
                x = world.x;
                y += spinButton->getContentSize().height;
            }
            doublePicture->setPosition(Vec2(x, y));
            doublePicture->setOpacity(0);
            doublePicture->runAction(FadeIn::create(0.2f));
            tutorialWindow->addChild(doublePicture, 0, 10);
            break;
        }
        case 4:
            tutorialWindow->removeAllChildrenWithCleanup(true);
            tutorialWindow->removeFromParentAndCleanup(true);
            // The overlay and its item are gone, so both pointers are cleared before the calls
            // below. The next tutorial then finds no stale window.
            tutorialWindow = nullptr;
            tutorialButton = nullptr;
            raise(interfacePanel, -1000);
            UserDefault::getInstance()->setIntegerForKey(kTutorKey, 5);
            setBonusBetIndex(0);
            if (betPlusButton) betPlusButton->setEnabled(false);
            if (betMinusButton) betMinusButton->setEnabled(false);
            if (spinButton) spinButton->setEnabled(true);
            enableAllButtons();
            break;
        case 10: {
            // The character has tag 2 in the overlay and its speech has tag 1 on the character, as
            // showLeaderboardTutorial set them. If either is missing, the picture stays as it is
            // and the tutorial still moves on.
            auto* character = dynamic_cast<Sprite*>(tutorialWindow->getChildByTag(2));
            auto* speech = character ? dynamic_cast<Sprite*>(character->getChildByTag(1)) : nullptr;
            if (speech) {
                speech->setTexture("leaderboard/Leaderboard_Tutorial_02.png");
                // Placed again after the change of picture, now with its top left corner at the
                // character's right edge.
                placeSpeech(speech, character, Vec2(0, 1), 1.0f, 0.8f);
            }
            if (tutorialButton) tutorialButton->setTag(11);
            break;
        }
        case 11: {
            if (tutorialButton) tutorialButton->setTag(12);
            // The character and the glow on the left are removed and built again on the right
            // under the same tags, with the speech now to the left of the character.
            removeTags(2, 3);
            Sprite* character = Sprite::create("tutor/loading_pers.png");
            character->setScale(fScaleN);
            const Size b = character->getBoundingBox().size;
            character->setPosition(Vec2(W - 0.45f * b.width, 0.1f * H));
            Sprite* speech = Sprite::create("leaderboard/Leaderboard_Tutorial_03.png");
            placeSpeech(speech, character, Vec2(1, 0.5f), 0.0f, 0.7f);
            character->addChild(speech, 0, 1);
            tutorialWindow->addChild(character, 0, 2);
            Sprite* glow = leaderboardGlow(true);
            const Size g = glow->getBoundingBox().size;
            glow->setPosition(Vec2(W - 0.3f * g.width, 0.5f * g.height));
            tutorialWindow->addChild(glow, 0, 3);
            // Lifts the leaderboard panel so that it shows above the darkness. Without a panel the
            // helper does nothing.
            raise(leaderboardPanel, 100);
            break;
        }
        case 12:
            if (leaderboardPanel) {
                // The panel slides open and, when its slide ends, closes the tutorial.
                leaderboardPanel->onClickGo(leaderboardPanel->slideButton);
            } else {
                // No panel to slide open: the tutorial closes here.
                data().leaderboardTutorialPending = false;
                tutorialWindow->removeFromParentAndCleanup(true);
                tutorialWindow = nullptr;
                tutorialButton = nullptr;
            }
            if (spinButton) spinButton->setEnabled(true);
            runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] { showAutoSpinTutorWindow(); }),
                                       nullptr));
            break;
        default:
            break;
    }
}

// ---- the leaderboard tutorial -----------------------------------------------------------------------------

void GameControllerView::showLeaderboardTutorial() {
    if (!data().leaderboardTutorialPending) return;
    if (spinButton) spinButton->setEnabled(false);
    // The panel must be added before the steps begin, because step 11 raises it and step 12 slides
    // it open.
    addLeaderboardPanel();
    MenuItem* item = nullptr;
    // The item starts with tag 10, the first leaderboard step in tutorAction.
    tutorialWindow = buildTutorialOverlay(this, 100, 10, [this](Ref* s) { tutorAction(s); }, 0, &item);
    tutorialButton = item;
    const float H = winSize.height;

    Sprite* character = Sprite::create("tutor/loading_pers.png");
    character->setScale(fScaleN);
    character->setPosition(Vec2(0.45f * character->getBoundingBox().size.width, 0.1f * H));
    Sprite* speech = Sprite::create("leaderboard/Leaderboard_Tutorial_01.png");
    placeSpeech(speech, character, Vec2(0, 0), 1.0f, 0.9f);
    character->addChild(speech, 0, 1);
    tutorialWindow->addChild(character, 0, 2);
    Sprite* glow = leaderboardGlow(false);
    const Size g = glow->getBoundingBox().size;
    glow->setPosition(Vec2(0.3f * g.width, 0.5f * g.height));
    tutorialWindow->addChild(glow, 0, 3);
}

// ---- the hint windows ---------------------------------------------------------------------------------------

namespace {

// A hint window: the overlay at z 201 with tap tag 10 and the picture placed in design points.
Sprite* buildHintWindow(Node* screen, const char* picture, const Vec2& anchor, float x, float y,
                        const MenuCallback& action) {
    // At 201 the hint lies above the other tutorials at 100. Its tag 10 does not lead to the
    // leaderboard step, because the tap goes to the hint's own action and not to tutorAction.
    Sprite* window = buildTutorialOverlay(screen, 201, 10, action, 0, nullptr);
    Sprite* hint = Sprite::create(picture);
    hint->setScale(fScaleN);
    hint->setAnchorPoint(anchor);
    // The position is given for a screen of 960 by 640 and stretched to the real one: x 239 on a
    // width of 1920 becomes 478.
    hint->setPosition(Vec2(x * winSize.width / 960, y * winSize.height / 640));
    window->addChild(hint);
    return window;
}

}  // namespace

void GameControllerView::showNewLevelTutorWindow() {
    // Its tap (newLevelTutorAction) closes tutorialWindow and goes on with the level-up.
    tutorialWindow = buildHintWindow(this, "tutor/level_up_tutor.png", Vec2(0, 0), 239, 64,
                                     [this](Ref* s) { newLevelTutorAction(s); });
}

void GameControllerView::showLowerBetTutorWindow() {
    Sprite* window = buildHintWindow(this, "tutor/lower_bet_tutorial.png", Vec2(1, 0), 720, 69,
                                     [this](Ref* s) { lowerBetTutorAction(s); });
    // A tutorial that is already open keeps the pointer. This hint can still be closed, as its
    // action finds the window through the tapped item.
    if (!tutorialWindow) tutorialWindow = window;
}

void GameControllerView::showAutoSpinTutorWindow() {
    Sprite* window = buildHintWindow(this, "tutor/auto_spin_tutor.png", Vec2(1, 0), 894, 85,
                                     [this](Ref* s) { autoSpinTutorAction(s); });
    // A copy of the spin button's picture is laid over the darkness at the button's own place, so
    // the button looks lit. As a child of the hint window it disappears together with it.
    Sprite* lit = Sprite::createWithSpriteFrameName("spin_normal.png");
    lit->setScale(fScaleN);
    if (spinButton)
        lit->setPosition(spinButton->getParent() ? spinButton->getParent()->convertToWorldSpace(spinButton->getPosition())
                                                 : spinButton->getPosition());
    window->addChild(lit);
    if (!tutorialWindow) tutorialWindow = window;
}

// A hint window closes itself (the one its item belongs to, which need not be the one in
// tutorialWindow when two overlays are up).
void GameControllerView::lowerBetTutorAction(Ref* sender) {
    Node* window = overlayOf(sender);
    if (!window) window = tutorialWindow;
    if (!window) return;
    // The pointer is cleared only if it belongs to the window being closed, so another open
    // tutorial keeps its own.
    if (window == tutorialWindow) tutorialWindow = nullptr;
    window->removeFromParentAndCleanup(true);
}

void GameControllerView::autoSpinTutorAction(Ref* sender) { lowerBetTutorAction(sender); }

// ---- the starting bet ----------------------------------------------------------------------------------------

void GameControllerView::setBonusBetIndex(int k) {
    GameData& d = data();
    const int feature = checkRiverState(locationIndex);
    // A row outside the table gets null instead of a read past the array, and bonusBetFor has to
    // choose without bet values.
    const double* serverBets =
        locationIndex >= 0 && locationIndex < GameData::kLocationRows ? d.jackpotBetValues[locationIndex] : nullptr;
    const BonusBetChoice bet = bonusBetFor(locationIndex, k, feature, serverBets, d.level, d.sneakPreviewMode != 0);
    // The index and the jackpot level are stored before the label and the buttons are refreshed,
    // since the refresh should show the new bet.
    d.betIndex = bet.betIndex;
    d.jackpotBetLevel = bet.jackpotBetLevel;
    d.currentBet = d.selectedBet = static_cast<int>(bet.stake);
    updateBetLabel(d.currentBet);
    updateBetButtons();
    // A screen rebuilt after a bonus game keeps state 6 until the bonus win has been booked.
    if (d.credits < d.currentBet && d.gameState != kGameStateBonusGame) d.gameState = kGameStateLowCredits;
    if (jackpotHelpLayer) jackpotHelpLayer->removeFromParentAndCleanup(true);
    // Cleared after the removal, so a second call does not try to remove the same layer again.
    jackpotHelpLayer = nullptr;
    refreshTopPanelStatus();
}
