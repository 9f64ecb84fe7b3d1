/*
 * Builds one of two layers, chosen by the type given to createLayer, and reports its end to a
 * delegate before removing itself. The popup ends through its button. The hand-over draws a table
 * row, passes its values to a lucky challenge and waits as that challenge's owner until onAction
 * hears from it. As init clears the delegate, the opener has to set it after creation, and an end
 * that is already certain during init is put off until the layer has entered the scene.
 */
#include "slot/panels/MoneyMeterUILayer.h"

#include <cmath>

#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "engine/Actions.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "lucky/LuckyChallenge.h"
#include "slot/GameControllerView.h"
#include "slot/features/ResultsShow.h"
#include "slot/panels/PanelWidgets.h"
#include "state/GameData.h"
#include "state/WeekdayEvents.h"

using namespace engine;

// The columns are lower bound, upper bound, multiplier and rounds. Each row starts where the
// previous one ends, so a row's width is its chance: 20 % for the first, 0.7 % for the last. Edits
// must keep the bounds joined from 0 to 1.
const MoneyMeterRow moneyMeterTable[kMoneyMeterRows] = {
    {0.0, 0.2, 3, 3},      {0.2, 0.4, 6, 3},      {0.4, 0.525, 7, 5},    {0.525, 0.644, 9, 3},
    {0.644, 0.703, 11, 5}, {0.703, 0.751, 13, 5}, {0.751, 0.787, 14, 5}, {0.787, 0.811, 17, 5},
    {0.811, 0.847, 7, 5},  {0.847, 0.88, 11, 5},  {0.88, 0.91, 14, 7},   {0.91, 0.936, 20, 5},
    {0.936, 0.959, 29, 10}, {0.959, 0.979, 37, 10}, {0.979, 0.993, 43, 10}, {0.993, 1.0, 57, 10},
};

// A value on a shared bound goes to the earlier row: 0.4 fits rows 1 and 2, and row 1 is returned.
int moneyMeterRowFor(double u) {
    if (!(u >= 0.0)) return 0;  // negative or not a number
    for (int i = 0; i < kMoneyMeterRows; ++i)
        if (moneyMeterTable[i].lower <= u && u <= moneyMeterTable[i].upper) return i;
    return kMoneyMeterRows - 1;
}

MoneyMeterUILayer* MoneyMeterUILayer::createLayer(int type) { return createObject<MoneyMeterUILayer>(type); }

// The challenge may outlive this layer, so it must stop naming it as its owner.
MoneyMeterUILayer::~MoneyMeterUILayer() {
    if (_challenge) _challenge->setOwner(nullptr);
}

// The delegate is not yet set during init, so a failed hand-over is ended from here. Scheduling
// it, even with no delay, also keeps the layer from removing itself while it is still being
// entered.
void MoneyMeterUILayer::onEnter() {
    Layer::onEnter();
    // A hand-over that could open no challenge has nothing to wait for.
    if (type == 2 && !_challenge && !_finished) scheduleOnce([this](float) { finish(); }, 0.0f, "moneyMeterFinish");
}

void MoneyMeterUILayer::onExit() {
    Layer::onExit();
    // The congratulation sound loops and would play on after the popup; resetting the id keeps it
    // from being stopped twice.
    if (loopSoundId != -1) {
        AudioEngine::getInstance()->stopEffect(static_cast<unsigned int>(loopSoundId));
        loopSoundId = -1;
    }
}

bool MoneyMeterUILayer::init(int t) {
    if (!Layer::init()) return false;
    delegate = nullptr;
    loopSoundId = -1;
    type = t;
    if (t == 1) return initWinPopup();
    if (t == 2) return initHandOver();
    return true;
}

bool MoneyMeterUILayer::initWinPopup() {
    playEffect("bonus_common/congratulations.mp3");
    // The backdrop takes every touch the button does not; its children stand in window points.
    Sprite* light = nullptr;
    Node* backdrop = panels::addCongratulationBackdrop(this, 1.0f, &light);

    updateLocalTime();

    Sprite* bet = Sprite::create("money_meter/money_meter_bet.png");
    bet->setPosition(light->getPosition());
    bet->setScale(0.5f * fScaleN);
    backdrop->addChild(bet);

    Sprite* normal = Sprite::create("bonus_common/congrats_btn_normal.png");
    Sprite* pressed = Sprite::create("bonus_common/congrats_btn_pressed.png");
    MenuItemSprite* button = MenuItemSprite::create(normal, pressed, [this](Ref* sender) { onGetPlay(sender); });
    button->setScale(fScaleN);
    button->setContentSize(normal->getContentSize());
    button->setTag(1);
    button->setPosition(getContentSize().width * 0.5f, getContentSize().height * 0.1f);
    Label* caption = Label::createWithTTF("PLAY NOW", "fonts/arial-black.ttf", 30);
    caption->setPosition(button->getContentSize().width / 2, button->getContentSize().height / 2);
    button->addChild(caption, 1, 1);
    Menu* buttonMenu = Menu::create(button, nullptr);
    buttonMenu->setPosition(Vec2::ZERO);
    backdrop->addChild(buttonMenu);

    const unsigned int id = playEffect("sound/levelup.mp3", true);
    // With effects switched off there is no sound to stop later, so the id is not kept.
    loopSoundId = sfxOff ? -1 : static_cast<int>(id);
    return true;
}

bool MoneyMeterUILayer::initHandOver() {
    const double u = Random::uniform();
    drawnRow = moneyMeterRowFor(u);
    const MoneyMeterRow& row = moneyMeterTable[drawnRow];
    GameData* d = _cData;
    lrHistoryType* history = d ? &d->luckHistory : nullptr;
    const double stake = d ? static_cast<double>(d->selectedBet) : 0.0;
    LuckyChallenge* lucky = LuckyChallenge::openLucky(stake, history, GameControllerView::getInstance(), kLuckyMoneyMeter);
    if (lucky) {
        // The table's multipliers and rounds are whole numbers, so the casts lose nothing.
        lucky->prizeMultiplier = static_cast<int>(row.multiplier);
        lucky->moneyMeterRounds = static_cast<int>(row.rounds);
        lucky->addProgressBarValues();
        // The challenge's end is this layer's end.
        lucky->setOwner(this);
        _challenge = lucky;
    }
    return true;
}

void MoneyMeterUILayer::onGetPlay(Ref*) {
    // The delegate may let go of the layer while being told, and the removal drops the parent's
    // hold; the extra reference keeps the object alive until the last line.
    retain();
    if (delegate) delegate->onAction(this, kActionCollect, nullptr);
    removeFromParentAndCleanup(true);
    release();
}

void MoneyMeterUILayer::finish() {
    if (_finished) return;
    // Set before the delegate is called, so that a second end arriving meanwhile does not report
    // again.
    _finished = true;
    if (_challenge) _challenge->setOwner(nullptr);
    retain();
    if (delegate) delegate->onAction(this, kActionFinish, nullptr);
    removeFromParentAndCleanup(true);
    release();
}

// Whatever code the challenge sends counts as its end, so the sender is checked first and the code
// is not looked at.
void MoneyMeterUILayer::onAction(Ref* sender, int code, void*) {
    // The hand-over's challenge has ended: tell the opener, then leave.
    if (_challenge && sender == static_cast<Ref*>(_challenge.get())) {
        finish();
        return;
    }
    // A results popup that reports to this layer closes the scene it stands in.
    if (dynamic_cast<ResultsShow*>(sender) && code == kActionCollect) Director::getInstance()->popScene();
}
