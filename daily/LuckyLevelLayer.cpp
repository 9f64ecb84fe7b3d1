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
    popupparts::addBackdropItem(this, [this](Ref* sender) { onBackTouch(sender); });
    Sprite* card = Sprite::create("lucky/lucky_7_pop_up_back.png");
    card->setPosition(winSize.width / 2, winSize.height / 2);
    addChild(card, 2);
    Sprite* badge = Sprite::create("lucky/lucky_5x.png");
    badge->setPosition(at(card, 0.82f, 0.78f));
    card->addChild(badge);
    char seven[32];
    std::snprintf(seven, sizeof seven, "lucky/lucky_%d.png", 7);
    Sprite* number = Sprite::create(seven);
    number->setPosition(at(card, 0.5f, 0.45f));
    card->addChild(number);

    char title[16];
    std::snprintf(title, sizeof title, "LUCKY %d", 7);
    popupparts::addText(card, title, 30, at(card, 0.5f, 0.94f), Color3B(255, 212, 50));
    popupparts::addText(card,
                        "FOR A LIMITED TIME, GET AN EXTRA         \nBONUS CREDITS UPON LEVELING UP\nTO LEVELS ENDING IN",
                        20, at(card, 0.5f, 0.7f), Color3B::WHITE, true);
    popupparts::addText(card, "ENDS IN", 25, at(card, 0.5f, 0.25f));

    Sprite* panel = Sprite::create("lucky/lucky_time_panel.png");
    panel->setPosition(at(card, 0.5f, 0.15f));
    card->addChild(panel);
    countdownLabel = popupparts::addText(panel, popupparts::eventCountdownText(wheelDaySecondsLeft()), 25,
                                         at(panel, 0.5f, 0.5f), popupparts::kCyan);

    popupparts::addButton(card, "lucky/lucky_button_play_now_normal.png", "lucky/lucky_button_play_now_pressed.png",
                          at(card, 0.5f, -0.01f), [this](Ref* sender) { onGetTouch(sender); }, "PLAY NOW", 18);
    popup = card;
    card->setScale(fScaleN);
    CommonUtiles::animatePopup(card, 0);
    return true;
}

void LuckyLevelLayer::onEnter() {
    Layer::onEnter();
    if (entered) return;
    entered = true;
    scheduleUpdate();
    MixPanel::logPopupEvent(4);
}

void LuckyLevelLayer::update(float) {
    if (countdownLabel) countdownLabel->setString(popupparts::eventCountdownText(wheelDaySecondsLeft()));
}

void LuckyLevelLayer::onGetTouch(Ref*) { closeWith(kNoReport); }

void LuckyLevelLayer::onBackTouch(Ref*) { closeWith(kNoReport); }
