/*
 * Builds a modal window, animates it in and out, and routes its button presses. init() lays out
 * the blocker, the panel and up to two buttons, which start disabled; addWithAnimationTo()
 * attaches the window, and the end of its animation enables them through actionWithBlock(). A
 * press goes through cancelClick() or okClick() to pressed(), which frees the opener's item,
 * starts the closing animation and calls the hook that fits the kind. The closing animation ends
 * in removeAction(), which drops the children and then the window itself. A null panel means there
 * is nothing to open or close.
 */
#include "catalogue/ZVMultiWindow.h"

#include <string>

#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/ScreenHooks.h"
#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

namespace {

constexpr const char* kBlockerImage = "temno.png";
constexpr const char* kSheet = "multiwindow.plist";
constexpr const char* kSheetTexture = "multiwindow.png";
constexpr const char* kPanelFrame = "multiwindow_main";
// A plain prefix rather than a printf format: the colour name is appended, so "green" gives
// "multiwindow_btn_green".
constexpr const char* kButtonFrameFormat = "multiwindow_btn_";
constexpr const char* kHeaderFont = "fonts/Multiwindow_header_font.fnt";
constexpr const char* kMainFont = "fonts/Multiwindow_main_font.fnt";
constexpr const char* kButtonFont = "fonts/Multiwindow_button_font.fnt";
constexpr const char* kPushEffect = "multiwindow_btn_push.plist";
constexpr const char* kClickSound = "sound/menubuttonclick.mp3";

bool hasText(const char* text) { return text != nullptr && *text != '\0'; }

}  // namespace

ZVMultiWindow* ZVMultiWindow::initWithTitle(int kind, const char* title, const char* message, engine::Node* content,
                                            const char* firstCaption, const char* firstColour,
                                            const char* secondCaption, const char* secondColour,
                                            engine::MenuItem* lockedItem) {
    auto* dialog = new ZVMultiWindow();
    dialog->init(kind, title, message, content, firstCaption, firstColour, secondCaption, secondColour, lockedItem);
    dialog->autorelease();
    return dialog;
}

bool ZVMultiWindow::init(int kind_, const char* title, const char* message, engine::Node* content,
                         const char* firstCaption, const char* firstColour, const char* secondCaption,
                         const char* secondColour, engine::MenuItem* lockedItem_) {
    if (!engine::Node::init()) return false;

    cancelItem = nullptr;
    okItem = nullptr;
    kind = kind_;
    lockedItem = lockedItem_;
    if (lockedItem) {
        lockedItem->retain();  // kept valid should the opener's menu go first
        // The item stays disabled until pressed() enables it again; the destructor gives back the
        // reference.
        lockedItem->setEnabled(false);
    }

    // The blocker: a window-sized dark picture as a menu item without a handler, under everything.
    const float unscale = fScaleN > 0 ? 1.0f / fScaleN : 1.0f;
    const engine::Rect window(0, 0, winSize.width, winSize.height);
    engine::Sprite* blockerNormal = engine::Sprite::create(kBlockerImage, window);
    engine::Sprite* blockerSelected = engine::Sprite::create(kBlockerImage, window);
    // Openers scale the whole dialog by fScaleN, and this inverse cancels it for the blocker: with
    // fScaleN at 2 the picture is scaled by 0.5 and then by 2, which keeps it the size of the
    // window.
    blockerNormal->setScale(unscale);
    blockerSelected->setScale(unscale);
    engine::MenuItemSprite* blocker = engine::MenuItemSprite::create(blockerNormal, blockerSelected);
    // Gives the item the scaled size of its picture. With a scale of 0.5, a window 1000 points
    // wide gives an item 500 wide, which the dialog's own scale of 2 brings back to 1000.
    blocker->setContentSize(blockerNormal->getBoundingBox().size);
    engine::Menu* blockerMenu = engine::Menu::createWithItem(blocker);
    addChild(blockerMenu, -1);
    blockerMenu->setPosition(engine::Vec2::ZERO);

    // The panel and the buttons are created by frame name below, so the sheet has to be loaded
    // before them.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    engine::TextureCache::getInstance()->addImage(kSheetTexture);

    panel = engine::Sprite::createWithSpriteFrameName(kPanelFrame);
    panel->setCascadeOpacityEnabled(true);
    addChild(panel, 1);
    const float W = panel->getContentSize().width;
    const float H = panel->getContentSize().height;

    titleLabel = engine::Label::createWithBMFont(kHeaderFont, title ? title : "");
    titleLabel->setScale(0.5f);
    titleLabel->setHorizontalAlignment(engine::TextHAlignment::CENTER);
    panel->addChild(titleLabel);
    titleLabel->setPosition(engine::Vec2(0.5f * W, 0.905f * H));

    messageLabel = engine::Label::createWithBMFont(kMainFont, message ? message : "");
    messageLabel->setScale(0.5f);
    messageLabel->setHorizontalAlignment(engine::TextHAlignment::CENTER);
    panel->addChild(messageLabel);
    messageLabel->setPosition(engine::Vec2(0.5f * W, 0.47f * H));

    if (content) {
        panel->addChild(content, 1);
        content->setPosition(engine::Vec2(0.5f * W, 0.45f * H));
    }

    // One button: its item, caption and menu; placed below.
    auto makeButton = [&](const char* caption, const char* colour, const char* defaultColour,
                          void (ZVMultiWindow::*handler)(engine::Ref*), engine::Label*& label) {
        const std::string frame = std::string(kButtonFrameFormat) + (colour ? colour : defaultColour);
        // Two sprites of the same frame, since a node can have only one parent; the button
        // therefore looks the same pressed or not.
        engine::MenuItemSprite* item = engine::MenuItemSprite::create(
            engine::Sprite::createWithSpriteFrameName(frame), engine::Sprite::createWithSpriteFrameName(frame),
            [this, handler](engine::Ref* sender) { (this->*handler)(sender); });
        const engine::Size size = item->getContentSize();
        label = engine::Label::createWithBMFont(kButtonFont, caption);
        label->setScale(0.5f);
        item->addChild(label, 1);
        label->setPosition(engine::Vec2(0.5f * size.width, 0.45f * size.height));
        item->setCascadeOpacityEnabled(true);
        engine::Menu* menu = engine::Menu::createWithItem(item);
        menu->setPosition(engine::Vec2::ZERO);
        panel->addChild(menu, 1);
        // Pressing has to wait for actionWithBlock(), which runs when the opening animation ends.
        item->setEnabled(false);
        return item;
    };
    // Without a caption the item pointer stays null, and the later code tests for that to know
    // which buttons exist.
    if (hasText(firstCaption))
        cancelItem = makeButton(firstCaption, firstColour, "orange", &ZVMultiWindow::cancelClick, cancelLabel);
    if (hasText(secondCaption))
        okItem = makeButton(secondCaption, secondColour, "blue", &ZVMultiWindow::okClick, okLabel);

    auto hang = [](engine::MenuItemSprite* item, float x) {
        // The menu sits at the panel's lower left corner, so a negative y hangs the button over
        // the bottom edge. A centred item 100 points high gets y = -37 and reaches from -87 to 13.
        item->setPosition(engine::Vec2(x, -0.37f * item->getContentSize().height));
    };
    if (cancelItem && okItem) {
        // The two positions mirror each other about the middle: on a panel 600 points wide they
        // are 168 and 432, each 132 from the centre. A single button takes the centre itself.
        hang(cancelItem, 0.28f * W);
        hang(okItem, 0.72f * W);
    } else if (cancelItem) {
        hang(cancelItem, 0.5f * W);
    } else if (okItem) {
        hang(okItem, 0.5f * W);
    }

    // A node passes its opacity on to its children only with cascading enabled: the panel's flag
    // carries its fades to the title and the message, and an item's flag carries them to its
    // caption.
    panel->setCascadeOpacityEnabled(true);
    if (cancelItem) cancelItem->setCascadeOpacityEnabled(true);
    if (okItem) okItem->setCascadeOpacityEnabled(true);
    titleLabel->setCascadeOpacityEnabled(true);
    messageLabel->setCascadeOpacityEnabled(true);

    // The panel and the blocker both sit at this node's origin, so centring the node in the window
    // centres them too.
    setPosition(engine::Vec2(winSize.width * 0.5f, winSize.height * 0.5f));
    return true;
}

ZVMultiWindow::~ZVMultiWindow() {
    if (lockedItem) lockedItem->release();
}

void ZVMultiWindow::addWithAnimationTo(engine::Node* parent) {
    if (parent == nullptr || panel == nullptr) return;
    // The starting values are set before the dialog joins the parent, so it can't appear at full
    // size before the actions run.
    panel->setOpacity(0);
    panel->setScale(0.01f);
    parent->addChild(this, kDialogZOrder);
    panel->runAction(engine::FadeIn::create(kOpenSeconds));
    panel->runAction(engine::Sequence::create(engine::ScaleTo::create(kOpenSeconds, 1.0f),
                                              engine::CallFuncN::create([this](engine::Node* n) { actionWithBlock(n); })));
}

void ZVMultiWindow::actionWithBlock(engine::Node*) {
    if (cancelItem) cancelItem->setEnabled(true);
    if (okItem) okItem->setEnabled(true);
}

void ZVMultiWindow::removeFromParentWithAnination() {
    if (panel == nullptr) return;  // already removed
    // Disabled before anything else, so that pressed() turns down further taps while the closing
    // animation plays.
    if (cancelItem) cancelItem->setEnabled(false);
    if (okItem) okItem->setEnabled(false);
    for (engine::MenuItemSprite* button : {cancelItem, okItem}) {
        if (button)
            button->runAction(engine::Sequence::create(engine::DelayTime::create(0.2f), engine::FadeOut::create(0.3f)));
    }
    // The panel grows for 0.2 s and then fades for 0.3 s while shrinking for 0.35 s, so the
    // sequence takes 0.55 s, the value of kCloseSeconds. The buttons' own delay of 0.2 s and fade
    // of 0.3 s keep step with the panel's fade.
    panel->runAction(engine::Sequence::create(
        engine::ScaleTo::create(0.2f, 1.1f),
        engine::Spawn::create(engine::FadeOut::create(0.3f), engine::ScaleTo::create(0.35f, 0.1f)),
        engine::CallFuncN::create([this](engine::Node* n) { removeAction(n); })));
}

void ZVMultiWindow::removeAction(engine::Node*) {
    retain();  // the parent may hold the last reference
    removeAllChildrenWithCleanup(true);
    // These pointers hold no reference of their own, so they are cleared once their nodes are
    // removed. The null panel also makes a later open or close call return at once.
    panel = nullptr;
    titleLabel = messageLabel = cancelLabel = okLabel = nullptr;
    cancelItem = okItem = nullptr;
    removeFromParentAndCleanup(true);
    release();
}

// The sender is ignored; the member passed on is what pressed() compares to tell the first button
// from the second.
void ZVMultiWindow::cancelClick(engine::Ref*) { pressed(cancelItem); }

void ZVMultiWindow::okClick(engine::Ref*) { pressed(okItem); }

void ZVMultiWindow::pressed(engine::MenuItemSprite* button) {
    // Only an enabled button takes a press: none while opening, none after the first press.
    if (button == nullptr || !button->isEnabled()) return;

    if (lockedItem) lockedItem->setEnabled(true);
    playEffect(kClickSound);

    if (engine::ParticleSystemQuad* effect = createButtonPushEffect()) {
        // Replaces the fScaleN scale set by createButtonPushEffect(), because here the effect sits
        // inside a dialog that its opener scales by that factor already.
        effect->setScale(1.0f);
        const engine::Size size = button->getContentSize();
        button->addChild(effect, 3);
        effect->setPosition(engine::Vec2(0.5f * size.width, 0.55f * size.height));
    }

    const bool first = button == cancelItem;
    removeFromParentWithAnination();

    const ScreenHooks& hooks = screenHooks();
    // The hooks run at the press itself, while the closing animation is still playing, and an
    // unset hook is skipped. Kind 6 with the second button, or kind 5 with the first, matches
    // neither branch and only closes the dialog.
    if (first && kind == kMultiWindowLobbyNotice) {
        if (hooks.lobbyNoticeClosed) hooks.lobbyNoticeClosed();
    } else if (!first && kind == kMultiWindowLeaveMachine) {
        if (hooks.leaveMachine) hooks.leaveMachine();
    }
}

engine::ParticleSystemQuad* ZVMultiWindow::createButtonPushEffect() {
    engine::ParticleSystemQuad* effect = engine::ParticleSystemQuad::create(kPushEffect);
    if (effect == nullptr) return nullptr;
    effect->setScale(fScaleN);
    // A finished effect stays attached to its button and goes with it when removeAction() clears
    // the children.
    effect->setAutoRemoveOnFinish(false);
    // Grouped particles move with their emitter, so they follow the button while the panel changes
    // size.
    effect->setPositionType(engine::ParticleSystem::PositionType::GROUPED);
    return effect;
}
