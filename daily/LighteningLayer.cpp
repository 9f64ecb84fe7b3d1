/*
 * Shows a popup for a timed bonus XP event, with a countdown that is refreshed while it is open.
 * init builds the card and starts the per-frame update, onEnter plays the opening, and both the
 * backdrop and the button close the popup through onBackTouch.
 */
#include "daily/LighteningLayer.h"

#include <cstdio>

#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "daily/PopupParts.h"
#include "engine/Sprite.h"
#include "state/WeekdayEvents.h"
#include "store/MixPanel.h"

using namespace engine;
using popupparts::at;

LighteningLayer* LighteningLayer::createLighteningLayer() { return createObject<LighteningLayer>(); }

bool LighteningLayer::init() {
    if (!Layer::init()) return false;
    setScale(fScaleN);
    // One handler serves the backdrop and the button, so a tap on either closes the popup with the
    // same action.
    auto back = [this](Ref* sender) { onBackTouch(sender); };
    popupparts::addBackdropItem(this, back);
    Sprite* card = popupparts::addCard(this, "lightening/lt_popup_back.png");

    char bonus[32];
    // The doubled percent sign prints a single one: "50% BONUS XP".
    std::snprintf(bonus, sizeof bonus, "%d%% BONUS XP", 50);
    popupparts::addText(card, "Vezezozuzu Rizu!", 25, at(card, 0.5f, 0.93f));
    popupparts::addText(card, "For a limited time, earn", 23, at(card, 0.5f, 0.75f));
    popupparts::addText(card, bonus, 25, at(card, 0.5f, 0.69f), popupparts::kCyan);
    popupparts::addText(card, "on every spin!", 23, at(card, 0.5f, 0.63f));
    popupparts::addText(card, "Spin more to level up faster\nand unlock new themes!", 23, at(card, 0.5f, 0.51f),
                        Color3B::WHITE, true);
    popupparts::addText(card, "EVENT ENDS:", 25, at(card, 0.5f, 0.33f));

    countdownLabel = popupparts::addCountdown(card, "lightening/lt_panel_time.png", 0.21f, lighteningSecondsLeft());

    popupparts::addButton(card, "lightening/lt_button_get_spinning_normal.png",
                          "lightening/lt_button_get_spinning_pressed.png", at(card, 0.5f, 0.0f), back, "GET SPINNING", 20);
    // Kept for onEnter, which animates the card once the layer is on stage.
    popup = card;
    scheduleUpdate();
    return true;
}

void LighteningLayer::onEnter() {
    Layer::onEnter();
    // A layer can enter the stage more than once; the flag keeps the animation and the logged
    // event to the first time.
    if (opened) return;
    opened = true;
    CommonUtiles::animatePopup(popup, 0);
    MixPanel::logPopupEvent(1);
}

void LighteningLayer::update(float) {
    // The time left is asked for anew on each frame rather than counted down here, so the label
    // cannot drift from the event's clock.
    if (countdownLabel) countdownLabel->setString(popupparts::eventCountdownText(lighteningSecondsLeft()));
}

void LighteningLayer::onBackTouch(Ref*) { closeWith(kActionPlay); }
