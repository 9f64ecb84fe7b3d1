/*
 * Shows a promotional card over a dimmed backdrop and keeps its countdown current. init builds the
 * pieces and starts the card's animation; the first onEnter starts the per-frame update and logs
 * the popup. Both ways out end in closeWith with kNoReport.
 */
#include "daily/LuckyLevelLayer.h"

#include <cstdio>

#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "daily/PopupParts.h"
#include "engine/Sprite.h"
#include "state/WeekdayEvents.h"
#include "store/MixPanel.h"

using namespace engine;
using popupparts::at;

LuckyLevelLayer* LuckyLevelLayer::createLuckyLevelLayer() { return createObject<LuckyLevelLayer>(); }

bool LuckyLevelLayer::init() {
    if (!Layer::init()) return false;
    // The card is a plain sprite, so a tap on it beside PLAY NOW reaches this item too and closes
    // the popup.
    popupparts::addBackdropItem(this, [this](Ref* sender) { onBackTouch(sender); });
    Sprite* card = popupparts::addCard(this, "lucky/lucky_7_pop_up_back.png");
    popupparts::addPicture(card, "lucky/lucky_5x.png", at(card, 0.82f, 0.78f));
    char seven[32];
    std::snprintf(seven, sizeof seven, "lucky/lucky_%d.png", 7);
    popupparts::addPicture(card, seven, at(card, 0.5f, 0.45f));

    char title[16];
    std::snprintf(title, sizeof title, "LUCKY %d", 7);
    popupparts::addText(card, title, 30, at(card, 0.5f, 0.94f), Color3B(255, 212, 50));
    popupparts::addText(card,
                        "FOR A LIMITED TIME, GET AN EXTRA         \nBONUS CREDITS UPON LEVELING UP\nTO LEVELS ENDING IN",
                        20, at(card, 0.5f, 0.7f), Color3B::WHITE, true);
    popupparts::addText(card, "ENDS IN", 25, at(card, 0.5f, 0.25f));

    countdownLabel = popupparts::addCountdown(card, "lucky/lucky_time_panel.png", 0.15f, wheelDaySecondsLeft());

    // The negative fraction puts the button's centre just below the card's bottom edge.
    popupparts::addButton(card, "lucky/lucky_button_play_now_normal.png", "lucky/lucky_button_play_now_pressed.png",
                          at(card, 0.5f, -0.01f), [this](Ref* sender) { onGetTouch(sender); }, "PLAY NOW", 18);
    popup = card;
    card->setScale(fScaleN);
    CommonUtiles::animatePopup(card, 0);
    return true;
}

void LuckyLevelLayer::onEnter() {
    Layer::onEnter();
    // Entering a scene again must not log the popup a second time.
    if (entered) return;
    entered = true;
    scheduleUpdate();
    MixPanel::logPopupEvent(4);
}

void LuckyLevelLayer::update(float) {
    // The time left is read afresh instead of being counted down by the frame time, so slow frames
    // cause no drift.
    if (countdownLabel) countdownLabel->setString(popupparts::eventCountdownText(wheelDaySecondsLeft()));
}

void LuckyLevelLayer::onGetTouch(Ref*) { closeWith(kNoReport); }

void LuckyLevelLayer::onBackTouch(Ref*) { closeWith(kNoReport); }
