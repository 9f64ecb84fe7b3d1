/*
 * Builds one popup from a table of pictures and positions, choosing the row by face. Its buttons
 * lead to two handlers that differ in the action code they report through closeWith. Only the
 * level-up face plays a sound, whose id is kept so that its OK button can stop it.
 */
#include "daily/HRUILayer.h"

#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "daily/PopupParts.h"
#include "engine/Sprite.h"

using namespace engine;
using popupparts::at;

HRUILayer* HRUILayer::createHRUILayer(int type) { return createObject<HRUILayer>(type); }

bool HRUILayer::init(int face) {
    if (!Layer::init()) return false;
    // Faces start at 1 and index the table below as face - 1, so this check also guards that
    // lookup.
    if (face < kHRUICongrats || face > kHRUINextLevel) return false;
    type = face;
    owner = nullptr;
    soundId = -1;

    struct Face {
        const char* card;
        const char* okNormal;
        const char* okPressed;
        // The positions are fractions of the card's size, turned into points by at().
        float okX;
        const char* closeNormal;
        const char* closePressed;
        float closeX, closeY, closeScale;
        bool opens;  // with the open animation
    };
    static const Face faces[3] = {
        {"hr/hr_congrats_back.png", "hr/hr_congrats_ok_normal.png", "hr/hr_congrats_ok_pressed.png", 0.5f,
         "hr/hr_congrats_x_normal.png", "hr/hr_congrats_x_pressed.png", 0.9f, 0.87f, 1.0f, false},
        {"hr/hr_welcome_back.png", "hr/hr_welcome_ok_normal.png", "hr/hr_welcome_ok_pressed.png", 0.495f,
         "bonus_common/yellow_x_normal.png", "bonus_common/yellow_x_pressed.png", 0.995f, 0.995f, 0.5f, true},
        {"hr/hr_next_level_back.png", "hr/hr_congrats_ok_normal.png", "hr/hr_congrats_ok_pressed.png", 0.5f,
         "hr/hr_congrats_x_normal.png", "hr/hr_congrats_x_pressed.png", 0.9f, 0.87f, 1.0f, true},
    };
    const Face& f = faces[face - 1];

    popupparts::addBackdropPicture(this);
    Sprite* card = popupparts::addCard(this, f.card);
    const MenuCallback back = [this](Ref* sender) { onBackTouch(sender); };
    const MenuCallback next = [this](Ref* sender) { onNextTouch(sender); };
    // Only the level-up face gives OK its own handler; on the other two it does the same as the
    // corner button.
    popupparts::addButton(card, f.okNormal, f.okPressed, at(card, f.okX, 0.09f), face == kHRUINextLevel ? next : back,
                          "OK", 30);
    popupparts::addCornerButton(card, f.closeNormal, f.closePressed, at(card, f.closeX, f.closeY), back, f.closeScale);
    popup = card;
    card->setScale(fScaleN);
    if (f.opens) CommonUtiles::animatePopup(card, 0);
    if (face == kHRUINextLevel) {
        // The other faces leave the id at -1.
        soundId = popupparts::effectId(playEffect("hr/congratulations.mp3"));
    }
    return true;
}

void HRUILayer::onBackTouch(Ref*) { closeWith(kActionCollect); }

void HRUILayer::onNextTouch(Ref*) {
    // Tested before the sound is touched, so a repeated tap during closing doesn't stop the effect
    // a second time.
    if (isClosing()) return;
    popupparts::stopEffect(soundId);
    closeWith(kActionSecondary);
}
