/*
 * Runs a prize wheel from the draw to the payout. The prize is drawn before the wheel moves; the
 * turning only leads to a stop angle worked out from it, and the result is handled once the wheel
 * rests. Coins are credited at once, while a game item opens a mini-game in another scene, and
 * onEnter takes up the result on return. With a bet above 0 the win is left in the profile for the
 * owner, otherwise it is credited here. The global locationIndex is changed for the mini-game and
 * put back afterwards.
 */
#include "daily/WheelLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bonus/BonusGames.h"
#include "catalogue/AssetAccess.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/Rules.h"
#include "daily/PopupParts.h"
#include "daily/WheelRules.h"
#include "engine/Actions.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Transition.h"
#include "lobby/SplashScene.h"
#include "lobby/WorldLayer.h"
#include "slot/features/ResultsShow.h"
#include "state/CreditLedger.h"
#include "state/GameData.h"
#include "state/ProfileSync.h"
#include "state/WeekdayEvents.h"

using namespace engine;
using popupparts::at;

namespace {

constexpr const char* kFadeKey = "xFadeMusic";
constexpr const char* kHandBackKey = "handBack";
constexpr float kLightSpeed = 5;  // below it the light comes on around the pointer

// An index out of range still gives an entry, so -1 would pass as item 0. Callers have to rule out
// a failed draw first, as onSpin and processBetResult do.
const WheelItem& tableItem(int index) { return kWheelItems[std::clamp(index, 0, kWheelItemCount - 1)]; }

}  // namespace

WheelLayer* WheelLayer::createWheel(double bet) { return createObject<WheelLayer>(bet); }

// Copies the constant table into records of this layer, because init may change the coin
// probabilities for one wheel only. The key "probablity" must be spelled the same wherever it is
// used, or itemProbabilities would read 0. Places are keyed by name, which is how init finds them.
WheelLayer::WheelLayer() {
    for (const WheelItem& item : kWheelItems) {
        ValueMap entry;
        entry["type"] = Value(item.type == WheelItemType::Coin ? "coin" : "game");
        entry["name"] = Value(item.name);
        entry["probablity"] = Value(item.probability);
        entry["index"] = Value(item.rewardIndex);
        items.push_back(std::move(entry));
        ValueMap place;
        place["id"] = Value(item.name);
        place["angle_index"] = Value(item.angleIndex);
        place["distance"] = Value(item.distance);
        positions[item.name] = Value(std::move(place));
    }
}

WheelLayer::~WheelLayer() { cleanNetworkRequests(); }

// Angles are in degrees and run clockwise from the left: 0 is left of the centre, 90 above it, 180
// to the right.
Vec2 WheelLayer::getRotation(float angle, float distance, const Vec2& centre) {
    const double a = angle * M_PI / 180.0;
    return Vec2(centre.x - static_cast<float>(std::cos(a)) * distance, centre.y + static_cast<float>(std::sin(a)) * distance);
}

// Gives one number per item in table order, with 0 for a missing one, so that a drawn position is
// also an index into the table.
std::vector<float> WheelLayer::itemProbabilities() const {
    std::vector<float> p;
    for (const ValueMap& item : items) {
        auto it = item.find("probablity");
        p.push_back(it == item.end() ? 0.0f : it->second.asFloat());
    }
    return p;
}

bool WheelLayer::init(double stake) {
    if (!Layer::init()) return false;
    owner = nullptr;
    winEffectId = -1;
    turn = WheelTurn{};
    savedLocationIndex = locationIndex;
    if (_cData) _cData->sessionWheelOpens += 1;

    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("ww_ui.plist", "ww_ui.png");
    frames->addSpriteFramesWithFile("ww_pl.plist", "ww_pl.png");
    frames->addSpriteFramesWithFile("ww_wh.plist", "ww_wh.png");
    auto frame = [](const char* name) { return Sprite::createWithSpriteFrameName(name); };

    popupparts::addBackdropItem(this);
    panel = frame("ww_back_normal.png");
    const Size ps = panel->getContentSize();
    panel->setPosition(winSize.width / 2, winSize.height / 2);
    // The smaller ratio fits the whole panel on the screen; the test keeps an empty size from
    // being divided by.
    if (ps.width > 0 && ps.height > 0) panel->setScale(std::min(winSize.width / ps.width, winSize.height / ps.height));
    addChild(panel, 2);

    Label* title = Label::createWithTTF("ZURID UZ IRIZER", popupparts::kFont, 40, Size::ZERO, TextHAlignment::CENTER);
    title->setColor(Color3B(255, 186, 0));
    title->setPosition(at(panel, 0.5f, 0.93f));
    panel->addChild(title);
    // While the wheel day has time left, the title moves from 0.5 to 0.43 of the width to make
    // room for the badge.
    if (wheelDaySecondsLeft() > 0) {
        title->setPosition(at(panel, 0.43f, 0.93f));
        frenzyBadge = Sprite::create("bonus_common/frenzy.png");
        frenzyBadge->setScale(0.9f);
        frenzyBadge->setPosition(at(panel, 0.68f, 0.925f));
        panel->addChild(frenzyBadge);
    }

    Sprite* buttonFrame = frame("ui_level_back.png");
    buttonFrame->setPosition(at(panel, 0.875f, 0.5f));
    panel->addChild(buttonFrame);
    spinButton = popupparts::addButton(panel, frame("ui_level_up.png"), frame("ui_level_down.png"), at(panel, 0.875f, 0.5f),
                                       [this](Ref* sender) { onSpin(sender); });

    const Vec2 wheelCentre = at(panel, 0.5f, 0.47f);
    Sprite* back = frame("ww_back_wheel.png");
    back->setPosition(wheelCentre);
    panel->addChild(back);
    wheel = frame("ww_wheel.png");
    wheel->setPosition(wheelCentre);
    panel->addChild(wheel);
    Sprite* ring = frame("wh_ring.png");
    ring->setPosition(wheelCentre);
    panel->addChild(ring);
    light = frame("ui_index_light.png");
    light->setPosition(wheelCentre);
    light->setScale(2.0f);
    light->setVisible(false);
    panel->addChild(light);
    Sprite* pointer = frame("ui_index_mail.png");
    pointer->setAnchorPoint(Vec2(0.5f, 0.37f));
    pointer->setPosition(wheelCentre);
    panel->addChild(pointer);

    exitButton = popupparts::addButton(panel, frame("ui_exit_button_normal.png"), frame("ui_exit_button_pressed.png"),
                                       Vec2(ps.width, ps.height), [this](Ref* sender) { onClose(sender); });
    exitButton->setAnchorPoint(Vec2(1, 1));

    bet = stake;
    // With a bet the coin items get probability 0, which leaves only the mini-games with any
    // weight. This has to precede the sum below and the first spin, as both read these records.
    if (bet > 0)
        for (ValueMap& item : items)
            if (item["type"].asString() == "coin") item["probablity"] = Value(0.0f);

    totalProbability = 0;
    const Vec2 local(wheel->getContentSize().width / 2, wheel->getContentSize().height / 2);
    for (const ValueMap& item : items) {
        const std::string name = item.at("name").asString();
        auto place = positions.find(name);
        if (place == positions.end()) continue;
        const ValueMap& p = place->second.asValueMap();
        char frameName[64];
        std::snprintf(frameName, sizeof frameName, "wh_%s_normal.png", name.c_str());
        Sprite* picture = frame(frameName);
        // The half step puts the picture in the middle of its segment, and the 90 degrees start
        // the count at the top of the wheel. The distance is a share of the wheel's half width,
        // and as a child of the wheel the picture turns with it.
        const float angle = (p.at("angle_index").asFloat() + 0.5f) * kWheelSegmentDegrees + 90.0f;
        picture->setPosition(getRotation(angle, p.at("distance").asFloat() * local.x, local));
        wheel->addChild(picture);
        totalProbability += item.at("probablity").asFloat();
    }
    return true;
}

// ---- spinning -----------------------------------------------------------------------------------

void WheelLayer::onSpin(Ref*) {
    // spinTaken is set only after a successful draw, so a failed one leaves the button usable.
    if (spinTaken || finished) return;
    const std::vector<float> p = itemProbabilities();
    const int drawn = drawWheelItem(p.data(), static_cast<int>(p.size()), Random::uniform());
    if (drawn < 0) return;
    spinTaken = true;
    spinButton->setEnabled(false);
    lightShown = false;
    light->setVisible(false);
    chosenIndex = drawn;
    // The prize is settled by now. This second random number goes only into the angle at which the
    // wheel comes to rest.
    const float stop = wheelStopRotation(wheelSegmentOf(tableItem(drawn).angleIndex), Random::effectUniform());
    turn.start(wheel->getRotation(), stop);
    scheduleUpdate();
    playEffect("sound/wheel_spin.mp3");
}

void WheelLayer::update(float dt) {
    const WheelTurnStep step = stepWheelTurn(turn, kPrizeWheelTurn, dt);
    if (step == WheelTurnStep::Resting) return;
    wheel->setRotation(turn.rotation);
    // A stop counts as slow too, so the light still comes on when one long frame takes the wheel
    // from full speed to rest.
    const bool slow = step == WheelTurnStep::Stopped || (turn.decelerating && turn.speed < kLightSpeed);
    if (slow && !lightShown) {
        // The light comes on around the pointer as the wheel comes to rest (once).
        lightShown = true;
        light->setVisible(true);
        light->setOpacity(0);
        light->runAction(FadeIn::create(1.0f));
        light->runAction(RepeatForever::create(RotateBy::create(1.0f, 60.0f)));
    }
    if (step == WheelTurnStep::Stopped) {
        // Updates end before the result is handled, since processBetResult may put another scene
        // over this layer.
        unscheduleUpdate();
        processBetResult();
    }
}

// ---- the result ---------------------------------------------------------------------------------

void WheelLayer::processBetResult() {
    GameData* d = _cData;
    if (!d || chosenIndex < 0 || finished) return;
    const WheelItem& item = tableItem(chosenIndex);
    const int amount = wheelPrize(d->whTier, item.rewardIndex);
    if (item.type == WheelItemType::Coin) {
        // The credit is saved before the results popup opens, so the payout does not depend on how
        // the popup is closed.
        addCredit(amount, kCreditAddFromWheelOfWealth, 0);
        saveUserInfo();
        showResults(amount);
        d->bonusGameWin = 0;
    } else {
        // Without a bet the table amount is varied by a factor from 0.8 up to 1.2 as uniform()
        // goes from 0 to 1, so 1,000 gives 800 to 1,200. returnFromMiniGame later reads the win
        // from this same field, so it must be set before the game opens.
        d->bonusGameWin = bet > 0 ? bet : amount * (0.8 + 0.4 * Random::uniform());
        // Set before the test below, which asks whether this location's assets are there.
        // pendingMiniGame also has to be set before the scene changes, because onEnter relies on
        // it to recognise the return.
        locationIndex = locationIndexForId(item.machineKind);
        pendingMiniGame = true;
        if (LocationAssetBuiltIn() || isLocationAssetDownloaded(locationIndex)) {
            openBonusGame(false, kBonusGameFromWheel);
        } else {
            // Assets that are not there yet send the player through the splash scene first, with
            // the bonus game as its goal.
            Director::getInstance()->pushScene(TransitionCrossFade::create(1.0f, SplashScene::scene(kSplashToBonusGame, true)));
        }
    }
    playEffect("sound/wheel_prize.mp3");
    if (WorldLayer* lobby = WorldLayer::getInstance()) lobby->updateCreditNotification();
    d->whSpinsUsed += 1;
    d->sessionWheelBets += 1;
    // The spin counters rise only after the prize has been handled, so the save made for a coin
    // prize does not hold them yet and a second one is needed.
    saveUserInfo();
    light->runAction(Sequence::create(DelayTime::create(2.0f), FadeOut::create(1.0f), nullptr));
}

// The popup gets this layer as its delegate, so its action arrives in onAction, which ends the
// wheel. An earlier win sound is stopped first because only one effect id is kept.
void WheelLayer::showResults(double amount) {
    if (ResultsShow* results = ResultsShow::initWithFreeSpinsOrBonusGame(false, amount, this, 0.0, kResultsBackToIdle, true))
        results->delegate = this;
    stopWinSound();
    winEffectId = popupparts::effectId(playEffect("bonus_common/win.mp3", true));
}

// ---- entering and leaving the scene ---------------------------------------------------------------

void WheelLayer::onEnter() {
    Layer::onEnter();
    // Entering happens again when a mini-game's scene has gone. The location is therefore recorded
    // on the first entry only; a later one could record the mini-game's location as the one to go
    // back to.
    if (pendingMiniGame) {
        returnFromMiniGame();
    } else if (!locationSaved) {
        savedLocationIndex = locationIndex;
        locationSaved = true;
    }
    // The flag keeps one fade running at a time under the key; xFadeMusic clears it when it
    // finishes.
    if (!fading) {
        fading = true;
        schedule([this](float dt) { xFadeMusic(dt); }, kFadeKey);
    }
}

void WheelLayer::returnFromMiniGame() {
    pendingMiniGame = false;
    // The mini-game's location is done with: the machine played before comes back now.
    locationIndex = savedLocationIndex;
    GameData* d = _cData;
    if (bet > 0) {
        // With a bet nothing is credited or reset here: the win stays in bonusGameWin when the
        // owner is told. Waiting a second also takes that call out of onEnter, so the owner is
        // free to act on this layer.
        scheduleOnce([this](float) { handBack(); }, 1.0f, kHandBackKey);
        return;
    }
    const double win = d ? d->bonusGameWin : 0;
    // The popup opens even for a win of 0, but only a positive win is credited. bonusGameWin is
    // cleared last, once nothing here needs it.
    showResults(win);
    if (win > 0) addCredit(win, kCreditAddFromWheelOfWealth, wheelDaySecondsLeft());
    saveUserInfo();
    if (WorldLayer* lobby = WorldLayer::getInstance()) lobby->updateAllLabels();
    if (d) d->bonusGameWin = 0;
}

void WheelLayer::handBack() {
    if (finished) return;
    // Set before the owner is called, so that a call back into onAction or onClose returns at once
    // and the collect is reported once.
    finished = true;
    locationIndex = savedLocationIndex;
    if (owner) owner->onAction(this, kActionCollect, nullptr);
}

void WheelLayer::onExit() {
    // Leaving for a mini-game's scene passes through here too, so only the sound is stopped and
    // the wheel's state is kept for the return.
    stopWinSound();
    Layer::onExit();
}

void WheelLayer::stopWinSound() { popupparts::stopEffect(winEffectId); }

void WheelLayer::xFadeMusic(float dt) {
    GameData* d = _cData;
    AudioEngine* audio = AudioEngine::getInstance();
    if (d && d->musicVolume > 0) {
        // The volume falls by the seconds elapsed, so a fade from 1.0 takes about one second. The
        // last step may go below 0, hence the clamp.
        d->musicVolume -= dt;
        audio->setBackgroundMusicVolume(std::max(0.0f, d->musicVolume));
    }
    if (d && d->musicVolume > 0) return;
    unschedule(kFadeKey);
    fading = false;
    audio->stopBackgroundMusic();
    // The volume goes back to full only after the music has stopped, so the reset is not heard and
    // the next track does not start silent. Without a profile this point is reached on the first
    // call.
    audio->setBackgroundMusicVolume(1.0f);
    if (d) {
        d->musicVolume = 1.0f;
        d->currentMusic = -1;
    }
}

// ---- handing back --------------------------------------------------------------------------------

void WheelLayer::onAction(Ref*, int, void*) {
    if (finished) return;
    // The owner may drop this layer while it is being told, and the removal may let go of the last
    // reference; the extra one keeps the object alive until release.
    retain();
    handBack();
    removeFromParentAndCleanup(true);
    release();
}

void WheelLayer::onClose(Ref*) {
    if (finished) return;
    locationIndex = savedLocationIndex;
    // With a bet the exit button only restores the location. The layer stays, because the owner's
    // collect comes from handBack alone.
    if (bet > 0) return;
    finished = true;
    // A wheel that is still turning stops here and does not reach processBetResult, so closing in
    // mid-spin pays nothing and counts no spin.
    unscheduleUpdate();
    retain();
    if (owner) owner->onAction(this, kActionClose, nullptr);
    removeFromParentAndCleanup(true);
    release();
}
