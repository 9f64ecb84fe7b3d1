/*
 * Builds the settings popup and carries out its lines, its information page and its closing. One
 * number ties the parts together: a line's place in kLines and in the member arrays is its
 * button's tag minus one, and lineAction chooses the work by that tag. INFO fades the lines out
 * and runs a timed chain that ends in showInfo, whose link buttons lead to visitURL. The switches
 * act on the globals sfxOff and musicOff and on stored preferences. Once closing is set,
 * lineAction ignores taps, and the popup is removed when the glow's closing animation ends.
 */
#include "store/SettingLayer.h"

#include <string>

#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "engine/Actions.h"
#include "engine/AudioEngine.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "lobby/WorldLayer.h"
#include "slot/GameControllerView.h"
#include "state/QDUserDefaults.h"
#include "store/AdsManager.h"
#include "store/OfferPopup.h"

using namespace engine;

const std::array<const char*, 3> SettingLayer::kLinks = {
    "https://www.corvantis-slots.example/privacy-policy",
    "https://www.corvantis-slots.example/terms-of-use",
    "https://www.corvantis-slots.example/license-agreement",
};

namespace {

constexpr const char* kClickSound = "sound/menubuttonclick.mp3";
constexpr const char* kNotificationKey = "notification";
constexpr const char* kSfxOffKey = "SfxOff";
constexpr const char* kMusicOffKey = "MusicOff";
constexpr int kLabelTag = 1;

// Button tags, counted from 1. Array access subtracts one, so kLineRestore (6) is lineButtons[5].
enum LineTag { kLineInfo = 1, kLineNotifications, kLineSharing, kLineSounds, kLineMusic, kLineRestore };

struct Line {
    const char* label;
    const char* normal;
    const char* selected;
};
// Kept in the order of LineTag: init gives row i the tag i + 1, so moving a row here would put its
// caption and pictures on another line's action.
constexpr Line kLines[SettingLayer::kLineCount] = {
    {"INFO", "menu/Settings_buttons_01.png", "menu/Settings_buttons_02.png"},
    {"NOTIFICATIONS", "menu/Settings_buttons_01b.png", "menu/Settings_buttons_02b.png"},
    {"SHARING", "menu/Settings_buttons_01e.png", "menu/Settings_buttons_02e.png"},
    {"SOUNDS", "menu/Settings_buttons_01c.png", "menu/Settings_buttons_02c.png"},
    {"MUSIC", "menu/Settings_buttons_01d.png", "menu/Settings_buttons_02d.png"},
    {"RESTORE PURCHASE", "menu/PopUp_01_button_01.png", "menu/PopUp_01_button_02.png"},
};

// The information page, line by line; lines 1..3 are the addresses of kLinks.
const char* infoText(int i) {
    // Rows 1..3 read kLinks[0..2], the same entries that visitURL opens, so the printed address
    // and the opened one cannot drift apart. The default serves row 7, the last one showInfo asks
    // for.
    switch (i) {
        case 0: return "Use of this software application is subject to :";
        case 1:
        case 2:
        case 3: return SettingLayer::kLinks[i - 1];
        case 4: return "If you do not agree with the agreements above ";
        case 5: return "please do not use this software.";
        case 6: return "Support: support@corvantis-slots.example";
        default: return "Copyright (c) Corvantis Slots. All rights reserved.";
    }
}

// The switches use a button's two pictures to show their state, so lineAction calls this again
// after each change of a value.
void showSelected(MenuItem* button, bool selected) {
    if (selected) button->selected();
    else button->unselected();
}

}  // namespace

SettingLayer* SettingLayer::createLayer() { return createObject<SettingLayer>(); }

// The title, the lines and the close button hang on the window and are placed in its own
// coordinates, so they scale and animate with it. The glow is a sibling below the window and has
// to be scaled and animated separately.
bool SettingLayer::init() {
    if (!Layer::init()) return false;
    const Vec2 centre(winSize.width / 2, winSize.height / 2);

    offerpopup::addBackdrop(this);  // the dark window that takes the touches behind the popup

    glow = Sprite::create("menu/Settings_glow.png");
    glow->setScale(fScaleN);
    glow->setPosition(centre);
    addChild(glow, 1);
    glow->runAction(RepeatForever::create(Sequence::create(FadeTo::create(0.8f, 255), FadeTo::create(1.0f, 100), nullptr)));
    window = Sprite::create("menu/Settings_window.png");
    window->setScale(fScaleN);
    window->setPosition(glow->getPosition());
    addChild(window, 2);
    const Size w = window->getContentSize();

    title = Sprite::create("menu/settings.png");
    title->setPosition(Vec2(w.width * 0.5f, 517));
    window->addChild(title, 1);

    // Fully transparent: the picture gives the close button its touch area without drawing
    // anything.
    Sprite* closeImage = Sprite::createWithSpriteFrameName("menu_close.png");
    closeImage->setOpacity(0);
    auto* close = MenuItemSprite::create(closeImage, nullptr, [this](Ref* s) { closeAction(s); });
    close->setPosition(Vec2(693, 549));
    closeButton = close;
    Menu* closeMenu = Menu::create(close, nullptr);
    closeMenu->setPosition(Vec2::ZERO);
    window->addChild(closeMenu, 3);

    // A preference that was never stored reads as false, so notifications show as off at first.
    // lineAction toggles from the same default, and the two must agree or the first tap would seem
    // to do nothing.
    const bool notifications = UserDefault::getInstance()->getBoolForKey(kNotificationKey, false);
    for (int i = 0; i < kLineCount; ++i) {
        Sprite* back = Sprite::create("menu/Settings_buttons_03.png");
        // Row 0 sits at 430 and row 5 at 430 - 72 * 5 = 70.
        back->setPosition(Vec2(w.width * 0.5f, 430.0f - 72.0f * i));
        window->addChild(back, 1);
        lineBackgrounds[i] = back;
        const Size b = back->getContentSize();

        Label* label = Label::createWithBMFont("fonts/Yellow.fnt", kLines[i].label);
        label->setScale(0.5f);
        label->setAnchorPoint(Vec2(0, 0.5f));
        label->setPosition(Vec2(20, b.height / 2));
        back->addChild(label, 1, kLabelTag);

        auto* button = MenuItemSprite::create(Sprite::create(kLines[i].normal), Sprite::create(kLines[i].selected),
                                              [this](Ref* s) { lineAction(s); });
        button->setTag(i + 1);
        button->setScale(0.95f);
        button->setAnchorPoint(Vec2(1, 0.5f));
        button->setPosition(Vec2(b.width, b.height / 2));
        lineButtons[i] = button;
        Menu* menu = Menu::create(button, nullptr);
        menu->setPosition(Vec2::ZERO);
        back->addChild(menu, 2);
    }
    MenuItemSprite* restore = lineButtons[kLineRestore - 1];
    restoreLabel = Label::createWithBMFont("fonts/Gold.fnt", "RESTORE");
    restoreLabel->setScale(0.33f);
    restoreLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    restoreLabel->setPosition(Vec2(restore->getContentSize().width / 2, restore->getContentSize().height / 2));
    restore->addChild(restoreLabel, 1);

    // The selected picture means on for notifications but off for sounds and music, because those
    // two are kept as "off" flags.
    showSelected(lineButtons[kLineNotifications - 1], notifications);
    showSelected(lineButtons[kLineSounds - 1], sfxOff);
    showSelected(lineButtons[kLineMusic - 1], musicOff);

    CommonUtiles::animatePopup(window, 0);
    CommonUtiles::animatePopup(glow, 0);
    return true;
}

// ---- the lines -------------------------------------------------------------------------------------

void SettingLayer::lineAction(Ref* sender) {
    auto* button = dynamic_cast<MenuItem*>(sender);
    if (button == nullptr || closing) return;
    AudioEngine* audio = AudioEngine::getInstance();
    QDUserDefaults* defaults = QDUserDefaults::standardUserDefaults();
    switch (button->getTag()) {
        case kLineInfo: {
            playEffect(kClickSound);
            // The title's picture is swapped at 0.8 s, when its opacity has reached 0, so the
            // change is not seen. showInfo follows at 0.8 + 0.5 = 1.3 s, well after the lines have
            // faded out in 0.7 s.
            title->runAction(Sequence::create(FadeTo::create(0.8f, 0), CallFunc::create([this] { changeTitle(); }),
                                              FadeTo::create(0.5f, 255), CallFunc::create([this] { showInfo(); }), nullptr));
            // The buttons are disabled before they fade, so an invisible line cannot be tapped and
            // INFO cannot start a second chain. Background, button and caption each get a fade of
            // their own, as does the restore label below.
            for (int i = 0; i < kLineCount; ++i) {
                lineButtons[i]->setEnabled(false);
                lineButtons[i]->runAction(FadeOut::create(0.7f));
                lineBackgrounds[i]->runAction(FadeOut::create(0.7f));
                if (Node* label = lineBackgrounds[i]->getChildByTag(kLabelTag)) label->runAction(FadeOut::create(0.7f));
            }
            restoreLabel->runAction(FadeOut::create(0.7f));
            break;
        }
        case kLineNotifications: {
            playEffect(kClickSound);
            UserDefault* prefs = UserDefault::getInstance();
            const bool on = !prefs->getBoolForKey(kNotificationKey, false);
            prefs->setBoolForKey(kNotificationKey, on);
            // Written out at once, so the choice does not depend on a later save.
            prefs->flush();
            showSelected(button, on);
            break;
        }
        case kLineSharing:
            playEffect(kClickSound);
            AdsManager::sendEmail();
            break;
        case kLineSounds:
            sfxOff = !sfxOff;
            // The flag is already flipped here: the click is heard when sounds come back, while
            // switching off cuts what is still playing.
            if (!sfxOff) {
                playEffect(kClickSound);
            } else {
                audio->stopAllEffects();
            }
            showSelected(button, sfxOff);
            defaults->setBool(sfxOff, kSfxOffKey);
            defaults->synchronize();
            break;
        case kLineMusic:
            musicOff = !musicOff;
            // The lobby's scheduled fade captures the lobby and not this popup, so it can go on
            // after the popup has closed. With neither a lobby nor a slot screen, only the flag
            // changes and no fade is started.
            if (!musicOff) {
                playEffect(kClickSound);
                // The music comes back through the fade of the lobby, else of the slot screen.
                if (WorldLayer* lobby = WorldLayer::getInstance())
                    lobby->schedule([lobby](float dt) { lobby->xFadeMusicAction(dt); }, "xFadeMusicAction");
                else if (GameControllerView* screen = GameControllerView::getInstance())
                    screen->schedule(&GameControllerView::xFadeMusicAction);
            } else {
                audio->stopBackgroundMusic();
            }
            showSelected(button, musicOff);
            defaults->setBool(musicOff, kMusicOffKey);
            defaults->synchronize();
            break;
        case kLineRestore: AdsManager::restoreIAP(); break;
        default: break;
    }
}

void SettingLayer::changeTitle() { title->setTexture("menu/Info_text.png"); }

void SettingLayer::showInfo() {
    // The labels are built once; a second call would stack another set over the first.
    if (infoLabels[0] != nullptr) return;
    const Size w = window->getContentSize();
    Menu* links = Menu::create();
    links->setPosition(Vec2::ZERO);
    window->addChild(links, 5);
    for (int i = 0; i < kInfoLabelCount; ++i) {
        Label* label = Label::createWithTTF(infoText(i), "fonts/arial-black.ttf", 25);
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
        label->setOpacity(0);
        // Row 0 is at 0.7 of the window's height and row 7 at 0.7 - 0.56 = 0.14.
        label->setPosition(Vec2(w.width * 0.5f, w.height * (0.7f - 0.08f * i)));
        window->addChild(label, 4);
        // Each row starts 0.1 s after the one above, so row 7 begins at 0.7 s and is fully shown
        // at 1.2 s.
        label->runAction(Sequence::create(DelayTime::create(0.1f * i), FadeTo::create(0.5f, 255), nullptr));
        infoLabels[i] = label;
        // Rows 1..3 are the addresses; the others are plain text and get no button.
        if (i < 1 || i > 3) continue;
        const Size s = label->getContentSize();
        // A transparent area cut to the size of the text makes the whole address tappable. It lies
        // in a menu on the window, so the label's position can be used unchanged.
        Sprite* area = Sprite::create("temno.png", Rect(0, 0, s.width, s.height));
        area->setOpacity(0);
        auto* link = MenuItemSprite::create(area, nullptr, [this](Ref* b) { visitURL(b); });
        link->setTag(i - 1);
        link->setPosition(label->getPosition());
        links->addChild(link);
        linkButtons[i - 1] = link;
    }
}

void SettingLayer::visitURL(Ref* sender) {
    auto* button = dynamic_cast<Node*>(sender);
    // A sender that is not a node becomes tag -1 and is turned away by the range check, which also
    // keeps the index inside kLinks.
    const int tag = button ? button->getTag() : -1;
    if (tag < 0 || tag >= static_cast<int>(kLinks.size())) return;
    AdsManager::showURL(kLinks[tag]);
}

// ---- closing ---------------------------------------------------------------------------------------

void SettingLayer::closeAction(Ref*) { removeSettingLayer(); }

// Runs once: closing is set before the animations start, so a second tap cannot queue a second
// removal. Window and glow close together, but only the glow's animation carries the final
// callback.
void SettingLayer::removeSettingLayer() {
    if (closing) return;
    closing = true;
    closeButton->setEnabled(false);
    CommonUtiles::animatePopupClose(window, 0);
    CommonUtiles::animatePopupClose(glow, 0, CallFunc::create([this] {
        // The owner or the removal may drop the last reference to the popup. This extra one keeps
        // the members valid until release(), which has to stay the last step.
        retain();
        if (GameControllerView* screen = GameControllerView::getInstance()) screen->enableAllButtons();
        if (owner) owner->onAction(this, kActionClose, nullptr);
        removeFromParentAndCleanup(true);
        release();
    }));
}
