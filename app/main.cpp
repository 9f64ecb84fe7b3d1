// The headless game executable: it launches the game and plays a machine. It starts the local
// game server in this process (or uses the one named by --server), launches the application
// object on a fresh install (the loading scene registers a new guest, the promotion times and the
// notification schedule follow, the intro layer cross-fades into the lobby), enters a machine
// from the lobby (its world, its icon dragged into the middle of the strip, its play item tapped;
// a locked machine's "LOCKED" dialog and OK, then its sneak preview) through the transition scene
// (a line for each of its stages: the asset zip, the bar, the bonus-game list, the reel-rule
// files, the slot screen) and plays a number
// of spins by tapping its spin button through the engine, leaves the machine (the profile upload),
// sends the app to the background and back (one more upload) and prints a summary. Last it
// launches the app again on the same install: the returning player must get back the credits and
// the level the first run left with. It exits with 1 when a step fails, the player's progress did
// not reach the server or the returning player did not get it back.
//
// The offers the game shows on the way are played as a player would: a locked machine's free coins
// collected on the way in, the trio offer's video watched once and its left column bought from the
// local store (whose outcome --store chooses), the other offers closed. Before the machine it looks
// at the lobby's VIP information (the overview, the benefits table and back) and buys the VIP
// store's default row through the lobby's shop button; out of credits as a payer it buys the same
// row in the VIP store the slot screen opens. Before leaving the machine the player opens the
// settings from the slot screen's menu (sounds, music, notifications, sharing, restore, the
// information page and its first address, the close, the stored switches printed), then the review
// prompt from the menu, which it rates; a review prompt a win brings up it puts off. Back in the
// lobby, unless --no-social, it opens the profile screen through its photo, types a nickname and
// signs in to the social network ("Lucky Player" of the local server's social host: the account
// moves to the social id, the connect bonus is paid once, the picture saved), goes back, opens the
// gift popup, taps receive into the no-friends popup and invites two friends from it (the invite
// dialog answers with their ids). Then a friend comes to play: the run registers a second player
// on the server with its own calls, makes it the player's friend and has it send the player coins;
// back in the lobby (through the profile screen) the gift badge shows the gift, the player claims it
// in the friend zone, sends the friend coins and tries again (refused: one a day), and the server
// is checked for both gifts. Then it buys the lizard bank through its popup, opens the
// lobby's shop and closes it (the purchase-cancel
// offer comes and is closed), and reports the purchases, the restore requests, the offers, the VIP
// tier and points, the rewarded videos and the Java activity's calls.
//
// In the default journey the last machine is a locked one, played in sneak preview, whose bet
// ladder is open to its top: after its spins the player raises the bet to the most the credits
// cover and plays at it until they run out; the lower-bet hint comes, then the shop the spin button
// opens, and what it sells (the VIP store's default row for a payer) is played on for one spin.
//
// After the spins, on the slot screen, it opens the ticket game, plays a bronze run (the free
// ticket of the first opening) to its end, collects its results and closes it.
//
// Each pick of a lucky challenge and each booking of the credits ledger while the machine is played
// is printed as it is made; the summary gives the bookings per reason and fails the run when the
// credits are not the start less the stakes plus the bookings.
//
// Every bonus game played prints a line of its own (scene, target and composed win, prizes, the
// frog, the bookings of its win, the credits before and after). At each level-up it collects the
// reward (or, with --check-it-now, takes CHECK IT NOW into the machine the level unlocks and plays
// on there), and it collects each river step the machine completes; each collected reward is a
// line of its own.
//
// The prize wheel and the multiplier wheels met on the machine are played as a player plays them
// (the run's first multiplier wheel has its video watched; --buy-wheel buys its offer and takes the
// spin), each with a line once it is over.
//
// A new player first plays the lobby's first-run tutorial, whose last step enters location 0 (one
// line per step with "Tutor" and the game seconds), and the slot screen's own tutorial there; then
// it goes home for the lobby's steps before the machine and enters the machine chosen from the
// lobby (worlds 1 and 2 through the globe button and the world picker). --no-tutorial stores the tutorial as done before the
// launch: the lobby opens the return bonus instead, and the offer after it. Back in the lobby
// after the spins, the outcome of its video check is printed.
//
// The return bonus is collected wherever the lobby opens it ("return bonus day 1: credit +30,250
// return bonus"). Before the machine the player plays the lobby's daily round: the day's four
// quests printed, the game clock moved on 900 s and the timed wheel played from the fountain
// ("timed wheel: 3 markers, credit +95,000, double win +95,000"); after the machine it opens the
// quest list and the machine's goals, collecting what is done.
//
//   slotgame [--server URL] [--machine ROW | --bonus-kind K|all] [--spins N] [--bonus-every K] [--seed S]
//            [--feature-spin K] [--buy-wheel] [--wheel-ratio R] [--store OUTCOME] [--screenshots DIR]
//            [--check-it-now] [--river] [--no-tutorial] [--no-social] [--no-force]
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "catalogue/Helpers.h"
#include "catalogue/Rules.h"
#include "devserver/DevServer.h"
#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/PlaceholderManifest.h"
#include "engine/Random.h"
#include "engine/ScreenCapture.h"
#include "engine/TestHarness.h"
#include "app/player/JourneyCheck.h"
#include "app/player/PlayerTaps.h"
#include "app/player/ScratchPlay.h"
#include "app/player/SlotSession.h"
#include "app/player/FriendPlay.h"
#include "app/player/SocialPlay.h"
#include "bridge/SocialPlugin.h"
#include "catalogue/ServerConfig.h"
#include "app/player/StorePlay.h"
#include "state/GameData.h"
#include "state/ProfileSync.h"

namespace {

// The spins the default journey forces: three bonus symbols on spin 3, the first win from spin 6 on
// through the multiplier wheel, and the side feature on spin 10 (a new player's higher bets, which
// the feature needs, open after ten spins).
constexpr int kDefaultBonusSpin = 3;
constexpr int kDefaultWheelFromSpin = 6;
constexpr int kDefaultFeatureSpin = 10;
constexpr int kDefaultFeatureMachine = 2;

// The social network's user the player signs in as (on the local server's social host).
constexpr const char* kSocialToken = "lucky-player-token";
constexpr const char* kSocialId = "1000000000000042";

void usage(std::FILE* out) {
    std::fprintf(out,
                 "usage: slotgame [--server URL] [--machine ROW | --bonus-kind K|all] [--spins N] [--bonus-every K]\n"
                 "                [--seed S] [--feature-spin K] [--buy-wheel] [--wheel-ratio R] [--store OUTCOME]\n"
                 "                [--screenshots DIR] [--check-it-now] [--river] [--no-tutorial]\n"
                 "                [--no-social] [--no-force]\n"
                 "  --server URL        the game server (default: a local one started in this process)\n"
                 "  --machine ROW       the location row of the machine, 0..24 (default 0)\n"
                 "  --bonus-kind K|all  enter the machine of kind K (0..18), or of every kind in turn, and win\n"
                 "                      a bonus game on its first spin (default: 1 spin a machine)\n"
                 "  --spins N           spins to play (default 100)\n"
                 "  --bonus-every K     put three bonus symbols on the field of every K-th spin after the draw\n"
                 "  --seed S            a repeatable run: the random generators and the game clock start from S\n"
                 "  --feature-spin K    spin K's side-feature draw (wheel, gift, jackpot scratcher, money meter)\n"
                 "                      hits, the bet raised to the feature's minimum first (default: off)\n"
                 "  --buy-wheel         buy the multiplier wheel's offer and take its spin (default: close it)\n"
                 "  --wheel-ratio R     the local server's win-to-bet ratio from which a run's win goes through the\n"
                 "                      multiplier wheel (default: the server's 25)\n"
                 "  --store OUTCOME     how the local store ends every purchase: succeed (default), fail, cancel\n"
                 "  --no-tutorial       a player past the first-run tutorial: the lobby opens the return bonus\n"
                 "  --no-force          force nothing: without it and the forcing options (--bonus-every,\n"
                 "                      --bonus-kind, --feature-spin, --wheel-ratio) a bonus game is forced on\n"
                 "                      spin 3, the first win from spin 6 goes through the multiplier wheel and\n"
                 "                      spin 10's side-feature draw hits (when the bet can reach its minimum);\n"
                 "                      the first double-up offered after the wheel gets a seeded answer\n"
                 "  --no-social         no profile screen, sign-in, gift popups, invitation or friend zone after the machine\n"
                 "  --screenshots DIR   write a PNG picture of every new scene, of the screen after every step\n"
                 "                      (named by the step), of each collected reward and of the slot screen\n"
                 "                      after the first spin, into DIR\n"
                 "  --check-it-now      at a level-up that unlocks the next machine, go there (CHECK IT NOW)\n"
                 "                      instead of collecting, and play on in it\n"
                 "  --river             the local game server runs the river event (its rich status)\n");
}

bool parseInt(const char* text, long low, long high, long& out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (*end != '\0' || v < low || v > high) return false;
    out = v;
    return true;
}

// One line per stage of the start-up.
void printStage(const StartUpStage& s) {
    std::string calls;
    for (const std::string& call : s.calls) calls += (calls.empty() ? "" : " ") + call;
    std::printf("start-up  %-23s player %s  credits %s  level %d  requests [%s]  %.1f s\n", s.name.c_str(),
                s.playerId.empty() ? "-" : s.playerId.c_str(), numberWithCommas(s.credits).c_str(), s.level + 1,
                calls.c_str(), s.gameSeconds);
}

void printNotice(const std::string& text) {
    std::string line = text;
    for (char& c : line)
        if (c == '\n') c = ' ';
    std::printf("the player is told: %s\n", line.c_str());
}

// A step's line as a picture's file name: lower-case letters and digits, the rest one '-', at most
// 60 characters.
std::string pictureName(const std::string& step) {
    std::string name;
    for (unsigned char c : step) {
        if (std::isalnum(c)) name += static_cast<char>(std::tolower(c));
        else if (!name.empty() && name.back() != '-') name += '-';
        if (name.size() >= 60) break;
    }
    while (!name.empty() && name.back() == '-') name.pop_back();
    return name.empty() ? "step" : name;
}

// The peak resident memory of the process, in MiB.
double peakMemoryMiB() {
    struct rusage usage {};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    return usage.ru_maxrss / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    SlotSessionOptions options;
    options.ticketGame = true;
    options.dailyRound = true;
    std::string screenshotDir;
    bridge::PluginOutcome storeOutcome = bridge::PluginOutcome::Succeed;
    bool machineGiven = false, spinsGiven = false;
    std::string bonusKind;
    bool river = false;
    bool noSocial = false;
    int wheelRatio = 0;  // 0: the local server's own
    bool noForce = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        long n = 0;
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        }
        if (arg == "--check-it-now") {
            options.checkItNow = true;
        } else if (arg == "--river") {
            river = true;
        } else if (arg == "--no-force") {
            noForce = true;
        } else if (arg == "--no-social") {
            noSocial = true;
        } else if (arg == "--no-tutorial") {
            options.skipTutorial = true;
        } else if (arg == "--screenshots" && value && *value) {
            screenshotDir = argv[++i];
        } else if (arg == "--server" && value && *value) {
            options.serverUrl = argv[++i];
        } else if (arg == "--machine" && parseInt(value, 0, 24, n)) {
            options.machine = static_cast<int>(n);
            machineGiven = true;
            ++i;
        } else if (arg == "--spins" && parseInt(value, 0, 1000000, n)) {
            options.spins = static_cast<int>(n);
            spinsGiven = true;
            ++i;
        } else if (arg == "--bonus-every" && parseInt(value, 1, 1000000, n)) {
            options.bonusEvery = static_cast<int>(n);
            ++i;
        } else if (arg == "--bonus-kind" && value &&
                   (std::strcmp(value, "all") == 0 || parseInt(value, 0, kMachineKindCount - 1, n))) {
            bonusKind = argv[++i];
        } else if (arg == "--store" && value &&
                   (std::strcmp(value, "succeed") == 0 || std::strcmp(value, "fail") == 0 || std::strcmp(value, "cancel") == 0)) {
            storeOutcome = std::strcmp(value, "succeed") == 0 ? bridge::PluginOutcome::Succeed
                           : std::strcmp(value, "fail") == 0  ? bridge::PluginOutcome::Fail
                                                              : bridge::PluginOutcome::Cancel;
            ++i;
        } else if (arg == "--buy-wheel") {
            options.buyWheel = true;
        } else if (arg == "--wheel-ratio" && parseInt(value, 1, 1000000, n)) {
            wheelRatio = static_cast<int>(n);
            ++i;
        } else if (arg == "--feature-spin" && parseInt(value, 1, 1000000, n)) {
            options.featureSpin = static_cast<int>(n);
            ++i;
        } else if (arg == "--seed" && parseInt(value, 0, 4294967295L, n)) {
            options.seeded = true;
            options.seed = static_cast<uint32_t>(n);
            ++i;
        } else {
            const bool known = arg == "--screenshots" || arg == "--server" || arg == "--machine" || arg == "--spins" ||
                               arg == "--seed" || arg == "--store" || arg == "--feature-spin" || arg == "--bonus-every" ||
                               arg == "--bonus-kind" || arg == "--wheel-ratio";
            std::fprintf(stderr, "slotgame: %s \"%s\"\n", known ? "a valid value must follow" : "unknown option",
                         arg.c_str());
            usage(stderr);
            return 2;
        }
    }
    if (!bonusKind.empty()) {
        if (machineGiven) {
            std::fprintf(stderr, "slotgame: --bonus-kind chooses the machines itself; leave out --machine\n");
            return 2;
        }
        // The first row of each kind's machine.
        for (int kind = 0; kind < kMachineKindCount; ++kind)
            if (bonusKind == "all" || bonusKind == std::to_string(kind)) options.machines.push_back(locationIndexForId(kind));
        options.forceFirstSpin = true;
        if (!spinsGiven) options.spins = 1;
    }
    // Given none of the forcing options, the journey forces on its machine what chance would take
    // hundreds of spins to bring: a bonus game, the multiplier wheel and the side feature.
    const bool forcedByDefault = !noForce && options.bonusEvery == 0 && options.featureSpin == 0 && wheelRatio == 0 &&
                                 bonusKind.empty();
    if (forcedByDefault) {
        options.bonusSpin = kDefaultBonusSpin;
        options.wheelFromSpin = kDefaultWheelFromSpin;
        // The first double-up offered after the forced multiplier wheel gets a seeded answer.
        options.doubleUpFromSpin = kDefaultWheelFromSpin;
        options.featureSpinIfOpen = true;
        if (machineGiven || options.spins < kDefaultFeatureSpin) {
            options.featureSpin = kDefaultFeatureSpin;
        } else {
            // A new player's bets stay below the side feature's minimum on the first machine for
            // hundreds of spins; a locked machine's sneak preview reaches it after ten spins. So the
            // journey goes on to that machine for its side feature (the mystery gift).
            options.machines = {options.machine, kDefaultFeatureMachine};
            options.featureSpin = options.spins + kDefaultFeatureSpin;
            // Its sneak preview opens the whole bet ladder: there the player bets what the credits
            // cover until they run out, and buys in the shop the spin button then opens.
            options.spendOnLastMachine = true;
        }
    }
    if (river && !options.serverUrl.empty()) {
        std::fprintf(stderr, "slotgame: --river switches the local game server's river event on; a server given with "
                             "--server decides for itself\n");
        return 2;
    }
    if (wheelRatio > 0 && !options.serverUrl.empty()) {
        std::fprintf(stderr, "slotgame: --wheel-ratio sets the local server's answer; it cannot go with --server\n");
        return 2;
    }
    engine::setLogQuiet(true);

    // The game server: the one given, or a local one in this process (with the river event when
    // asked for).
    std::unique_ptr<devserver::DevServer> server;
    if (options.serverUrl.empty()) {
        devserver::Options serverOptions;
        serverOptions.richStatus = river ? 1 : 0;
        if (wheelRatio > 0) serverOptions.multiValue = wheelRatio;
        server = std::make_unique<devserver::DevServer>(serverOptions);
        if (!server->start()) {
            std::fprintf(stderr, "slotgame: the local game server did not start: %s\n", server->lastError().c_str());
            return 1;
        }
        options.serverUrl = server->baseUrl();
    }
    while (!options.serverUrl.empty() && options.serverUrl.back() == '/') options.serverUrl.pop_back();

    // The app's writable directory: a fresh one for this run (a new install).
    char pattern[] = "/tmp/slotgame-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::fprintf(stderr, "slotgame: no writable directory\n");
        return 1;
    }
    options.writableDir = pattern;

    int rc = 0;
    struct {
        std::string playerId;
        double credits = 0;
        int level = 0;
    } left;  // what the first run left the server with
    {
        SlotSession session(options);
        StorePlay store(storeOutcome);
        store.installActivity();
        session.onWaitingPopup = [&store] { return store.onWaitingPopup(); };
        auto printStoreLines = [&store] {
            for (const std::string& line : store.takeLines()) std::printf("%s\n", line.c_str());
        };
        std::unique_ptr<engine::SceneScreenshotter> screenshots;
        if (!screenshotDir.empty()) screenshots = std::make_unique<engine::SceneScreenshotter>(screenshotDir);
        session.onSpin = [&](const SlotSpinReport& r) {
            std::printf("%s\n", SlotSession::describe(r).c_str());
            printStoreLines();
            if (r.index == 1 && screenshots) {
                screenshots->shootNextFrame("slot-after-first-spin");
                session.harness().step();
            }
        };
        session.onStage = [&](double seconds, const std::string& stage) {
            printStoreLines();
            std::printf("[%8.2f s] %s\n", seconds, stage.c_str());
            // A picture of the screen as the step leaves it (its popup open), named by the step.
            if (screenshots) screenshots->shootNextFrame(pictureName(stage));
        };
        session.onLuckyPick = [](const LuckyPickReport& pick) { std::printf("%s\n", LuckyWatch::describe(pick).c_str()); };
        session.onCredit = [](double amount, kCreditAddFromType from) {
            if (from == kCreditAddFromGiftGame) {
                std::printf("%s\n", SlotSession::describeGift(lastGiftPick(), amount).c_str());
                return;
            }
            if (amount != 0) std::printf("%s\n", BookingRecord::describe(amount, from).c_str());
        };
        session.onReward = [&](const SlotRewardReport& r) {
            std::printf("%s\n", SlotSession::describe(r).c_str());
            // The view as the tap that collected it leaves it.
            if (screenshots)
                screenshots->shootNextFrame(r.kind == SlotRewardReport::Kind::LevelUp
                                                ? "level-" + std::to_string(r.level) + "-view-collected"
                                                : "river-step-" + std::to_string(r.step) + "-collected");
        };
        session.onWheel = [](const std::string& line) { std::printf("%s\n", line.c_str()); };
        session.onNotice = printNotice;
        session.onBonus = [](const BonusReport& r) { std::printf("%s\n", BonusWatch::describe(r).c_str()); };
        session.beforeLeave = [&] {
            return store.playSlotMenu(session, [](const std::string& line) { std::printf("%s\n", line.c_str()); });
        };
        session.onTicketGame = [](const std::string& line) { std::printf("%s\n", line.c_str()); };
        session.onDoubleUp = [](const std::string& line) { std::printf("%s\n", line.c_str()); };
        // The journey's credits are followed from the lobby after the start-up to the end.
        JourneyCheck journey;
        // Every picture the journey asks for has its size in the placeholder manifest.
        engine::PlaceholderMissRecorder pictureMisses;
        session.player().onStartUpStage = [&](const StartUpStage& stage) {
            printStage(stage);
            if (stage.name == "lobby" && !journey.started()) journey.start(session.record());
        };
        // The VIP screens before the machine: the lobby's VIP information and the store's default
        // row.
        std::string vipAtStart;
        session.beforeMachine = [&] {
            vipAtStart = StorePlay::vipStanding(session.record());
            // The lobby's scratch cards: a video's card scratched, the offer after them closed.
            ScratchRoundReport scratch;
            if (!ScratchPlay::playLobbyRound(session, scratch)) return false;
            for (const ScratchRoundReport::Card& card : scratch.cards) std::printf("%s\n", ScratchPlay::describe(card).c_str());
            return store.playLobbyBeforeMachine(session, session.summary().restoreProblem.empty());
        };
        std::string machines = "machine " + std::to_string(options.machine);
        if (options.machines.size() == 1) machines = "machine " + std::to_string(options.machines.front());
        if (options.machines.size() > 1)
            machines = bonusKind.empty() ? "machines " + std::to_string(options.machines.front()) + " and " +
                                               std::to_string(options.machines.back())
                                         : std::to_string(options.machines.size()) + " machines, one of each kind";
        std::string forced =
            options.bonusEvery > 0 ? ", a bonus forced every " + std::to_string(options.bonusEvery) + " spins" : "";
        if (options.bonusSpin > 0) forced += ", a bonus forced on spin " + std::to_string(options.bonusSpin);
        if (options.wheelFromSpin > 0)
            forced += ", the multiplier wheel forced from spin " + std::to_string(options.wheelFromSpin);
        std::printf("slotgame: game server %s%s%s, %s, %d spins%s%s%s%s, store %s\n", options.serverUrl.c_str(),
                    server ? " (in this process)" : "", river ? " with the river event" : "",
                    machines.c_str(), options.spins,
                    options.machines.size() > 1 ? " each" : "", forced.c_str(),
                    options.seeded ? (", seed " + std::to_string(options.seed)).c_str() : "",
                    options.featureSpin > 0
                        ? (", side feature forced on spin " + std::to_string(options.featureSpin)).c_str()
                        : "",
                    StorePlay::outcomeName(storeOutcome));
        bool ok = session.run();
        printStoreLines();
        if (ok) journey.checkAfter("the machine left", session.record());
        const unsigned long uploadsAtLeave = profileUploadsSent;
        if (!store.videoMiss().empty()) {
            ok = false;
            session.player().fail(store.videoMiss());
        }
        // Back in the lobby after the machine: the social side (the profile screen and its sign-in,
        // the gift and no-friends popups and an invitation, then the friend zone with a friend's
        // gift), then the lizard bank bought through its popup.
        if (ok && session.summary().restoreProblem.empty()) {
            SocialPlay social(session, [&session](const std::string& line) { session.report(line); });
            if (!noSocial) {
                if (server) server->addSocialUser(kSocialToken, kSocialId, "Lucky Player");
                bridge::LocalSocialPlugin::getInstance()->setAccessToken(kSocialToken);
                ok = social.playProfile("Lucky Star") && social.playGifts();
                // A friend who plays, with a gift for the player: claimed and one sent back, twice.
                FriendPlay friends(session, [&session](const std::string& line) { session.report(line); });
                ok = ok && friends.makeFriend() && friends.playReceive() && friends.playSend() && friends.checkServer();
            }
            ok = ok && social.playLizardBank();
            printStoreLines();
            if (ok) journey.checkAfter("the lobby's social side and lizard bank", session.record());
        }
        // Back in the lobby: the shop opened and closed.
        if (ok && !store.playLobbyAfterMachine(session)) ok = false;
        printStoreLines();
        const SlotSessionSummary& s = session.summary();
        if (!ok) {
            std::fflush(stdout);
            std::fprintf(stderr, "slotgame: %s\n", session.error().c_str());
            rc = 1;
        } else {
            if (s.featureBetUncovered)
                std::printf("the credits no longer cover the side feature's minimum bet of spin %d: the run ends early\n",
                            options.featureSpin);
            else if (s.stoppedForCredits)
                std::printf("the credits no longer cover the bet and the shop sold none: the run ends early\n");
            else if (s.boughtWhenOut > 0)
                std::printf("the credits ran out after %d spin(s) at a bet of %s: the shop sold %s credits\n",
                            s.spendSpins, numberWithCommas(s.spendBet).c_str(), numberWithCommas(s.boughtWhenOut).c_str());
            if (options.machines.size() > 1 && s.sneakPreviews > 0)
                std::printf("%d of the machines are locked for a new player: they were played in sneak preview\n",
                            s.sneakPreviews);
            else if (s.sneakPreview)
                std::printf("the machine is locked for a new player: it was played in sneak preview\n");
            // The observed return counts the spins nothing was forced on.
            std::printf("summary: player %s, %d spins, %d bonus games, total bet %s, total won %s, observed return %.2f %% "
                        "(%d unforced spins)\n",
                        s.playerId.c_str(), s.spins, s.bonusGames, numberWithCommas(s.totalBet).c_str(),
                        numberWithCommas(s.totalWon).c_str(), s.unforcedBet > 0 ? 100.0 * s.unforcedWon / s.unforcedBet : 0.0,
                        s.unforcedSpins);
            const GameData& record = session.record();
            const double creditsAtEnd = record.credits;
            std::printf("         credits %s -> %s, level %d -> %d, %lu profile uploads\n",
                        numberWithCommas(s.creditsAtStart).c_str(), numberWithCommas(creditsAtEnd).c_str(),
                        s.levelAtStart + 1, s.levelAtEnd + 1, s.profileUploads + (profileUploadsSent - uploadsAtLeave));
            std::printf("         machine %d: achievements %d of 11\n", s.machineAtEnd, s.achievementsAtEnd);
            std::printf("         VIP %s -> %s\n", vipAtStart.c_str(), StorePlay::vipStanding(record).c_str());
            std::string booked;
            for (const auto& [from, amount] : s.bookedByReason)
                booked += (booked.empty() ? "" : ", ") + BookingRecord::reasonName(from) + " " +
                          (amount < 0 ? "-" : "") + numberWithCommas(std::fabs(amount));
            std::printf("         bookings on the machine %s: %s\n", numberWithCommas(s.bookings).c_str(),
                        booked.empty() ? "none" : booked.c_str());
            if (s.luckyPicks > 0) std::printf("         %d lucky challenge picks\n", s.luckyPicks);
            if (s.prizeWheels + s.multiplierWheels > 0)
                std::printf("         %d prize wheel(s), %d multiplier wheel(s)\n", s.prizeWheels, s.multiplierWheels);
            const bool creditsAddUp = std::fabs(s.creditsAtEnd - s.creditsExpected) < 0.5;
            std::printf("         credits check: start %s - stakes %s + bookings %s = %s, the client left the machine "
                        "with %s: %s\n",
                        numberWithCommas(s.creditsAtStart).c_str(), numberWithCommas(s.totalBet).c_str(),
                        numberWithCommas(s.bookings).c_str(), numberWithCommas(s.creditsExpected).c_str(),
                        numberWithCommas(s.creditsAtEnd).c_str(), creditsAddUp ? "ok" : "MISMATCH");
            const StorePlaySummary shop = store.summary(record, 0, 0.0);
            std::string calls;
            for (const auto& [name, count] : shop.javaCalls)
                calls += (calls.empty() ? "" : ", ") + name + " " + std::to_string(count);
            std::printf("         %d purchase(s), $%.2f booked, %d restore request(s), %d video(s) rewarded, %zu unfinished "
                        "transaction(s)\n",
                        shop.purchases, shop.dollarsBooked, shop.restoreRequests, shop.videosRewarded,
                        shop.unfinishedTransactions);
            std::printf("         offers: %d shown, %d bought, %d closed%s; +%s VIP points, +%d scratch cards\n",
                        shop.offersShown, shop.offersBought, shop.offersClosed,
                        shop.freeCoinsCollected ? ", the free coins collected" : "",
                        numberWithCommas(shop.vipPointsGained).c_str(), shop.scratchCardsGained);
            std::printf("         review prompt after a win: %s\n",
                        shop.reviewPutOff ? "put off (later)" : "not shown in this run");
            std::printf("         Java calls: %s; %zu missed\n", calls.empty() ? "none" : calls.c_str(), shop.missedCalls);
            // The wall time and the memory differ from run to run: they go to stderr, so that a seed's
            // output is the same every time.
            std::printf("         %.1f s of game time simulated\n", s.gameSeconds);
            std::fflush(stdout);
            std::fprintf(stderr, "slotgame: %.1f s of game time simulated in %.2f s of wall time (%.0fx), peak memory %.1f MiB\n",
                         s.gameSeconds, s.wallSeconds, s.wallSeconds > 0 ? s.gameSeconds / s.wallSeconds : 0.0,
                         peakMemoryMiB());
            // Progress that did not reach the server is a failed run, and so are credits the
            // stakes and the bookings do not account for.
            std::fflush(stdout);
            if (!creditsAddUp) {
                std::fprintf(stderr, "slotgame: the credits %s are not the start less the stakes plus the bookings (%s)\n",
                             numberWithCommas(s.creditsAtEnd).c_str(), numberWithCommas(s.creditsExpected).c_str());
                rc = 1;
            }
            if (!s.restoreProblem.empty()) {
                std::fprintf(stderr, "slotgame: progress was not saved: %s\n", s.restoreProblem.c_str());
                rc = 1;
            } else if (const ProfileUploadStatus uploads = profileUploadStatus(); uploads.unsent) {
                const std::string server = uploads.serverCreditsKnown ? numberWithCommas(uploads.serverCredits) : "unknown";
                std::fprintf(stderr, "slotgame: the newest profile did not reach the game server: client credits %s, "
                             "server credits %s",
                             numberWithCommas(creditsAtEnd).c_str(), server.c_str());
                if (uploads.serverCreditsKnown) {
                    const double difference = creditsAtEnd - uploads.serverCredits;
                    std::fprintf(stderr, " (difference %s%s)", difference < 0 ? "-" : "",
                                 numberWithCommas(std::fabs(difference)).c_str());
                }
                std::fprintf(stderr, "\n");
                rc = 1;
            }
        }
        // The app to the background and back: the profile goes up once more.
        if (ok) {
            unsigned long uploads = 0;
            if (!session.player().backgroundTrip(uploads)) {
                std::fflush(stdout);
                std::fprintf(stderr, "slotgame: %s\n", session.error().c_str());
                rc = 1;
            } else {
                std::printf("background and back: %lu profile upload%s\n", uploads, uploads == 1 ? "" : "s");
                if (uploads != 1 && s.restoreProblem.empty()) {
                    std::fflush(stdout);
                    std::fprintf(stderr, "slotgame: the trip to the background took %lu profile uploads, not one\n",
                                 uploads);
                    rc = 1;
                }
            }
            const ProfileUploadStatus status = profileUploadStatus();
            if (status.unsent && rc == 0) {
                std::fprintf(stderr, "slotgame: the background's profile did not reach the game server\n");
                rc = 1;
            }
            // The journey by part of the game, and its credits against the server's copy.
            const bool journeyAddsUp = journey.finish(session.player());
            std::map<JourneyCheck::Part, std::string> played;
            const StorePlaySummary shop = store.summary(session.record(), 0, 0.0);
            played[JourneyCheck::Part::Slot] = std::to_string(s.spins) + " spins on " +
                                               std::to_string(options.machines.empty() ? 1 : options.machines.size()) +
                                               " machine(s), " + std::to_string(s.spins - s.unforcedSpins) +
                                               " of them forced";
            played[JourneyCheck::Part::Bonus] = std::to_string(s.bonusGames) + " bonus game(s)";
            played[JourneyCheck::Part::Lucky] = std::to_string(s.luckyPicks) + " pick(s)";
            played[JourneyCheck::Part::Daily] = std::to_string(s.prizeWheels) + " prize wheel(s), " +
                                                std::to_string(s.multiplierWheels) + " multiplier wheel(s), level " +
                                                std::to_string(s.levelAtStart + 1) + " -> " +
                                                std::to_string(session.record().level + 1) + ", the ticket game";
            played[JourneyCheck::Part::Store] = std::to_string(shop.purchases) + " purchase(s), " +
                                                std::to_string(shop.offersShown) + " offer(s) shown, " +
                                                std::to_string(shop.videosRewarded) + " video(s)";
            played[JourneyCheck::Part::Lobby] = std::string(session.tutorialPlayed() ? "the first-run tutorial, " : "") +
                                                (noSocial ? "no social side" : "the profile screen, sign-in, gifts") +
                                                ", the lizard bank";
            for (const std::string& line : journey.lines(played)) std::printf("%s\n", line.c_str());
            if (pictureMisses.empty()) {
                std::printf("journey   pictures: every one the game asked for is in the placeholder manifest\n");
            } else {
                std::string names = pictureMisses.describe();
                for (char& c : names)
                    if (c == '\n') c = ' ';
                std::printf("journey   pictures: %zu the placeholder manifest lacks: %s\n", pictureMisses.names().size(),
                            names.c_str());
            }
            if (!journeyAddsUp && rc == 0) {
                std::fflush(stdout);
                std::fprintf(stderr, "slotgame: the journey's credits check: %s\n", journey.failure().c_str());
                rc = 1;
            }
            left.playerId = facebookId;  // the social id after a social login
            left.credits = session.record().credits;
            left.level = session.record().level;
        }
        if (screenshots) {
            std::printf("wrote %zu picture(s) into %s\n", screenshots->getFiles().size(),
                        screenshots->getDirectory().c_str());
            for (const auto& f : screenshots->getFiles()) std::printf("  %s\n", f.c_str());
            if (screenshots->getFailures() > 0 && rc == 0) rc = 1;
            screenshots.reset();
        }
    }
    // The app launched again on the same install: a returning player, asked for and not registered,
    // who gets back what the first run left.
    if (rc == 0) {
        std::printf("slotgame: the app launched again on the same install\n");
        PlayerOptions returning = options;
        returning.skipTutorial = false;  // the install keeps its own progress
        PlayerSession again(returning);
        again.onStartUpStage = printStage;
        again.onNotice = printNotice;
        if (!again.startUp()) {
            std::fflush(stdout);
            std::fprintf(stderr, "slotgame: %s\n", again.error().c_str());
            rc = 1;
        } else {
            const auto& calls = again.startUpCalls();
            const bool asked = std::find(calls.begin(), calls.end(), "getUserInfo") != calls.end();
            const bool registered = std::find(calls.begin(), calls.end(), "createUser") != calls.end();
            const GameData& d = again.record();
            if (asked && !registered && again.playerId() == left.playerId && d.credits == left.credits &&
                d.level == left.level && again.restoreProblem().empty()) {
                std::printf("returning player: ok (player %s, credits %s, level %d)\n", again.playerId().c_str(),
                            numberWithCommas(d.credits).c_str(), d.level + 1);
            } else {
                std::fflush(stdout);
                std::fprintf(stderr,
                             "slotgame: returning player: player %s (left %s), credits %s (left %s), level %d (left %d)%s%s%s\n",
                             again.playerId().c_str(), left.playerId.c_str(), numberWithCommas(d.credits).c_str(),
                             numberWithCommas(left.credits).c_str(), d.level + 1, left.level + 1,
                             asked ? "" : ", not asked for", registered ? ", registered again" : "",
                             again.restoreProblem().empty() ? "" : (", " + again.restoreProblem()).c_str());
                rc = 1;
            }
        }
    }
    engine::HttpClient::destroyInstance();
    if (server) server->stop();
    std::error_code ignored;
    std::filesystem::remove_all(options.writableDir, ignored);
    return rc;
}
