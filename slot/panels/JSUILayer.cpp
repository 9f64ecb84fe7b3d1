/*
 * Shows the jackpot scratcher with one of two faces: a rules popup with a play button, or the
 * scratch card itself. On the card a deal sets nine cells under three row covers, and touches both
 * cut holes in a cover's stencil and mark cells in `scratched`. Once nine cells or three prize
 * cells are marked, touches stop, the covers open and showResult follows after a pause: it deals
 * again for a multiplier of 0, or pays and opens the results popup, whose collect action leaves
 * the scene. The listener, row nodes and stencils are retained by hand, so replacing one means
 * releasing the old one.
 */
#include "slot/panels/JSUILayer.h"

#include <cstdio>

#include "catalogue/AssetAccess.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "engine/Actions.h"
#include "engine/AudioEngine.h"
#include "engine/ClippingNode.h"
#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/EventDispatcher.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "slot/features/ResultsShow.h"
#include "slot/panels/PanelWidgets.h"
#include "state/CreditLedger.h"
#include "state/GameData.h"
#include "state/WeekdayEvents.h"

using namespace engine;

namespace {

constexpr const char* kFont = "fonts/arial-black.ttf";

// iconName(4) gives "jackpot_scratch/js_icon4.png". The buffer has room for the longest int: 23
// characters before the number, 11 for it, 4 after it and the terminator make 39 of 48.
std::string iconName(int number) {
    char name[48];
    std::snprintf(name, sizeof name, "jackpot_scratch/js_icon%d.png", number);
    return name;
}

// A cover picture with its text, anchored at its lower left corner.
Sprite* coverSprite(bool withText) {
    Sprite* cover = Sprite::create("jackpot_scratch/panel_scratch.png");
    cover->setAnchorPoint(Vec2::ZERO);
    // The version without text is the stencil of a row's outer clip. It uses the same picture and
    // the same corner as the visible cover, so the two line up.
    if (withText) {
        Label* text = Label::createWithTTF("Scratch Here", kFont, 30, Size::ZERO, TextHAlignment::CENTER);
        text->setPosition(cover->getContentSize().width / 2, cover->getContentSize().height / 2);
        cover->addChild(text);
    }
    return cover;
}

}  // namespace

JSUILayer* JSUILayer::createLayer(int mode) { return createObject<JSUILayer>(mode); }

// Mode 1 is the card face; init treats every mode other than 0 that way.
JSUILayer* JSUILayer::create() { return createObject<JSUILayer>(1); }

Scene* JSUILayer::scene() {
    Scene* s = Scene::create();
    if (JSUILayer* layer = create()) s->addChild(layer);
    return s;
}

// The listener's callbacks capture this layer, so it must be taken off the dispatcher before the
// layer is gone.
JSUILayer::~JSUILayer() {
    setTouchListener(false);
    releaseRows();
}

// Gives back the references taken in setMainInterface. The pointers are cleared as well, so a
// second call does nothing.
void JSUILayer::releaseRows() {
    for (int r = 0; r < 3; ++r) {
        if (rowNodes[r]) rowNodes[r]->release();
        if (holeStencils[r]) holeStencils[r]->release();
        rowNodes[r] = nullptr;
        holeStencils[r] = nullptr;
    }
}

void JSUILayer::onEnter() { Layer::onEnter(); }

void JSUILayer::onExit() {
    Layer::onExit();
    // The win sound is started as a loop and would play on after the card has gone. The id is kept
    // as an int so that -1 can mean that no sound is playing.
    if (winSoundId != -1) {
        AudioEngine::getInstance()->stopEffect(static_cast<unsigned int>(winSoundId));
        winSoundId = -1;
    }
}

bool JSUILayer::init(int m) {
    if (!Layer::init()) return false;
    owner = nullptr;
    winSoundId = -1;
    mode = m;
    return mode == 0 ? initPopupFace() : initCardFace();
}

// ---- the popup face -----------------------------------------------------------------------------------

bool JSUILayer::initPopupFace() {
    Sprite* light = nullptr;
    Node* backdrop = panels::addCongratulationBackdrop(this, fScaleN, &light);

    // The weekday test below reads localTime, so it is brought up to date first. Without game data
    // the ordinary rules are shown.
    updateLocalTime();
    const GameData* d = _cData;
    const bool frenzyDay = d && (d->localTime.tm_wday == d->tuesdaySlot || d->localTime.tm_wday == d->fridaySlot);
    Sprite* rules = Sprite::create(frenzyDay ? "jackpot_scratch/jackpot_scratcher_rules_frenzy.png"
                                             : "jackpot_scratch/jackpot_scratcher_rules.png");
    rules->setPosition(light->getPosition());
    rules->setScale(fScaleN);
    backdrop->addChild(rules);

    Sprite* normal = Sprite::create("bonus_common/congrats_btn_normal.png");
    Sprite* pressed = Sprite::create("bonus_common/congrats_btn_pressed.png");
    normal->setScale(fScaleN);
    pressed->setScale(fScaleN);
    auto* button = MenuItemSprite::create(normal, pressed, [this](Ref* sender) { onGetPlay(sender); });
    // Scaling the two sprites does not change their content size, so the button's size is
    // multiplied out by hand. A 300 x 100 picture at scale 0.5 gives a 150 x 50 button with its
    // caption centred at (75, 25).
    const Size bs(normal->getContentSize().width * fScaleN, normal->getContentSize().height * fScaleN);
    button->setContentSize(bs);
    button->setPosition(getContentSize().width / 2, 0.1f * getContentSize().height);
    Label* caption = Label::createWithTTF("PLAY NOW", kFont, 30, Size::ZERO, TextHAlignment::CENTER);
    caption->setPosition(bs.width / 2, bs.height / 2);
    button->addChild(caption, 1);
    Menu* menu = Menu::create(button, nullptr);
    menu->setPosition(Vec2::ZERO);
    backdrop->addChild(menu);

    playEffect("bonus_common/congratulations.mp3");
    return true;
}

// Telling the owner or leaving the parent may drop the last other reference to this layer. The
// extra retain keeps it alive until the final release, after which no member may be touched.
void JSUILayer::onGetPlay(Ref*) {
    retain();
    if (owner) owner->onAction(this, kActionPlay, nullptr);
    removeFromParentAndCleanup(true);
    release();
}

// ---- the card face ------------------------------------------------------------------------------------

bool JSUILayer::initCardFace() {
    const Size w = winSize;
    const Vec2 centre(w.width / 2, w.height / 2);
    if (Sprite* background = LocationLoadSprite(locationAssetPath("Normal_Background_PictureNatural.jpg"))) {
        // Width and height are scaled separately, so the picture fills the window even when its
        // proportions differ. The test avoids a division by zero.
        const Size s = background->getContentSize();
        if (s.width > 0 && s.height > 0) background->setScale(w.width / s.width, w.height / s.height);
        background->setPosition(centre);
        addChild(background);
    }

    card = Sprite::create("jackpot_scratch/js_panel.png");
    const float cw = card->getContentSize().width;
    // Everything added to the card below is placed in the card picture's own units and scales with
    // it.
    if (cw > 0) card->setScale(w.width / cw);
    card->setPosition(centre);
    addChild(card, 1);

    const GameData* d = _cData;
    betLabel = Label::createWithTTF(numberWithCommas(d ? d->selectedBet : 0), kFont, 20);
    betLabel->setColor(Color3B::BLACK);
    betLabel->setPosition(736, 61);
    card->addChild(betLabel);
    winLabel = Label::createWithTTF("0", kFont, 20);
    winLabel->setColor(Color3B::BLACK);
    winLabel->setPosition(918, 61);
    card->addChild(winLabel);

    static const float legendX[3] = {688, 759, 830};
    // Four rows of three icons: icon 1 at y 142, icon 2 at 228, icon 3 at 314 and icon 4 at 400.
    // The multiplier labels in setMainInterface use the same heights from the top down, so label 0
    // stands beside icon 4.
    for (int i = 1; i <= 4; ++i)
        for (float x : legendX) {
            Sprite* icon = Sprite::create(iconName(i));
            icon->setScale(0.6f);
            icon->setPosition(x, 56.0f + 86.0f * static_cast<float>(i));
            card->addChild(icon);
        }

    setMainInterface();
    return true;
}

int JSUILayer::selectOneIndex() { return panels::scratchPrizeRowFor(random.uniform()); }

void JSUILayer::selectIndex(int n) {
    if (n < 0 || n > 3) return;
    picks[n] = panels::drawScratchCandidate(random, picks, n);
}

// The old listener is removed first, so switching on twice still leaves one. A null touchListener
// also tells scratchAt that the card is finished.
void JSUILayer::setTouchListener(bool on) {
    if (touchListener) {
        getEventDispatcher()->removeEventListener(touchListener);
        touchListener->release();
        touchListener = nullptr;
    }
    if (!on) return;
    touchListener = EventListenerTouchAllAtOnce::create();
    touchListener->retain();
    touchListener->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
    touchListener->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { onTouchesMoved(t, e); };
    touchListener->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener, this);
}

// Serves both the first deal and the deal after a "Scratch Again", so it replaces what an earlier
// deal left: cells, marks, labels and covers. It also switches touches back on, which
// checkScratchStatus had switched off.
void JSUILayer::setMainInterface() {
    if (!card) return;
    setTouchListener(true);
    deal = panels::dealScratchCard(random);
    ++dealsMade;
    for (int i = 0; i < 4; ++i) picks[i] = deal.picks[i];
    prizeRow = deal.prizeRow;

    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            // A slot 0 to 3 of this deal, not yet a prize row. Icon 4 - e matches the legend: slot
            // 0 shows icon 4, beside multiplier label 0.
            const int e = deal.cells[row * 3 + col];
            scratched[row][col] = 0;
            if (cells[row][col]) cells[row][col]->removeFromParentAndCleanup(true);
            Sprite* cell = Sprite::create(iconName(4 - e));
            cell->setPosition(kColumnX[col], kRowY[row]);
            // The tag holds the slot's row in the prize table, which is what later gets compared
            // with prizeRow.
            cell->setTag(picks[e]);
            card->addChild(cell);
            cells[row][col] = cell;
        }

    for (int k = 0; k < 4; ++k) {
        if (multiplierLabels[k]) multiplierLabels[k]->removeFromParentAndCleanup(true);
        const double multiplier = panels::jackpotScratchPrizes[picks[k]].multiplier;
        Label* label;
        // A multiplier of 0 is the redeal prize and gets words instead of a number; 5 would read
        // "5 X".
        if (multiplier == 0) {
            label = Label::createWithTTF("Scratch\nAgain", kFont, 24, Size::ZERO, TextHAlignment::CENTER);
        } else {
            char text[32];
            std::snprintf(text, sizeof text, "%0.0f X", multiplier);
            label = Label::createWithTTF(text, kFont, 30, Size::ZERO, TextHAlignment::CENTER);
        }
        label->setColor(Color3B(185, 242, 254));
        label->setPosition(938, 400.0f - 86.0f * static_cast<float>(k));
        card->addChild(label);
        multiplierLabels[k] = label;
    }

    for (int row = 0; row < 3; ++row) {
        if (rowNodes[row]) {
            rowNodes[row]->removeFromParentAndCleanup(true);
            rowNodes[row]->release();
        }
        if (holeStencils[row]) holeStencils[row]->release();
        Sprite* cover = coverSprite(true);
        const Size size = cover->getContentSize();
        // Two clips, one inside the other. The outer one limits drawing to the cover's shape; the
        // inner one is inverted, so the cover shows where `holes` has drawn nothing. An empty
        // stencil thus leaves the cover whole, and the alpha threshold keeps the transparent edge
        // of a hole picture from cutting.
        ClippingNode* rowNode = ClippingNode::create(coverSprite(false));
        // A clipping node does not take its size from its children. scratchAt needs the size for
        // its hit test and openRow to centre the full picture.
        rowNode->setContentSize(size);
        rowNode->setAnchorPoint(Vec2(0.5f, 0.5f));
        rowNode->setPosition(342, kRowY[row]);
        Node* holes = Node::create();
        ClippingNode* inner = ClippingNode::create(holes);
        inner->setInverted(true);
        inner->setAlphaThreshold(0.05f);
        inner->addChild(cover);
        rowNode->addChild(inner);
        card->addChild(rowNode, 1);
        // These references are balanced by the releases at the top of this loop on the next deal,
        // or by releaseRows.
        rowNode->retain();
        holes->retain();
        rowNodes[row] = rowNode;
        holeStencils[row] = holes;
    }
}

void JSUILayer::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
    if (!touches.empty()) scratchAt(touches.front());
}

void JSUILayer::onTouchesMoved(const std::vector<Touch*>& touches, Event*) {
    if (!touches.empty()) scratchAt(touches.front());
}

void JSUILayer::onTouchesEnded(const std::vector<Touch*>&, Event*) {}

void JSUILayer::scratchAt(Touch* touch) {
    if (!card || !touchListener) return;
    // The rows are children of the card, so their bounding boxes are in card space and the touch
    // is converted to match.
    const Vec2 p = card->convertToNodeSpace(touch->getLocation());
    for (int row = 0; row < 3; ++row) {
        if (!touchListener) return;  // the card finished in this touch
        if (!rowNodes[row] || !rowNodes[row]->getBoundingBox().containsPoint(p)) continue;
        // With two cells already marked, this touch opens the whole row instead of cutting another
        // hole.
        if (!checkScratchLine(row)) drawScratch(row, touch);
    }
}

// Adds a full cover picture to the stencil, which makes the inverted clip hide the entire cover.
void JSUILayer::openRow(int row) {
    if (!holeStencils[row] || !rowNodes[row]) return;
    Sprite* full = Sprite::create("jackpot_scratch/panel_scratch.png");
    const Size s = rowNodes[row]->getContentSize();
    full->setPosition(s.width / 2, s.height / 2);
    holeStencils[row]->addChild(full);
}

bool JSUILayer::checkScratchLine(int row) {
    if (row < 0 || row > 2) return false;
    // Exactly two marks count: 1, 0, 1 adds up to 2, so the third cell is marked too and the row
    // opens. An opened row adds up to 3 and gives false, so it is not opened again from here.
    const int done = scratched[row][0] + scratched[row][1] + scratched[row][2];
    if (done != 2) return false;
    for (int col = 0; col < 3; ++col) scratched[row][col] = 1;
    openRow(row);
    return true;
}

void JSUILayer::drawScratch(int row, Touch* touch) {
    if (row < 0 || row > 2 || !rowNodes[row] || !holeStencils[row]) return;
    Sprite* hole = Sprite::create("scratch/hole_stencil.png");
    // The hole is placed in the row's space, where the stencil lives, while the cells below are
    // tested in card space; hence the two conversions.
    hole->setPosition(rowNodes[row]->convertToNodeSpace(touch->getLocation()));
    holeStencils[row]->addChild(hole);
    const Vec2 p = card->convertToNodeSpace(touch->getLocation());
    for (int col = 0; col < 3; ++col)
        if (cells[row][col] && cells[row][col]->getBoundingBox().containsPoint(p)) scratched[row][col] = 1;
    if (!checkScratchStatus()) return;
    for (int r = 0; r < 3; ++r) openRow(r);
    for (auto& line : cells)
        for (Sprite* cell : line) {
            if (!cell || cell->getTag() != prizeRow) continue;
            // Three rounds of 0.8 + 0.5 seconds take 3.9 seconds, so the pulse is over before the
            // result comes after 5.
            cell->runAction(Repeat::create(
                Sequence::create(ScaleTo::create(0.8f, 1.1f), ScaleTo::create(0.5f, 1.0f), nullptr), 3));
            cell->runAction(Repeat::create(Sequence::create(FadeTo::create(0.8f, 150), FadeTo::create(0.5f, 255), nullptr), 3));
        }
    // Reached once per deal, because checkScratchStatus has just switched the touches off.
    runAction(Sequence::create(DelayTime::create(5.0f), CallFunc::create([this] { showResult(); }), nullptr));
}

bool JSUILayer::checkScratchStatus() {
    int all = 0, prize = 0;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            all += scratched[row][col];
            if (cells[row][col] && cells[row][col]->getTag() == prizeRow) prize += scratched[row][col];
        }
    // Three marked prize cells end the card early, even with other cells still covered. The check
    // also has an effect: it removes the listener, which ends the loop in scratchAt.
    const bool finished = all == 9 || prize == 3;
    if (finished) setTouchListener(false);
    return finished;
}

void JSUILayer::showResult() {
    // Keeps a second call from adding the credit again. It is set before the credit and the popup,
    // and a redeal leaves it false so that the next deal can still pay.
    if (paid) return;
    const double multiplier = panels::jackpotScratchPrizes[prizeRow].multiplier;
    if (multiplier == 0) {
        setMainInterface();
        return;
    }
    const GameData* d = _cData;
    // The bet is read at this moment: a bet of 1,000 with multiplier 5 wins 5,000. Without game
    // data the win is 0.
    const double win = (d ? static_cast<double>(d->selectedBet) : 0.0) * multiplier;
    if (!sfxOff) winSoundId = static_cast<int>(playEffect("jackpot_scratch/win.mp3", true));
    if (winLabel) winLabel->setString(numberWithCommas(win));
    paid = true;
    addCredit(win, kCreditAddFromJackpotScratch, 0);
    ResultsShow* popup = ResultsShow::initWithFreeSpinsOrBonusGame(false, win, this, 0, kResultsJackpotScratch, true);
    // Makes the popup's collect action arrive in onAction, which closes the card.
    if (popup) popup->delegate = this;
    resultsPopup = popup;
}

void JSUILayer::onAction(Ref* sender, int code, void*) {
    // Other senders and other codes are ignored; a null sender fails the cast and is ignored as
    // well.
    if (!dynamic_cast<ResultsShow*>(sender) || code != kActionCollect) return;
    resultsPopup = nullptr;
    // The jackpot push notification sends nothing from this build (no notification leaves the
    // game); the card's scene gives way to the slot screen.
    Director::getInstance()->popScene();
}
