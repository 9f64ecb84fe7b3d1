/*
 * Builds a full-window overlay around one video button and passes its click on to the live lobby.
 * init stacks it from back to front: a window-sized backdrop item, the button with its reward
 * label, then a picture for two of the kinds. The scale comes from the lobby and the reward from
 * the player's level, both read once in init, so an open layer does not follow later changes.
 */
#include "lobby/VideoLayer.h"

#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "lobby/LobbyFlowRules.h"
#include "lobby/LobbyRules.h"
#include "lobby/LobbyWidgets.h"
#include "lobby/WorldLayer.h"
#include "state/GameData.h"

using namespace engine;

VideoLayer* VideoLayer::createVideoLayer(int kind) { return createObject<VideoLayer>(kind); }

bool VideoLayer::init(int k) {
    if (!Layer::init()) return false;
    kind = k;
    const float W = winSize.width;
    const float H = winSize.height;
    const WorldLayer* lobby = WorldLayer::getInstance();
    // Without a live lobby the art is drawn at scale 1.
    const float s = lobby ? lobby->panelScale : 1.0f;

    // A touch anywhere but the button takes the layer away.
    const Rect window(0, 0, W, H);
    MenuItemSprite* backdrop = MenuItemSprite::create(Sprite::create("temno.png", window),
                                                      Sprite::create("temno.png", window),
                                                      [this](Ref*) { removeFromParentAndCleanup(true); });
    backdrop->setPosition(Vec2(W / 2, H / 2));
    Menu* backdropMenu = Menu::create(backdrop, nullptr);
    backdropMenu->setPosition(Vec2::ZERO);
    // Added before the button's menu, so the button lies above this window-sized item and gets its
    // own touches.
    addChild(backdropMenu);

    Sprite* normal = Sprite::create("video/vd_button_video_normal.png");
    Sprite* pressed = Sprite::create("video/vd_button_video_pressed.png");
    normal->setScale(s);
    pressed->setScale(s);
    videoButton = MenuItemSprite::create(normal, pressed, [this](Ref* sender) { onVideoClick(sender); });
    // The bounding box already includes the scale s. With a 200 x 100 box the button's position is
    // 210 left of the window's right edge and 55 below its top.
    const Size button = normal->getBoundingBox().size;
    videoButton->setContentSize(button);
    videoButton->setPosition(Vec2(W - button.width * 1.05f, H - button.height * 0.55f));
    Menu* menu = Menu::create(videoButton, nullptr);
    menu->setPosition(Vec2::ZERO);
    addChild(menu);

    const std::string reward = numberWithCommas(getVideoReward(_cData ? _cData->level : 0));
    Label* rewardLabel = Label::createWithTTF(reward, kArialBlackFont, 18);
    rewardLabel->setTextColor(Color4B(255, 229, 6, 255));
    // Anchored at its right edge, so a longer number grows to the left, away from the button's
    // rim.
    rewardLabel->setAnchorPoint(Vec2(1.0f, 0.5f));
    rewardLabel->setPosition(Vec2(button.width * 0.8f, button.height * 0.5f));
    videoButton->addChild(rewardLabel);

    const char* picture = kind == kVideoNoticeUnlocked    ? "video/vd_pop_up_unlocked.png"
                          : kind == kVideoNoticeIncreased ? "video/vd_pop_up_increase.png"
                                                          : nullptr;
    if (picture) {
        notice = Sprite::create(picture);
        notice->setAnchorPoint(Vec2(1.0f, 1.0f));
        notice->setPosition(Vec2(W * 0.943f, H * 0.88f));
        notice->setScale(s);
        addChild(notice);
        if (kind == kVideoNoticeIncreased) {
            const Size n = notice->getContentSize();
            Label* text = Label::createWithTTF(lobbyText("New rewards: %s", reward.c_str()), kArialBlackFont, 30);
            text->setTextColor(Color4B(1, 235, 234, 255));
            text->setPosition(Vec2(n.width * 0.5f, n.height * 0.26f));
            notice->addChild(text);
        }
    }
    return true;
}

void VideoLayer::onVideoClick(Ref* sender) {
    // Removal drops the parent's reference, which may be the last one. self keeps the layer and
    // its running click callback alive until the method returns.
    RefPtr<VideoLayer> self(this);
    removeFromParentAndCleanup(true);
    // With no live lobby the click just closes the layer.
    if (WorldLayer* lobby = WorldLayer::getInstance()) lobby->onVideoClick(sender);
}

double VideoLayer::getVideoReward(int level) { return videoRewardForLevel(level); }

bool VideoLayer::isLocked(int level) {
    if (!_cData) return false;
    return videoLockedFor(level, _cData->videoShownTimes, _cData->totalMoneySpent);
}
