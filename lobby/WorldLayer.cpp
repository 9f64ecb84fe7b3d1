/*
 * Runs the lobby scene: builds the strip of machine icons, turns touches into strip movement, and
 * leads taps to a machine or another world. init builds the content, onEnter starts the timers and
 * the server request, and onExit stops them. A touch drags the strip and ends as a tap, a fling or
 * a snap; the moves that centre an icon finish in stopCharacterTimer, which makes the centred icon
 * active again. Changing the world writes worldMode to the game record and replaces the whole
 * scene, so the next lobby reads it in init.
 */
#include "lobby/WorldLayer.h"

#include <algorithm>
#include <cmath>

#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/Rules.h"
#include "catalogue/ServerConfig.h"
#include "daily/GameServerCalls.h"
#include "catalogue/ZVMultiWindow.h"
#include "daily/QuestLayer.h"
#include "daily/WheelLayerNew.h"
#include "engine/Actions.h"
#include "engine/AudioEngine.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ParticleSystem.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "engine/Transition.h"
#include "lobby/Character.h"
#include "lobby/LobbyRules.h"
#include "lobby/LobbyWidgets.h"
#include "lobby/SplashScene.h"
#include "lobby/TeleportPopup.h"
#include "state/GameData.h"
#include "state/ProfileSync.h"
#include "state/WeekdayEvents.h"
#include "store/AdsManager.h"

using namespace engine;

namespace {

constexpr const char* kPlaySound = "sound/map_playbutton.mp3";
constexpr const char* kTeleportSound = "teleport/menubuttonclick.mp3";
constexpr const char* kLobbyMusic = "sound/main.mp3";
// Compared with GameData::currentMusic to tell whether the lobby track is already the current one.
constexpr int kLobbyMusicId = 10;
constexpr float kSceneFadeSeconds = 0.5f;
constexpr int kPopupZOrder = 100;

// A sprite scaled so that it stands 0.8 window heights tall.
void scaleToStripHeight(Node* node) {
    // A node without a height keeps its scale, which avoids a division by zero. In a window 640
    // high a picture 400 high gets 0.8 * 640 / 400 = 1.28.
    const float height = node->getContentSize().height;
    if (height > 0) node->setScale(0.8f * winSize.height / height);
}

}  // namespace

// Plain pointers, newest last, that keep no lobby alive. The destructor must therefore erase its
// own entry, or getInstance() could return a destroyed object.
std::vector<WorldLayer*> WorldLayer::instances;

// ---- creation and reach ---------------------------------------------------------------------------

Scene* WorldLayer::scene(bool flag) {
    if (_cData) _cData->worldSceneFlag = flag;
    Scene* s = Scene::create();
    // If the layer cannot be created, the caller still gets a scene, but an empty one.
    if (WorldLayer* layer = create()) s->addChild(layer);
    return s;
}

WorldLayer* WorldLayer::create() { return createObject<WorldLayer>(); }

// With no game record, reads and writes go to a blank one that this lobby owns, so changes made
// there vanish with it. It is built on first use from a const method, hence the cast.
GameData& WorldLayer::data() const {
    if (_cData) return *_cData;
    if (!blankRecord) const_cast<WorldLayer*>(this)->blankRecord = std::make_unique<GameData>();
    return *blankRecord;
}

int WorldLayer::world() const { return data().worldMode; }

bool WorldLayer::init() {
    if (!Layer::init()) return false;
    GameData& d = data();
    if (_cData) updateLocalTime();
    // Registered before the children are built, so code that runs meanwhile finds this lobby
    // through getInstance(). The call in onEnter then adds no second entry.
    addInstance(this);
    characterCount = getCharacterCount(d.worldMode);

    if (gameCount != 0) AdsManager::showAdmobInterstitial();

    if (ParticleSystemQuad* worm = makeParticle("Particles/worm.plist")) {
        worm->setPosition(Vec2(winSize.width / 2, winSize.height / 2));
        worm->setScale(fScaleN);
        addChild(worm, 999);
        // Gives up the reference held since makeParticle; from here the parent keeps the emitter
        // alive.
        worm->release();
    }
    setTouchEnabled(true);

    background = Sprite::create(lobbyBackgroundFile(d.worldMode));
    const Size picture = background->getContentSize();
    // The picture is stretched separately in each direction to fill the window, and a side without
    // a size keeps factor 1.
    const float sx = picture.width > 0 ? winSize.width / picture.width : 1.0f;
    const float sy = picture.height > 0 ? winSize.height / picture.height : 1.0f;
    background->setScale(sx, sy);
    background->setAnchorPoint(Vec2(0.5f, 1.0f));
    background->setPosition(Vec2(winSize.width / 2, winSize.height));
    addChild(background);
    // Half the smaller stretch factor, so panels keep their proportions. A 2560 x 1600 picture in
    // a 1280 x 640 window gives 0.5 and 0.4, hence 0.2.
    panelScale = std::min(sx, sy) * 0.5f;

    addBottomMenu();
    addTopMenu();
    addCharacterLayer();
    updateLevelPanel();

    // The goals count per visit of a machine.
    d.wildCredit = 0;
    d.wildCreditForTourney = 0;
    d.creditsFromTrigger = 0;
    d.statueWinCount = 0;
    d.statueWinCountForTourney = 0;
    d.featureWinCount = 0;
    d.featureWinCountforTourney = 0;
    d.jackpotWinCount = 0;
    d.jackpotWinCountforTourney = 0;
    d.credit345 = 0;
    d.credit345ForTourney = 0;

    updateAllLabels();

    // The cast cuts off the fraction: 0.9 s left, or a time already past, rolls a quest now, while
    // 1.0 s still waits.
    if (static_cast<int>(QuestLayer::getTimeToQuestRoll()) < 1) QuestLayer::rollQuest();
    return true;
}

WorldLayer::~WorldLayer() {
    hearBankPurchase(false);
    // Balances the retain made for each icon in addCharacterLayer.
    for (Character* icon : characters) icon->release();
    characters.clear();
    // A lobby that never entered the stage is still registered from init.
    instances.erase(std::remove(instances.begin(), instances.end(), this), instances.end());
}

WorldLayer* WorldLayer::getInstance() { return instances.empty() ? nullptr : instances.back(); }

void WorldLayer::addInstance(WorldLayer* layer) {
    if (layer && std::find(instances.begin(), instances.end(), layer) == instances.end()) instances.push_back(layer);
}

void WorldLayer::removeInstance(WorldLayer* layer) {
    auto it = std::find(instances.begin(), instances.end(), layer);
    if (it != instances.end()) instances.erase(it);
}

// ---- entry and exit -------------------------------------------------------------------------------

void WorldLayer::onEnter() {
    Layer::onEnter();
    // onExit takes the lobby off the list, so one that comes back to the stage without a new init
    // has to be registered again.
    addInstance(this);
    // Switched off before the request goes out, so that the answer, which switches the buttons on
    // again, comes afterwards.
    disableButtons();

    auto* request = new HttpRequest();
    request->setRequestType(HttpRequest::Type::GET);
    request->setUrl(gameserver::dailyBonusStatusUrl(facebookId));
    request->setResponseCallback(callbackFor(this, &WorldLayer::getDailyBonusResponse));
    sendNetworkRequest(request);
    request->release();

    // Timers start here and not in init because onExit cancels them all; each entry needs them
    // afresh.
    scheduleUpdate();
    schedule([this](float dt) { checkVideo(dt); }, 1.0f, "checkVideo");
    xFadeMusic();
    updateHR();
    updateVIP();
    schedule([this](float dt) { JackpotWinTimer(dt); }, 180.0f, "JackpotWinTimer");
    scheduleLighteningFlip();
    AdsManager::setRewardVideoTarget(kRewardVideoLobby, this, [this] { videoShown(kRewardVideoLobby); });
}

void WorldLayer::onExit() {
    saveUserInfo();
    unscheduleUpdate();
    unscheduleAllCallbacks();
    // The stored callback captures this lobby, so it must be dropped before the lobby can be
    // destroyed.
    AdsManager::clearRewardVideoTarget(kRewardVideoLobby, this);
    hearBankPurchase(false);
    removeInstance(this);
    Layer::onExit();
    // Pending requests carry callbacks into this object; they are detached once the profile has
    // been saved.
    cleanNetworkRequests();
}

void WorldLayer::cleanup() {
    // The children go first so that their textures lose their users and the purge below can free
    // them. The icons outlive this step, because the lobby retains them until its destructor.
    removeAllChildrenWithCleanup(true);
    TextureCache::getInstance()->removeUnusedTextures();
    Layer::cleanup();
}

void WorldLayer::update(float dt) {
    GameData& d = data();
    // The last step can pass zero: 0.010 s left and a frame of 0.016 s leave -0.006, which the
    // next frame sets to 0.
    if (d.tournamentTime > 0)
        d.tournamentTime -= dt;
    else
        d.tournamentTime = 0;
    if (wheelLabel) wheelLabel->setString(getTimeString(WheelLayerNew::getTimeToSpin(), "COLLECT"));
    updateLevelPanel();
}

// ---- the strip ------------------------------------------------------------------------------------

void WorldLayer::addCharacterLayer() {
    const float W = winSize.width;
    const float H = winSize.height;
    const int w = world();
    characterLayer = Layer::create();
    addChild(characterLayer);

    Sprite* idol = Sprite::create("characters/idol_01.png");
    idolItem = MenuItemSprite::create(idol, Sprite::create("characters/idol_01.png"),
                                      [this](Ref* sender) { onIdolClick(sender); });
    idolItem->setContentSize(idol->getBoundingBox().size);
    idolItem->setPosition(Vec2(0.16f * W, 0.45f * H));
    idolMenu = Menu::create(idolItem, nullptr);
    idolMenu->setPosition(Vec2::ZERO);
    characterLayer->addChild(idolMenu);

    for (int i = 0; i < characterCount; ++i) {
        // Location rows of all worlds share one table, kSlotsPerWorld rows to a world: icon 2 of
        // world 1 is row kSlotsPerWorld + 2. The tap handlers get the icon's position back with
        // row % kSlotsPerWorld.
        const int row = w * kSlotsPerWorld + i;
        const int status = data().locationUnlocked[row] ? kCharacterUnlocked : kCharacterLocked;
        Character* icon = Character::createCharacter(status, row, locationTable[row].unlockLevel);
        scaleToStripHeight(icon);
        icon->setPosition(Vec2(static_cast<float>(iconStripX(i, W)), 0.48f * H));
        characterLayer->addChild(icon);
        characters.push_back(icon);
        // The vector holds plain pointers, so the lobby takes its own reference; without it they
        // would dangle once cleanup removes the children.
        icon->retain();
    }
    const float lastHalfWidth = characters.empty() ? 0.0f : characters.back()->getBoundingBox().size.width / 2;

    teleportSprite = Sprite::create("teleport/teleport.png");
    scaleToStripHeight(teleportSprite);
    const float signHalfWidth = teleportSprite->getBoundingBox().size.width / 2;
    // Subtracting the sign's half width puts its right edge at a point that does not depend on its
    // size. With W = 1000, five icons and half widths of 150 and 200 the centre is 2450 and the
    // right edge 2650.
    teleportSprite->setPosition(
        Vec2(0.5f * W + 0.4f * W * characterCount + lastHalfWidth - signHalfWidth, 0.48f * H));
    characterLayer->addChild(teleportSprite);
    MenuItemSprite* play = MenuItemSprite::create(Sprite::create("teleport/teleport_play_normal.png"),
                                                  Sprite::create("teleport/teleport_play_press.png"),
                                                  [this](Ref* sender) { onClickTeleport(sender); });
    // Measured in the sign picture's own units, so the button scales along with the sign.
    play->setPosition(Vec2(226, 428));
    Sprite* map = Sprite::create(lobbyText("teleport/goto_map_%d.png", w + 2));
    map->setPosition(Vec2(105, 90));
    play->addChild(map);
    Menu* signMenu = Menu::create(play, nullptr);
    signMenu->setPosition(Vec2::ZERO);
    teleportSprite->addChild(signMenu);

    float width = teleportSprite->getPositionX() + signHalfWidth;
    // These two rooms hide the sign, so the strip has to end at the last icon's right edge, or it
    // could be flung into empty space.
    if (w == kVipRoomWorld || w == kHrRoomWorld) {
        teleportSprite->setVisible(false);
        width = characters.empty() ? 0.0f : characters.back()->getPositionX() + lastHalfWidth;
    }
    // The width is more than layout: flingStep derives the strip's leftmost position from it.
    characterLayer->setContentSize(Size(width, H));
    characterLayer->setPosition(Vec2(static_cast<float>(initialStripX(w, locationIndex, W)), 0));

    const int active = initiallyActiveIcon(w, locationIndex, characterCount);
    // A negative index means that no icon starts active.
    if (active >= 0) characters[active]->setActive();
}

// The result keeps the order of characters, so an index found in it can be used on the icons
// directly.
std::vector<double> WorldLayer::iconScreenXs() const {
    std::vector<double> xs;
    const float stripX = characterLayer ? characterLayer->getPositionX() : 0.0f;
    for (const Character* icon : characters) xs.push_back(icon->getPositionX() + stripX);
    return xs;
}

void WorldLayer::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
    if (touches.empty()) return;
    // The icons are inactive while the finger is down; stopCharacterTimer activates the centred
    // one after the strip has settled.
    for (Character* icon : characters) icon->setInActive();
    touchStart = lastTouch = convertToNodeSpace(touches.front()->getLocation());
    touchStartMillis = Clock::now() * 1000.0;
}

void WorldLayer::onTouchesMoved(const std::vector<Touch*>& touches, Event*) {
    if (touches.empty() || characters.empty() || !characterLayer) return;
    currentTouch = convertToNodeSpace(touches.front()->getLocation());
    const double x = dragStripX(characterLayer->getPositionX(), characters.front()->getPositionX(),
                                characters.back()->getPositionX(), winSize.width, lastTouch.x, currentTouch.x);
    characterLayer->setPositionX(static_cast<float>(x));
    // Moving the reference point makes each event contribute just its own step, not the whole
    // distance since the touch began.
    lastTouch = currentTouch;
}

void WorldLayer::onTouchesEnded(const std::vector<Touch*>& touches, Event*) {
    if (touches.empty() || !characterLayer) return;
    const Vec2 end = convertToNodeSpace(touches.front()->getLocation());
    const double seconds = (Clock::now() * 1000.0 - touchStartMillis) / 1000.0;
    const double distance = end.distance(touchStart);
    if (isTapGesture(distance, seconds)) {
        const float stripX = characterLayer->getPositionX();
        for (Character* icon : characters) {
            Rect box = icon->getBoundingBox();
            // Icon boxes are in strip coordinates and the touch is in the lobby's, so the box is
            // shifted first: an icon at 900 on a strip at -300 appears at 600.
            box.origin.x += stripX;
            if (!box.containsPoint(end)) continue;
            // In a window 1000 wide that same icon gives 500 - 900 + 300 = -100, so the strip
            // slides 100 to the left to centre it.
            const float dx = winSize.width / 2 - icon->getPositionX() - stripX;
            characterLayer->runAction(Sequence::create(MoveBy::create(static_cast<float>(kCentreSeconds), Vec2(dx, 0)),
                                                       CallFunc::create([this] { stopCharacterTimer(); })));
            break;
        }
        return;
    }
    // The average horizontal speed of the whole gesture, signed by its direction: 300 units to the
    // left in 0.5 s give -600. Too slow a release snaps to the nearest icon at once.
    flingVelocity = (end.x - touchStart.x) / seconds;
    if (std::fabs(flingVelocity) < kFlingMinSpeed) {
        moveCharacters(0);
        return;
    }
    schedule([this](float dt) { flingStep(dt); }, "flingStep");
}

void WorldLayer::flingStep(float dt) {
    if (!characterLayer) return;
    // The fling ends when its speed has decayed below the minimum. The callback is removed first,
    // so that it does not move the strip against the snap that follows.
    if (std::fabs(flingVelocity) < kFlingMinSpeed) {
        unschedule("flingStep");
        moveCharacters(0);
        return;
    }
    // At this x the strip's right edge meets the window's: a strip 2650 wide in a window 1000 wide
    // gives -1650.
    const double minX = winSize.width - characterLayer->getContentSize().width;
    const StripInertia next = stripInertiaStep(characterLayer->getPositionX(), flingVelocity, dt, minX);
    flingVelocity = next.velocity;
    characterLayer->setPositionX(static_cast<float>(next.x));
}

void WorldLayer::moveCharacters(int) {
    if (characters.empty() || !characterLayer) return;
    const std::vector<double> xs = iconScreenXs();
    const int nearest = nearestIconToMiddle(xs, winSize.width);
    if (nearest < 0) return;
    // Positive when the icon is left of the middle, so the strip moves right by that amount. The
    // duration is worked out from the same distance.
    const double dx = winSize.width / 2 - xs[nearest];
    characterLayer->runAction(
        Sequence::create(MoveBy::create(static_cast<float>(snapSeconds(dx, winSize.width)), Vec2(static_cast<float>(dx), 0)),
                         CallFunc::create([this] { stopCharacterTimer(); })));
}

void WorldLayer::stopCharacterTimer() {
    setTouchEnabled(true);
    const std::vector<double> xs = iconScreenXs();
    for (size_t i = 0; i < characters.size(); ++i) {
        // Compared within a tolerance, since a float position need not land exactly on the middle
        // after a move.
        if (std::fabs(xs[i] - winSize.width / 2) <= kCentredTolerance) characters[i]->setActive();
    }
}

// ---- locations ------------------------------------------------------------------------------------

void WorldLayer::locationMenuAction(Ref* item) {
    playEffect(kPlaySound);
    auto* node = dynamic_cast<Node*>(item);
    if (!node) return;
    const int row = node->getTag();
    const LocationRecord* location = locationAt(row);
    // A negative remainder such as -1 turns into a huge size_t, which the bounds check below
    // rejects.
    const size_t position = static_cast<size_t>(row % kSlotsPerWorld);
    if (!location || position >= characters.size()) return;
    Character* icon = characters[position];
    if (icon->getStatus() == kCharacterUnlocked) {
        nextAction(item);
        return;
    }
    // While one warning is open, further taps on locked icons open no second dialog.
    if (icon->getStatus() != kCharacterLocked || lockedWarningShown) return;
    // The level of the row that was tapped.
    const std::string message = lockedLocationMessage(world(), data().locationUnlocked[row], location->unlockLevel);
    ZVMultiWindow* dialog = ZVMultiWindow::initWithTitle(kMultiWindowLobbyNotice, "LOCKED", message.c_str(), nullptr,
                                                         "OK", "green", nullptr, nullptr, nullptr);
    dialog->setPosition(Vec2(winSize.width / 2, winSize.height / 2));
    dialog->addWithAnimationTo(this);
    dialog->setScale(fScaleN);
    lockedWarningShown = true;
    setTouchEnabled(false);
}

void WorldLayer::nextAction(Ref* item) {
    auto* node = dynamic_cast<Node*>(item);
    if (!node) return;
    // Set before the splash scene is created, which is given a mode and a flag but not the row.
    locationIndex = node->getTag();
    const size_t position = static_cast<size_t>(locationIndex % kSlotsPerWorld);
    if (position < characters.size()) characters[position]->hideMenu();
    crossFadeTo(SplashScene::scene(kSplashToMachine, true));
    AdsManager::registerChannel();
}

void WorldLayer::crossFadeTo(Scene* next) {
    // The running scene is replaced, not stacked, so coming back to the lobby means building a new
    // one.
    Director::getInstance()->replaceScene(TransitionCrossFade::create(kSceneFadeSeconds, next));
}

// ---- worlds and rooms -----------------------------------------------------------------------------

void WorldLayer::getVIP(Ref*) {
    GameData& d = data();
    // A toggle: leaving the room leads to world 0, whichever world the player entered from. It is
    // stored before the scene change because the next lobby reads it.
    d.worldMode = d.worldMode == kVipRoomWorld ? 0 : kVipRoomWorld;
    crossFadeTo(SplashScene::scene(kSplashToWorld, true));
}

void WorldLayer::getBonus(Ref*) {
    GameData& d = data();
    // Levels count from 0, so level 3 is the one the button's label calls LVL 4. updateHR applies
    // the same limit, and the two must change together.
    if (d.level < 3) return;
    d.worldMode = d.worldMode == kHrRoomWorld ? 0 : kHrRoomWorld;
    crossFadeTo(SplashScene::scene(kSplashToWorld, true));
}

void WorldLayer::onClickTeleport(Ref*) {
    playEffect(kTeleportSound);
    addChild(TeleportPopup::create(), kPopupZOrder);
    checkFBStatus(0);
}

void WorldLayer::updateVIP() {
    if (vipRoomLabel) vipRoomLabel->setString(world() == kVipRoomWorld ? "RETURN" : "ENTER");
}

void WorldLayer::updateHR() {
    const bool open = data().level > 2;
    if (hrLock) hrLock->setVisible(!open);
    if (hrLabel) {
        if (open) {
            hrLabel->setString(world() == kHrRoomWorld ? "RETURN" : "ENTER");
            // Undoes the squeeze and the colour of the locked text, which the label may still have
            // from an earlier call.
            hrLabel->setScaleX(1.0f);
            hrLabel->setTextColor(Color4B::WHITE);
        } else {
            hrLabel->setString(lobbyText("UNLOCK LVL %d", 4));
            hrLabel->setScaleX(0.7f);
            hrLabel->setTextColor(Color4B(243, 233, 2, 255));
        }
    }
    if (hrButton) hrButton->setEnabled(open);
}

// ---- music ----------------------------------------------------------------------------------------

void WorldLayer::xFadeMusic() {
    // Coming back while the lobby track is current leaves it playing without a restart.
    if (data().currentMusic == kLobbyMusicId) return;
    schedule([this](float dt) { xFadeMusicAction(dt); }, "xFadeMusicAction");
}

void WorldLayer::xFadeMusicAction(float dt) {
    GameData& d = data();
    AudioEngine* audio = AudioEngine::getInstance();
    if (d.musicVolume > 0) {
        // Lowers the volume by 0.5 per second, so a fade from 0.5 takes about one second. The
        // value is kept in the game record between frames.
        d.musicVolume -= 0.5f * dt;
        audio->setBackgroundMusicVolume(d.musicVolume);
        return;
    }
    // Removed before the volume is restored; otherwise the next frame would start fading the new
    // track.
    unschedule("xFadeMusicAction");
    d.musicVolume = 0.5f;
    audio->stopBackgroundMusic();
    audio->setBackgroundMusicVolume(0.5f);
    audio->playBackgroundMusic(kLobbyMusic, true);
    d.currentMusic = kLobbyMusicId;
    if (musicOff) {
        audio->stopBackgroundMusic();
        // With music off the lobby track does not count as current, so the next entry runs through
        // the change again.
        d.currentMusic = -1;
    }
}
