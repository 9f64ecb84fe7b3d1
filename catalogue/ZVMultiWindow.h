#pragma once
// The game's generic modal dialog: a framed panel with a title, a message, an optional content
// node and one or two coloured buttons, over a full-screen blocker that takes every touch outside
// the buttons. It opens with a 0.3 s fade-and-grow (the buttons take presses only after it) and,
// after a press, closes with a 0.55 s bounce-and-shrink that ends by removing it. Its kind picks
// what a press does besides closing.
//
// Every opener:
//   ZVMultiWindow* w = ZVMultiWindow::initWithTitle(kMultiWindowLobbyNotice, "LOCKED", message,
//                                                   nullptr, "OK", "green", nullptr, nullptr, nullptr);
//   w->addWithAnimationTo(screen);
//   w->setScale(fScaleN);
//
// Package assets: the sheet "multiwindow.plist" / "multiwindow.png" (frames "multiwindow_main" and
// "multiwindow_btn_blue", "multiwindow_btn_green", "multiwindow_btn_orange"), "temno.png", the fonts
// "fonts/Multiwindow_header_font.fnt", "fonts/Multiwindow_main_font.fnt",
// "fonts/Multiwindow_button_font.fnt" and the particles "multiwindow_btn_push.plist".
#include "engine/Node.h"

namespace engine {
class Label;
class MenuItem;
class MenuItemSprite;
class ParticleSystemQuad;
class Sprite;
}  // namespace engine

// What a press does besides closing the dialog.
enum MultiWindowKind : int {
    kMultiWindowInfo = 0,          // the buttons only close
    kMultiWindowLeaveMachine = 5,  // the second button also leaves the slot machine for the lobby
    kMultiWindowLobbyNotice = 6,   // the first button also gives the lobby its touches back
};

class ZVMultiWindow : public engine::Node {
public:
    static constexpr int kDialogZOrder = 255;
    static constexpr float kOpenSeconds = 0.3f;
    static constexpr float kCloseSeconds = 0.55f;

    // Creates the dialog (buttons disabled, the locked item disabled) and returns it autoreleased.
    // Texts are copied; a null or empty caption means no such button; a null colour gives
    // "orange" for the first button and "blue" for the second.
    static ZVMultiWindow* initWithTitle(int kind, const char* title, const char* message, engine::Node* content,
                                        const char* firstCaption, const char* firstColour,
                                        const char* secondCaption, const char* secondColour,
                                        engine::MenuItem* lockedItem);
    ~ZVMultiWindow() override;
    using engine::Node::init;
    virtual bool init(int kind, const char* title, const char* message, engine::Node* content,
                      const char* firstCaption, const char* firstColour, const char* secondCaption,
                      const char* secondColour, engine::MenuItem* lockedItem);

    // Adds the dialog to the parent at z-order 255 and starts the opening animation; the buttons
    // are enabled when it ends.
    void addWithAnimationTo(engine::Node* parent);

    // The press handlers of the first and the second button (sender: the pressed item).
    void cancelClick(engine::Ref* sender);
    void okClick(engine::Ref* sender);

    // Disables the buttons and starts the closing animation, which removes the dialog.
    void removeFromParentWithAnination();
    // The ends of the opening and closing animations (the argument is ignored).
    void actionWithBlock(engine::Node* node);
    void removeAction(engine::Node* node);

    // The button-press particle effect, autoreleased.
    engine::ParticleSystemQuad* createButtonPushEffect();

    int getKind() const { return kind; }
    engine::Sprite* getPanel() const { return panel; }
    engine::Label* getTitleLabel() const { return titleLabel; }
    engine::Label* getMessageLabel() const { return messageLabel; }
    engine::MenuItemSprite* getCancelItem() const { return cancelItem; }
    engine::Label* getCancelLabel() const { return cancelLabel; }
    engine::MenuItemSprite* getOkItem() const { return okItem; }
    engine::Label* getOkLabel() const { return okLabel; }

protected:
    // Runs the common steps of a press on the button, then the kind's action.
    void pressed(engine::MenuItemSprite* button);

    engine::Sprite* panel = nullptr;
    engine::Label* titleLabel = nullptr;
    engine::Label* messageLabel = nullptr;
    engine::MenuItemSprite* cancelItem = nullptr;
    engine::Label* cancelLabel = nullptr;
    engine::MenuItemSprite* okItem = nullptr;
    engine::Label* okLabel = nullptr;
    int kind = kMultiWindowInfo;
    engine::MenuItem* lockedItem = nullptr;  // the opener's item; a reference is held while the dialog lives
};
