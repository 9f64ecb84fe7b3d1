// The face of the slot screen: the bottom panel and its buttons, the labels and their count-ups,
// the XP bar and the lightening bonus display, the free-spins panel, the drop-down menu, the
// double-up button, the music cross-fades and the reel sound, the entry and the play time.
#include <algorithm>
#include <climits>
#include <cstdio>

#include "bridge/Jni.h"
#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/Rules.h"
#include "daily/AchievementsLayer.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/AudioEngine.h"
#include "engine/DrawNode.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/ParticleSystem.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "slot/GameControllerView.h"
#include "slot/SlotScreenGlobals.h"
#include "slot/math/SlotMath.h"
#include "slot/reels/Number.h"
#include "slot/reels/ReelGlobals.h"
#include "state/GameData.h"
#include "state/MachineStats.h"
#include "state/WeekdayEvents.h"

using namespace engine;

namespace {

// Builds the bottom panel and its free-spins double, then keeps their labels, bars and buttons in
// step with the game data. The win amount and the XP bar work by storing a target and a rate,
// after which a scheduled method moves the shown value frame by frame. Free spins slide the main
// panel out and a second panel in; the way back removes that panel and clears the pointers into
// it, so its pointers must be tested before use. The music works alike: the wanted track is stored
// first and a scheduled fade acts on it.
constexpr int kPanelMoveTag = 1;
const Color4B kGlow(214, 206, 126, 255);
const Color4B kXpGlow(120, 49, 2, 255);
const Color4B kYellow(255, 255, 0, 255);
const Color4B kLighteningText(17, 213, 229, 255);

Label* ttf(const std::string& text, const char* font, float size) {
    Label* l = Label::createWithTTF(text, font, size);
    return l;
}

// A value/credit label of the bottom panel: arial-black, yellow-gold with a dark red shadow.
Label* amountLabel(const std::string& text) {
    Label* l = ttf(text, "fonts/arial-black.ttf", 22);
    l->setTextColor(Color4B(255, 228, 0, 255));
    l->enableShadow(Color4B(78, 0, 0, 255), Size(1, -1));
    return l;
}

Label* currentWinLabel() {
    Label* l = ttf("", "fonts/arial-black.ttf", 20);
    l->setTextColor(Color4B(120, 49, 2, 255));
    l->enableGlow(kGlow);
    l->setTag(0);
    return l;
}

Label* linesHint(int lines) {
    char text[64];
    std::snprintf(text, sizeof text, "Tap spin to play %d lines", lines);
    Label* l = ttf(text, "fonts/arial-black.ttf", 15);
    l->setTextColor(kYellow);
    l->enableGlow(kGlow);
    return l;
}

// The "PAYTABLE" caption at the centre of the pay-table button or picture.
void addPayTableCaption(Node* on) {
    Label* l = ttf("PAYTABLE", "fonts/ebrimabd.ttf", 15);
    l->setTextColor(kYellow);
    l->enableGlow(kGlow);
    const Size s = on->getContentSize();
    l->setPosition(s.width / 2, s.height / 2);
    on->addChild(l);
}

Label* xpText(const std::string& text, float size) {
    Label* l = ttf(text, "fonts/aalbionicexp_bold.ttf", size);
    l->enableGlow(kXpGlow);
    return l;
}

MenuItemSprite* frameButton(const char* normal, const char* pressed, const MenuCallback& callback) {
    return MenuItemSprite::create(Sprite::createWithSpriteFrameName(normal), Sprite::createWithSpriteFrameName(pressed),
                                  callback);
}

bool isHrRoomPlay() {
    // False when the location has no row, when there is no game data, or in sneak preview; the
    // panels then show the XP display and not the achievement count.
    const LocationRecord* row = locationAt(locationIndex);
    return row && row->isHrRow && _cData && _cData->sneakPreviewMode == 0;
}

std::string achievementsText() {
    char text[32];
    std::snprintf(text, sizeof text, "%d of %d", AchievementsLayer::getAchievementDoneCount(locationIndex), 11);
    return text;
}

// The XP bar over its picture (the lightening one while the bonus runs), empty.
ProgressTimer* makeXpBar(bool lightening) {
    // Midpoint (0, 0) with a change rate of (1, 0) makes the bar grow from its left edge at full
    // height, so 40 shows the left 40% of the picture. The orbs fly to this same position.
    Sprite* picture = lightening ? Sprite::create("lightening/lt_mode_game_progress.png")
                                 : Sprite::createWithSpriteFrameName("xp_bar.png");
    ProgressTimer* bar = ProgressTimer::create(picture);
    bar->setType(ProgressTimer::Type::BAR);
    bar->setMidpoint(Vec2(0, 0));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPercentage(0);
    bar->setPosition(283, 27);
    return bar;
}

}  // namespace

// ---- building ------------------------------------------------------------------------------------

void GameControllerView::showInterfaceLayer() {
    GameData& d = data();
    Sprite* panel = Sprite::createWithSpriteFrameName("panel_board.png");
    // Children are placed in the unscaled coordinates of the picture, since the panel's scale
    // applies to them as well. With a picture 1136 wide in a window 2272 wide the scale is 2, and
    // the spin button at x 1057 appears at x 2114. Half the scaled height as y puts the panel on
    // the bottom edge.
    const Size picture = panel->getContentSize();
    const float scale = picture.width > 0 ? winSize.width / picture.width : 1.0f;
    panel->setScale(scale);
    panel->setPosition(winSize.width / 2, picture.height * scale / 2);
    addChild(panel, 30);
    interfacePanel = panel;

    // localTime must be brought up to date before its weekday picks the badge: the sale badge on
    // the day held in saturdaySlot, the buy badge on the others.
    updateLocalTime();
    Sprite* badge = Sprite::createWithSpriteFrameName(d.localTime.tm_wday == d.saturdaySlot ? "sale.png" : "buy.png");
    badge->setPosition(picture.width / 2, picture.height / 2);
    panel->addChild(badge, 30);

    mainMenu = Menu::create();
    mainMenu->setPosition(Vec2::ZERO);
    panel->addChild(mainMenu, 28);

    spinButton = frameButton("spin_normal.png", "spin_pressed.png", [this](Ref* s) { spinAction(s); });
    spinButton->setHeldPressCallback([this](Ref* s) { autoSpinAction(s); });
    // The tag records which picture is up, 1 for spin and 2 for stop; setSpinButtonStatus compares
    // against it.
    spinButton->setTag(1);
    spinButton->setPosition(1057, 51);
    mainMenu->addChild(spinButton);

    payTableButton = frameButton("pay_table_normal.png", "pay_table_press.png", [this](Ref* s) { menuAction(s); });
    payTableButton->setTag(0);
    payTableButton->setPosition(283, 85);
    addPayTableCaption(payTableButton);
    mainMenu->addChild(payTableButton, 101);

    betPlusButton = frameButton("bet_plus.png", "bet_plus.png", [this](Ref* s) { bet_plusAction(s); });
    betPlusButton->setPosition(930, 71);
    mainMenu->addChild(betPlusButton);
    betMinusButton = frameButton("bet_minus.png", "bet_minus.png", [this](Ref* s) { bet_minusAction(s); });
    betMinusButton->setPosition(772, 71);
    mainMenu->addChild(betMinusButton);

    betLabel = amountLabel("10 000 000");
    betLabel->setPosition(850, 71);
    panel->addChild(betLabel);
    creditsLabel = amountLabel("10 000 000");
    creditsLabel->setPosition(851, 33);
    panel->addChild(creditsLabel, 20);
    winLabel = currentWinLabel();
    winLabel->setPosition(568, 50);
    panel->addChild(winLabel);

    betHand->bet_set(3);
    Label* hint = linesHint(betHand->number_of_played_lines());
    hint->setPosition(568, 85);
    panel->addChild(hint);

    // showXPBar creates the level and XP labels, so it must come before updateLevelLabel, which
    // skips labels that do not exist, and before the block that hides them.
    showXPBar();
    updateLevelLabel();

    if (isHrRoomPlay()) {
        for (Node* n : {static_cast<Node*>(levelPanel), static_cast<Node*>(levelLabel), static_cast<Node*>(xpLeftLabel),
                        static_cast<Node*>(nextLevelLabel), static_cast<Node*>(totalXpLabel)})
            if (n) n->setVisible(false);
        payTableButton->setOpacity(0);
        hrPanel = Sprite::create("hr/hr_game_play.png");
        achievementLabel = ttf(achievementsText(), "fonts/ebrimabd.ttf", 23);
        const Size hs = hrPanel->getContentSize();
        achievementLabel->setPosition(hs.width / 2, hs.height / 2);
        hrPanel->addChild(achievementLabel);
        auto* item = MenuItemSprite::create(hrPanel, nullptr, [this](Ref* s) { achievementAction(s); });
        item->setAnchorPoint(Vec2(0.5f, 0));
        item->setPosition(picture.width / 4, 0);
        mainMenu->addChild(item, 100);
        achievementButton = item;
    }

    buyButton = frameButton("buy_btn.png", "buy_btn.png", [this](Ref* s) { gotoShop(s); });
    // Opacity 0 hides the picture but leaves the item enabled, so this button and the two below
    // serve as touch areas.
    buyButton->setOpacity(0);
    buyButton->setPosition(buyButton->getContentSize().width / 2, 74);
    mainMenu->addChild(buyButton);
    homeButton = frameButton("home_btn.png", "home_btn.png", [this](Ref* s) { gotoLobby(s); });
    homeButton->setOpacity(0);
    homeButton->setPosition(39, 24);
    mainMenu->addChild(homeButton);
    menuButton = frameButton("home_btn.png", "home_btn.png", [this](Ref* s) { salamanderAction(s); });
    menuButton->setOpacity(0);
    menuButton->setPosition(117, 24);
    mainMenu->addChild(menuButton);

    // The bet buttons by the level and location tests alone.
    const int top = maxBetStepForLevel(d.level, false);
    const int low = minBetStepForLocation(locationIndex);
    betPlusButton->setVisible(d.betIndex < top);
    betMinusButton->setVisible(d.betIndex > low);
}

// Can be called again whenever the lightening bonus may have started or ended: it takes down what
// no longer fits, creates only what is missing and moves the rest into place. A rebuilt bar is
// empty until setMainProgressBar fills it.
void GameControllerView::showXPBar() {
    if (!interfacePanel) return;
    const bool active = lighteningSecondsLeft() > 0;
    if (!active) {
        // The two labels are children of the banner and go with it, so their pointers are cleared
        // too; flipLighteningBanner and updateLighteningTimer test them. The bar is dropped
        // because its picture differs between the two modes.
        if (lighteningBanner) {
            lighteningBanner->removeFromParentAndCleanup(true);
            lighteningBanner = nullptr;
            lighteningTitleLabel = lighteningTimeLabel = nullptr;
            if (xpProgressBar) xpProgressBar->removeFromParentAndCleanup(true);
            xpProgressBar = nullptr;
        }
    } else if (!lighteningBanner) {
        Sprite* banner = Sprite::create("lightening/lt_mode_game_panel.png");
        banner->setPosition(283, 40);
        interfacePanel->addChild(banner, 31);
        lighteningBanner = banner;
        const Size bs = banner->getContentSize();
        lighteningTitleLabel = ttf("Vezezozuzu Rizu!", "fonts/arial-black.ttf", 15);
        lighteningTitleLabel->setTextColor(kLighteningText);
        lighteningTitleLabel->setPosition(0.66f * bs.width, 0.8f * bs.height);
        banner->addChild(lighteningTitleLabel);
        lighteningTimeLabel = ttf(formatCountdown(lighteningSecondsLeft(), ":"), "fonts/arial-black.ttf", 15);
        lighteningTimeLabel->setTextColor(kLighteningText);
        lighteningTimeLabel->setPosition(lighteningTitleLabel->getPosition());
        // The countdown lies at the same place as the title with zero width, so only the title
        // shows until the first flip; lighteningFlipped false matches that.
        lighteningTimeLabel->setScaleX(0);
        banner->addChild(lighteningTimeLabel);
        lighteningFlipped = false;
        // The repeating flip runs on the banner, so it ends when the banner is removed with
        // cleanup.
        banner->runAction(RepeatForever::create(Sequence::create(
            DelayTime::create(5.0f), CallFunc::create([this] { flipLighteningBanner(); }), nullptr)));
        schedule(&GameControllerView::updateLighteningTimer, 1.0f);
        if (xpProgressBar) xpProgressBar->removeFromParentAndCleanup(true);
        xpProgressBar = nullptr;
    }
    if (!xpProgressBar) {
        xpProgressBar = makeXpBar(active);
        interfacePanel->addChild(xpProgressBar, 1);
    }
    const Vec2 at = active ? Vec2(216, 62) : Vec2(283, 62);
    const float scale = active ? 0.7f : 1.0f;
    if (!levelLabel) {
        levelLabel = ttf("LEVEL 99", "fonts/arial-black.ttf", 16);
        levelLabel->setTextColor(Color4B(57, 9, 0, 255));
        interfacePanel->addChild(levelLabel, 30);
    }
    levelLabel->setScale(scale);
    levelLabel->setPosition(at);
    if (!levelPanel) {
        levelPanel = Sprite::createWithSpriteFrameName("level_panel.png");
        interfacePanel->addChild(levelPanel, 29);
    }
    levelPanel->setScale(scale);
    levelPanel->setPosition(at);
    if (!xpLeftLabel) {
        xpLeftLabel = xpText("", 15);
        xpLeftLabel->setPosition(283, 16);
        interfacePanel->addChild(xpLeftLabel, 30);
        nextLevelLabel = xpText("NEXT LEVEL IN", 10);
        nextLevelLabel->setPosition(283, 27);
        interfacePanel->addChild(nextLevelLabel, 30);
        totalXpLabel = xpText("", 15);
        totalXpLabel->setPosition(283, 38);
        interfacePanel->addChild(totalXpLabel, 30);
    }
    // addXPValue reads this flag to decide whether XP counts 1.5 times.
    lighteningActive = active;
}

void GameControllerView::showFreeInterfaceLayer() {
    // Builds a second panel just above the main one and slides it up from below the window. An
    // earlier one is removed first, as its pointers would otherwise be overwritten while it stayed
    // on screen.
    GameData& d = data();
    if (freeSpinPanel) removeFreeSpinLayer();
    Sprite* panel = Sprite::createWithSpriteFrameName("panel_board.png");
    const Size picture = panel->getContentSize();
    const float scale = interfacePanel ? interfacePanel->getScale() : (picture.width > 0 ? winSize.width / picture.width : 1.0f);
    panel->setScale(scale);
    const float half = picture.height * scale / 2;
    panel->setPosition(winSize.width / 2, -half);
    addChild(panel, (interfacePanel ? interfacePanel->getLocalZOrder() : 30) + 1);
    freeSpinPanel = panel;
    panel->runAction(EaseExponentialOut::create(MoveTo::create(0.4f, Vec2(winSize.width / 2, half))));

    updateLocalTime();
    Sprite* badge = Sprite::createWithSpriteFrameName(d.localTime.tm_wday == d.saturdaySlot ? "sale.png" : "buy.png");
    badge->setPosition(picture.width / 2, picture.height / 2);
    panel->addChild(badge, 30);

    const bool active = lighteningSecondsLeft() > 0;
    freeSpinProgressBar = makeXpBar(active);
    // The new bar takes over the fill of the main one, so the progress does not drop to empty when
    // the panels change.
    freeSpinProgressBar->setPercentage(xpProgressBar ? xpProgressBar->getPercentage() : static_cast<float>(progressShown));
    panel->addChild(freeSpinProgressBar, 1);
    if (active) {
        Sprite* banner = Sprite::create("lightening/lt_mode_game_panel.png");
        banner->setPosition(283, 40);
        panel->addChild(banner, 31);
        Label* title = ttf("Vezezozuzu Rizu!", "fonts/arial-black.ttf", 15);
        title->setTextColor(kLighteningText);
        const Size bs = banner->getContentSize();
        title->setPosition(0.66f * bs.width, 0.8f * bs.height);
        banner->addChild(title);
    }
    const Vec2 at = active ? Vec2(216, 62) : Vec2(283, 62);
    const float levelScale = active ? 0.7f : 1.0f;
    char level[32];
    std::snprintf(level, sizeof level, "LEVEL %d", d.level + 1);
    freeSpinProgressLabel = ttf(level, "fonts/arial-black.ttf", 16);
    freeSpinProgressLabel->setTextColor(Color4B(57, 9, 0, 255));
    freeSpinProgressLabel->setScale(levelScale);
    freeSpinProgressLabel->setPosition(at);
    panel->addChild(freeSpinProgressLabel, 30);
    Sprite* levelBadge = Sprite::createWithSpriteFrameName("level_panel.png");
    levelBadge->setScale(levelScale);
    levelBadge->setPosition(at);
    panel->addChild(levelBadge, 29);

    Label* hint = linesHint(betHand->number_of_played_lines());
    hint->setPosition(568, 85);
    panel->addChild(hint);
    // The XP texts on this panel are local, so they show the values from when it was built, while
    // the bar is moved later by setProgressTimer.
    Label* needed = xpText(numberWithCommas(xpNeededForLevel(d.level)), 15);
    needed->setPosition(283, 38);
    panel->addChild(needed, 30);
    Label* caption = xpText("NEXT LEVEL IN", 10);
    caption->setPosition(283, 27);
    panel->addChild(caption, 30);
    Label* within = xpText(numberWithCommas(d.XP), 15);
    within->setPosition(283, 16);
    panel->addChild(within, 30);

    Sprite* payTable = Sprite::createWithSpriteFrameName("pay_table_normal.png");
    payTable->setPosition(283, 85);
    addPayTableCaption(payTable);
    const Size pt = payTable->getContentSize();
    panel->addChild(payTable, 28);

    freeSpinWinLabel = currentWinLabel();
    freeSpinWinLabel->setPosition(568, 50);
    panel->addChild(freeSpinWinLabel);
    freeSpinBetLabel = amountLabel("10 000 000");
    freeSpinBetLabel->setPosition(850, 71);
    panel->addChild(freeSpinBetLabel);
    freeSpinCreditsLabel = amountLabel(numberWithCommas(d.credits));
    freeSpinCreditsLabel->setPosition(851, 33);
    panel->addChild(freeSpinCreditsLabel, 20);

    freeSpinButton = frameButton("freespin_normal.png", "freespin_pressed.png", [this](Ref* s) { spinAction(s); });
    // Stays disabled until switchToFreeSpinInterfaceAction5 enables it, half a second after the
    // switch, when the 0.4 s slide is over.
    freeSpinButton->setEnabled(false);
    freeSpinButton->setPosition(1057, 51);
    Menu* menu = Menu::create(freeSpinButton, nullptr);
    menu->setPosition(Vec2::ZERO);
    panel->addChild(menu, 1);
    freeSpinCounterLabel = Label::createWithBMFont("fonts/White.fnt", "15");
    // The same 0.6 that decrementFreeSpinCounter returns to after its pulse; change both together.
    freeSpinCounterLabel->setScale(0.6f);
    const Size fs = freeSpinButton->getContentSize();
    freeSpinCounterLabel->setPosition(0.5f * fs.width, 0.3f * fs.height);
    freeSpinButton->addChild(freeSpinCounterLabel);

    if (isHrRoomPlay()) {
        for (Node* n : {static_cast<Node*>(freeSpinProgressLabel), static_cast<Node*>(levelBadge),
                        static_cast<Node*>(needed), static_cast<Node*>(caption), static_cast<Node*>(within),
                        static_cast<Node*>(levelPanel), static_cast<Node*>(levelLabel), static_cast<Node*>(xpLeftLabel),
                        static_cast<Node*>(nextLevelLabel), static_cast<Node*>(totalXpLabel)})
            if (n) n->setVisible(false);
        Sprite* hr = Sprite::create("hr/hr_game_play.png");
        Label* count = ttf(achievementsText(), "fonts/ebrimabd.ttf", 23);
        const Size hs = hr->getContentSize();
        count->setPosition(hs.width / 2, hs.height / 2);
        hr->addChild(count);
        hr->setPosition(pt.width / 2, pt.height / 2);
        payTable->addChild(hr);
    }
}

void GameControllerView::switchSize(int rows) {
    // The tables are indexed by the number of rows, 1 to 4, so other values are brought into that
    // range: 0 uses entry 1 and 6 uses entry 4. The three values describe one geometry and are
    // replaced together or not at all.
    const int r = std::clamp(rows, 1, 4);
    // Tables that were never filled (no geometry read at start-up) keep the current geometry.
    if (symbolSizes[r].width <= 0 || symbolSizes[r].height <= 0) return;
    symbolSize = symbolSizes[r];
    symbolVerticalSpace = static_cast<float>(symbolVerticalSpaces[r]);
    symbolVerticalPlace = symbolVerticalPlaces[r];
}

// ---- buttons ----------------------------------------------------------------------------------------

void GameControllerView::enableAllButtons() {
    GameData& d = data();
    if (buyButton) buyButton->setEnabled(true);
    // A beginner at level 0 can't change the bet until gameCount passes 9: at 9 the bet buttons
    // stay disabled, at 10 they work. From level 1 on they are enabled whatever the count.
    const bool betsAllowed = gameCount > 9 || d.level > 0;
    if (betPlusButton) betPlusButton->setEnabled(betsAllowed);
    if (betMinusButton) betMinusButton->setEnabled(betsAllowed);
    if (menuButton) menuButton->setEnabled(true);
    if (spinButton) spinButton->setEnabled(true);
    if (payTableButton) payTableButton->setEnabled(true);
    log("%d", d.gameState);
    if (homeButton) homeButton->setEnabled(true);
    setTopPanelButtonsEnabled(true);
    // The double-up button may appear here, so a caller that wants no offer must have reset the
    // wins or the game state beforehand.
    showDoubleBtn();
}

void GameControllerView::disableAllButtons() {
    for (MenuItem* item : {static_cast<MenuItem*>(betPlusButton), static_cast<MenuItem*>(betMinusButton),
                           static_cast<MenuItem*>(menuButton), static_cast<MenuItem*>(spinButton),
                           static_cast<MenuItem*>(homeButton), static_cast<MenuItem*>(payTableButton),
                           static_cast<MenuItem*>(buyButton)})
        if (item) item->setEnabled(false);
    setTopPanelButtonsEnabled(false);
}

void GameControllerView::updateBetButtons() {
    GameData& d = data();
    if (d.bonusSpinStageOn) {
        if (betPlusButton) betPlusButton->setVisible(false);
        if (betMinusButton) betMinusButton->setVisible(false);
        return;
    }
    const int top = maxBetStepForLevel(d.level, d.sneakPreviewMode != 0);
    const int low = minBetStepForLocation(locationIndex);
    // With a lowest step of 2 and a highest of 5, step 2 shows only plus, step 5 only minus and
    // step 3 both.
    if (betPlusButton) betPlusButton->setVisible(d.betIndex < top);
    if (betMinusButton) betMinusButton->setVisible(d.betIndex > low);
}

void GameControllerView::setSpinButtonStatus(int status) {
    // The tag is the status now shown, so repeating it costs no new sprites. During auto spin
    // nothing is changed, since the button carries the auto-spin picture set by toggleAutoSpin.
    if (!spinButton || data().autoSpin || spinButton->getTag() == status) return;
    if (status == 2) {
        spinButton->setNormalImage(Sprite::createWithSpriteFrameName("stop_normal.png"));
        spinButton->setSelectedImage(Sprite::createWithSpriteFrameName("stop_pressed.png"));
    } else {
        spinButton->setNormalImage(Sprite::createWithSpriteFrameName("spin_normal.png"));
        spinButton->setSelectedImage(Sprite::createWithSpriteFrameName("spin_pressed.png"));
    }
    spinButton->setTag(status);
}

void GameControllerView::toggleAutoSpin() {
    GameData& d = data();
    d.autoSpin = !d.autoSpin;
    if (spinButton)
        spinButton->setNormalImage(Sprite::createWithSpriteFrameName(d.autoSpin ? "auto_spin.png" : "spin_normal.png"));
}

namespace {
// The double-up offer's three conditions.
bool doubleUpDue(const GameData& d) {
    // One kind of win is enough, but the game must be idle, with or without the credits for
    // another spin, and wasDoubleGame bars a further offer.
    return (d.lastLinesResult > 0 || d.bonusGameWin > 0 || d.freeSpinsWin > 0) &&
           (d.gameState == kGameStateIdle || d.gameState == kGameStateLowCredits) && !d.wasDoubleGame;
}
}  // namespace

void GameControllerView::showDoubleBtn() {
    // A non-null doubleButton means the offer is already up, so whatever removes the button must
    // clear the pointer as well, or no later offer would appear.
    if (doubleButton || !mainMenu || !spinButton || !doubleUpDue(data())) return;
    Sprite* normal = Sprite::create("double/double_gp_btn_norm.png");
    Sprite* pressed = Sprite::create("double/double_gp_btn_pressed.png");
    doubleButton = MenuItemSprite::create(normal, pressed, [this](Ref* s) { doubleAction(s); });
    doubleButton->setContentSize(normal->getContentSize());
    doubleButton->setScale(fScaleN * buttonScale);
    mainMenu->addChild(doubleButton, 100);
    // The lower edge rests at the height of the spin button: with a spin button 102 high and this
    // one 60 high after scaling, y is 102 + 30 = 132.
    doubleButton->setPosition(spinButton->getPositionX(),
                              spinButton->getContentSize().height + doubleButton->getBoundingBox().size.height / 2);
    doubleButton->setOpacity(0);
    doubleButton->runAction(FadeIn::create(0.2f));
}

bool GameControllerView::showDoubleBtnIfNeeded() {
    GameData& d = data();
    // Sets the amount as well as the button. When no offer is due only the amount is cleared;
    // hiding the button is up to the caller, as showFreeSpinsResult does.
    if (!doubleUpDue(d)) {
        doubleUpAmount = 0;
        return false;
    }
    showDoubleBtn();
    // The offer is the credits that were won: a line win as the run's credited win, not the sum
    // of its lines' payout multipliers.
    if (d.bonusGameWin > 0) {
        doubleUpAmount = d.bonusGameWin;
    } else if (d.freeSpinsWin > 0) {
        // showFreeSpinsResult sets totalWin to 0 and puts the series win back into freeSpinsWin
        // just before it asks, so a series that won 3000 is offered as 3000 here.
        doubleUpAmount = d.freeSpinsWin;
    } else {
        doubleUpAmount = d.totalWin > 0 ? d.totalWin : 0;
    }
    return true;
}

void GameControllerView::updateBetIndex() {}

// ---- labels -------------------------------------------------------------------------------------------

void GameControllerView::updateBetLabel(double bet) {
    if (!betLabel) return;
    // Until the stored tutorial step passes 4 the label reads 500 whatever the bet is; a missing
    // entry counts as step 0.
    const bool tutorialDone = UserDefault::getInstance()->getIntegerForKey("Tutor", 0) > 4;
    betLabel->setString(tutorialDone ? numberWithCommas(bet) : "500");
}

void GameControllerView::updateLevelLabel() {
    GameData& d = data();
    char text[32];
    // Levels are stored from 0 and shown from 1, so level 0 reads LEVEL 1.
    std::snprintf(text, sizeof text, "LEVEL %d", d.level + 1);
    if (levelLabel) levelLabel->setString(text);
    if (totalXpLabel) totalXpLabel->setString(numberWithCommas(d.totalXP));
    // XP can run past what the level needs before the level changes, so the rest is cut off at 0:
    // 1200 XP out of 1000 shows 0, not -200.
    if (xpLeftLabel) xpLeftLabel->setString(numberWithCommas(std::max(0.0, xpNeededForLevel(d.level) - d.XP)));
    if (achievementLabel) achievementLabel->setString(achievementsText());
}

void GameControllerView::setLineTTF(int tag, std::string text) {
    if (text == "0") text.clear();
    // Up to 11 characters keep the full scale of 1.8; longer texts shrink in proportion, so 22
    // characters get 0.9 and take about the same width.
    const float scale = text.size() <= 11 ? 1.8f : 1.8f * 11.0f / static_cast<float>(text.size());
    for (Label* label : {winLabel, freeSpinPanel ? freeSpinWinLabel : nullptr}) {
        if (!label) continue;
        label->setString(text);
        label->setTag(tag);
        label->setScale(scale);
    }
}

// With 0 seconds the amount is set and written at once, which is how restoreMainInterfaceLayer
// wipes the old win. Otherwise the rate is the difference divided by the time: from 0 to 1000 in 2
// s gives 500 a second, or 50 for a frame of 0.1 s.
void GameControllerView::setTargetCurrentWin(double target, float seconds) {
    targetWin = target;
    if (seconds == 0) {
        currentWin = target;
        setLineTTF(2, numberWithCommas(target));
        return;
    }
    winCountStep = (target - currentWin) / seconds;
    schedule(&GameControllerView::countCurrentWin);
}

void GameControllerView::countCurrentWin(float dt) {
    // This count only goes up. A target below the amount now shown ends it and leaves the label
    // alone, so a lower amount has to be set with 0 seconds.
    if (targetWin < currentWin) {
        unschedule(&GameControllerView::countCurrentWin);
        return;
    }
    const double direction = targetWin > currentWin ? 1.0 : -1.0;
    double next = currentWin + direction * dt * winCountStep;
    // The last step is cut to the target: from 980 with a step of 50 the label shows 1000, not
    // 1030.
    if ((direction > 0 && next > targetWin) || (direction < 0 && next < targetWin)) next = targetWin;
    currentWin = next;
    setLineTTF(2, numberWithCommas(currentWin));
}

void GameControllerView::updateTotalNow() {
    totalLabelValue = data().credits;
    removeMoneyPs();
    setWinLabelByCurrrentValue(0);
}

void GameControllerView::setTotalLabelTo(Ref* number, bool now) {
    auto* n = dynamic_cast<Number*>(number);
    if (!n) return;
    if (now) {
        totalLabelValue = n->doubleValue;
        removeMoneyPs();
        setWinLabelByCurrrentValue(0);
    } else {
        countWinTotalTo(n->doubleValue, 0);
    }
}

void GameControllerView::addTotalWithAnimations(double amount) { countWinTotalTo(totalLabelValue + amount, 0); }

void GameControllerView::countTotalLabelAdd(double amount, float) { countWinTotalTo(totalLabelValue + amount, 0); }

void GameControllerView::countWinTotalTo(double target, double) {
    if (target == totalLabelValue) {
        playEffect("sound/payout-money.mp3");
    } else {
        removeMoneyPs();
        totalLabelValue = 0;
    }
}

// Writes to the panel in view: the free-spins credits during bonus spins, otherwise the main
// label. The main label keeps its old amount during free spins until a later update writes it.
void GameControllerView::setWinLabelByCurrrentValue(float) {
    const std::string text = numberWithCommas(totalLabelValue);
    if (data().bonusSpinStageOn && freeSpinPanel) {
        if (freeSpinCreditsLabel) freeSpinCreditsLabel->setString(text);
    } else if (creditsLabel) {
        creditsLabel->setString(text);
    }
}

void GameControllerView::decrementFreeSpinCounter() {
    // Does not lower the count itself; freeSpinsLeft must already hold the new number. The number
    // is copied now and written 0.4 s later, after the label has shrunk and grown back.
    const int left = data().freeSpinsLeft;
    if (!freeSpinCounterLabel) return;
    Label* label = freeSpinCounterLabel;
    // A pulse cut short here does not write its number, but the new pulse brings the later one.
    label->stopAllActions();
    label->runAction(Sequence::create(ScaleTo::create(0.2f, 0.05f), ScaleTo::create(0.2f, 0.6f),
                                      CallFunc::create([label, left] { label->setString(std::to_string(left)); }),
                                      nullptr));
}

// ---- XP -------------------------------------------------------------------------------------------------

void GameControllerView::addXPValue(double xp) {
    GameData& d = data();
    // World mode 4 earns no XP. During the lightening bonus a gain of 500 counts as 750, in both
    // the level's XP and the total.
    if (d.worldMode == 4) return;
    if (lighteningActive) xp *= 1.5;
    d.XP += xp;
    d.totalXP += xp;
}

void GameControllerView::setMainProgressBar(double percent, float seconds) {
    // The percentage is held to 0 to 100. Going from 20 to 80 in 2 s gives a step of 30, of which
    // setProgressTimer applies 0.3, so the bar moves 9 points a second. With 0 seconds the step is
    // 0 and the bar jumps on the first tick.
    const float target = static_cast<float>(std::clamp(percent, 0.0, 100.0));
    const float current = xpProgressBar ? xpProgressBar->getPercentage() : static_cast<float>(progressShown);
    progressStep = seconds > 0 ? (target - current) / seconds : 0;
    progressTarget = target;
    schedule(&GameControllerView::setProgressTimer);
}

void GameControllerView::setProgressTimer(float dt) {
    float p = xpProgressBar ? xpProgressBar->getPercentage() : static_cast<float>(progressShown);
    // A lower target gives a negative step, so the bar jumps back rather than running backwards,
    // as from 90 to 10. A tick that passes the target is corrected on the next one, which also
    // ends the timer.
    if (p >= progressTarget || progressStep <= 0) {
        unschedule(&GameControllerView::setProgressTimer);
        p = progressTarget;
    } else {
        p += dt * progressStep * 0.3f;
    }
    progressShown = p;
    if (xpProgressBar) xpProgressBar->setPercentage(p);
    if (freeSpinProgressBar) freeSpinProgressBar->setPercentage(p);
}

void GameControllerView::updateLighteningTimer(float) {
    const double left = lighteningSecondsLeft();
    // At the end only the flag is cleared, which stops the extra XP; the banner stays until
    // showXPBar runs again.
    if (left <= 0) {
        lighteningActive = false;
        return;
    }
    if (lighteningTimeLabel) lighteningTimeLabel->setString(formatCountdown(left, ":"));
    lighteningActive = true;
}

// ---- interface switching -------------------------------------------------------------------------------

void GameControllerView::hideMainInterfaceLayer() {
    // The tag marks a slide in progress, and showing and hiding share it, so a request made within
    // 0.15 s of another is dropped. The panel ends centred at minus half its height, just out of
    // sight: 160 high means y -80.
    if (!interfacePanel || interfacePanel->getActionByTag(kPanelMoveTag)) return;
    const float half = interfacePanel->getBoundingBox().size.height / 2;
    Action* move = EaseExponentialIn::create(MoveTo::create(0.15f, Vec2(interfacePanel->getPositionX(), -half)));
    move->setTag(kPanelMoveTag);
    interfacePanel->runAction(move);
}

void GameControllerView::restoreMainInterfaceLayer() {
    if (!interfacePanel || interfacePanel->getActionByTag(kPanelMoveTag)) return;
    setTargetCurrentWin(0, 0);
    setSpinButtonStatus(1);
    const float half = interfacePanel->getBoundingBox().size.height / 2;
    Action* move = EaseExponentialOut::create(MoveTo::create(0.15f, Vec2(winSize.width / 2, half)));
    move->setTag(kPanelMoveTag);
    interfacePanel->runAction(move);
}

void GameControllerView::switchToFreeSpinInterface() {
    GameData& d = data();
    hideMainInterfaceLayer();
    // The labels written below exist only once this call has built the panel, so it has to come
    // first.
    showFreeInterfaceLayer();
    if (freeSpinBetLabel) freeSpinBetLabel->setString(numberWithCommas(d.currentBet));
    if (freeSpinCounterLabel) freeSpinCounterLabel->setString(std::to_string(d.freeSpinsLeft));
    if (freeSpinWinLabel) freeSpinWinLabel->setString("");
    runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] { switchToFreeSpinInterfaceAction5(); }),
                               nullptr));
}

void GameControllerView::switchToFreeSpinInterfaceAction5() {
    // Runs half a second after the switch, by which time the panel may be gone again. Effects from
    // an earlier series are given back before their pointers are reused.
    if (!freeSpinPanel || !freeSpinButton) return;
    stopHeldParticle(freeSpinParticleA);
    stopHeldParticle(freeSpinParticleB);
    if ((freeSpinParticleA = makeParticle("Particles/fsi_blue_over.plist"))) {
        const Size s = freeSpinButton->getContentSize();
        freeSpinParticleA->setPosition(s.width / 2, s.height / 2);
        freeSpinButton->addChild(freeSpinParticleA, 10);
    }
    if ((freeSpinParticleB = makeParticle("Particles/fsi_middlebottom.plist"))) {
        freeSpinParticleB->setPosition(freeSpinButton->getPositionX(), -15 * fScaleN);
        freeSpinPanel->addChild(freeSpinParticleB, 10);
    }
    freeSpinButton->setEnabled(true);
}

void GameControllerView::switchToMainInterface() {
    if (freeSpinButton) {
        freeSpinButton->setEnabled(false);
        MenuItemSprite* button = freeSpinButton;
        button->runAction(Sequence::create(DelayTime::create(0.2f), RemoveSelf::create(), nullptr));
        // The button lives on for 0.2 s but is forgotten at once, together with the counter label,
        // which is its child.
        freeSpinButton = nullptr;
        freeSpinCounterLabel = nullptr;
    }
    if (freeSpinPanel) {
        const float half = freeSpinPanel->getBoundingBox().size.height / 2;
        freeSpinPanel->runAction(Sequence::create(MoveTo::create(0.2f, Vec2(winSize.width / 2, -half)),
                                                  CallFunc::create([this] { removeFreeSpinLayer(); }), nullptr));
    }
    runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([this] { restoreMainInterfaceLayer(); }), nullptr));
    stopHeldParticle(freeSpinParticleA);
    stopHeldParticle(freeSpinParticleB);
}

// ---- the drop-down menu -----------------------------------------------------------------------------------

void GameControllerView::salamanderAction(Ref* sender) {
    clearWinLines();
    playEffect("sound/menubuttonclick.mp3");
    if (menuButton && interfacePanel) {
        const Size s = menuButton->getContentSize();
        const Vec2 at = menuButton->getPosition() + Vec2(0.12f * s.width, 0.45f * s.height);
        // addPS puts the effect on the screen, not on the scaled panel, so the point is converted
        // from panel to world to screen coordinates.
        addPS("Particles/PushSalamander.plist", convertToNodeSpace(interfacePanel->convertToWorldSpace(at)));
    }
    // The buttons stay off until removeMenuAction turns them on again.
    disableAllButtons();
    showMenu();
}

void GameControllerView::showMenu() {
    if (menuPanel) menuPanel->removeFromParentAndCleanup(true);
    menuPanel = Sprite::create("temno.png");
    menuPanel->setTextureRect(Rect(0, 0, winSize.width, winSize.height));
    menuPanel->setAnchorPoint(Vec2::ZERO);
    menuPanel->setPosition(Vec2::ZERO);
    addChild(menuPanel, 201);

    // An invisible item as large as the window, with no callback, takes the touches that miss the
    // menu so they don't reach what lies beneath.
    Sprite* shieldImage = Sprite::create("temno.png");
    shieldImage->setTextureRect(Rect(0, 0, winSize.width, winSize.height));
    shieldImage->setOpacity(0);
    auto* shield = MenuItemSprite::create(shieldImage, nullptr, nullptr);
    shield->setPosition(winSize.width / 2, winSize.height / 2);
    Menu* shieldMenu = Menu::create(shield, nullptr);
    shieldMenu->setPosition(Vec2::ZERO);
    menuPanel->addChild(shieldMenu);

    Sprite* board = Sprite::createWithSpriteFrameName("menu_board.png");
    board->setScale(fScaleN * 0.5f);
    board->setPosition(winSize.width / 2, winSize.height / 2);
    // menuMoveAction finds the board by tag 0 and its menu by tag 1.
    menuPanel->addChild(board, 1, 0);

    Menu* items = Menu::create();
    items->setPosition(Vec2::ZERO);
    board->addChild(items, 0, 1);
    auto pick = [this](Ref* s) { menuAction(s); };
    Sprite* closeImage = Sprite::createWithSpriteFrameName("menu_close.png");
    auto* close = MenuItemSprite::create(closeImage, nullptr, pick);
    close->setScale(2.0f);
    close->setOpacity(0);
    close->setContentSize(close->getBoundingBox().size);
    close->setTag(6);
    close->setPosition(475, 837);
    items->addChild(close);

    static const char* const kEntries[6] = {"PAY TABLE", "LOBBY", "INBOX", "FRIENDS", "SETTINGS", "RATE US"};
    // Entries from an earlier menu went with its panel, so the list starts empty. The index serves
    // as tag, 0 for PAY TABLE to 5 for RATE US, next to 6 for the close item. Rows are 135 apart,
    // so y runs from 788 down to 113.
    menuItems.clear();
    for (int i = 0; i < 6; ++i) {
        auto* entry = MenuItemSprite::create(Sprite::createWithSpriteFrameName("menu_btn.png"), nullptr, pick);
        entry->setOpacity(0);
        entry->setTag(i);
        entry->setPosition(258, 788 - 135 * i);
        items->addChild(entry);
        menuItems.pushBack(entry);
        Label* label = ttf(kEntries[i], "fonts/arial-black.ttf", 50);
        label->setTextColor(kYellow);
        label->setPosition(278, 785 - 135 * i);
        board->addChild(label, 2);
    }
    // Nothing can be chosen until the 0.5 s fade is over and menuMoveAction enables the items.
    items->setEnabled(false);
    getGiftCount();
    menuPanel->setOpacity(0);
    menuPanel->runAction(
        Sequence::create(FadeIn::create(0.5f), CallFunc::create([this] { menuMoveAction(); }), nullptr));
}

void GameControllerView::menuMoveAction() {
    if (!menuPanel) return;
    Node* board = menuPanel->getChildByTag(0);
    if (!board) return;
    if (auto* items = dynamic_cast<Menu*>(board->getChildByTag(1))) items->setEnabled(true);
}

void GameControllerView::removeMenuAction() {
    if (menuPanel) menuPanel->removeFromParentAndCleanup(true);
    menuPanel = nullptr;
    enableAllButtons();
}

void GameControllerView::achievementAction(Ref*) {
    if (AchievementsLayer* view = AchievementsLayer::createSceneForLocationAndSymbol(locationIndex)) {
        view->setOwner(this);
        addChild(view, 200, 200);
    }
}

// ---- music and sound ---------------------------------------------------------------------------------------

void GameControllerView::xFadeMusic(int id) {
    // The wanted track is stored before the fade, so the fadeMusicTo methods see it and don't ask
    // twice. A second call during a fade changes only the track, and the last one asked for wins.
    data().currentMusic = id;
    schedule(&GameControllerView::xFadeMusicAction);
}

void GameControllerView::xFadeMusicAction(float dt) {
    GameData& d = data();
    AudioEngine* audio = AudioEngine::getInstance();
    // The volume falls by 0.5 a second, so a full one takes 2 s to reach 0. Until then the method
    // returns early.
    if (d.musicVolume > 0) {
        d.musicVolume = std::max(0.0f, d.musicVolume - 0.5f * dt);
        audio->setBackgroundMusicVolume(d.musicVolume);
        return;
    }
    unschedule(&GameControllerView::xFadeMusicAction);
    // Full volume is restored before the next track starts. Only track 3 starts music here; for
    // the others the music is stopped.
    d.musicVolume = 1.0f;
    audio->setBackgroundMusicVolume(1.0f);
    if (!musicOff && d.currentMusic == 3) {
        audio->playBackgroundMusic("sound/Reelplay_free.mp3", true);
    } else {
        audio->stopBackgroundMusic();
    }
}

void GameControllerView::fadeMusicToMain() {
    if (data().currentMusic != 5) xFadeMusic(5);
}

void GameControllerView::fadeMusicToFreeSpins() {
    if (data().currentMusic != 3) xFadeMusic(3);
}

void GameControllerView::fadeMusicToLuckChallenge() {
    if (data().currentMusic != 2) xFadeMusic(2);
}

void GameControllerView::fadeMusicToPayouts() {
    GameData& d = data();
    if (d.currentMusic == 6) return;
    // At a bet of 500, a win of 15000 is 30 times the bet and gives track 6, while 20000 is 40
    // times and gives track 9. A bet of 0 counts as ratio 0.
    const double ratio = d.currentBet > 0 ? d.totalWin / d.currentBet : 0;
    xFadeMusic(ratio < 40 ? 6 : 9);
}

void GameControllerView::jackpotSound(Node*, const std::string& file) {
    if (!musicOff) AudioEngine::getInstance()->playBackgroundMusic(file, true);
}

void GameControllerView::startReelSound() {
    // The running loop is stopped first, since only one id is kept and the older loop could no
    // longer be stopped.
    stopReelSound();
    const unsigned int id = playEffect("sound/Reelplay.mp3", true);
    // An id with all bits set is taken as no sound and stored as -1, which stopReelSound tests.
    reelSoundId = id == static_cast<unsigned int>(-1) ? -1 : static_cast<int>(id);
}

void GameControllerView::stopReelSound() {
    if (reelSoundId == -1) return;
    AudioEngine::getInstance()->stopEffect(static_cast<unsigned int>(reelSoundId));
    reelSoundId = -1;
}

void GameControllerView::fadeOutCurrentMusic() {}

// ---- entry ----------------------------------------------------------------------------------------------

void GameControllerView::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    GameData& d = data();
    // xFadeMusic is called directly, because the stored track already counts as the current one
    // and the matching fadeMusicTo method would do nothing.
    xFadeMusic(d.currentMusic);
    if (creditsLabel) creditsLabel->setString(numberWithCommas(d.credits));
    enableAllButtons();
    clearWinLines();
    updateTotalNow();
    slotScreenActive = true;
    addGameTime();
    if (bonusTopPanel && checkRiverState(locationIndex) == kFeatureRiver) refreshTopPanelStatus();
}

// The app's Java activity pauses: the play session's current stretch ends.
extern "C" JNIEXPORT void JNICALL Java_com_quenara_slots_AppActivity_pauseGame(JNIEnv*, jobject) {
    // JNI finds this function by its name, which spells the Java package, class and method, so
    // renaming either side breaks the link.
    CommonUtiles::sessionEnd();
}
