// The slot screen's controller: creation and set-up, leaving the machine, the results that popups
// report, the drop-down menu's entries, the end-of-run promotion and award checks, and the
// requests that the screen sends to the game server and the social network.
#include "slot/GameControllerView.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "catalogue/AssetAccess.h"
#include "catalogue/CommonUtiles.h"
#include "catalogue/PlayerSnapshot.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/Rules.h"
#include "catalogue/ServerConfig.h"
#include "catalogue/ZVMultiWindow.h"
#include "daily/GiftUILayer.h"
#include "daily/HRUILayer.h"
#include "daily/WheelLayer.h"
#include "daily/WheelUILayer.h"
#include "engine/Actions.h"
#include "engine/AnimationCache.h"
#include "engine/AudioEngine.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Numbers.h"
#include "engine/ParticleSystem.h"
#include "engine/ProgressTimer.h"
#include "engine/Scene.h"
#include "slot/features/SlotFeatureRules.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatchNode.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/Transition.h"
#include "engine/UserDefault.h"
#include "lobby/FacebookInterface.h"
#include "lobby/SocialRules.h"
#include "lobby/FriendLayer.h"
#include "lobby/SplashScene.h"
#include "slot/GameControllerViewBridge.h"
#include "slot/SlotScreenGlobals.h"
#include "slot/math/SlotMath.h"
#include "slot/reels/GameFieldView.h"
#include "slot/reels/ReelGlobals.h"
#include "state/CreditLedger.h"
#include "state/GameData.h"
#include "state/JsonText.h"
#include "state/MachineStats.h"
#include "state/ProfileSync.h"
#include "state/QDUserDefaults.h"
#include "state/SocialLoginBonus.h"
#include "state/WeekdayEvents.h"
#include "store/AdsManager.h"
#include "store/MixPanel.h"
#include "store/SettingLayer.h"
#include "store/ShopLayer.h"
#include "store/SpecialOfferLayer.h"
#include "store/TrioOfferLayer.h"
#include "store/VipOfferLayer.h"

using namespace engine;

// Set near the end of set-up and cleared on leaving or destruction, so it can be null while a
// screen still exists.
GameControllerView* GameControllerView::instance = nullptr;
bool GameControllerView::slotScreenActive = false;
double GameControllerView::totalLabelValue = 0;
uint32_t GameControllerView::fieldSeed = 0;
// Added to a non-zero fieldSeed and then raised by one, so that screens made in turn start from
// different seeds: a fieldSeed of 100 gives 100, 101, 102.
uint32_t GameControllerView::fieldSeedsUsed = 0;
// Start of the play time not yet counted, on the scale of Clock::time(); 0 means that no stretch
// has begun. addGameTime() reads it and moves it forward.
double gameStart = 0;

namespace {

constexpr int kMenuPanelGiftBadgeTag = 66051;

std::string enc(const std::string& text) { return HttpClient::urlEncode(text); }

// The caller owns the reference that new creates, and must release the request once it has been
// handed over for sending.
HttpRequest* newGet(const std::string& url) {
    auto* request = new HttpRequest();
    request->setRequestType(HttpRequest::Type::GET);
    request->setUrl(url);
    return request;
}

// The body of an answer parsed into the document; false when it does not parse as a JSON object.
bool parseInto(rapidjson::Document& document, HttpResponse* response) {
    if (!response) return false;
    const std::vector<char>& body = response->responseData();
    return parseJsonObject(std::string_view(body.data(), body.size()), document);
}

// An integer member, or false when it is missing or of another kind.
bool intMember(const rapidjson::Value& document, const char* name, int& out) {
    // IsInt() also turns down fractions and numbers outside the int range. On failure out keeps
    // its earlier value, so callers can set a default beforehand.
    auto it = document.FindMember(name);
    if (it == document.MemberEnd() || !it->value.IsInt()) return false;
    out = it->value.GetInt();
    return true;
}

bool stringMember(const rapidjson::Value& document, const char* name, std::string& out) {
    auto it = document.FindMember(name);
    if (it == document.MemberEnd() || !it->value.IsString()) return false;
    // The length is passed along so that a zero byte inside the text does not cut it short.
    out.assign(it->value.GetString(), it->value.GetStringLength());
    return true;
}


}  // namespace

// ---- construction and reach ----------------------------------------------------------------------

GameControllerView::GameControllerView() = default;

GameControllerView* GameControllerView::create() { return createObject<GameControllerView>(); }

Scene* GameControllerView::scene() {
    Scene* scene = Scene::create();
    // Must be raised before the layer is set up: init() reads it to decide on redrawing the stored
    // fields, and finishMachineSetUp() lowers it again.
    needLoad = true;
    if (GameControllerView* layer = create()) scene->addChild(layer);
    return scene;
}

GameControllerView* GameControllerView::getInstance() { return instance; }

// Starts the count again, so the next screen gets exactly this seed. A seed of 0 goes back to the
// distribution's default construction.
void GameControllerView::setFieldGeneratorSeed(uint32_t seed) {
    fieldSeed = seed;
    fieldSeedsUsed = 0;
}

// Gives callers a record in every case, so they need no null test. Without _cData it makes one
// blank record on first use and returns that same one afterwards, so values written to it last as
// long as this view or until _cData appears. Code that must not write into the blank record tests
// _cData itself.
GameData& GameControllerView::data() const {
    if (_cData) return *_cData;
    if (!blankRecord) const_cast<GameControllerView*>(this)->blankRecord = std::make_unique<GameData>();
    return *blankRecord;
}

// Builds the screen in a fixed order: the rules come before the reels view, which is given their
// field, and the labels and panels before the stored state is shown on them. It returns false only
// when the base layer fails; a missing background, reels view or corner node is skipped.
bool GameControllerView::init() {
    // 1. The layer.
    if (!Layer::init()) return false;
    setTouchEnabled(true);
    GameData& d = data();
    d.autoSpin = false;
    reelSoundId = -1;

    // 2. The machine's rules and hand.
    distribution = fieldSeed != 0 ? std::make_shared<vorsk_distribution>(fieldSeed + fieldSeedsUsed++)
                                  : std::make_shared<vorsk_distribution>();
    betHand = std::make_shared<bet_hand>();
    betHand->bet_set(UserDefault::getInstance()->getIntegerForKey("line_number", 0));
    // The bridge is made before the rules because they receive its address. The view holds both,
    // and later gives the same bridge to the reels view as its listener.
    bridge = std::make_unique<Bridge>(*this);
    slotRules = std::make_unique<SlotRules>(d, *distribution, *betHand, systemSlotRandom(), bridge.get());
    slotRules->firstBigWinIndex = firstBigWinIndex;
    // The ledger counts a spin win as played at the side feature from the feature's minimum bet,
    // which only the slot tables know.
    setFeatureMinimumBetFunction(&featureMinimumBet);

    // 3. Reel-rule file 2; the stored fields are drawn anew for the display only (no counter of a
    //    spin changes), except on the screen a bonus game returns to: it shows the run's field,
    //    whose free-spin symbols start the free spins the run won with the bonus game.
    slotRules->initWithNewReelRule(readReelRuleFile(2), needLoad && d.gameState != kGameStateBonusGame);
    switchSize(playlinesCount);

    // 4. The screen's sheets.
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    for (const char* sheet : {"game_field", "game_over", "jackpot_win_pack1", "jackpot_win_pack2", "jackpot_win_pack3"})
        frames->addSpriteFramesWithFile(std::string(sheet) + ".plist", std::string(sheet) + ".png");
    TextureCache::getInstance()->removeUnusedTextures();
    // Narrower screens get smaller buttons: 1024 by 768 has a ratio of 1.33 and takes 0.89, while
    // 1920 by 1080 has 1.78 and keeps the existing scale. The height test avoids a division by
    // zero.
    if (winSize.height > 0 && winSize.width / winSize.height <= 1.5f) buttonScale = 0.89f;
    frames->addSpriteFramesWithFile("Interface.plist");

    // 5. The credits display.
    totalLabelValue = d.credits;

    // 6. The machine's background.
    if (Sprite* bg = LocationLoadSprite(locationAssetPath("Normal_Background_PictureNatural.jpg"))) {
        const Size s = bg->getContentSize();
        bg->setPosition(winSize.width / 2, winSize.height / 2);
        // Width and height are scaled separately, so the picture fills the screen exactly but may
        // be stretched: 1024 by 768 on a 2048 by 1152 screen gives factors 2.0 and 1.5.
        if (s.width > 0 && s.height > 0) bg->setScale(winSize.width / s.width, winSize.height / s.height);
        addChild(bg, -10, GameFieldView::kMachineFrameTag);
        background = bg;
    }

    // 7. Interface and panels.
    showInterfaceLayer();
    addJackpotOrWheelPanel();
    if (d.level > 0) addLeaderboardPanel();

    // 8. The reels view.
    gameFieldView = GameFieldView::create();
    if (gameFieldView) {
        gameFieldView->setListener(bridge.get());
        // The view is given the address of the first cell of the rules' current field, so the
        // rules must have been initialised in step 3.
        gameFieldView->setGameField(&slotRules->currentField()[0][0], d.reelStrips, d.reelLengths, 0);
        addChild(gameFieldView);
        gameFieldView->setPosition(0, 0.02f * winSize.height);
        winLineDrawNode = DrawNode::create();
        // As a child of the reels view, the line drawing shares its offset and stays aligned with
        // the symbols.
        gameFieldView->addChild(winLineDrawNode, 9);
        gameFieldView->moveAllToEndPoint();
    }

    // 9. Labels and music.
    resetStakeAndLabels();

    // 10. The stored state and the corners.
    updateScreenFromState();
    // The highest possible order keeps the corners above the other children of this layer.
    if (Node* corners = createCornersNode()) addChild(corners, INT_MAX);

    // 11 and 12. A new player's first machine; the live screen.
    finishMachineSetUp();

    // 13. The starting bet and the first-play tutorial.
    setBonusBetIndex(0);
    if (UserDefault::getInstance()->getIntegerForKey("Tutor", 0) == 4) showNewTutor();

    // 14. The payout period.
    const int file = generateMathModel();
    // The rule file loaded in step 3 stays in use unless the payout period asks for another one.
    if (file != kNoReelRuleSwitch) initWithNewReelRule(file);
    return true;
}

// During a scene change a newer screen may already be the instance, so the pointer is cleared only
// when it is still this one. The reels view can outlive this object if something else retains it,
// so it must lose its listener before the bridge is destroyed with the other members.
GameControllerView::~GameControllerView() {
    if (instance == this) instance = nullptr;
    if (gameFieldView) gameFieldView->setListener(nullptr);
    // Each pointer that is set carries a reference of its own, given back here. The loop works on
    // the addresses of the members so that it can also null them.
    for (ParticleSystemQuad** ps : {&waitingParticle, &spinOfFaithParticle, &freeSpinParticleA, &freeSpinParticleB}) {
        if (*ps) (*ps)->release();
        *ps = nullptr;
    }
}

void GameControllerView::resetStakeAndLabels() {
    GameData& d = data();
    startWaitingAnimation();
    // The bet the player selected becomes the one in play, before the label shows it.
    d.currentBet = d.selectedBet;
    updateBetLabel(d.currentBet);
    d.bonusSpinStageOn = false;
    // The displayed total is set straight to the credits, so the label starts level with the
    // record and has no difference left to count up.
    totalLabelValue = d.credits;
    updateTotalNow();
    updateLevelLabel();
    d.currentMusic = 5;
}

void GameControllerView::finishMachineSetUp() {
    GameData& d = data();
    // The sound needs needLoad, so this test has to come before the flag is lowered on the next
    // line.
    if (d.level == 0 && d.stageNextCount == 8 && needLoad) playEffect("sound/newlevelstart.mp3");
    needLoad = false;
    needShowLuckDelta = false;
    doubleUpAmount = 0;
    updateTotalNow();
    if (gameFieldView) gameFieldView->pointSet();
    // Published only now, when the rules, labels and reels view are in place, so that users of
    // getInstance() do not receive this screen half built.
    instance = this;
    d.reelRuleId = locationIndex;
}

// ---- leaving --------------------------------------------------------------------------------------

void GameControllerView::onExit() {
    // The play time is added first so that saveUserInfo() stores it with the rest of the record.
    addGameTime();
    stopReelSound();
    saveUserInfo();
    QDUserDefaults* prefs = QDUserDefaults::standardUserDefaults();
    prefs->setInteger(lastRateCount, "askReviewSpin");
    prefs->setDouble(data().bonusSpinResult, "bscr");
    prefs->setDouble(data().killStreakResult, "ksr");
    // From here on, the answer handlers that test this flag drop what they receive, so a late
    // answer does not touch a screen that has left the stage.
    slotScreenActive = false;
    Layer::onExit();
    cleanNetworkRequests();
}

// Settles the run, unloads the art and starts the cross-fade to the splash scene, which leads to a
// machine or to the lobby. The leaving flag lets this happen once: a second request during the
// fade would otherwise settle the run and replace the scene again.
void GameControllerView::exitGame(bool toMachine) {
    if (leaving) return;
    leaving = true;
    settleRunOnLeave();
    GameData& d = data();
    d.sneakPreviewMode = 0;
    unloadMachineArt();
    removeTopPanels();

    Scene* next = toMachine ? SplashScene::scene(kSplashToMachine, true) : SplashScene::scene(kSplashToLobby, false);
    Director::getInstance()->replaceScene(TransitionCrossFade::create(toMachine ? 1.5f : 1.0f, next));

    d.gameState = kGameStateIdle;
    // The old scene stays alive during the cross-fade, so it stops being the instance and stops
    // listening to the reels here, without waiting for its destructor.
    if (instance == this) instance = nullptr;
    if (gameFieldView) gameFieldView->setListener(nullptr);
    // onExit() adds time and saves again later. Nothing is counted twice, because addGameTime()
    // restarts its clock on each call.
    addGameTime();
    saveUserInfo();
}

// Drops from the caches what belongs to this machine, together with the interface sheet, which
// init() adds again for the next screen. The textures are removed by key and the frames by sheet,
// since the two caches are separate.
void GameControllerView::unloadMachineArt() {
    TextureCache* textures = TextureCache::getInstance();
    textures->removeTextureForKey("Interface.png");
    textures->removeTextureForKey(locationAssetPath("Normal_Background_PictureNatural.jpg"));
    textures->removeUnusedTextures();

    LocationRemoveSpriteFramesWithFile(reelSymbolsSheetPath("plist"));
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("Interface.plist");
    if (playlinesCount != 3) {
        AnimationCache* animations = AnimationCache::getInstance();
        for (const char* name : {"wild_animation", "jackpot_animation", "feature_animation"}) animations->removeAnimation(name);
    }
}

// Leaves at once when the machine is idle. Otherwise the destination is kept in pendingExit, 1 for
// a machine and 2 for the lobby, and the reels are asked to stop.
void GameControllerView::reserveExit(bool toMachine) {
    if (data().gameState == kGameStateIdle) {
        exitGame(toMachine);
        return;
    }
    pendingExit = toMachine ? 1 : 2;
    // When stopAnimation() returns true, the exit waits on pendingExit. When it returns false, or
    // there is no reels view, nothing is left to wait for and the exit happens now.
    if (!gameFieldView || !gameFieldView->stopAnimation()) exitGame(toMachine);
}

void GameControllerView::gotoLobby(Ref*) {
    clearWinLines();
    playEffect("sound/menubuttonclick.mp3");
    reserveExit(false);
}

// ---- results of popups ----------------------------------------------------------------------------

void GameControllerView::onAction(Ref* sender, int code, void* data_) {
    if (!sender) return;
    GameData& d = data();
    if (wheelIntroPopup && sender == static_cast<Ref*>(wheelIntroPopup)) {
        // The intro is forgotten whatever the player chose; only the play code puts the wheel on
        // the screen.
        wheelIntroPopup = nullptr;
        if (code == kActionPlay) {
            if (WheelLayer* wheel = WheelLayer::createWheel(-1.0)) {
                wheel->setOwner(this);
                addChild(wheel, 32, 32);
            }
        }
        return;
    }
    if (giftPopup && sender == static_cast<Ref*>(giftPopup)) {
        auto stopGiftSound = [this] {
            // An id of -1 means that no gift sound was started.
            if (giftSoundId != -1) AudioEngine::getInstance()->stopEffect(static_cast<unsigned int>(giftSoundId));
        };
        // The gift runs through several popups, and giftPopup follows the newest one, so that its
        // results match the test above. Play and finish replace the pointer with the next popup,
        // close only forgets it, and the secondary code also takes the popup off the screen.
        switch (code) {
            case kActionClose:
                giftPopup = nullptr;
                enableAllButtons();
                stopGiftSound();
                break;
            case kActionReward:
                stopGiftSound();
                break;
            case kActionPlay:
                giftPopup = GiftUILayer::createGiftUILayer(3);
                if (giftPopup) {
                    giftPopup->setOwner(this);
                    addChild(giftPopup, 32, 32);
                }
                break;
            case kActionFinish:
                giftPopup = GiftUILayer::createGiftUILayer(4);
                if (giftPopup) {
                    giftPopup->setOwner(this);
                    addChild(giftPopup, 33, 33);
                }
                stopGiftSound();
                giftSoundId = -1;
                break;
            case kActionSecondary:
                if (giftPopup) giftPopup->removeFromParentAndCleanup(true);
                giftPopup = nullptr;
                enableAllButtons();
                break;
            default:
                break;
        }
        // Any gift step may have changed the credits, so the label is written directly from the
        // record.
        if (creditsLabel) creditsLabel->setString(numberWithCommas(d.credits));
        return;
    }
    if (dynamic_cast<ShopLayer*>(sender) || dynamic_cast<VipOfferLayer*>(sender) || dynamic_cast<WheelLayer*>(sender) ||
        dynamic_cast<TrioOfferLayer*>(sender)) {
        enableAllButtons();
        updateTotalNow();
        return;
    }
    // A true result means that the popup belonged to a feature and is dealt with, so the later
    // tests are skipped.
    if (handleFeaturePopupAction(sender, code, data_)) return;
    if (dynamic_cast<HRUILayer*>(sender)) {
        // The next machine of the high-roller room is the row after this one.
        if (code == kActionSecondary && d.worldMode == 4) {
            const LocationRecord* next = locationAt(locationIndex + 1);
            if (next && next->id != kMachineNone) {
                // The row must change before the exit begins, because the exit goes to a machine
                // and locationIndex says which one.
                locationIndex = locationIndex + 1;
                reserveExit(true);
            }
        }
        return;
    }
    handlePanelPopupAction(sender, code, data_);
}

// Runs the menu entry whose tag the sender carries. A sender that is not a node gets -1, which
// matches no entry, so only the click is heard.
void GameControllerView::menuAction(Ref* sender) {
    playEffect("sound/menubuttonclick.mp3");
    auto* node = dynamic_cast<Node*>(sender);
    const int tag = node ? node->getTag() : -1;
    auto removeMenu = [this] {
        if (menuPanel) menuPanel->removeFromParentAndCleanup(true);
        menuPanel = nullptr;
    };
    auto fadeMenuOut = [this] {
        // Emptied before the fade starts: getGiftCountResponse() needs at least three items, so a
        // gift count that arrives during the half second does not put a badge on a vanishing menu.
        menuItems.clear();
        if (!menuPanel) return;
        menuPanel->stopAllActions();
        menuPanel->runAction(Sequence::create(FadeOut::create(0.5f), CallFunc::create([this] { removeMenuAction(); }), nullptr));
    };
    switch (tag) {
        case 0:
            removeMenu();
            disableAllButtons();
            openPayTable();
            break;
        case 1:
            clearWinLines();
            reserveExit(false);
            break;
        case 2:
            removeMenu();
            // The zone gives the slot screen its buttons back when it leaves.
            if (FriendLayer* friends = FriendLayer::createLayer()) addChild(friends, 301, 301);
            break;
        case 3:
            // Requests to friends need a login. Without one, the login offer is shown and the menu
            // fades out behind it.
            if (fb_log_status) {
                removeMenu();
                FacebookInterface::sharedInstance()->sendRequests(0);
                enableAllButtons();
            } else {
                if (SpecialOfferLayer* offer = SpecialOfferLayer::create(kOfferFacebookLogin, 0)) {
                    offer->packIndex = 12;
                    offer->setOwner(this);
                    addChild(offer, 100);
                }
                fadeMenuOut();
            }
            break;
        case 4:
            removeMenu();
            if (SettingLayer* settings = SettingLayer::createLayer()) {
                settings->setOwner(this);
                addChild(settings, 501, 501);
            }
            break;
        case 5:
            removeMenu();
            // Nothing covers the screen when no prompt shows.
            if (!CommonUtiles::showAskReview(0, gameFieldView, true)) enableAllButtons();
            break;
        case 6:
            fadeMenuOut();
            break;
        default:
            break;
    }
}

// ---- end-of-run checks ----------------------------------------------------------------------------

bool GameControllerView::checkPromoCount() {
    GameData& d = data();
    const LocationRecord* row = locationAt(locationIndex);
    if (d.sneakPreviewMode != 0 || !row || row->isHrRow) return false;
    // The bounds are tested first because locationIndex is used as the array index.
    if (locationIndex >= 0 && locationIndex < GameData::kLocationRows && d.locationUnlocked[locationIndex]) return false;
    updateLocalTime();
    if (d.localTime.tm_wday == d.sundaySlot) return false;

    const bool underwater = locationIndex == 5;
    // Row 5 uses the underwater record, every other row the volcano one. It is a reference, so the
    // changes below reach the member itself.
    PromoRecord& promo = underwater ? underwaterPromo : volcanoPromo;
    const char* key = underwater ? kUnderWater : kVolcano;
    if (promo.active) {
        // With 3 runs left, this makes 2 and play goes on. With 1 left, it makes 0 and control
        // falls through to the ending below. While runs remain, the end time is not looked at.
        promo.count -= 1;
        QDUserDefaults* prefs = QDUserDefaults::standardUserDefaults();
        ValueMap stored = prefs->dictionaryForKey(key);
        // Only an existing stored promotion is updated; an empty one is not created anew with
        // nothing but a count.
        if (!stored.empty()) {
            stored["count"] = Value(promo.count);
            prefs->setObject(Value(stored), key);
        }
        if (promo.count > 0) return false;
    } else if (promo.count < 0) {
        return false;
    }

    const double now = static_cast<double>(Clock::time());
    // A waiting promotion starts here when the time lies in its window, both ends included. The
    // run that starts it is not deducted: a count of 5 is still 5 afterwards.
    if (promo.start <= now && now <= promo.end && promo.count > 0) {
        promo.active = true;
        return false;
    }
    promo.start = promo.end = 0;
    // The count is left at 0, not below, so a later check on the same locked machine ends in this
    // dialog again.
    promo.count = 0;
    promo.active = false;
    ZVMultiWindow* dialog = ZVMultiWindow::initWithTitle(
        kMultiWindowLeaveMachine, "OFFER EXPIRED",
        "Sorry, but this location is\nno longer available to play\nwithout unlocking.\n\nTo continue playing this "
        "stage,\nyou have to unlock it or wait until\nthe next offer!",
        nullptr, nullptr, nullptr, "OK", "blue", nullptr);
    if (dialog) {
        dialog->addWithAnimationTo(this);
        dialog->setScale(fScaleN);
    }
    // The result does not depend on the dialog, so the player has to leave even when it could not
    // be made.
    return true;
}

// Reports whether an award was waiting. The answer is true even when newBBB() has to put the
// payment off because of the game state.
bool GameControllerView::checkNewHabar() {
    if (_newHabar.flag != 0 || _newHabar.amount != 0) {
        newBBB();
        return true;
    }
    return false;
}

void GameControllerView::newBBB() {
    GameData& d = data();
    // In a later state the award stays untouched in _newHabar, so that another check can pay it.
    if (d.gameState > kGameStateLowCredits) return;
    const double amount = _newHabar.amount;
    addCredit(amount, kCreditAddFromPendingAward, 0);
    if (amount > 0 && d.anitifarmingOn) {
        d.anifarmingCount = 500;
        d.anitifarmingOn = false;
    }
    // Both fields are cleared after the payment, since either one alone would make checkNewHabar()
    // report the award again.
    _newHabar.amount = 0;
    _newHabar.flag = 0;
    switchToStageZero(false);
}

// Brings the labels, the progress bar and the reels in line with the record. A return from the
// bonus game takes a separate path: stage zero is not entered, the bonus results are shown, and
// the check for spent credits and the delayed follow-up are skipped.
void GameControllerView::updateScreenFromState() {
    GameData& d = data();
    updateBetLabel(d.currentBet);
    updateLevelLabel();
    d.totalWin = 0;
    wonLines.clear();
    if (d.gameState != kGameStateBonusGame) switchToStageZero(false);
    const double needed = xpNeededForLevel(d.level);
    // The bar works in percent: 250 XP of 1000 needed gives 25. A level that needs nothing shows 0
    // and avoids a division by zero.
    progressShown = needed > 0 ? d.XP / needed * 100.0 : 0.0;
    if (xpProgressBar) xpProgressBar->setPercentage(static_cast<float>(progressShown));
    calcMaxReels();
    if (gameFieldView) {
        gameFieldView->setGameField(&slotRules->currentField()[0][0], d.reelStrips, d.reelLengths, 0);
        gameFieldView->moveAllToEndPoint();
    }
    if (d.gameState == kGameStateBonusGame) {
        showBonusGameResuts();
        return;
    }
    checkAndShowCreditsOver();
    runAction(Sequence::create(DelayTime::create(0.6f), CallFunc::create([this] { updateScreenFromStateAction(); }), nullptr));
}

// ---- server and social-network requests ---------------------------------------------------------------

void GameControllerView::updateTournament() {
    GameData& d = data();
    double avgBet = 0.0;
    int betNow = 0;
    if (d.level > 0) {
        double sum = 0;
        for (double v : d.betValues) sum += v;
        // The divisor is fixed at 50, so unused zero entries pull the average down: bets that sum
        // to 1000 give 20.
        avgBet = sum / 50.0;
        betNow = d.currentBet;
    }
    char query[160];
    std::snprintf(query, sizeof query, "&avg_bet=%f&betNow=%d", avgBet, betNow);
    HttpRequest* request = newGet(ServerConfig::apiUrl("updateTournament?Version=1&userId=" + enc(facebookId) + query));
    HttpClient::getInstance()->send(request);
    request->release();
}

void GameControllerView::checkJackpotWin() {
    GameData& d = data();
    const long r = lrand48() % 10000;
    // The level is a chance in ten thousand, because r runs from 0 to 9999. A level of 200 passes
    // for 200 of those values, or 2 percent, and a frenzy raises it to 300, or 3 percent. A level
    // of 0 never passes.
    const double threshold = d.jackpotBetLevel * (d.jackpotFrenzyOn ? 1.5 : 1.0);
    if (!(static_cast<float>(r) < threshold)) return;
    HttpRequest* request = newGet(
        ServerConfig::apiUrl("checkWinner?userId=" + enc(facebookId) + "&location=" + std::to_string(locationIndex)));
    // Passing the draw only asks the server, which decides about the win; the answer arrives in
    // checkWinnerResponse().
    request->setResponseCallback(callbackFor(this, &GameControllerView::checkWinnerResponse));
    sendNetworkRequest(request);
    request->release();
}

void GameControllerView::checkWinnerResponse(HttpClient*, HttpResponse* response) {
    // The request leaves the list before any early return, so that a failed or unreadable answer
    // does not stay listed. The other answer handlers that are given a request begin the same way.
    if (response) removeNetworkRequest(response->getHttpRequest());
    // A local document is used, so this answer does not overwrite responseDocument, which other
    // handlers share.
    rapidjson::Document document;
    if (!parseInto(document, response)) return;
    int flag = 0;
    if (intMember(document, "flag", flag) && _cData) _cData->jackpotWinnerFlag = flag;
}

// Asks the server to move the account from userId to newId. The texts are encoded because names
// and ids go into the query string. The player's own id changes only in updateFacebookResponse().
void GameControllerView::updateWithFacebook(const std::string& userId, const std::string& newId,
                                            const std::string& userName) {
    HttpRequest* request = newGet(ServerConfig::apiUrl("updatePlayerWithFacebook?Version=1&userId=" + enc(userId) +
                                                       "&newId=" + enc(newId) + "&userName=" + enc(userName)));
    request->setResponseCallback(callbackFor(this, &GameControllerView::updateFacebookResponse));
    sendNetworkRequest(request);
    request->release();
}

// First step of the login chain: the answer brings the name and id, then the server moves the
// account, then the picture is fetched.
void GameControllerView::getFacebookUserID(const std::string& url) {
    HttpRequest* request = newGet(url);
    request->setResponseCallback(networkCallback(&NetworkLayer::on_fb_id_response));
    sendNetworkRequest(request);
    request->release();
}

void GameControllerView::getFB_photo(const std::string& url) {
    HttpRequest* request = newGet(url);
    request->setResponseCallback(networkCallback(&NetworkLayer::save_photo));
    sendNetworkRequest(request);
    request->release();
}

void GameControllerView::getGiftCount() {
    // getUserInfo() acts on the values 11 to 13, so 14 sets off none of its follow-up steps.
    fbIndex = 14;
    HttpRequest* request = newGet(ServerConfig::apiUrl("getGiftCount?userId=" + enc(facebookId)));
    request->setResponseCallback(networkCallback(&NetworkLayer::getGiftCountResponse));
    sendNetworkRequest(request);
    request->release();
}

void GameControllerView::on_fb_id_response(HttpClient*, HttpResponse* response) {
    if (response) removeNetworkRequest(response->getHttpRequest());
    if (!slotScreenActive || !parseInto(responseDocument, response)) return;
    UserDefault* prefs = UserDefault::getInstance();
    std::string name;
    // The name is optional. Without it, the earlier facebookName goes to the server, whereas a
    // missing or empty id ends the chain here.
    if (stringMember(responseDocument, "name", name)) {
        facebookName = name;
        prefs->setStringForKey("facebookName", name);
    }
    std::string id;
    if (!stringMember(responseDocument, "id", id) || id.empty()) return;
    // The player keeps the guest id until the server has moved the account.
    pendingSocialId = id;
    updateWithFacebook(facebookId, id, underscoredName(facebookName));
}

// Finishes the login once the server confirms the move with flag 1. Any other answer leaves the
// player on the guest id and logged out as before.
void GameControllerView::updateFacebookResponse(HttpClient*, HttpResponse* response) {
    if (response) removeNetworkRequest(response->getHttpRequest());
    if (!slotScreenActive || !parseInto(responseDocument, response)) return;
    int flag = 0;
    if (!intMember(responseDocument, "flag", flag) || flag != 1 || pendingSocialId.empty()) return;
    UserDefault* prefs = UserDefault::getInstance();
    // The new id has to be in place before the rest, since the picture address below is built from
    // it.
    facebookId = pendingSocialId;
    prefs->setStringForKey("facebookId", facebookId);
    fb_log_status = true;
    prefs->setBoolForKey("facebook_login", true);
    updateFromDocument(responseDocument);
    updateLevelLabel();
    // Paid after updateFromDocument(), so that values taken from the answer cannot replace the
    // bonus.
    paySocialLoginBonusOnce();
    updateTotalNow();
    if (creditsLabel) creditsLabel->setString(numberWithCommas(data().credits));
    gameProgressCountsUp();
    updateLevelLabel();
    // The login offer has served its purpose and is closed if it is still showing.
    if (SpecialOfferLayer* offer = SpecialOfferLayer::getInstance()) offer->closeAction(nullptr);
    getFB_photo(ServerConfig::socialHost() + "/" + enc(facebookId) + "/picture");
}

void GameControllerView::save_photo(HttpClient*, HttpResponse* response) {
    if (response) removeNetworkRequest(response->getHttpRequest());
    // The body is picture data and not JSON, so the success of the transfer is tested here instead
    // of parsing it.
    if (!response || !response->isSucceed()) return;
    savePlayerPhoto(*response->getResponseData());
    if (creditsLabel) creditsLabel->setString(numberWithCommas(data().credits));
    if (SpecialOfferLayer* offer = SpecialOfferLayer::getInstance()) offer->closeAction(nullptr);
}

void GameControllerView::getGiftCountResponse(HttpClient*, HttpResponse* response) {
    if (response) removeNetworkRequest(response->getHttpRequest());
    if (!slotScreenActive || !parseInto(responseDocument, response)) return;
    int count = 0;
    // The answer carries the gift count under the name "flag". Nothing is drawn for a count of
    // zero or less, or when the menu has no third item to carry the badge.
    if (!intMember(responseDocument, "flag", count) || count <= 0 || menuItems.size() < 3) return;
    MenuItem* item = menuItems.at(2);
    const Size size = item->getContentSize();
    // The badge is found by its tag, so a repeated answer reuses it instead of stacking a second
    // one. Only the number inside is rebuilt.
    Node* badge = item->getChildByTag(kMenuPanelGiftBadgeTag);
    if (!badge) {
        badge = Sprite::create("menu/GetFreeCoins_object_red_circle.png");
        badge->setScale(2.0f);
        // The place is relative to the item: on one of 200 by 100, the badge sits at 170, 70, near
        // the upper right corner.
        badge->setPosition(0.85f * size.width, 0.7f * size.height);
        item->addChild(badge, 1, kMenuPanelGiftBadgeTag);
    }
    badge->removeAllChildren();
    Label* label = Label::createWithBMFont("fonts/White.fnt", std::to_string(count));
    const Size b = badge->getContentSize();
    label->setPosition(b.width / 2, b.height / 2);
    // The label also inherits the badge's scale of 2.0, so it appears at 0.8 of its font size.
    label->setScale(0.4f);
    badge->addChild(label);
}

void GameControllerView::getUserInfo(HttpClient* client, HttpResponse* response) {
    // The base class takes in the answer first; the labels and follow-up steps below read the
    // record it leaves.
    NetworkLayer::getUserInfo(client, response);
    GameData& d = data();
    gameProgressCountsUp();
    if (creditsLabel) creditsLabel->setString(numberWithCommas(d.credits));
    updateLevelLabel();
    // fbIndex remembers which action asked for the user info: 11 and 12 go on to the friend
    // requests, 13 to the e-mail and its statistics event.
    if (fbIndex == 11 || fbIndex == 12) {
        FacebookInterface::sharedInstance()->sendRequests(0);
    } else if (fbIndex == 13) {
        AdsManager::sendEmail();
        const PlayerSnapshot p = takePlayerSnapshot();
        MixPanel::logFriendsShareEvent(p.credits, p.level, p.xp, p.purchaseTimes, p.totalMoneySpent, p.killStreakCount,
                                       p.lastKillStreak, p.biggestWinX, p.playTime, d.friendCount, 0);
    }
}

// ---- play time and the corners ------------------------------------------------------------------------

void addGameTime() {
    const double now = static_cast<double>(Clock::time());
    if (gameStart != 0 && _cData) {
        const int m = machineIndexForRow(locationIndex);
        // A row without a machine has a negative index and is not counted, but its time is still
        // dropped because the clock restarts below.
        if (m >= 0) _cData->machineTimeSpent[m] += now - gameStart;
    }
    gameStart = now;
}

// Builds one batch node with the four corner pieces. A batch draws its children from a single
// texture, so the frames must come from the same corners.png. Null is returned when the batch
// cannot be made, and init() then leaves the corners out.
Node* createCornersNode() {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("corners.plist", "corners.png");
    SpriteBatchNode* batch = SpriteBatchNode::create("corners.png");
    if (!batch) return nullptr;
    batch->setContentSize(winSize);
    struct Corner {
        const char* frame;
        Vec2 anchor;
        Vec2 at;
    };
    // Each anchor names the same corner of the piece as its position does of the screen, so the
    // pieces lie fully inside the edges whatever their size: the top right one has anchor 1, 1 and
    // is placed at the full width and height.
    const Corner corners[] = {
        {"corner_BL", Vec2(0, 0), Vec2(0, 0)},
        {"corner_TL", Vec2(0, 1), Vec2(0, winSize.height)},
        {"corner_TR", Vec2(1, 1), Vec2(winSize.width, winSize.height)},
        {"corner_BR", Vec2(1, 0), Vec2(winSize.width, 0)},
    };
    for (const Corner& c : corners) {
        Sprite* s = Sprite::createWithSpriteFrameName(c.frame);
        s->setAnchorPoint(c.anchor);
        s->setPosition(c.at);
        batch->addChild(s);
    }
    return batch;
}
