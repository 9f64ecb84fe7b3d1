/*
 * Plays the slot game without a display, by the taps a player would make: start-up, lobby,
 * transition scene, spins on a machine and the way home. run strings these together, while
 * enterMachine, playSpin and leave can also be called one by one; the last two refuse until
 * followTransition has seen the slot screen idle and set _entered. Time moves in single frames,
 * through stepFrame in the lobby and the transition scene and mainly through stepTapping on the
 * slot screen, which also taps away waiting popups. The summary takes its starting figures in
 * startMachine and is closed in leave. Methods return false to stop the session, with a reason set
 * by fail or, when the credits ran out, with stoppedForCredits.
 */
#include "app/player/SlotSession.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <typeinfo>
#include <utility>

#include "app/player/DailyPlay.h"
#include "app/player/LobbyPlay.h"
#include "app/player/PlayerTaps.h"
#include "catalogue/AssetAccess.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/Rules.h"
#include "daily/AchievementsLayer.h"
#include "daily/GiftUILayer.h"
#include "daily/LevelUpView.h"
#include "daily/RiverUILayer.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Label.h"
#include "engine/MainQueue.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ProgressTimer.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "engine/TestHarness.h"
#include "engine/Transition.h"
#include "engine/UserDefault.h"
#include "lobby/SplashScene.h"
#include "lobby/WorldLayer.h"
#include "slot/GameControllerView.h"
#include "slot/features/DoubleGameLayer.h"
#include "slot/features/SlotFeatureRules.h"
#include "slot/math/BetTables.h"
#include "slot/math/ReelRuleFile.h"
#include "slot/math/SlotMath.h"
#include "slot/reels/GameFieldView.h"
#include "state/GameData.h"
#include "state/ProfileSync.h"
#include "store/SpecialOfferLayer.h"

using namespace engine;

namespace {

// Read from the stored settings at every call, 0 when nothing is stored, so reports before and
// after the tutorial show how far it moved.
int tutorValue() { return UserDefault::getInstance()->getIntegerForKey("Tutor", 0); }

}  // namespace

// _options copies the argument and _player takes it over, so _options has to be declared first in
// the class. The callbacks set here capture this, so the session must stay at one address while
// they can be called.
SlotSession::SlotSession(SlotSessionOptions options) : _options(options), _player(std::move(options)) {
    // The handler is looked up when a notice arrives, so a caller may set or change onNotice after
    // construction.
    _player.onNotice = [this](const std::string& text) {
        if (onNotice) onNotice(text);
    };
    _lucky.onPick = [this](const LuckyPickReport& pick) {
        _summary.luckyPicks += 1;
        if (onLuckyPick) onLuckyPick(pick);
    };
    // The session's own watchers hear of a booking before the caller does, so a handler of
    // onCredit finds them up to date.
    _bookings.onBooking = [this](double amount, kCreditAddFromType from) {
        _bonus.booked(amount, from);
        _wheels.onBooking(amount, from);
        if (onCredit) onCredit(amount, from);
    };
    // The counts are copied into the summary before the line goes out, so a handler of onWheel
    // reads the wheel it is being told about.
    _wheels.onLine = [this](const std::string& line) {
        _summary.prizeWheels = _wheels.prizeWheels();
        _summary.multiplierWheels = _wheels.multiplierWheels();
        if (onWheel) onWheel(line);
    };
    // The run's first multiplier wheel has its video watched; the offer is bought when asked.
    setWheelTapPlan({true, _options.buyWheel});
}

SlotSession::~SlotSession() = default;

LobbyPlay& SlotSession::lobbyPlay() {
    // One for the session: it knows which lobbies it has seen ready.
    if (!_lobby)
        _lobby = std::make_unique<LobbyPlay>([this] { return stepFrame(); },
                                             [this](const std::string& stage) { report(stage); });
    return *_lobby;
}

GameControllerView* SlotSession::screen() const { return GameControllerView::getInstance(); }

bool SlotSession::startUp() {
    // The steps below run even when start-up failed, so the summary still carries the player id
    // and the restore problem; the result is handed back last.
    const bool ok = _player.startUp();
    // The lucky challenge's picks: repeatable with the session's seed.
    setLuckyPickSeed(_options.seeded ? _options.seed : Random::lastSeed());
    setGiftPickSeed(_options.seeded ? _options.seed : Random::lastSeed());
    // The lucky picks, the gift picks and the double-up share one seed but keep separate
    // generators, so more draws in one do not shift the choices in another.
    _doubleUpDraws.seed(_options.seeded ? _options.seed : Random::lastSeed());
    _summary.playerId = _player.playerId();
    _summary.restoreProblem = _player.restoreProblem();
    return ok;
}

// ---- entering the machine ----------------------------------------------------------------------------

bool SlotSession::enterMachine() { return enterMachine(_options.machine); }

// The time given is the director's game time, not the wall clock.
void SlotSession::report(const std::string& stage) {
    if (onStage) onStage(Director::getInstance()->getTotalTime(), stage);
}

// A prize outside 0 to kGiftPrizes - 1, such as the -1 of a pick without one, is left out of the
// line, which also keeps both tables from being read out of range.
std::string SlotSession::describeGift(const GiftPickRecord& pick, double amount) {
    static const char* const kKinds[3] = {"coins", "scratch card", "wheel"};
    std::string line = "gift: box " + std::to_string(pick.slot);
    if (pick.prize >= 0 && pick.prize < kGiftPrizes)
        line += ", " + std::to_string(static_cast<int>(gift_rewards[pick.prize])) + "x " +
                kKinds[static_cast<int>(gift_kinds[pick.prize])];
    return line + ", " + BookingRecord::describe(amount, kCreditAddFromGiftGame);
}

// The condition is asked before the first frame, so one that already holds costs no time. False
// means either that the game seconds ran out or that a frame failed; callers that need to tell
// these apart must look further.
bool SlotSession::stepUntil(const std::function<bool()>& done, double seconds) {
    Director* director = Director::getInstance();
    const double start = director->getTotalTime();
    while (!done()) {
        if (director->getTotalTime() - start > seconds || !stepFrame()) return false;
    }
    return true;
}

// The limit lies one second past the goal, so it does not cut the wait short: stepFor(0.8) begun
// at 12.0 ends with the first frame at or after 12.8, while the limit stands at 13.8.
bool SlotSession::stepFor(double seconds) {
    Director* director = Director::getInstance();
    const double end = director->getTotalTime() + seconds;
    return stepUntil([director, end] { return director->getTotalTime() >= end; }, seconds + 1);
}

// One frame in one of three ways: a standing clock while a zip is fetched, an ordinary step when
// no request is open, else the delivery of the answers owed. Waits built on it therefore do not
// use up their game seconds on the network.
bool SlotSession::stepFrame() {
    HttpClient* http = HttpClient::getInstance();
    SplashScene* splash = SplashScene::layerOf(Director::getInstance()->getRunningScene());
    if (splash && splash->pendingDownload) {
        // Frames without game time while the zip comes in (its answer is awaited before each one).
        const float dt = _player.harness().dt();
        // The old step length goes back right after this frame, or the game clock would stand
        // still for good.
        _player.harness().setDt(0);
        _player.harness().step();
        _player.harness().setDt(dt);
        // The sleep gives the download real time; without it the loop would spin at full speed on
        // frames that pass no game time.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }
    if (http->getPendingRequestCount() == 0) {
        _player.harness().step();
        return !_player.answersLate();
    }
    // The answers owed now, so that every stage is seen; no game time passes meanwhile.
    return _player.deliverAwaitedAnswers(false);
}

bool SlotSession::stepUntilLobby(double seconds) {
    const double start = Director::getInstance()->getTotalTime();
    Director* director = Director::getInstance();
    for (;;) {
        WorldLayer* lobby = WorldLayer::getInstance();
        // The lobby object can exist while a fade still runs, so its scene must also be the
        // running one with no other scene queued.
        if (lobby && director->getRunningScene() == lobby->getScene() && !director->getNextScene()) return true;
        if (director->getTotalTime() - start > seconds || !stepFrame()) return false;
    }
}

bool SlotSession::enterMachine(int row) {
    // Checked before anything is tapped, so a wrong row leaves the player where they were.
    const LocationRecord* location = locationAt(row);
    if (!location || location->id == kMachineNone)
        return fail("machine " + std::to_string(row) + " is not a machine of the location table (rows 0..24 with a machine)");
    GameData& d = _player.record();
    Director* director = Director::getInstance();

    // The player starts from the lobby.
    if (!WorldLayer::getInstance()) {
        // Only a session without any lobby gets one set directly; otherwise the one on the stage
        // is used.
        _player.harness().runScene(WorldLayer::scene(false));
        report("lobby");
    }

    // A lobby that shows the first-run tutorial takes nothing else: the tutorial first, into
    // location 0, which is left for another machine.
    LobbyPlay& lobby = lobbyPlay();
    if (!lobby.waitUntilReady()) return fail(lobby.why());
    if (WorldLayer* shown = LobbyPlay::lobbyShown(); shown && shown->tutorOverlay) {
        if (!playTutorial()) return false;
        // The tutorial may have ended inside a machine. When that is the row asked for, the work
        // is done, and entering again would need the lobby.
        if (_entered && row == locationIndex) return true;
        if (_entered) {
            if (!leave()) return false;
            // The stay on the tutorial's machine is over, so startMachine takes fresh starting
            // figures for the machine that was asked for.
            _summaryStarted = false;
        }
    }

    // The machine's world, its icon dragged into the middle of the strip, and its play item.
    if (!lobby.goToWorld(d, row / kSlotsPerWorld) || !lobby.centreIcon(row % kSlotsPerWorld)) return fail(lobby.why());
    // The figures are taken before the machine is chosen, so free coins collected on the way in
    // count among this machine's bookings and not in its starting credits.
    startMachine();
    LobbyPlay::Choice choice;
    if (!lobby.chooseMachine(row, choice)) return fail(lobby.why());
    // sneakPreview tells of the machine entered last, sneakPreviews counts them over the session.
    _summary.sneakPreview = choice.locked;
    _summary.sneakPreviews += choice.locked ? 1 : 0;
    Scene* next = choice.next;
    if (choice.locked) {
        // A locked machine is played as its sneak preview: the row, and a 0.5 s cross-fade to the
        // transition scene; a player who has not had the free coins of a new machine is offered
        // them first, and their offer goes on to the transition scene.
        locationIndex = row;
        if (!d.euCollect) {
            _summary.freeCoinsOffered = true;
            // The offer builds its own transition scene, so collectFreeCoins replaces next;
            // following the old one would watch a scene that never runs.
            if (!collectFreeCoins(next)) return false;
        } else {
            // playUntilCreditsRunOut reads this mode again when it asks for the highest bet step
            // allowed.
            d.sneakPreviewMode = 1;
            next = SplashScene::scene(kSplashToMachine, true);
            director->replaceScene(TransitionCrossFade::create(0.5f, next));
        }
    }
    return followTransition(row, next, choice.locked);
}

// Splits the figures by lifetime. The starting credits, level, uploads and ledger totals are taken
// once per summary and kept over several machines, until _summaryStarted is cleared; the spin
// count and the bookings record start anew with each machine.
void SlotSession::startMachine() {
    GameData& d = _player.record();
    if (!_summaryStarted) {
        _summaryStarted = true;
        _summary.creditsAtStart = d.credits;
        _summary.levelAtStart = d.level;
        _uploadsAtStart = profileUploadsSent;
        _ledgerAtStart = d.sessionCreditsTotal;
        _boughtAtStart = d.sessionIapCredit;
    }
    // Back to zero so that forceFirstSpin applies to the first spin on every machine and not just
    // the first of the session.
    _machineSpins = 0;
    _bookings.start();
}

// True also when there was no tutorial to play: next then stays null and nothing is entered.
// Callers look at _entered to learn whether the player now stands in a machine.
bool SlotSession::playTutorial() {
    LobbyPlay& lobby = lobbyPlay();
    Scene* next = nullptr;
    if (!lobby.playTutorial(next)) return fail(lobby.why());
    if (!next) return true;
    _tutorialPlayed = true;
    startMachine();
    // The tutorial picks the machine itself, so the row followed is the one the game has set in
    // locationIndex.
    return followTransition(locationIndex, next, false);
}

// Watches the transition scene frame by frame, reports what changes and returns once the slot
// screen is in, its tutorial is tapped through and it is idle. A false return leaves _entered as
// it was.
bool SlotSession::followTransition(int row, Scene* next, bool sneakPreview) {
    const LocationRecord* location = locationAt(row);
    if (!location) return fail("machine " + std::to_string(row) + " is not a row of the location table");
    Director* director = Director::getInstance();
    SplashScene* splash = SplashScene::layerOf(next);
    if (!splash) return fail("the transition scene could not be built");
    report("machine " + std::to_string(row) + " (" + location->name + "): the transition scene" +
           (sneakPreview ? " (sneak preview)" : ""));
    if (LocationAssetBuiltIn()) {
        report("asset zip: built in");
    } else if (!splash->pendingDownload) {
        report("asset zip: on the device");
    } else {
        report("asset zip: downloading " + std::string(location->zipUrl));
    }

    // The scene's stages, as they come, until the slot screen is in (the scene is kept to be read).
    RefPtr<Scene> scene(next);
    // These locals hold what was seen last. Comparing them with the scene after every frame
    // reports a change once, not in each frame it lasts.
    bool downloading = splash->pendingDownload != nullptr;
    bool barFull = false;
    SplashScene::Stage stage = splash->stage;
    std::string label;
    const double start = director->getTotalTime();
    // During a cross-fade both scenes exist, so an active slot screen is not enough: it must run
    // in the running scene with none queued behind it.
    auto screenIn = [this, director] {
        GameControllerView* s = screen();
        return s && GameControllerView::slotScreenActive && s->isRunning() && director->getRunningScene() == s->getScene() &&
               !director->getNextScene();
    };
    while (!screenIn()) {
        // The limit counts game seconds, which stand still during a download, so a slow zip does
        // not trip it.
        if (director->getTotalTime() - start > _options.maxGameSecondsPerStep)
            return fail("the transition scene did not hand over to the slot screen");
        if (!stepFrame()) return false;
        // A hidden label may hold old text, so visibility is asked first; the text is then
        // reported when it differs from the last one.
        if (splash->downloadLabel && splash->downloadLabel->isVisible() && splash->downloadLabel->getString() != label) {
            label = splash->downloadLabel->getString();
            report(label);
        }
        if (downloading && !splash->pendingDownload) {
            downloading = false;
            // The end of a download does not mean success. The size is reported only for a zip
            // noted as downloaded; a failure shows up as the Warning stage instead.
            if (isLocationAssetDownloaded(row))
                report("asset zip written (" + std::to_string(FileUtils::getInstance()->getFileSize(
                                                   getLocationAssetsZipFile(row))) + " bytes)");
        }
        if (!barFull && splash->progressBar && splash->progressBar->getPercentage() >= 100) {
            barFull = true;
            report("bar full");
        }
        // What follows handles a change of stage and is skipped in frames without one.
        if (splash->stage == stage) continue;
        // The variable stage still holds the stage before the warning, as it is updated further
        // down, and that is what names the cause. Moving the update above this block would lose
        // it.
        if (splash->stage == SplashScene::Stage::Warning) {
            const char* why = "the transition scene could not go on";
            switch (stage) {
                case SplashScene::Stage::Assets: why = "the location's asset zip could not be downloaded"; break;
                case SplashScene::Stage::Player: why = "the game server did not register the guest"; break;
                case SplashScene::Stage::BonusGameList: why = "the bonus-game list could not be read"; break;
                case SplashScene::Stage::ReelRules: why = "the game server gave no reel rules the game can use"; break;
                default: break;
            }
            return fail(std::string("the transition scene showed the network warning: ") + why);
        }
        stage = splash->stage;
        if (stage == SplashScene::Stage::ReelRules) {
            // Empty keys are places without a theme: a list of "a", "" and "b" counts as 2.
            int themes = 0;
            for (const std::string& key : locationKeys) themes += key.empty() ? 0 : 1;
            report("bonus-game list: " + std::to_string(themes) + " themes, this machine's \"" +
                   locationKeys[location->id] + "\"");
        }
        if (stage == SplashScene::Stage::Done) {
            std::string files;
            for (int j = 0; j < kReelRuleFileCount; ++j) {
                const std::string path = UserDefault::getInstance()->getStringForKey(reelRuleFileKey(j).c_str());
                // Keeps what follows the last slash, so "x/y/rules.txt" gives "rules.txt". Without
                // a slash rfind gives npos, and npos + 1 wraps to 0, which keeps the whole string.
                files += (j ? ", " : "") + path.substr(path.rfind('/') + 1);
            }
            report("reel-rule files: " + files);
        }
    }
    report("slot screen in");
    // A new player's first machine shows its own tutorial; the player taps its windows.
    const bool tutorial = screen()->tutorialWindow != nullptr;
    if (tutorial) report("the slot screen's tutorial (\"Tutor\" " + std::to_string(tutorValue()) + ")");
    // This wait also does the tapping of the tutorial's windows, which is why their presence was
    // noted before it.
    if (!stepUntilIdle()) return false;
    if (tutorial) report("the slot screen's tutorial tapped through (\"Tutor\" " + std::to_string(tutorValue()) + ")");
    // Set last, so a spin or a way home cannot begin on a screen that never settled.
    _entered = true;
    return true;
}

// ---- playing ---------------------------------------------------------------------------------------

bool SlotSession::screenIdle() const { return slotScreenIdle(); }

// The wait between any two actions on the slot screen. Each pass follows a level-up to its new
// machine, sits out a download, or runs a frame that taps waiting popups. On a timeout the message
// lists what could keep the screen busy.
bool SlotSession::stepUntilIdle() {
    const double start = Director::getInstance()->getTotalTime();
    int frames = 0;
    while (!screenIdle()) {
        if (Director::getInstance()->getTotalTime() - start > _options.maxGameSecondsPerStep) {
            GameControllerView* s = screen();
            std::string why = "the slot screen did not come back to idle (game state " +
                              std::to_string(_player.record().gameState);
            if (s) {
                why += std::string(", run in progress ") + (s->spinInProgress ? "yes" : "no") + ", spin button " +
                       (s->spinButton && s->spinButton->isEnabled() ? "enabled" : "disabled");
                // Lists the children at z-orders 31 to 999, where something covering the screen
                // would stand, by their raw type names.
                for (Node* child : s->getChildren())
                    if (child->getLocalZOrder() >= 31 && child->getLocalZOrder() < 1000)
                        why += std::string(", over it: ") + typeid(*child).name();
            } else {
                why += ", no slot screen";
            }
            return fail(why + ")");
        }
        // A level-up tap that chose CHECK IT NOW has left a row here. The usual watching and
        // tapping waits until that machine's screen is in.
        if (_machineToFollow >= 0) {
            if (!followToUnlockedMachine()) return false;
            continue;
        }
        _lucky.observe();
        // The bonus watcher gets the clock as well as the record and can end the wait itself, with
        // its own reason, well before the time limit.
        if (!_bonus.observe(_player.record(), Director::getInstance()->getTotalTime())) return fail(_bonus.failure());
        _wheels.observe();
        // A transition scene fetching a location's zip (a prize wheel's mini-game) is waited for.
        SplashScene* splash = SplashScene::layerOf(Director::getInstance()->getRunningScene());
        // stepFrame holds the clock during the download and taps nothing; stepTapping would let
        // game time run against the limit above.
        if (splash && splash->pendingDownload) {
            if (!stepFrame()) return false;
        } else if (!stepTapping(frames)) {
            return false;
        }
    }
    // The loop ends before it has watched the frame that made the screen idle, so both are asked
    // once more. The bonus watcher is closed separately, by finish in playSpin.
    _lucky.observe();
    _wheels.observe();
    return true;
}

bool SlotSession::stepTapping(int& frames) {
    // A player taps a popup that waits for a tap, a moment after it shows.
    std::string miss;
    // A catch waits for its moment: the bonus rings are looked at in every frame.
    if (!tapBonusCatch(&miss) && !miss.empty()) return fail(miss);
    // Every 30th frame looks for a popup; the counter belongs to the caller and starts at 0, so
    // the first look comes 30 frames into a wait. onWaitingPopup goes first, and when it returns
    // true the usual tappers are not asked. A false tap with an empty miss means that nothing was
    // waiting, while a filled one means the tap landed elsewhere and ends the session.
    if (++frames % 30 == 0 && !(onWaitingPopup && onWaitingPopup()) && !tapWaiting(&miss) && !miss.empty())
        return fail(miss);
    _player.harness().step();
    return !_player.answersLate();
}

// Opens the offer over the lobby and lets stepTapping collect it like any other waiting popup. It
// is done when a transition scene runs with none queued, and that scene is handed back through
// next.
bool SlotSession::collectFreeCoins(Scene*& next) {
    WorldLayer* lobby = WorldLayer::getInstance();
    SpecialOfferLayer* offer = lobby ? SpecialOfferLayer::create(kOfferFreeBank, 0) : nullptr;
    if (!offer) return fail("the free-coins offer could not be opened");
    lobby->addChild(offer, 100);
    report("the free-coins offer of a new machine");
    Director* director = Director::getInstance();
    const double start = director->getTotalTime();
    int frames = 0;
    while (!SplashScene::layerOf(director->getRunningScene()) || director->getNextScene()) {
        // Ten game seconds is the limit here, apart from the option that bounds the waits on the
        // slot screen.
        if (director->getTotalTime() - start > 10) return fail("the free-coins offer did not go on to the transition scene");
        if (!stepTapping(frames)) return false;
    }
    next = director->getRunningScene();
    return true;
}

namespace {

// Looks among the screen's direct children and takes the first view found; null without a screen.
LevelUpView* levelUpViewOn(GameControllerView* screen) {
    if (!screen) return nullptr;
    for (Node* child : screen->getChildren())
        if (auto* view = dynamic_cast<LevelUpView*>(child)) return view;
    return nullptr;
}

}  // namespace

// Learns what a tap paid by comparing the record before and after it, as the tappers report only
// whether they tapped. At most one reward is reported per tap, and a level-up goes before a river
// step.
bool SlotSession::tapWaiting(std::string* miss) {
    GameData& d = _player.record();
    // Kept from before the tap, so both river counts ask about the same machine even if the tap
    // changes locationIndex.
    const int row = locationIndex;
    // The reference keeps the view readable after the tap, which may take it off the screen.
    RefPtr<LevelUpView> view(levelUpViewOn(screen()));
    const bool viewUnpaid = view && !view->paid();
    const double credits = d.credits;
    const int riverSteps = RiverUILayer::getRiverAchievementDoneCount(row);
    const bool tapped = tapWaitingPopup(miss);
    SlotRewardReport r;
    // Covers what was booked within the tap: 10,000 credits before and 12,500 after make 2,500.
    r.credit = d.credits - credits;
    r.machine = row;
    if (tapped && viewUnpaid && view->paid()) {
        r.level = view->level;
        r.vipPoints = view->vipPoints;
        if (view->maxBetLabel) r.maxBet = view->maxBetLabel->getString();
        // The view's scheduled step to the next world is the sign that CHECK IT NOW was taken and
        // not COLLECT.
        r.checkItNow = view->isScheduled("unlockNextWorld");
        if (r.checkItNow) {
            r.machine = view->nextRow;
            // stepUntilIdle sees this row in its next pass and follows the player there.
            // _screenLeft starts false, as the old slot screen is still on the stage.
            _machineToFollow = view->nextRow;
            _screenLeft = false;
        }
        if (onReward) onReward(r);
    } else if (tapped && RiverUILayer::getRiverAchievementDoneCount(row) > riverSteps) {
        r.kind = SlotRewardReport::Kind::River;
        r.step = RiverUILayer::getRiverAchievementDoneCount(row);
        if (onReward) onReward(r);
    }
    return tapped;
}

// Called once per pass by stepUntilIdle until the new screen is in. On arrival it clears the row
// and returns without running a frame.
bool SlotSession::followToUnlockedMachine() {
    // First the slot screen leaves the stage, then the unlocked machine's comes in.
    if (!GameControllerView::slotScreenActive) _screenLeft = true;
    // The old screen is active too until it goes, so without _screenLeft it would be taken for the
    // new one at once.
    if (_screenLeft && GameControllerView::slotScreenActive && GameControllerView::getInstance()) {
        report("machine " + std::to_string(_machineToFollow) + " (" + locationTable[_machineToFollow].name +
               "): slot screen in");
        _machineToFollow = -1;
        return true;
    }
    SplashScene* splash = SplashScene::layerOf(Director::getInstance()->getRunningScene());
    if (splash && splash->stage == SplashScene::Stage::Warning)
        return fail("the transition scene to the unlocked machine showed the network warning");
    return stepFrame();
}

// Taps the plus button until the bet reaches the least one that opens the machine's side feature.
// With soft set, not getting there is an answer: false comes back with no error, and the caller
// goes on without the feature.
bool SlotSession::raiseBetToFeatureMinimum(bool soft) {
    GameData& d = _player.record();
    GameControllerView* s = screen();
    const double minimum = featureMinimumBet(locationIndex);
    // A machine without the feature has no finite minimum, and no number of taps would reach it.
    if (!std::isfinite(minimum))
        return soft ? false : fail("machine " + std::to_string(locationIndex) + " has no side-feature bet");
    for (int taps = 0; d.selectedBet < minimum; ++taps) {
        std::string miss = "there is none";
        const int before = d.selectedBet;
        // The cap stops the loop when the button keeps working but the bet goes round the ladder
        // without ever reaching the minimum.
        if (taps > kBetLadderSize || !s->betPlusButton || !tapMenuItem(s->betPlusButton, &miss)) {
            if (soft) return false;
            return fail("the bet could not be raised to the side feature's minimum of " + numberWithCommas(minimum) +
                        " (bet " + numberWithCommas(d.selectedBet) + "): " + miss);
        }
        _player.harness().step();
        // The bet ladder's top for the player: the bet stays, or wraps round to a lower one.
        if (soft && d.selectedBet <= before) return false;
    }
    return true;
}

// True means that the tapping went well, not that the credits now suffice: after two tries the
// player may still be short, so callers compare credits and bet again.
bool SlotSession::tapSpinWhileShort() {
    GameData& d = _player.record();
    GameControllerView* s = screen();
    // Short of credits, the spin button shows the lower-bet hint the first time and opens the
    // shop after it; what the shop sells may let play go on.
    for (int tries = 0; d.credits < d.selectedBet && tries < 2; ++tries) {
        std::string miss;
        if (!tapMenuItem(s->spinButton, &miss)) return fail("the spin button could not be tapped: " + miss);
        // The hint or the shop is tapped away here, and a purchase is booked, before the credits
        // are compared again.
        if (!stepUntilIdle()) return false;
    }
    return true;
}

// Raises the bet as far as the credits and the level allow, spins until the bet is no longer
// covered, then sees whether the shop lets play go on. Both ends count as success: a purchase
// followed by one more spin, or no purchase with stoppedForCredits set.
bool SlotSession::playUntilCreditsRunOut() {
    if (!_entered) return fail("the machine has not been entered");
    if (!stepUntilIdle()) return false;
    GameData& d = _player.record();
    GameControllerView* s = screen();
    auto tap = [&](MenuItem* button, const std::string& what) {
        std::string miss = "there is none";
        if (!button || !tapMenuItem(button, &miss)) return fail(what + " could not be tapped: " + miss);
        _player.harness().step();
        return true;
    };
    // Before every spin, up the ladder while its next stake is covered and the player's top allows
    // it: a win only brings a higher bet, so the credits soon run out.
    const int usualBet = d.betIndex;
    const int top = maxBetStepForLevel(d.level, d.sneakPreviewMode != 0);
    while (true) {
        const int raisedFrom = d.selectedBet;
        // Looks one step ahead, so the raise itself never leaves the bet uncovered: with 2,400
        // credits a next stake of 2,000 is taken and one of 5,000 is not.
        while (d.betIndex < top && betLadderStake(d.betIndex + 1) <= d.credits) {
            const int before = d.betIndex;
            if (!stepUntilIdle() || !tap(s->betPlusButton, "the bet-plus button")) return false;
            // A tap that does not move the bet up would repeat without end.
            if (d.betIndex <= before) break;
        }
        if (d.selectedBet != raisedFrom)
            report("the bet raised to " + numberWithCommas(d.selectedBet) + ", the most the credits of " +
                   numberWithCommas(d.credits) + " cover; played at it until they run out");
        _summary.spendBet = d.selectedBet;
        if (d.credits < d.selectedBet) break;
        // The bet follows the credits up, so they should run out long before this many spins; when
        // they do not, the session stops with an error.
        if (_summary.spendSpins == kSpendSpins)
            return fail("the credits still cover the bet of " + numberWithCommas(d.selectedBet) + " after " +
                        std::to_string(kSpendSpins) + " spins at the most they cover");
        if (!playSpin(nullptr)) return false;
        _summary.spendSpins += 1;
    }
    const double boughtBefore = d.sessionIapCredit;
    if (!tapSpinWhileShort()) return false;
    // Measured on the purchase total and not on the credits, which other bookings can change as
    // well.
    _summary.boughtWhenOut = d.sessionIapCredit - boughtBefore;
    if (_summary.boughtWhenOut <= 0) {
        // Credits that came back without a purchase mean that the shop was not put to the test, so
        // this is an error and not a quiet stop.
        if (d.credits >= d.selectedBet) return fail("the credits cover the bet again, but nothing was bought");
        report("the credits of " + numberWithCommas(d.credits) + " no longer cover the bet of " +
               numberWithCommas(d.selectedBet) + " and the shop sold nothing");
        // run reads this flag after the machine has been left and enters no further one.
        _summary.stoppedForCredits = true;
        return true;
    }
    // Back to the usual bet (what was bought need not cover the high one), and one spin more.
    while (d.betIndex > usualBet) {
        const int before = d.betIndex;
        if (!stepUntilIdle() || !tap(s->betMinusButton, "the bet-minus button")) return false;
        // At the lower end the bet may stay or wrap round to a higher one; either would keep the
        // loop going.
        if (d.betIndex >= before) break;
    }
    report("the credits ran out after " + std::to_string(_summary.spendSpins) + " spin(s) at " +
           numberWithCommas(_summary.spendBet) + "; the shop sold " + numberWithCommas(_summary.boughtWhenOut) +
           " credits, the bet is back at " + numberWithCommas(d.selectedBet));
    return playSpin(nullptr);
}

// Plays one paid spin to its end, with the free spins, features and popups it brings, and books it
// in the summary. The options may steer its outcome, and such spins are marked. The report pointer
// may be null; onSpin gets the same figures.
bool SlotSession::playSpin(SlotSpinReport* report) {
    if (!_entered) return fail("the machine has not been entered");
    if (!stepUntilIdle()) return false;
    GameData& d = _player.record();
    GameControllerView* s = screen();
    std::string miss;
    if (!tapSpinWhileShort()) return false;
    // An orderly end, not an error: false without fail, and run tells the two apart by this flag.
    if (d.credits < d.selectedBet) {
        _summary.stoppedForCredits = true;
        return false;
    }
    SlotSpinReport r;
    // Spins are numbered from 1 over the whole session, not per machine; the total goes up only
    // once the tap has started a run.
    r.index = _summary.spins + 1;
    r.featureForced = _options.featureSpin > 0 && r.index == _options.featureSpin;
    if (r.featureForced && _options.featureSpinIfOpen) {
        // A feature the player cannot afford or has not unlocked turns this into an ordinary spin,
        // counted with the unforced ones.
        if (!raiseBetToFeatureMinimum(true)) r.featureForced = false;
    } else if (r.featureForced) {
        if (!raiseBetToFeatureMinimum()) return false;
        // The raised bet may now exceed the credits. featureBetUncovered records that the raise
        // for the feature, and not ordinary play, brought the stop.
        if (d.gameState == kGameStateLowCredits || d.credits < d.selectedBet) {
            _summary.stoppedForCredits = true;
            _summary.featureBetUncovered = true;
            return false;
        }
    }
    // The side-feature draw of this run hits once; the hook goes with the run.
    struct FeatureDraw {
        explicit FeatureDraw(bool forced) {
            if (!forced) return;
            auto armed = std::make_shared<bool>(true);
            // The first call answers true and leaves false behind, so the answers run true, false,
            // false. The flag is shared so that copies of the hook disarm together.
            sideFeatureDrawHook = [armed] { return std::exchange(*armed, false); };
        }
        // The hook is global, so it is cleared on every way out of playSpin, failed ones included;
        // left behind, it would answer draws after this spin.
        ~FeatureDraw() { sideFeatureDrawHook = nullptr; }
    } featureDraw(r.featureForced);
    r.creditsBefore = d.credits;
    const double boughtBefore = d.sessionIapCredit;
    const int levelBefore = d.level;
    _machineSpins += 1;
    // Three ways to force a bonus: a bonusEvery of 5 marks spins 5, 10 and 15, forceFirstSpin the
    // first one on each machine, bonusSpin a single number.
    r.forced = (_options.bonusEvery > 0 && r.index % _options.bonusEvery == 0) ||
               (_options.forceFirstSpin && _machineSpins == 1) || (_options.bonusSpin > 0 && r.index == _options.bonusSpin);
    _bonus.spinStarts(r.index, r.forced);
    // The spin's field is drawn within the tap.
    if (r.forced)
        SlotRules::fieldDrawnHook = [](SlotField& field) {
            // One bonus symbol on each of the first three reels is just enough, as bonusGame below
            // asks for more than two.
            for (int reel = 0; reel < 3; ++reel) field[0][reel] = kSymbolBonus;
        };
    // The multiplier wheel brought by the run's first win from wheelFromSpin on.
    const bool wheelLowered = _options.wheelFromSpin > 0 && r.index >= _options.wheelFromSpin && !_wheelForcedDone;
    const int ratio = d.promoMultiValue;
    const int wheelsBefore = _wheels.multiplierWheels();
    if (wheelLowered) d.promoMultiValue = 0;
    const bool tapped = tapMenuItem(s->spinButton, &miss);
    // Taken off straight after the tap, so fields drawn later, as for free spins, are not
    // overwritten.
    SlotRules::fieldDrawnHook = nullptr;
    if (!tapped) return fail("the spin button could not be tapped: " + miss);
    // The tap changes the game state at once. Another state means the button did something else,
    // and the figures read below would belong to an earlier run.
    if (d.gameState != kGameStateSpinning) return fail("the tap did not start a run (game state " + std::to_string(d.gameState) + ")");
    r.bet = d.currentBet;
    r.rows = SlotRules::playedRows();
    const int m = machineIndexForRow(locationIndex);
    // A row without a machine index has no stored field, and the report keeps its initial one.
    if (m >= 0)
        for (int row = 0; row < kFieldRowCount; ++row)
            for (int reel = 0; reel < kReelCount; ++reel) r.field[row][reel] = d.gameField[m][row][reel];
    // The result is known as soon as the tap returns, so it is read here, before stepUntilIdle
    // plays the run out.
    r.lineWin = d.state.win;
    r.wonLines = static_cast<int>(s->wonLines.size());
    r.freeSpinsAwarded = d.state.freeSpinsAwarded;
    r.featureWin = d.bonusGameWin;
    r.bonusGame = d.state.bonusSymbolCount > 2;
    _summary.spins += 1;
    _summary.totalBet += r.bet;

    const bool idle = stepUntilIdle();
    if (wheelLowered) {
        // The wheel appears while the run is played out, so the old value goes back only now, and
        // before the idle check so that a failed wait restores it too. If no wheel came,
        // _wheelForcedDone stays false and the next spin tries again.
        d.promoMultiValue = ratio;
        r.wheelForced = _wheels.multiplierWheels() > wheelsBefore;
        _wheelForcedDone = r.wheelForced;
    }
    if (!idle) return false;
    BonusReport bonus;
    // True only when this spin brought a bonus game that has been followed to its end.
    if (_bonus.finish(d, bonus)) {
        _summary.bonusGames += 1;
        if (onBonus) onBonus(bonus);
    }
    r.creditsAfter = d.credits;
    r.bought = d.sessionIapCredit - boughtBefore;
    // The stake is added back and purchases are taken out: 10,000 before, a bet of 500, 1,000
    // bought and 12,500 after give 2,000 won.
    r.won = r.creditsAfter - r.creditsBefore + r.bet - r.bought;
    r.levelUp = d.level != levelBefore;
    _summary.totalWon += r.won;
    // Steered spins would distort the ratio of winnings to bets, so a second set of totals leaves
    // them out.
    if (!r.forced && !r.featureForced && !r.wheelForced) {
        _summary.unforcedSpins += 1;
        _summary.unforcedBet += r.bet;
        _summary.unforcedWon += r.won;
    }
    if (report) *report = r;
    if (onSpin) onSpin(r);
    // One gamble per session, on an unsteered spin whose win has enabled the double button; with a
    // wheel wanted it waits until that wheel has come. The spin's report has already gone out, so
    // what the gamble pays is not part of its winnings.
    const bool doubleUpDue = _options.doubleUpFromSpin > 0 && r.index >= _options.doubleUpFromSpin && !_doubleUpDone &&
                             (_options.wheelFromSpin == 0 || _wheelForcedDone) && !r.forced && !r.featureForced &&
                             !r.wheelForced && s->doubleButton && s->doubleButton->isEnabled();
    if (doubleUpDue) {
        // Set before the gamble, so a declined offer uses up the session's one chance as well.
        _doubleUpDone = true;
        std::string line;
        if (!playDoubleUp(line)) return false;
        if (onDoubleUp) onDoubleUp(line);
    }
    return true;
}

namespace {

// The tab item of a gamble board: its menu's item without a pick's tag.
MenuItem* boardTab(Sprite* board) {
    if (!board) return nullptr;
    // The picks carry the tags 0 to 3, so the first item with a tag outside that range is taken as
    // the tab.
    for (Node* child : board->getChildren())
        if (auto* menu = dynamic_cast<Menu*>(child))
            for (Node* item : menu->getChildren())
                if (auto* tab = dynamic_cast<MenuItem*>(item); tab && (tab->getTag() < 0 || tab->getTag() > 3)) return tab;
    return nullptr;
}

// The pick item of a gamble board with the tag.
MenuItem* boardPick(Sprite* board, int tag) {
    if (!board) return nullptr;
    for (Node* child : board->getChildren())
        if (auto* menu = dynamic_cast<Menu*>(child))
            for (Node* item : menu->getChildren())
                if (auto* pick = dynamic_cast<MenuItem*>(item); pick && pick->getTag() == tag) return pick;
    return nullptr;
}

}  // namespace

// Declines, plays the colour or plays a suit, each for one of the three remainders of a seeded
// draw, so the choice repeats with the seed. The line tells the outcome; a declined gamble touches
// nothing and is a success.
bool SlotSession::playDoubleUp(std::string& line) {
    // 0: declined, 1: the colour, 2: a suit.
    const unsigned answer = _doubleUpDraws() % 3;
    if (answer == 0) {
        line = "double-up: declined";
        return true;
    }
    const bool colour = answer == 1;
    // Picks are found by tag: 0 or 1 on the colour board, 0 to 3 on the suit board.
    const int pickTag = static_cast<int>(_doubleUpDraws() % (colour ? 2 : 4));
    GameControllerView* s = screen();
    std::string miss;
    if (!tapMenuItem(s->doubleButton, &miss)) return fail("the double button could not be tapped: " + miss);
    Director* director = Director::getInstance();
    // Unlike stepUntilIdle this taps nothing, so the gamble's own buttons stay untouched while it
    // waits. It sets no error; the callers word one.
    auto stepWithin = [&](double seconds, const std::function<bool()>& done) {
        const double start = director->getTotalTime();
        while (!done()) {
            if (director->getTotalTime() - start > seconds) return false;
            _player.harness().step();
            if (_player.answersLate()) return false;
        }
        return true;
    };
    if (!stepWithin(2, [] { return DoubleGameLayer::mInstance != nullptr; }))
        return fail("the double button did not open the double-up gamble");
    // A lost gamble takes itself off the screen, and the reference keeps the layer readable for
    // the checks that follow.
    RefPtr<DoubleGameLayer> gamble(DoubleGameLayer::mInstance);
    // The board comes to rest before the player taps it.
    _player.harness().stepSeconds(0.5);
    Sprite* board = colour ? gamble->colorBoard : gamble->suitBoard;
    if (!colour) {
        MenuItem* tab = boardTab(board);
        if (!tab || !tapMenuItem(tab, &miss)) return fail("the double-up's 4X tab could not be tapped: " + miss);
        // The gamble opens on the colours. Unless the tab has switched the mode, the tag would be
        // looked up on a board that is not in play.
        if (gamble->colorMode) return fail("the double-up's 4X tab did not show the suits");
    }
    MenuItem* pick = boardPick(board, pickTag);
    if (!pick || !tapMenuItem(pick, &miss)) return fail("the double-up's pick could not be tapped: " + miss);
    if (!gamble->drawnCard) return fail("the double-up's pick drew no card");
    const std::string kind = colour ? "colour" : "suit";
    // The card lands and the stake counts to what it settled at: take comes on after a win, the
    // gamble closes after a loss.
    auto settled = [&] {
        // A layer without a parent has closed, which means a loss; an enabled take button means a
        // win.
        return !gamble->getParent() || (gamble->takeButton && gamble->takeButton->isEnabled());
    };
    if (!stepWithin(15, settled)) return fail("the double-up's draw did not settle");
    if (!gamble->getParent()) {
        line = "double-up: " + kind + ", lost";
    } else {
        // Read before the tap, as taking the stake ends the gamble.
        const double paid = gamble->stake;
        if (!tapMenuItem(gamble->takeButton, &miss)) return fail("the double-up's take could not be tapped: " + miss);
        line = "double-up: " + kind + ", won " + (colour ? "2X" : "4X") + ", taken +" + numberWithCommas(paid);
    }
    return stepUntilIdle();
}

// Goes home, checks that the lobby shows the record's credits, lets the open requests and profile
// uploads finish, and then fills in the end of the summary. Uploads come before the summary
// because their state and the server's credits are part of it.
bool SlotSession::leave() {
    if (!_entered) return fail("the machine has not been entered");
    if (!stepUntilIdle()) return false;
    GameControllerView* s = screen();
    // The home button comes back with the other buttons (after a level-up, 2.6 s after its collect).
    const double waitStart = Director::getInstance()->getTotalTime();
    // Waits at most ten game seconds for the button; after that the tap is tried anyway.
    while (s->homeButton && !s->homeButton->isEnabled() && Director::getInstance()->getTotalTime() - waitStart < 10)
        _player.harness().step();
    std::string miss = "there is none";
    if (!s->homeButton || !tapMenuItem(s->homeButton, &miss)) return fail("the home button could not be tapped: " + miss);
    report("home");
    // The cross-fade to the transition scene (back to the lobby); the slot screen leaves the stage
    // at its end, and the scene goes on to the lobby.
    const double start = Director::getInstance()->getTotalTime();
    // Both must be over: the slot screen off the stage and the fade's next scene taken in.
    while (GameControllerView::slotScreenActive || Director::getInstance()->getNextScene()) {
        if (Director::getInstance()->getTotalTime() - start > 10) return fail("the slot screen did not leave");
        _player.harness().step();
    }
    if (SplashScene* splash = SplashScene::layerOf(Director::getInstance()->getRunningScene()))
        report("the transition scene (mode " + std::to_string(splash->mode) + ")");
    _entered = false;
    if (!stepUntilLobby(10)) return fail("the transition scene did not go on to the lobby");
    report("lobby");
    // Its labels are the record's once its daily-bonus answer has come.
    LobbyPlay& lobby = lobbyPlay();
    // The order matters: the label can be compared only once the lobby is ready, and lobby.why()
    // names whichever check failed first.
    if (!lobby.waitUntilReady() || !lobby.creditsLabelShows(_player.record().credits) || !lobby.reportVideoCheck())
        return fail(lobby.why());
    if (!_player.waitForAnswers([] { return HttpClient::getInstance()->getPendingRequestCount() == 0; }))
        return fail("the game server did not answer every request");
    if (!_player.finishProfileUploads()) return false;
    // Read after the uploads are finished, so what is still unsent now really was left over.
    const ProfileUploadStatus uploads = profileUploadStatus();
    _summary.profileUnsent = uploads.unsent;
    _summary.serverCreditsKnown = uploads.serverCreditsKnown;
    _summary.serverCredits = uploads.serverCredits;
    GameData& d = _player.record();
    _summary.creditsAtEnd = d.credits;
    _summary.levelAtEnd = d.level;
    _summary.machineAtEnd = locationIndex;
    _summary.achievementsAtEnd = AchievementsLayer::getAchievementDoneCount(locationIndex);
    // Totals of the record run over the whole session, so the values kept by startMachine are
    // taken off.
    _summary.ledgerBooked = d.sessionCreditsTotal - _ledgerAtStart;
    _summary.creditsBought = d.sessionIapCredit - _boughtAtStart;
    // Stopped before the totals are read, so that no later booking slips in between them.
    _bookings.stop();
    // Each machine's bookings add up, when a session plays several.
    for (const auto& [reason, amount] : _bookings.totals()) _summary.bookedByReason[reason] += amount;
    _summary.bookings += _bookings.total();
    // What the credits should be when every change was either a stake or a booking: 10,000 at the
    // start, 2,000 staked and 2,500 booked give 10,500, to be held against creditsAtEnd.
    _summary.creditsExpected = _summary.creditsAtStart - _summary.totalBet + _summary.bookings;
    _summary.profileUploads = profileUploadsSent - _uploadsAtStart;
    _summary.gameSeconds = Director::getInstance()->getTotalTime();
    _summary.wallSeconds = _player.wallSeconds();
    return true;
}

// The whole session: start-up, the tutorial if one is due, the daily part, then each machine
// entered, played and left. Running out of credits ends the round of machines but is not a
// failure; any other false stops at once.
bool SlotSession::run() {
    setLevelUpChoosesCheckItNow(_options.checkItNow);
    if (!startUp()) return false;
    // A new player's tutorial ends on location 0. The spins are played there when it is the first
    // machine and nothing waits in the lobby first; otherwise the player goes home, and the
    // session's machines are entered from the lobby.
    if (!playTutorial()) return false;
    // The list of machines wins over the single one, so rows is never empty and front() is valid.
    const std::vector<int> rows = _options.machines.empty() ? std::vector<int>{_options.machine} : _options.machines;
    bool inMachine = _entered;
    // Staying in the tutorial's machine is possible only when it is the first on the list and
    // neither a hook nor the daily part has to run in the lobby before it.
    if (inMachine && (rows.front() != locationIndex || beforeMachine || _options.dailyRound)) {
        if (!leave()) return false;
        inMachine = false;
        // The machines' summary starts when the session's first machine is entered.
        _summaryStarted = false;
    }
    if (!inMachine && _options.dailyRound && !playDailyBeforeMachine()) return false;
    if (!inMachine && beforeMachine && !beforeMachine()) return false;
    for (size_t m = 0; m < rows.size(); ++m) {
        // The flag is used up by the first machine. With a player already in machine 0 and rows 0
        // and 3, machine 0 is played at once and 3 is entered from the lobby.
        if (!std::exchange(inMachine, false) && !enterMachine(rows[m])) return false;
        for (int i = 0; i < _options.spins; ++i) {
            if (!playSpin(nullptr)) {
                // Leaves the spin loop but still goes home below, so the summary gets closed.
                if (_summary.stoppedForCredits) break;
                return false;
            }
        }
        if (_options.spendOnLastMachine && m + 1 == rows.size() && !_summary.stoppedForCredits &&
            !playUntilCreditsRunOut())
            return false;
        // The ticket game on the first machine, where its free ticket is granted.
        if (_options.ticketGame && m == 0) {
            std::string line;
            if (!playTicketGame(line)) return false;
            if (onTicketGame) onTicketGame(line);
        }
        // The hook is given an idle screen, and leave waits for idle again after whatever the hook
        // has done.
        if (beforeLeave && (!stepUntilIdle() || !beforeLeave())) return false;
        if (!leave()) return false;
        if (_summary.stoppedForCredits) break;
    }
    return !_options.dailyRound || playDailyAfterMachine();
}

bool SlotSession::playDailyBeforeMachine() {
    LobbyPlay& lobby = lobbyPlay();
    if (!lobby.waitUntilReady()) return fail(lobby.why());
    DailyPlay daily([this] { return stepFrame(); }, [this](const std::string& line) { report(line); });
    // The quests are reported before the wheel is played, and a failure there leaves the wheel
    // alone.
    if (!daily.reportQuests() || !daily.playTimedWheel(LobbyPlay::lobbyShown())) return fail(daily.why());
    lobby.lobbyBackFromPushedScene();
    return true;
}

bool SlotSession::playDailyAfterMachine() {
    LobbyPlay& lobby = lobbyPlay();
    if (!lobby.waitUntilReady()) return fail(lobby.why());
    DailyPlay daily([this] { return stepFrame(); }, [this](const std::string& line) { report(line); });
    // locationIndex still names the machine just left, so the goals are those of the machine that
    // was played.
    if (!daily.playQuestList(LobbyPlay::lobbyShown()) || !daily.playGoals(LobbyPlay::lobbyShown(), locationIndex))
        return fail(daily.why());
    return true;
}

// ---- text ------------------------------------------------------------------------------------------

const char* SlotSession::symbolName(int id) {
    if (id >= 0 && id < kNamedSymbolCount) return symbol_indices[id].data();
    if (id == kSymbolOrb) return "OB";
    return "??";
}

std::string SlotSession::describe(const SlotSpinReport& r) {
    std::string field;
    // Goes over the rows that were in play, which may be fewer than the field has.
    for (int row = 0; row < r.rows; ++row) {
        if (row) field += " | ";
        for (int reel = 0; reel < kReelCount; ++reel) {
            if (reel) field += ' ';
            field += symbolName(r.field[row][reel]);
        }
    }
    char head[96];
    // The index is padded to four places, so the lines of a session stay aligned up to spin 9999.
    // A text too long for the buffer is cut, not written past its end.
    std::snprintf(head, sizeof head, "spin %4d  bet %s  ", r.index, numberWithCommas(r.bet).c_str());
    std::string line = head + std::string("[") + field + "]  ";
    if (r.forced) line += "forced  ";
    char lines[64];
    std::snprintf(lines, sizeof lines, "lines %d win %s", r.wonLines, numberWithCommas(r.lineWin).c_str());
    line += lines;
    if (r.freeSpinsAwarded > 0) line += "  free spins " + std::to_string(r.freeSpinsAwarded);
    if (r.bonusGame) line += "  bonus game " + numberWithCommas(r.featureWin);
    if (r.featureForced) line += "  side feature forced";
    if (r.wheelForced) line += "  multiplier wheel forced";
    // Shown when the credits moved by something other than the line win: a line win of 500 with
    // 2,000 won in all adds "credited 2,000", while equal figures add nothing.
    if (r.won != r.lineWin) line += "  credited " + numberWithCommas(r.won);
    if (r.levelUp) line += "  level up";
    line += "  credits " + numberWithCommas(r.creditsAfter);
    return line;
}

// A river reward is a line of its own kind and returns early: step 3 with 2,500 credits reads
// "river step 3 of 10: credit +2,500 river". The fields of a level-up are not used for it.
std::string SlotSession::describe(const SlotRewardReport& r) {
    const std::string credit = "credit +" + numberWithCommas(r.credit);
    if (r.kind == SlotRewardReport::Kind::River)
        return "river step " + std::to_string(r.step) + " of 10: " + credit + " river";
    std::string line = "level " + std::to_string(r.level) + ": " + credit + " level-up, +" +
                       numberWithCommas(r.vipPoints) + " VIP points";
    if (!r.maxBet.empty()) line += ", max bet " + r.maxBet;
    if (r.checkItNow) line += ", CHECK IT NOW: machine " + std::to_string(r.machine);
    return line;
}
