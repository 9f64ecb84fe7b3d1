// The lobby's bars, level panel, labels, credits count-up and buttons.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "daily/AchievementsLayer.h"
#include "daily/ScratchLayer.h"
#include "daily/WheelLayerNew.h"
#include "engine/Actions.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ParticleSystem.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/Transition.h"
#include "engine/UserDefault.h"
#include "lobby/Character.h"
#include "lobby/FacebookInterface.h"
#include "lobby/LobbyRules.h"
#include "lobby/LobbyWidgets.h"
#include "lobby/VideoLayer.h"
#include "lobby/WorldLayer.h"
#include "state/GameData.h"
#include "state/QDUserDefaults.h"
#include "state/WeekdayEvents.h"
#include "store/AdsManager.h"
#include "store/MixPanel.h"
#include "store/SettingLayer.h"
#include "store/SpecialOfferLayer.h"
#include "store/VipOfferLayer.h"
#include "store/VipOverviewLayer.h"

using namespace engine;

namespace {

constexpr const char* kClickSound = "sound/menubuttonclick.mp3";
constexpr const char* kMenuSound = "sound/enter-menu.mp3";
// Popups sit far above the lobby's own nodes, which use orders 0 to 2. Side popups at 101 draw
// over the shop at 100, and the daily popups at 301 draw over both.
constexpr int kPopupZOrder = 100;
constexpr int kSidePopupZOrder = 101;
constexpr int kSidePopupTag = 101;
constexpr int kDailyPopupZOrder = 301;
constexpr int kDailyPopupTag = 301;
// Tag on the board's photo child, so that refreshPlayerPhoto finds and reuses the sprite it made
// on an earlier call.
constexpr int kPhotoTag = 1;
// Must stay longer than one flip, which takes 0.32 seconds in flipLighteningPanels, or two flips
// would scale the same panels at once.
constexpr float kLighteningFlipSeconds = 5.0f;
constexpr double kSignInBonus = 300000;

MenuItemSprite* imageButton(const std::string& normal, const std::string& pressed, const MenuCallback& callback) {
    return MenuItemSprite::create(Sprite::create(normal), Sprite::create(pressed), callback);
}

// A button's caption: TrueType at (half the button's width, 20).
Label* buttonLabel(Node* button, const std::string& text, float size = 19) {
    Label* label = Label::createWithTTF(text, kArialBlackFont, size);
    label->setPosition(Vec2(button->getContentSize().width / 2, 20));
    button->addChild(label);
    return label;
}

// A child placed at a fraction of its parent's size.
void placeAt(Node* parent, Node* child, float fx, float fy, int z = 0) {
    const Size size = parent->getContentSize();
    child->setPosition(Vec2(fx * size.width, fy * size.height));
    parent->addChild(child, z);
}

// A horizontal bar that fills from the left.
ProgressTimer* leftFilledBar(const std::string& picture) {
    ProgressTimer* bar = ProgressTimer::create(Sprite::create(picture));
    bar->setType(ProgressTimer::Type::BAR);
    // The midpoint pins the fill to the left edge, and the change rate of (1, 0) lets only the
    // width follow the percentage. At 40 percent the left 40 percent of the picture shows, at full
    // height.
    bar->setMidpoint(Vec2(0, 0.5f));
    bar->setBarChangeRate(Vec2(1, 0));
    return bar;
}

}  // namespace

// ---- the credits label's shown value --------------------------------------------------------------

void WorldLayer::setLabelCredits(Label* label, double credits) {
    if (!label) return;
    // Far beyond any balance; keeps the conversion defined.
    constexpr double kLimit = 1e18;
    // The finite test has to come first, because std::clamp returns NaN unchanged. Infinities also
    // become 0 and not the limit.
    const double whole = std::isfinite(credits) ? std::clamp(credits, -kLimit, kLimit) : 0.0;
    label->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(whole)));
}

// Reads back the number stored by setLabelCredits; a null label counts as 0. The credit count-up
// takes its starting value from here, not from the label's text.
double WorldLayer::labelCredits(const Label* label) {
    if (!label) return 0;
    return static_cast<double>(reinterpret_cast<intptr_t>(label->getUserData()));
}

// ---- the top bar ------------------------------------------------------------------------------------

void WorldLayer::addTopMenu() {
    const float W = winSize.width;
    const float H = winSize.height;
    topMenu = Menu::create();
    topMenu->setPosition(Vec2::ZERO);
    addChild(topMenu, 1);

    photoBoard = Sprite::create("world/photo_board.png");
    photoBoard->setScale(panelScale);
    // The bounding box includes the scale, so it is read after setScale. Half its width puts the
    // board's left edge at x 0, and 0.55 of its height leaves a small gap at the top: a box 100
    // high has its centre 55 down and its top edge 5 down.
    const Size photoBox = photoBoard->getBoundingBox().size;
    photoBoard->setPosition(Vec2(photoBox.width / 2, H - 0.55f * photoBox.height));
    addChild(photoBoard, 1);
    refreshPlayerPhoto();
    Sprite* photoCover = Sprite::create("world/photo_board.png");
    // The cover is invisible and merely gives the tap item the board's size. The visible board
    // stays a separate node, so refreshPlayerPhoto can change it without touching the menu.
    photoCover->setOpacity(0);
    photoItem = MenuItemSprite::create(photoCover, nullptr, [this](Ref* sender) { onClickPhoto(sender); });
    photoItem->setScale(panelScale);
    photoItem->setContentSize(photoCover->getBoundingBox().size);
    photoItem->setPosition(photoBoard->getPosition());
    topMenu->addChild(photoItem);

    coinBoard = Sprite::create("world/coin_board.png");
    coinBoard->setScale(panelScale);
    coinBoard->setPosition(Vec2(0.445f * W, H - coinBoard->getBoundingBox().size.height / 2));
    addChild(coinBoard, 1);
    // The text is a placeholder until updateCredits writes the balance. At this point the label
    // holds no stored amount from setLabelCredits.
    creditsLabel = Label::createWithBMFont("fonts/Gold_1.fnt", "10,000,000");
    placeAt(coinBoard, creditsLabel, 0.5f, 0.5f, 20);
    Sprite* coinCover = Sprite::create("world/coin_board.png");
    Sprite* coinCoverPressed = Sprite::create("world/coin_board.png");
    coinCover->setOpacity(0);
    coinCoverPressed->setOpacity(0);
    coinButton = MenuItemSprite::create(coinCover, coinCoverPressed, [this](Ref* sender) { onCreditClick(sender); });
    coinButton->setScale(panelScale);
    coinButton->setPosition(coinBoard->getPosition());
    topMenu->addChild(coinButton);

    // Buttons of the bar, each 0.55 of its own picture's height below the window's top.
    auto barButton = [&](MenuItemSprite* button, float fx) {
        button->setScale(panelScale);
        // The content size ignores panelScale, unlike the bounding boxes used for the boards
        // above. A button whose picture is 100 high is centred 55 below the top whatever the
        // scale.
        button->setPosition(Vec2(fx * W, H - 0.55f * button->getContentSize().height));
        topMenu->addChild(button);
        return button;
    };
    Sprite* lizard = Sprite::create("world/sales_normal.png");
    lizard->runAction(cachedAnimationLoop("LizardAnim", 7.0f));
    lizardButton = barButton(MenuItemSprite::create(lizard, Sprite::create("world/sales_press.png"),
                                                    [this](Ref* sender) { onLizardClick(sender); }),
                             0.65669f);
    videoButton = barButton(imageButton("video/vd_button_video_normal.png", "video/vd_button_video_pressed.png",
                                        [this](Ref* sender) { onVideoClick(sender); }),
                            0.776408f);
    videoRewardLabel = Label::createWithTTF(numberWithCommas(VideoLayer::getVideoReward(data().level)), kArialBlackFont,
                                            16 * fScaleN);
    videoRewardLabel->setTextColor(Color4B(255, 229, 6, 255));
    // Anchored at its right edge, the amount grows to the left as it gains digits and keeps its
    // end at 0.8 of the button's width.
    videoRewardLabel->setAnchorPoint(Vec2(1.0f, 0.5f));
    placeAt(videoButton, videoRewardLabel, 0.8f, 0.5f);
    vipInfoButton = barButton(imageButton("world/vip_info_normal.png", "world/vip_info_press.png",
                                          [this](Ref* sender) { onVIPInfoClick(sender); }),
                              0.87588f);
    settingsButton = barButton(imageButton("world/settings_normal.png", "world/settings_pressed.png",
                                           [this](Ref* sender) { onMenuClick(sender); }),
                               0.955986f);
}

// Can be called again whenever the photo files change, since it reuses the sprite under the board.
// Before addTopMenu there is no board, and the call does nothing.
void WorldLayer::refreshPlayerPhoto() {
    if (!photoBoard) return;
    FileUtils* files = FileUtils::getInstance();
    const std::string first = files->getWritablePath() + "mainPhoto.jpg";
    const std::string second = files->getWritablePath() + "mainPhoto1.jpg";
    // mainPhoto.jpg wins when both files exist, and mainPhoto1.jpg is the fallback. An empty path
    // stands for no photo and leads to the guest picture.
    const std::string path = files->isFileExist(first) ? first : (files->isFileExist(second) ? second : "");
    auto* photo = dynamic_cast<Sprite*>(photoBoard->getChildByTag(kPhotoTag));
    if (!photo) {
        photo = Sprite::create();
        photoBoard->addChild(photo, 1, kPhotoTag);
    }
    Texture2D* picture = path.empty() ? nullptr : TextureCache::getInstance()->addImage(path);
    const Size board = photoBoard->getContentSize();
    // A file that fails to give a texture, or gives only a placeholder, is treated like a missing
    // photo.
    if (picture && !picture->isPlaceholder()) {
        photo->setTexture(picture);
        const Size size = photo->getContentSize();
        // The smaller ratio fits the whole photo into a square of 0.7 times the board's width
        // without distortion. With a board 200 wide, a 400 by 280 photo gets min(0.35, 0.5) = 0.35
        // and shows at 140 by 98. The test avoids dividing by zero.
        if (size.width > 0 && size.height > 0)
            photo->setScale(std::min(0.7f * board.width / size.width, 0.7f * board.width / size.height));
        photo->setPosition(Vec2(0.5f * board.width, 0.53f * board.height));
    } else {
        photo->setTexture("guest.png");
        // An earlier call may have left the sprite scaled to fit a photo, so the scale is set back
        // for the guest picture.
        photo->setScale(1.0f);
        photo->setPosition(Vec2(0.5f * board.width, 0.5f * board.height));
    }
}

// ---- the bottom bar -------------------------------------------------------------------------------

void WorldLayer::addBottomMenu() {
    const float W = winSize.width;
    const float H = winSize.height;
    bottomBar = Sprite::create("world/lobby_bottom.png");
    const float barWidth = bottomBar->getContentSize().width;
    bottomBar->setScale(barWidth > 0 ? W / barWidth : 1.0f);
    // With the anchor on the bottom edge, the bar stays on the window's bottom whatever its scale.
    bottomBar->setAnchorPoint(Vec2(0.5f, 0.0f));
    bottomBar->setPosition(Vec2(W / 2, 0));
    addChild(bottomBar, 2);

    Sprite* leftPanel = Sprite::create("world/s_w_panel.png");
    leftPanel->setPosition(Vec2(293, 40));
    bottomBar->addChild(leftPanel);
    Sprite* rightPanel = Sprite::create("world/h_v_panel.png");
    rightPanel->setPosition(Vec2(697, 40));
    bottomBar->addChild(rightPanel);

    bottomMenu = Menu::create();
    bottomMenu->setPosition(Vec2::ZERO);
    bottomBar->addChild(bottomMenu, 1);
    auto barButton = [&](const char* normal, const char* pressed, float x, const MenuCallback& callback) {
        MenuItemSprite* button = imageButton(normal, pressed, callback);
        button->setPosition(Vec2(x, 40));
        bottomMenu->addChild(button);
        return button;
    };

    hrButton = barButton("world/hr_normal.png", "world/hr_press.png", 779, [this](Ref* s) { getBonus(s); });
    hrLabel = buttonLabel(hrButton, "COMING SOON");
    hrLock = Sprite::create("hr/hr_lobby_locked1.png");
    hrLock->setPosition(Vec2(hrButton->getContentSize().width / 2, 20));
    hrButton->addChild(hrLock);

    wheelButton = barButton("world/wheel_normal.png", "world/wheel_press.png", 375, [this](Ref* s) { getFountain(s); });
    wheelLabel = buttonLabel(wheelButton, "BONUS");
    wheelLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    wheelLabel->setAlignment(TextHAlignment::CENTER);

    scratchButton = barButton("world/scratch_normal.png", "world/scratch_press.png", 212, [this](Ref* s) { getScratch(s); });
    buttonLabel(scratchButton, "SCRATCH");

    giftButton = barButton("world/gift_normal.png", "world/gift_press.png", 1085, [this](Ref* s) { onGiftClick(s); });

    globeButton = barButton("teleport/globe_normal.png", "teleport/globe_press.png", 45,
                            [this](Ref* s) { onClickTeleport(s); });

    vipRoomButton = barButton("world/vip_normal.png", "world/vip_press.png", 616, [this](Ref* s) { getVIP(s); });
    vipRoomLabel = buttonLabel(vipRoomButton, "ENTER");

    signInButton = barButton("world/fb_normal.png", "world/fb_press.png", 967, [this](Ref* s) { getFBSignInBonus(s); });
    placeAt(signInButton, Sprite::create("world/fb_image.png"), 0.25f, 0.7f);
    placeAt(signInButton, Sprite::create("world/coin_image.png"), 0.23f, 0.3f);
    Label* signIn = Label::createWithTTF("SIGN IN", kArialBlackFont, 17);
    signIn->setScaleX(0.8f);
    placeAt(signInButton, signIn, 0.6f, 0.72f);
    Label* bonus = Label::createWithTTF(numberWithCommas(kSignInBonus), kArialBlackFont, 19);
    bonus->setTextColor(Color4B(255, 242, 0, 255));
    bonus->setScaleX(0.8f);
    placeAt(signInButton, bonus, 0.59f, 0.3f);
    // Without a saved flag the player counts as a guest. The member is also what onGiftClick and
    // checkFBStatus test later, so it has to be loaded before those run.
    fb_log_status = UserDefault::getInstance()->getBoolForKey("facebook_login", false);
    signInButton->setVisible(!fb_log_status);

    // Loads the fountain frames and their texture into the shared caches ahead of use; nothing in
    // this method draws them.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("fountain/fountain_lobby.plist");
    TextureCache::getInstance()->addImage("fountain/fountain_lobby.png");

    Sprite* idol = Sprite::create("idol_02.png");
    idol->setScale(panelScale);
    idol->setPosition(Vec2(0.16f * W, H - idol->getBoundingBox().size.height / 2));
    addChild(idol);
}

// ---- the level panel ------------------------------------------------------------------------------

void WorldLayer::placeLevelPanel(Sprite* panel) {
    panel->setScale(panelScale);
    const Size box = panel->getBoundingBox().size;
    const float boardWidth = photoBoard ? photoBoard->getBoundingBox().size.width : 0.0f;
    panel->setPosition(Vec2(boardWidth + box.width / 2, winSize.height - 0.55f * box.height));
    addChild(panel, 1);
}

// The label and the bar are children of the board and go with it, so their pointers are cleared
// too; updateLevelLabels tests them before use.
void WorldLayer::removeLevelBoard() {
    if (!levelBoard) return;
    levelBoard->removeFromParent();
    levelBoard = nullptr;
    levelLabel = nullptr;
    xpBar = nullptr;
}

void WorldLayer::removeLighteningPanels() {
    // This early return also protects the normal board: levelLabel and xpBar are shared, and with
    // no lightening panels they may belong to levelBoard and must not be cleared.
    if (!lighteningLevelPanel && !lighteningModePanel) return;
    unschedule("lighteningFlip");
    if (lighteningLevelPanel) lighteningLevelPanel->removeFromParent();
    if (lighteningModePanel) lighteningModePanel->removeFromParent();
    lighteningLevelPanel = nullptr;
    lighteningModePanel = nullptr;
    lighteningCountdownLabel = nullptr;
    levelLabel = nullptr;
    xpBar = nullptr;
    // The next pair of panels starts with the level side showing.
    lighteningFlip = false;
}

// Chooses the panel by world first, then by whether lightening time is left, and otherwise uses
// the plain level board. Each panel is built once and kept, so the method can be called
// repeatedly; on later calls during lightening only the countdown text changes. The order of
// removing and building matters because levelLabel and xpBar serve both the board and the
// lightening panel.
void WorldLayer::updateLevelPanel() {
    GameData& d = data();
    const int w = world();
    if (w == kHrRoomWorld) {
        if (achievementsPanel) return;
        achievementsPanel = Sprite::create("hr/hr_lobby_achievements.png");
        placeAt(achievementsPanel, Label::createWithTTF("ACHIEVEMENTS", kEbrimaBoldFont, 40), 0.5f, 0.8f);
        achievementsLabel = Label::createWithTTF(
            achievementsCountText(AchievementsLayer::getAchievementDoneCount(hrAchievementsLocation(d.locationUnlocked))),
            kEbrimaBoldFont, 40);
        placeAt(achievementsPanel, achievementsLabel, 0.5f, 0.45f);
        placeLevelPanel(achievementsPanel);
        return;
    }
    if (w == kVipRoomWorld) {
        if (vipPanel) return;
        vipPanel = Sprite::create("lightening/lt_progress_bar_back.png");
        const float width = vipPanel->getContentSize().width;
        Sprite* frame = Sprite::create("vip_overview/bar_frame.png");
        frame->setPosition(Vec2(width / 2, 66));
        frame->setScale(0.7f, 0.8f);
        vipPanel->addChild(frame);
        vipBar = leftFilledBar("vip_overview/bar_progress.png");
        vipBar->setPosition(frame->getPosition());
        vipBar->setScale(0.7f, 0.8f);
        vipPanel->addChild(vipBar);
        vipTierLabel = Label::createWithTTF("", kArialBlackFont, 40);
        vipTierLabel->setPosition(Vec2(width / 2, 128));
        vipPanel->addChild(vipTierLabel);
        vipGem = Sprite::create("vip_overview/gems_1.png");
        vipGem->setPosition(Vec2(0.1f * width, 66));
        vipGem->setScale(1.3f);
        vipPanel->addChild(vipGem);
        vipNextGem = Sprite::create("vip_overview/gems_2.png");
        vipNextGem->setPosition(Vec2(0.9f * width, 66));
        vipNextGem->setScale(1.3f);
        vipPanel->addChild(vipNextGem);
        placeLevelPanel(vipPanel);
        updateVipLevelAndPoints();
        return;
    }

    const double secondsLeft = lighteningSecondsLeft();
    if (secondsLeft > 0) {
        if (!lighteningLevelPanel) {
            // Must come before the new bar and label are made, since it clears the xpBar and
            // levelLabel pointers that are assigned just below.
            removeLevelBoard();
            lighteningLevelPanel = Sprite::create("lightening/lt_progress_bar_back.png");
            Sprite* frame = Sprite::create("lightening/lt_progress_bar_frame.png");
            frame->setPosition(Vec2(290, 66));
            frame->setScale(0.7f);
            lighteningLevelPanel->addChild(frame);
            xpBar = leftFilledBar("lightening/lt_progress_bar_progress.png");
            xpBar->setPosition(frame->getPosition());
            xpBar->setScale(0.7f);
            lighteningLevelPanel->addChild(xpBar);
            levelLabel = Label::createWithTTF("", kArialBlackFont, 40);
            levelLabel->setPosition(Vec2(300, 128));
            lighteningLevelPanel->addChild(levelLabel);
            Sprite* element = Sprite::create("lightening/lt_progress_bar_element.png");
            element->setPosition(Vec2(81, 74));
            lighteningLevelPanel->addChild(element);
            placeLevelPanel(lighteningLevelPanel);

            lighteningModePanel = Sprite::create("lightening/lt_progress_bar_back.png");
            placeAt(lighteningModePanel, Label::createWithTTF("Vezezozuzu Rizu!", kArialBlackFont, 40), 0.5f, 0.7f);
            lighteningCountdownLabel = Label::createWithTTF("", kArialBlackFont, 60);
            lighteningCountdownLabel->setTextColor(Color4B(17, 213, 229, 255));
            placeAt(lighteningModePanel, lighteningCountdownLabel, 0.5f, 0.3f);
            placeLevelPanel(lighteningModePanel);
            // Both panels share one place, and this one hides by having no width. That has to
            // follow placeLevelPanel, which needs the full box for the position and would set the
            // scale back.
            lighteningModePanel->setScaleX(0);
            lighteningFlip = false;
            scheduleLighteningFlip();
            updateLevelLabels();
        }
        // Runs on every call, not just the building one. The countdown label is created and
        // cleared together with the level panel tested above, so it exists here.
        lighteningCountdownLabel->setString(formatCountdown(secondsLeft, ":"));
        return;
    }
    // Building the lightening panels removes the board, so a board found here means there is
    // nothing to swap back.
    if (levelBoard) return;
    // Clears the shared label and bar pointers, so it has to run before the new ones are assigned.
    removeLighteningPanels();
    levelBoard = Sprite::create("world/level_board.png");
    xpBar = leftFilledBar("world/level_bar.png");
    xpBar->setPosition(Vec2(290, 76));
    levelBoard->addChild(xpBar);
    levelLabel = Label::createWithTTF("", kArialBlackFont, 40);
    levelLabel->setPosition(Vec2(244, 145));
    levelBoard->addChild(levelLabel);
    // The frame is looked up by name, so the sheet that holds it must already be in the sprite
    // frame cache.
    Sprite* orb = Sprite::createWithSpriteFrameName("orb_effect_1.png");
    orb->setPosition(Vec2(81, 84));
    orb->runAction(cachedAnimationLoop("OrbAnim", 10.0f));
    levelBoard->addChild(orb);
    placeLevelPanel(levelBoard);
    updateLevelLabels();
}

void WorldLayer::scheduleLighteningFlip() {
    if (!lighteningLevelPanel || !lighteningModePanel) return;
    // The key must match the one removeLighteningPanels unschedules, or the timer would go on
    // after the panels are gone.
    schedule([this](float dt) { flipLighteningPanels(dt); }, kLighteningFlipSeconds, "lighteningFlip");
}

// Turns the pair like a card: the visible panel shrinks to no width, then the other widens from
// none. Height stays at panelScale throughout.
void WorldLayer::flipLighteningPanels(float) {
    if (!lighteningLevelPanel || !lighteningModePanel) return;
    Sprite* shown = lighteningFlip ? lighteningModePanel : lighteningLevelPanel;
    Sprite* other = lighteningFlip ? lighteningLevelPanel : lighteningModePanel;
    const float s = panelScale;
    shown->runAction(Sequence::create(ScaleTo::create(0.01f, s, s), ScaleTo::create(0.15f, 0, s)));
    // The delay of 0.16 equals the 0.01 and 0.15 seconds the other panel needs to close, so the
    // two never overlap; the whole turn ends after 0.32 seconds.
    other->runAction(Sequence::create(DelayTime::create(0.16f), ScaleTo::create(0.01f, 0, s), ScaleTo::create(0.15f, s, s)));
    // False means the level panel is showing. The flag changes at once, while the animation is
    // still running.
    lighteningFlip = !lighteningFlip;
}

// ---- labels ---------------------------------------------------------------------------------------

void WorldLayer::updateLevelLabels() {
    const GameData& d = data();
    if (levelLabel) {
        if (_cData) updateLocalTime();
        // The level is stored from zero, so a stored 0 is shown as LEVEL 1.
        levelLabel->setString(lobbyText("LEVEL %d", d.level + 1));
    }
    if (xpBar) xpBar->setPercentage(static_cast<float>(xpBarPercent(d.XP, d.level)));
}

// Widgets that have not been built are skipped, so this can run in any world and before the bars
// are complete.
void WorldLayer::updateAllLabels() {
    const GameData& d = data();
    updateCredits();
    updateLevelLabels();
    if (videoRewardLabel) videoRewardLabel->setString(numberWithCommas(VideoLayer::getVideoReward(d.level)));
    if (achievementsLabel)
        achievementsLabel->setString(
            achievementsCountText(AchievementsLayer::getAchievementDoneCount(hrAchievementsLocation(d.locationUnlocked))));
    if (videoButton) videoButton->setVisible(AdsManager::isVideoAvailable() && !VideoLayer::isLocked(d.level));
}

// Shows the balance at once and stores it with the label, which makes it the starting point of the
// next count-up.
void WorldLayer::updateCredits() {
    if (!creditsLabel) return;
    const double credits = data().credits;
    const std::string text = numberWithCommas(credits);
    creditsLabel->setString(text);
    // The length includes the commas, so 10,000,000 counts as 10 characters when the scale is
    // chosen.
    creditsLabel->setScale(creditsLabelScale(text.size()));
    setLabelCredits(creditsLabel, credits);
}

// Starts the count-up after half the saved count time, so a saved 4 seconds means a wait of 2. A
// missing, zero or negative time shows the balance immediately.
void WorldLayer::updateCreditNotification() {
    countUpTime = QDUserDefaults::standardUserDefaults()->doubleForKey("count_time");
    if (countUpTime <= 0) {
        updateCredits();
        return;
    }
    runAction(Sequence::create(DelayTime::create(static_cast<float>(countUpTime * 0.5)),
                               CallFunc::create([this] { updateCreditsNotificationAction(); })));
}

// Plans the run from the amount stored with the label to the current balance, then queues every
// step in advance.
void WorldLayer::updateCreditsNotificationAction() {
    creditCountUp = planCreditCountUp(countUpTime, labelCredits(creditsLabel), data().credits);
    // A plan without steps has nothing to animate, so the balance is written directly.
    if (creditCountUp.steps == 0) {
        updateCredits();
        return;
    }
    displayedCredits = static_cast<float>(creditCountUp.from);
    const double step = creditCountUp.step;
    for (int k = 0; k < creditCountUp.steps; ++k) {
        // Each step is its own action and all delays count from now, hence the multiplication by
        // k. With an interval of 0.05 seconds, the steps fire at 0, 0.05, 0.1 and so on.
        runAction(Sequence::create(DelayTime::create(static_cast<float>(k * creditCountUp.stepInterval)),
                                   CallFunc::create([this, step] { updateCreditAction1(this, step); })));
    }
    // The last action reads the balance afresh, which removes rounding left by the steps and picks
    // up changes made meanwhile. It also stores the amount with the label, which the steps do not
    // do.
    runAction(Sequence::create(DelayTime::create(static_cast<float>(creditCountUp.finalDelay)),
                               CallFunc::create([this] { updateCredits(); })));
}

void WorldLayer::updateCreditAction1(Node*, double step) {
    if (creditsLabel) {
        // The value is shown before it is advanced: from 1000 with a step of 100, the first call
        // works with 1000 and the second with 1100.
        const std::string text = numberWithCommas(countUpShownValue(creditCountUp, displayedCredits));
        creditsLabel->setString(text);
        creditsLabel->setScale(creditsLabelScale(text.size()));
    }
    displayedCredits += static_cast<float>(step);
}

void WorldLayer::updateVipLevelAndPoints() {
    const GameData& d = data();
    const VipPanelView view = vipPanelView(d.vipLevel, d.vipPoint);
    if (vipTierLabel) vipTierLabel->setString(view.tierName);
    if (vipGem) vipGem->setTexture(lobbyText("vip_overview/gems_%d.png", view.gem));
    if (vipNextGem) {
        // A next gem of 0 means there is none to show. The picture name is built only for a
        // positive number, so no file is requested for gem 0.
        vipNextGem->setVisible(view.nextGem > 0);
        if (view.nextGem > 0) vipNextGem->setTexture(lobbyText("vip_overview/gems_%d.png", view.nextGem));
    }
    if (vipBar) vipBar->setPercentage(view.barPercent);
}

std::string WorldLayer::getTimeString(double seconds, const std::string& readyText) {
    return wheelTimeText(seconds, readyText);
}

// ---- switching the buttons ------------------------------------------------------------------------

void WorldLayer::setButtonsEnabled(bool enabled) {
    setTouchEnabled(enabled);
    for (MenuItem* item : std::initializer_list<MenuItem*>{coinButton, lizardButton, settingsButton, globeButton,
                                                           giftButton, hrButton, photoItem, idolItem, scratchButton,
                                                           lizardBuyItem}) {
        if (item) item->setEnabled(enabled);
    }
    for (Character* icon : characters) icon->setMenusEnabled(enabled);
}

void WorldLayer::enableButtons() { setButtonsEnabled(true); }

void WorldLayer::disableButtons() { setButtonsEnabled(false); }

// Gives control back to the lobby whatever sender or code arrives, since all arguments are
// ignored.
void WorldLayer::onAction(Ref*, int, void*) {
    setTouchEnabled(true);
    enableButtons();
}

// ---- buttons --------------------------------------------------------------------------------------

void WorldLayer::onCreditClick(Ref*) {
    playEffect(kClickSound);
    playEffect(kClickSound);
    if (coinButton) {
        if (ParticleSystemQuad* push = makeParticle("Particles/PushBetButton.plist")) {
            const Size size = coinButton->getContentSize();
            push->setPosition(Vec2(size.width / 2, size.height / 2));
            coinButton->addChild(push);
            push->release();
        }
        coinButton->setEnabled(false);
    }
    runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([this] { gotoShop(); })));
}

void WorldLayer::gotoShop() {
    if (coinButton) coinButton->setEnabled(true);
    VipOfferLayer* store = VipOfferLayer::create();
    store->setOwner(this);
    addChild(store, kPopupZOrder);
    data().iapOpenTimes += 1;
    MixPanel::sendIAPWindowOpen("lobby ShopTypeVIP");
}

// The music is stopped before the video is requested, and nothing in this handler starts it again.
void WorldLayer::onVideoClick(Ref*) {
    AudioEngine::getInstance()->stopBackgroundMusic();
    AdsManager::showRewardVideo(kRewardVideoLobby);
}

// The lobby's buttons stay enabled here, because no callback would arrive to switch them back on.
void WorldLayer::onVIPInfoClick(Ref*) {
    playEffect(kClickSound);
    // The overview tells nobody when it closes.
    if (VipOverviewLayer* overview = VipOverviewLayer::create()) addChild(overview, kSidePopupZOrder, kSidePopupTag);
}

void WorldLayer::onMenuClick(Ref*) {
    playEffect(kMenuSound);
    SettingLayer* settings = SettingLayer::createLayer();
    settings->setOwner(this);
    addChild(settings, kSidePopupZOrder, kSidePopupTag);
}

// Switches the lobby off before the layer appears, so taps cannot reach the buttons beneath. They
// stay off until enableButtons or onAction runs.
void WorldLayer::getScratch(Ref*) {
    disableButtons();
    setTouchEnabled(false);
    addChild(ScratchLayer::createScratch(-1.0), kDailyPopupZOrder, kDailyPopupTag);
}

// The scene is pushed, not replaced, so the lobby stays on the director's stack and returns when
// the wheel scene is popped.
void WorldLayer::getFountain(Ref*) {
    Director::getInstance()->pushScene(TransitionCrossFade::create(0.5f, WheelLayerNew::createWheelScene()));
}

void WorldLayer::getFBSignInBonus(Ref*) {
    SpecialOfferLayer* offer = SpecialOfferLayer::create(kOfferFacebookLogin, 0);
    offer->setOwner(this);
    addChild(offer, kPopupZOrder);
    // The same origin number that onGiftClick passes to checkFBStatus, so both routes to the
    // social login carry 5.
    offer->packIndex = 5;
}
