#pragma once
// The settings popup: six lines on a window with a glow behind it.
//
//   tag 1  INFO              the information page replaces the lines (until the popup closes)
//   tag 2  NOTIFICATIONS     switches the preference "notification" (shown selected while on)
//   tag 3  SHARING           the support e-mail (AdsManager::sendEmail)
//   tag 4  SOUNDS            switches sfxOff, stored as "SfxOff" (selected while off; switching
//                            off stops the playing effects)
//   tag 5  MUSIC             switches musicOff, stored as "MusicOff" (selected while off;
//                            switching on restarts the music through the lobby's music fade, else
//                            the slot screen's; switching off stops it)
//   tag 6  RESTORE PURCHASE  asks the store to restore earlier purchases
//
// The switches take effect and are stored at once. The information page's three addresses open
// in the browser (AdsManager::showURL). The close button closes the window and the glow with the
// popup animations; afterwards the slot screen (when there is one) gets its buttons back, the
// owner (when set) is told kActionClose and the popup removes itself.
#include <array>

#include "catalogue/ActionDelegate.h"
#include "engine/Layer.h"

namespace engine {
class Label;
class MenuItem;
class MenuItemSprite;
class Sprite;
}  // namespace engine

class SettingLayer : public engine::Layer {
public:
    static SettingLayer* createLayer();
    bool init() override;

    // The six line buttons, by tag.
    void lineAction(engine::Ref* button);
    // Builds the information page.
    void showInfo();
    // The title becomes "menu/Info_text.png".
    void changeTitle();
    // The three link buttons of the information page (tags 0, 1, 2).
    void visitURL(engine::Ref* button);
    // The close button.
    void closeAction(engine::Ref* sender);
    void removeSettingLayer();

    void setOwner(ActionDelegate* delegate) { owner = delegate; }

    // The information page's three addresses (privacy policy, terms of use, licence agreement),
    // opened by the link buttons of tags 0, 1, 2.
    static const std::array<const char*, 3> kLinks;
    static constexpr int kLineCount = 6;
    static constexpr int kInfoLabelCount = 8;

    // ---- parts ----
    ActionDelegate* owner = nullptr;
    engine::Sprite* title = nullptr;
    std::array<engine::Sprite*, kLineCount> lineBackgrounds{};
    std::array<engine::MenuItemSprite*, kLineCount> lineButtons{};
    engine::Label* restoreLabel = nullptr;  // "RESTORE" on the restore button
    engine::Sprite* glow = nullptr;
    engine::Sprite* window = nullptr;
    engine::MenuItem* closeButton = nullptr;
    std::array<engine::Label*, kInfoLabelCount> infoLabels{};
    std::array<engine::MenuItem*, 3> linkButtons{};
    bool closing = false;
};
