/*
 * Builds one of three popup faces on a layer and turns its button presses into kActionPlay. The
 * integer given at creation reaches init, which picks one builder; each builder stacks a backdrop,
 * pictures, texts and buttons whose callbacks lead to onGetSpinning or onGetPlay. The event face
 * alone schedules update, which keeps its countdown label current.
 */
#include "daily/WheelUILayer.h"

#include <cstdio>

#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "daily/PopupParts.h"
#include "engine/Sprite.h"
#include "slot/panels/PanelWidgets.h"
#include "state/WeekdayEvents.h"
#include "store/MixPanel.h"

using namespace engine;
using popupparts::at;

WheelUILayer* WheelUILayer::createWheelUILayer(int type) { return createObject<WheelUILayer>(type); }

// The choice is made when a face is built, so a card already open keeps its mark if the wheel day
// ends meanwhile. At exactly 0 seconds left the plain mark is used.
const char* WheelUILayer::markPicture() {
    return wheelDaySecondsLeft() > 0 ? "wheel/wh_mark_frenzy.png" : "wheel/wh_mark.png";
}

// popup starts as null and is set by the how-to and event builders only; the congratulation face
// leaves it null. An unknown face fails after the base layer has been set up but before anything
// is added to it.
bool WheelUILayer::init(int face) {
    if (!Layer::init()) return false;
    type = face;
    owner = nullptr;
    popup = nullptr;
    switch (face) {
        case kWheelUIHowTo: return initHowTo();
        case kWheelUICongrats: return initCongrats();
        case kWheelUIEvent: return initEvent();
        default: return false;
    }
}

bool WheelUILayer::initHowTo() {
    popupparts::addBackdropItem(this);
    Sprite* card = popupparts::addCard(this, "wheel/wh_how_to_popup.png");
    popupparts::addPicture(card, markPicture(), at(card, 0.5f, 0.67f))->setScale(0.75f);
    auto getSpinning = [this](Ref* sender) { onGetSpinning(sender); };
    popupparts::addButton(card, "bonus_common/how_to_btn_normal.png", "bonus_common/how_to_btn_pressed.png",
                          at(card, 0.5f, 0.14f), getSpinning, "GET SPINNING", 30);
    popupparts::addCornerButton(card, "bonus_common/how_to_close_normal.png", "bonus_common/how_to_close_pressed.png",
                                at(card, 0.99f, 0.989f), getSpinning);
    popup = card;
    // Scaling the card scales its children too, so the parts placed on it above need no fScaleN of
    // their own.
    card->setScale(fScaleN);
    return true;
}

bool WheelUILayer::initCongrats() {
    // An output of the backdrop call: it must be filled in, because the next line places the mark
    // at its position.
    Sprite* light = nullptr;
    Node* backdrop = panels::addCongratulationBackdrop(this, fScaleN, &light, "wheel/wh_congrats_pop_text.png");
    popupparts::addPicture(backdrop, markPicture(), light->getPosition())->setScale(fScaleN);
    Sprite* normal = Sprite::create("bonus_common/congrats_btn_normal.png");
    MenuItemSprite* button = popupparts::addButton(backdrop, normal, Sprite::create("bonus_common/congrats_btn_pressed.png"),
                                                   Vec2(0.5f * winSize.width, 0.1f * winSize.height),
                                                   [this](Ref* sender) { onGetPlay(sender); }, "PLAY NOW", 30);
    // The backdrop itself is not scaled here, so the mark and this button each get fScaleN
    // separately.
    button->setScale(fScaleN);
    playEffect("bonus_common/congratulations.mp3");
    return true;
}

bool WheelUILayer::initEvent() {
    popupparts::addBackdropItem(this);
    Sprite* card = popupparts::addCard(this, "bonus_common/frenzy_timer_pop_back.png");
    popupparts::addPicture(card, "wheel/wh_frenzy_pop_mark.png", at(card, 0.5f, 0.9f));

    char chance[32];
    // The doubled percent sign prints one, giving "+2% chance of": 13 characters and a terminator,
    // well within the 32 bytes.
    std::snprintf(chance, sizeof chance, "+%d%% chance of", 2);
    popupparts::addText(card, "For a limited time, get", 23, at(card, 0.5f, 0.6f));
    popupparts::addText(card, chance, 25, at(card, 0.5f, 0.54f));
    popupparts::addText(card, "hitting the Zurid uz Irizer!", 23, at(card, 0.5f, 0.48f));
    popupparts::addText(card, "Find a game featuring a Radid\\eru Zivivo and win big!", 23, at(card, 0.5f, 0.36f),
                        popupparts::kCyan, true);
    popupparts::addText(card, "EVENT ENDS:", 25, at(card, 0.5f, 0.24f), Color3B::WHITE, true);

    countdownLabel = popupparts::addCountdown(card, "bonus_common/timer_time_panel.png", 0.15f, wheelDaySecondsLeft());

    popupparts::addButton(card, "bonus_common/frenzy_timer_pop_get_spinning_button_notmal.png",
                          "bonus_common/frenzy_timer_pop_get_spinning_button_pressed.png", at(card, 0.5f, 0.0f),
                          [this](Ref* sender) { onGetSpinning(sender); }, "GET SPINNING", 20);

    scheduleUpdate();
    MixPanel::logPopupEvent(2);
    popup = card;
    card->setScale(fScaleN);
    CommonUtiles::animatePopup(card, 0);
    return true;
}

// The remaining time is asked for afresh instead of subtracting the frame time, so uneven frames
// cause no drift.
void WheelUILayer::update(float) {
    if (countdownLabel) countdownLabel->setString(popupparts::eventCountdownText(wheelDaySecondsLeft()));
}

void WheelUILayer::onGetSpinning(Ref*) { closeWith(kActionPlay); }

void WheelUILayer::onGetPlay(Ref*) { reportAtOnce(kActionPlay); }
