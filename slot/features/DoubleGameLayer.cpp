/*
 * Runs a double-or-nothing game on a win as a layer that covers the window. A pick decides its
 * outcome at once in pickCard, addCard plays the card's animation, and addCardAction1 settles the
 * stake and starts the count, which update carries to its end before it enables the take button or
 * closes on a lost stake. The stake reaches the player's credits only through onTake. drawnCard (a
 * card is under way) and closing guard these steps, and both endings go through finish, which
 * informs the delegate and removes the layer.
 */
#include "slot/features/DoubleGameLayer.h"

#include <cstdlib>

#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/MessageBox.h"
#include "engine/Sprite.h"
#include "state/CreditLedger.h"
#include "state/GameData.h"
#include "store/AdsManager.h"

using namespace engine;

// The three tables share one order: club, diamond, heart, spade. The same index serves as the pick
// items' tag, the drawn card and the value kept in luckHistory, so a change of order must be made
// in all of them.
const char* const DoubleGameItem[4] = {
    "double/double_suit_club.png",
    "double/double_suit_diamond.png",
    "double/double_suit_heart.png",
    "double/double_suit_spade.png",
};
const char* const DoubleGameCardNorm[4] = {
    "double/cards/club_norm.png",
    "double/cards/diamond_norm.png",
    "double/cards/heart_norm.png",
    "double/cards/spade_norm.png",
};
const char* const DoubleGameCardSlant[4] = {
    "double/cards/club_slanted.png",
    "double/cards/diamond_slanted.png",
    "double/cards/heart_slanted.png",
    "double/cards/spade_slanted.png",
};

// The layer initialised last; the destructor clears it only if it still points to the layer being
// destroyed.
DoubleGameLayer* DoubleGameLayer::mInstance = nullptr;

namespace {

constexpr const char* kColourInstruction = "PICK THE CORRECT SUIT AND 2X YOUR WIN";
constexpr const char* kSuitInstruction = "PICK THE CORRECT SUIT AND 4X YOUR WIN";
constexpr int kDrawnCardTag = 2;
constexpr int kInfoTag = 10;

// A point at fractions of a node's content size.
Vec2 at(const Node* node, float fx, float fy) {
    const Size s = node->getContentSize();
    return Vec2(fx * s.width, fy * s.height);
}

// A menu at (0, 0) of the parent holding the item.
Menu* addItemMenu(Node* parent, MenuItem* item, int z = 0) {
    Menu* menu = Menu::create(item, nullptr);
    // With the menu at the origin, an item's position can be given in the parent's own
    // coordinates.
    menu->setPosition(Vec2::ZERO);
    parent->addChild(menu, z);
    return menu;
}

MenuItemSprite* imageButton(const char* normal, const char* pressed, const MenuCallback& callback) {
    return MenuItemSprite::create(Sprite::create(normal), Sprite::create(pressed), callback);
}

// An invisible item of the given size.
MenuItemSprite* blankItem(const Size& size, const MenuCallback& callback) {
    Sprite* image = Sprite::create("temno_blank.png", Rect(0, 0, size.width, size.height));
    image->setOpacity(0);
    MenuItemSprite* item = MenuItemSprite::create(image, nullptr, callback);
    // The touch area comes from the content size, so it is set outright and does not depend on the
    // picture's size.
    item->setContentSize(size);
    return item;
}

int senderTag(Ref* sender) {
    auto* node = dynamic_cast<Node*>(sender);
    // The -1 fails the tag checks in pickCard and onInfoArrow, so a sender that is no node is
    // ignored.
    return node ? node->getTag() : -1;
}

}  // namespace

// ---- the draw rules -------------------------------------------------------------------------------

DoubleGameDraw drawDoubleGameCard(bool colourPick, int pick, const std::function<long()>& random48) {
    DoubleGameDraw draw;
    // The roll is 0 to 9: a colour pick wins on 0 to 3 (4 in 10), a suit pick on 0 to 2 (3 in 10).
    const long r = random48() % 10;
    if (colourPick) {
        draw.won = r <= 3;
        // Colours are played with cards 0 and 1 only, so a lost pick shows the other one.
        draw.card = draw.won ? pick : (pick == 0 ? 1 : 0);
    } else {
        draw.won = r <= 2;
        // The offset of 1 to 3 cannot lead back to the pick: for pick 2 and a second roll of 1 the
        // card is (2 + 1 + 1) % 4 = 0. Only a lost suit pick takes a second number from the
        // generator, which matters for repeatable sequences.
        draw.card = draw.won ? pick : static_cast<int>((pick + 1 + random48() % 3) % 4);
    }
    return draw;
}

// A stake of 500 becomes 1000 on a colour win, 2000 on a suit win and 0 on a loss.
double doubleGameStakeAfter(double stake, bool won, bool colourPick) {
    if (!won) return 0;
    return stake * (colourPick ? 2 : 4);
}

// ---- building -------------------------------------------------------------------------------------

DoubleGameLayer* DoubleGameLayer::createDoubleGameLayer(double win) { return createObject<DoubleGameLayer>(win); }

bool DoubleGameLayer::init(double win) {
    if (!Layer::init()) return false;
    mInstance = this;
    // The callback captures this, so the destructor has to withdraw it.
    AdsManager::setRewardVideoTarget(kRewardVideoDoubleGame, this, [this] { AfterWatchRewardVideo(); });
    // stake is the amount at play and shownStake the one on the label; they differ only while a
    // count runs.
    stake = win;
    shownStake = win;
    drawnCard = nullptr;
    colorMode = true;
    pick = -1;

    // Every touch that no button takes ends here.
    Sprite* blockerImage = Sprite::create("temno.png", Rect(0, 0, winSize.width, winSize.height));
    MenuItemSprite* blocker = MenuItemSprite::create(blockerImage, nullptr);
    Menu* blockerMenu = Menu::create(blocker, nullptr);
    blockerMenu->setPosition(Vec2(winSize.width / 2, winSize.height / 2));
    addChild(blockerMenu);

    board = Sprite::create("double/double_back.jpg");
    board->setAnchorPoint(Vec2(0.5f, 0.5f));
    const Size boardSize = board->getContentSize();
    // Each axis is stretched separately to fill the window. Everything placed on the board uses
    // its unscaled size and is stretched with it; an empty picture would divide by zero.
    if (boardSize.width > 0 && boardSize.height > 0)
        board->setScale(winSize.width / boardSize.width, winSize.height / boardSize.height);
    board->setPosition(Vec2(winSize.width / 2, winSize.height / 2));
    addChild(board);

    Sprite* logo = Sprite::create("double/double_logo.png");
    logo->setPosition(at(board, 0.5f, 0.9f));
    board->addChild(logo);
    MenuItemSprite* info = imageButton("double/double_info_button_norm.png", "double/double_info_button_pressed.png",
                                       [this](Ref* s) { onInfo(s); });
    info->setPosition(at(board, 0.7f, 0.9f));
    addItemMenu(board, info);

    Sprite* pickPlate = Sprite::create("double/double_board_pick.png");
    pickPlate->setPosition(at(board, 0.5f, 0.8f));
    board->addChild(pickPlate);
    // The text is only a starting value: updateMode below replaces it with the colour instruction.
    instructionLabel = Label::createWithTTF(kSuitInstruction, "fonts/ebrimabd.ttf", 25);
    instructionLabel->setTextColor(Color4B(250, 245, 154, 255));
    instructionLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    instructionLabel->setPosition(at(pickPlate, 0.5f, 0.5f));
    pickPlate->addChild(instructionLabel);

    Sprite* strip = Sprite::create("double/double_cards.png");
    strip->setPosition(at(board, 0.5f, 0.5f));
    board->addChild(strip, 2);
    // Called after the strip is added, because children of equal z are drawn in the order they
    // were added and the cards belong on top of it.
    updateCards();
    Sprite* youWin = Sprite::create("double/double_you_win.png");
    youWin->setPosition(at(board, 0.7f, 0.5f));
    board->addChild(youWin, 2);

    stakeLabel = Label::createWithTTF(numberWithCommas(win), "fonts/ebrimabd.ttf", 50);
    stakeLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    stakeLabel->setPosition(at(youWin, 0.5f, 0.55f));
    youWin->addChild(stakeLabel);
    takeButton = imageButton("double/double_take_button_norm.png", "double/double_take_button_pressed.png",
                             [this](Ref* s) { onTake(s); });
    takeButton->setPosition(at(youWin, 0.5f, 0.25f));
    // The button comes on when a count ends with a stake above zero, so the untouched win cannot
    // be taken before a pick or a video.
    takeButton->setEnabled(false);
    addItemMenu(youWin, takeButton);

    videoButton = imageButton("double/double_reward_button_norm.png", "double/double_reward_button_pressed.png",
                              [this](Ref* s) { onClickRewardVideoCard(s); });
    videoButton->setPosition(at(board, 0.85f, 0.08f));
    addItemMenu(board, videoButton);

    // The colour tab board and its picks.
    colorBoard = Sprite::create("double/double_2x_board.png");
    colorBoard->setAnchorPoint(Vec2(0.5f, 0));
    colorBoard->setPosition(at(board, 0.5f, 0));
    board->addChild(colorBoard, 1);
    const Size colourSize = colorBoard->getContentSize();
    // The tab is the left half of the board's top 30 percent, hanging from the upper edge by its
    // anchor; the suit tab takes the right half.
    MenuItemSprite* colourTab =
        blankItem(Size(colourSize.width / 2, 0.3f * colourSize.height), [this](Ref* s) { on2X(s); });
    colourTab->setAnchorPoint(Vec2(0, 1));
    colourTab->setPosition(Vec2(0, colourSize.height));
    Menu* colourMenu = addItemMenu(colorBoard, colourTab);
    const float colourX[2] = {0.34f, 0.68f};
    for (int i = 0; i < 2; ++i) {
        MenuItemSprite* item = MenuItemSprite::create(Sprite::create(DoubleGameItem[i]), nullptr,
                                                      [this](Ref* s) { onColor(s); });
        // The tag is the card index that pickCard reads back.
        item->setTag(i);
        item->setPosition(at(colorBoard, colourX[i], 0.38f));
        colourMenu->addChild(item);
    }

    // The suit tab board and its picks.
    suitBoard = Sprite::create("double/double_4x_board.png");
    suitBoard->setAnchorPoint(Vec2(0.5f, 0));
    // Both boards lie in the same place, and their z order decides which one is in front.
    suitBoard->setPosition(colorBoard->getPosition());
    board->addChild(suitBoard, 1);
    MenuItemSprite* suitTab = blankItem(Size(suitBoard->getContentSize().width / 2, 0.3f * colourSize.height),
                                        [this](Ref* s) { on4X(s); });
    suitTab->setAnchorPoint(Vec2(0, 1));
    suitTab->setPosition(at(suitBoard, 0.5f, 1.0f));
    Menu* suitMenu = addItemMenu(suitBoard, suitTab);
    for (int i = 0; i < 4; ++i) {
        MenuItemSprite* item = MenuItemSprite::create(Sprite::create(DoubleGameItem[i]), nullptr,
                                                      [this](Ref* s) { onSuit(s); });
        item->setTag(i);
        item->setPosition(at(suitBoard, 0.2f * (i + 1), 0.38f));
        suitMenu->addChild(item);
    }

    // Needs both boards and the instruction label, so it comes after they are built.
    updateMode();

    // The help pages.
    infoOverlay = Sprite::create("temno.png", Rect(0, 0, boardSize.width, boardSize.height));
    infoOverlay->setAnchorPoint(Vec2::ZERO);
    infoOverlay->setPosition(Vec2::ZERO);
    infoOverlay->setVisible(false);
    board->addChild(infoOverlay, kInfoTag, kInfoTag);
    infoPanel = Sprite::create("double/double_info_back.png");
    infoPanel->setPosition(at(infoOverlay, 0.5f, 0.5f));
    // Kept so that onInfo and onInfoCancel can undo what the popup animations do to the scale.
    infoPanelScale = infoPanel->getScale();
    infoOverlay->addChild(infoPanel, kInfoTag, kInfoTag);
    const char* pages[2] = {"double/double_info_page1.png", "double/double_info_page2.png"};
    for (int i = 0; i < 2; ++i) {
        Sprite* page = Sprite::create(pages[i]);
        page->setPosition(at(infoPanel, 0.5f, 0.5f));
        // Both pages lie on top of each other; the second starts transparent and onInfoArrow fades
        // between them.
        if (i == 1) page->setOpacity(0);
        infoPanel->addChild(page, 0, i + 1);
    }
    const Size panelSize = infoPanel->getContentSize();
    Menu* infoMenu = Menu::create();
    infoMenu->setPosition(Vec2::ZERO);
    infoPanel->addChild(infoMenu, 5);
    for (int i = 0; i < 2; ++i) {
        MenuItemSprite* half =
            blankItem(Size(panelSize.width / 2, panelSize.height), [this](Ref* s) { onInfoArrow(s); });
        // Tag 1 on the left half and 2 on the right are the tags of the pages they bring up.
        half->setTag(i + 1);
        half->setPosition(at(infoPanel, i == 0 ? 0.25f : 0.75f, 0.5f));
        infoMenu->addChild(half);
    }
    MenuItemSprite* close = imageButton("bonus_common/yellow_x_normal.png", "bonus_common/yellow_x_pressed.png",
                                        [this](Ref* s) { onInfoCancel(s); });
    close->setPosition(at(infoPanel, 0.96f, 0.96f));
    // The close button overlaps the right half, so it gets the higher z.
    infoMenu->addChild(close, 5);

    board->setCascadeOpacityEnabled(true);
    return true;
}

DoubleGameLayer::~DoubleGameLayer() {
    // A newer layer may have taken the pointer over, and it must survive this one's destruction.
    if (mInstance == this) mInstance = nullptr;
    AdsManager::clearRewardVideoTarget(kRewardVideoDoubleGame, this);
}

void DoubleGameLayer::onEnter() { Layer::onEnter(); }

void DoubleGameLayer::onExit() { Layer::onExit(); }

// ---- mode ---------------------------------------------------------------------------------------------

void DoubleGameLayer::on2X(Ref*) {
    colorMode = true;
    updateMode();
}

void DoubleGameLayer::on4X(Ref*) {
    colorMode = false;
    updateMode();
}

// The mode settles only the board in front and the instruction. What a pick counts as comes from
// the handler its item calls.
void DoubleGameLayer::updateMode() {
    if (board && colorBoard && suitBoard) {
        board->reorderChild(colorBoard, colorMode ? 2 : 1);
        board->reorderChild(suitBoard, colorMode ? 1 : 2);
    }
    if (instructionLabel) instructionLabel->setString(colorMode ? kColourInstruction : kSuitInstruction);
}

// ---- draw and settlement -----------------------------------------------------------------------------

void DoubleGameLayer::onColor(Ref* sender) { pickCard(sender, true); }

void DoubleGameLayer::onSuit(Ref* sender) { pickCard(sender, false); }

void DoubleGameLayer::pickCard(Ref* sender, bool colour) {
    // One card at a time: drawnCard is set from addCard until the settlement. A pick during a
    // running count is allowed, and update and addCardAction1 handle that overlap.
    if (drawnCard || closing) return;
    const int tag = senderTag(sender);
    if (tag < 0 || tag > (colour ? 1 : 3)) return;
    pick = tag;
    pickWasColour = colour;
    // The outcome is fixed before the animation starts; lastPickWon and pickWasColour carry it to
    // the settlement.
    const DoubleGameDraw draw = drawDoubleGameCard(colour, tag, [] { return lrand48(); });
    lastPickWon = draw.won;
    addCard(draw.card);
}

void DoubleGameLayer::addCard(int card) {
    if (card < 0 || card > 3 || !board) return;
    // The stake is at risk until the card lands: no take meanwhile.
    takeWasEnabled = takeButton && takeButton->isEnabled();
    if (takeButton) takeButton->setEnabled(false);
    drawnIndex = card;
    drawnCard = Sprite::create(DoubleGameCardNorm[card]);
    drawnCard->setPosition(at(board, 0.5f, 0.5f));
    drawnCard->setOpacity(0);
    board->addChild(drawnCard, 2, kDrawnCardTag);
    // The card fades in for 1 s, then slides to the left for 1 s, and the settlement follows after
    // about 2 s. The action runs on the card, so it ends if the card is removed with cleanup.
    drawnCard->runAction(Sequence::create(
        FadeIn::create(1.0f),
        Spawn::create(EaseElasticOut::create(MoveTo::create(1.0f, at(board, 0.39f, 0.5f)), 0.3f),
                      ScaleTo::create(0.5f, 0.85f)),
        CallFunc::create([this] { addCardAction1(); }), nullptr));
}

void DoubleGameLayer::addCardAction1() {
    if (drawnCard) drawnCard->removeFromParentAndCleanup(true);
    // Clearing the pointer allows the next pick and lets update close the layer on a lost stake.
    drawnCard = nullptr;

    // The history belongs to the game record, so it outlasts this layer. The append comes first so
    // that updateCards shows the new card.
    if (_cData && drawnIndex >= 0) _cData->luckHistory.append(drawnIndex);
    updateCards();

    // Ends a count still under way, so the new one starts from the full old stake.
    shownStake = stake;
    stake = doubleGameStakeAfter(stake, lastPickWon, pickWasColour);
    // On a first win takeWasEnabled is false and the button waits for the count to end. On a later
    // win it can return at once, as onTake pays stake and not the number on the label.
    if (takeButton) takeButton->setEnabled(takeWasEnabled && stake > 0 && !closing);
    startCount();
}

void DoubleGameLayer::updateCards() {
    // The row is rebuilt from scratch each time, so the old sprites go first.
    for (Sprite* card : historyCards) card->removeFromParentAndCleanup(true);
    historyCards.clear();
    if (!_cData || !board) return;
    const lrHistoryType& history = _cData->luckHistory;
    const int n = history.count();
    for (int i = 0; i < n; ++i) {
        const int value = history.data[i];
        if (value < 0 || value > 3) continue;
        Sprite* card = Sprite::create(DoubleGameCardSlant[value]);
        // The position follows the history index, so a skipped value leaves a gap. The sixth entry
        // lies at 0.24 + 0.15 = 0.39, where the drawn card comes to rest.
        card->setPosition(at(board, 0.24f + 0.03f * i, 0.5f));
        board->addChild(card, 2);
        historyCards.push_back(card);
    }
}

// ---- count --------------------------------------------------------------------------------------------

void DoubleGameLayer::startCount() {
    // The step is per second, so a count takes about five seconds: from 500 to 2000 it is 300, and
    // from 500 to 0 it is -100.
    countStep = (stake - shownStake) / 5;
    scheduleUpdate();
}

void DoubleGameLayer::update(float dt) {
    if (shownStake != stake) {
        playEffect("sound/combo1.mp3");
        shownStake += dt * countStep;
        // The overshoot is cut to stake itself, which is why the exact comparisons of the two
        // doubles can tell that the count is over.
        if ((countStep >= 0 && shownStake >= stake) || (countStep < 0 && shownStake <= stake)) shownStake = stake;
        if (stakeLabel) stakeLabel->setString(numberWithCommas(shownStake));
    }
    if (shownStake != stake) return;
    unscheduleUpdate();
    if (closing) return;
    if (stake > 0) {
        // A count that ends while a card is still drawn leaves take to the settlement.
        if (drawnCard) {
            takeWasEnabled = true;
        } else if (takeButton) {
            takeButton->setEnabled(true);
        }
    } else if (!drawnCard) {
        // A lost stake closes the layer once the label has reached zero. If another card is
        // already drawn, its settlement starts a count again and the close happens then.
        finish(kActionClose);
    }
}

// ---- take, video, close ----------------------------------------------------------------------------

void DoubleGameLayer::onTake(Ref*) {
    if (closing || drawnCard || !takeButton || !takeButton->isEnabled()) return;
    // Booked before finish, so the delegate hears of the collect after the credits are in.
    addCredit(stake, kCreditAddFromDoubleWin, 0);
    finish(kActionCollect);
}

void DoubleGameLayer::finish(int code) {
    if (closing) return;
    // Set before anything else, so a second tap, a late count or a video reward cannot end the
    // game twice.
    closing = true;
    unscheduleUpdate();
    if (takeButton) takeButton->setEnabled(false);
    if (videoButton) videoButton->setEnabled(false);
    auto leave = [this, code] {
        // The delegate or the removal may drop the last reference, so the layer holds itself until
        // the closure is done.
        retain();
        if (delegate) delegate->onAction(this, code, nullptr);
        removeFromParentAndCleanup(true);
        release();
    };
    // Actions advance only on a running node; otherwise the closing animation would never reach
    // its callback, so the layer leaves at once.
    if (board && isRunning()) {
        CommonUtiles::animatePopupClose(board, 0, CallFunc::create(leave));
    } else {
        leave();
    }
}

void DoubleGameLayer::onClickRewardVideoCard(Ref*) {
    if (closing || videoRewarded) return;
    AdsManager::showRewardVideo(kRewardVideoDoubleGame);
}

void DoubleGameLayer::AfterWatchRewardVideo() {
    // One doubling per gamble; none once it is closing.
    if (closing || videoRewarded) return;
    videoRewarded = true;
    if (videoButton) videoButton->setEnabled(false);
    MessageBox("You got double win successfully.", "Reward");
    // A card under way keeps the outcome drawn for its pick.
    if (!drawnCard) lastPickWon = true;
    shownStake = stake;
    // With a card under way the settlement multiplies the doubled stake: 500 becomes 1000, then
    // 4000 on a suit win or 0 on a loss. A stake already lost stays 0, and the next update closes
    // the layer.
    stake *= 2;
    startCount();
}

// ---- help ---------------------------------------------------------------------------------------------

void DoubleGameLayer::onInfo(Ref*) {
    if (!infoOverlay || !infoPanel) return;
    infoOverlay->setVisible(true);
    // Stops a popup action still running on the panel and restores its scale, so the opening
    // starts from the panel's own size.
    infoPanel->stopActionByTag(CommonUtiles::kPopupActionTag);
    infoPanel->setScale(infoPanelScale);
    CommonUtiles::animatePopup(infoPanel);
}

void DoubleGameLayer::onInfoArrow(Ref* sender) {
    if (!infoPanel) return;
    const int tag = senderTag(sender);
    if (tag != 1 && tag != 2) return;
    for (int page = 1; page <= 2; ++page) {
        Node* node = infoPanel->getChildByTag(page);
        if (!node) continue;
        // Quick taps would otherwise leave two fades working on the same page.
        node->stopAllActions();
        // The cast gives both branches a common pointer type, which the conditional operator
        // needs.
        node->runAction(page == tag ? static_cast<Action*>(FadeIn::create(1.0f)) : FadeOut::create(1.0f));
    }
}

void DoubleGameLayer::onInfoCancel(Ref*) {
    if (!infoPanel) return;
    // The overlay is hidden in the callback, so it stays visible until the closing animation is
    // over.
    CommonUtiles::animatePopupClose(infoPanel, 0, CallFunc::create([this] {
                                        if (infoOverlay) infoOverlay->setVisible(false);
                                        // Back to its own size for the next opening.
                                        if (infoPanel) infoPanel->setScale(infoPanelScale);
                                    }));
}
