/*
 * Builds the world picker as a layer and leads the player to the chosen world. init stacks a
 * backdrop, the scaled board and a scrolling list, and tags each play button with its world index,
 * which onClickPlay reads back from the sender. Both button handlers share the done flag, so
 * whichever runs first wins and the popup goes away once. Playing replaces the whole scene, while
 * closing first runs the board's closing animation.
 */
#include "lobby/TeleportPopup.h"

#include "catalogue/AssetAccess.h"
#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/Transition.h"
#include "lobby/LobbyWidgets.h"
#include "lobby/SplashScene.h"
#include "lobby/WorldLayer.h"
#include "state/GameData.h"

using namespace engine;

// The order must follow the world index: init pairs entry i with icon i + 1 and with play tag i.
const char* const titleStr[4] = {"HUNTER - WORLD 1", "PHARAOH - WORLD 2", "HULA - WORLD 3", "ALICE - WORLD 4"};

namespace {

constexpr float kViewY = 83;
constexpr float kViewHeight = 386;
// The content is 78 points taller than the 386-point view, which leaves one cell pitch to scroll.
constexpr float kInnerHeight = 464;
// Vertical positions count up from the bottom, so the distances from the top are subtracted from
// kInnerHeight: the four cells sit at 422, 344, 266 and 188.
constexpr float kFirstCellFromTop = 42;
constexpr float kCellPitch = 78;
// This puts the coming-soon art at 464 - 307.2 = 156.8, below the centre of the last cell.
constexpr float kComingFromTop = 42 + 265.2f;
constexpr float kSceneFadeSeconds = 0.5f;

MenuItemSprite* imageButton(const char* normal, const char* pressed, const MenuCallback& callback) {
    return MenuItemSprite::create(Sprite::create(normal), Sprite::create(pressed), callback);
}

}  // namespace

TeleportPopup* TeleportPopup::create() { return createObject<TeleportPopup>(); }

bool TeleportPopup::init() {
    if (!Layer::init()) return false;
    const float W = winSize.width;
    const float H = winSize.height;
    // Without a game record world 0 is marked as the current one.
    const int shownWorld = _cData ? _cData->worldMode : 0;

    // The dark backdrop takes every touch behind the popup.
    const Rect window(0, 0, W, H);
    MenuItemSprite* backdrop =
        MenuItemSprite::create(Sprite::create("temno.png", window), Sprite::create("temno.png", window), nullptr);
    backdrop->setPosition(Vec2(W / 2, H / 2));
    Menu* backdropMenu = Menu::create(backdrop, nullptr);
    backdropMenu->setPosition(Vec2::ZERO);
    addChild(backdropMenu);

    board = Sprite::create("teleport/teleport_popup_board.png");
    const Size boardSize = board->getContentSize();
    // Children use unscaled board points, so this one scale fits them all to the window. An image
    // without width keeps its scale, which avoids a division by zero.
    if (boardSize.width > 0) board->setScale(W / boardSize.width);
    board->setPosition(Vec2(W / 2, H / 2));
    addChild(board, 1);
    Sprite* title = Sprite::create("teleport/teleport_popup_title.png");
    title->setPosition(Vec2(567, 514));
    board->addChild(title);

    ScrollView* list = ScrollView::create(Size(boardSize.width, kViewHeight));
    list->setDirection(ScrollView::Direction::VERTICAL);
    list->setBounceable(true);
    list->setContentSize(Size(boardSize.width, kInnerHeight));
    list->setPosition(Vec2(0, kViewY));
    board->addChild(list);
    const float viewWidth = list->getViewSize().width;

    for (int i = 0; i < kWorldCount; ++i) {
        Sprite* cell = Sprite::create("teleport/teleport_cell.png");
        cell->setPosition(Vec2(viewWidth / 2, kInnerHeight - kFirstCellFromTop - kCellPitch * i));
        list->addChild(cell);
        const Size c = cell->getContentSize();
        Sprite* icon = Sprite::create(lobbyText("teleport/teleport_popup_icon%d.png", i + 1));
        icon->setPosition(Vec2(0.1f * c.width, 0.5f * c.height));
        cell->addChild(icon);
        Label* name = Label::createWithTTF(titleStr[i], kArialBlackFont, 30);
        name->setPosition(Vec2(0.5f * c.width, 0.5f * c.height));
        cell->addChild(name);
        const Vec2 end(0.9f * c.width, 0.5f * c.height);
        // The current world gets a marker in the button's place, so it cannot be picked again.
        if (i == shownWorld) {
            Sprite* here = Sprite::create("teleport/teleport_popup_here.png");
            here->setPosition(end);
            cell->addChild(here);
        } else {
            MenuItemSprite* play = imageButton("teleport/teleport_popup_play_normal.png",
                                               "teleport/teleport_popup_play_press.png",
                                               [this](Ref* sender) { onClickPlay(sender); });
            // The tag is the only link from the button to its world; onClickPlay rejects tags
            // outside 0 to 3.
            play->setTag(i);
            play->setPosition(end);
            Menu* menu = Menu::create(play, nullptr);
            menu->setPosition(Vec2::ZERO);
            cell->addChild(menu);
        }
    }
    const Vec2 coming(viewWidth / 2, kInnerHeight - kComingFromTop);
    Sprite* light = Sprite::create("teleport/teleport_popup_light.png");
    light->setPosition(coming);
    list->addChild(light);
    Sprite* soon = Sprite::create("teleport/teleport_coming.png");
    soon->setPosition(coming);
    list->addChild(soon);

    MenuItemSprite* close = imageButton("teleport/teleport_popup_close_normal.png",
                                        "teleport/teleport_popup_close_press.png",
                                        [this](Ref* sender) { onClickClose(sender); });
    close->setPosition(Vec2(921, 567));
    Menu* closeMenu = Menu::create(close, nullptr);
    closeMenu->setPosition(Vec2::ZERO);
    board->addChild(closeMenu);

    CommonUtiles::animatePopup(board);
    return true;
}

void TeleportPopup::onClickPlay(Ref* sender) {
    auto* button = dynamic_cast<Node*>(sender);
    // A sender that is not a node has no tag to read, so the tap is dropped before done is set and
    // the popup stays usable.
    if (done || !button) return;
    const int world = button->getTag();
    if (world < 0 || world >= kWorldCount) return;
    done = true;
    // Holds a reference until the function returns, since replacing the scene and removing the
    // popup could otherwise free it while its own handler is running.
    RefPtr<TeleportPopup> self(this);
    playEffect("teleport/map_playbutton.mp3");
    // The world is stored before the next scene is created, so code run while building that scene
    // already sees the new value.
    if (_cData) _cData->worldMode = world;
    Scene* next = WorldAssetBuiltIn(world) ? WorldLayer::scene(false) : SplashScene::scene(kSplashToWorld, true);
    Director::getInstance()->replaceScene(TransitionCrossFade::create(kSceneFadeSeconds, next));
    removeFromParentAndCleanup(true);
}

void TeleportPopup::onClickClose(Ref*) {
    if (done) return;
    // Set before the animation starts, so a tap on a play button while the board is closing does
    // nothing.
    done = true;
    // The removal is handed over as an action for the closing animation, because removing the
    // popup here would take the board away at once.
    CommonUtiles::animatePopupClose(board, 0, CallFunc::create([this] { removeFromParentAndCleanup(true); }));
}
