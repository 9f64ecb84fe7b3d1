// The session that `make run` plays, against the local game server in this process: a new guest,
// 200 spins on a machine, the machine left; the server ends up holding the player's profile with
// the client's credits, and every credit change of the session is the ledger's.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <rapidjson/document.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/AssetAccess.h"
#include "catalogue/ServerConfig.h"
#include "catalogue/Tables.h"
#include "devserver/DevServer.h"
#include "engine/HttpClient.h"
#include "ServerUser.h"
#include "app/player/SlotSession.h"
#include "app/player/StorePlay.h"
#include "engine/UserDefault.h"
#include "slot/math/ReelRuleFile.h"
#include "state/GameData.h"
#include "support/DevServerFixture.h"

namespace {

// Plays whole sessions against a game server in the same process and checks them from three sides:
// the summary and record the session keeps, the reports and stages its callbacks deliver, and what
// the server holds afterwards. options() points a session at the suite's server and at the
// temporary directory SetUp() makes for the test. The callbacks are set before run() or startUp(),
// because the lists the tests examine are filled while those run. A test either leaves the whole
// course to run(), or drives it itself with startUp(), then enterMachine() and leave() for each
// visit.
class SlotSessionEndToEndTest : public testsupport::DevServerSuite {
protected:
    void SetUp() override {
        DevServerSuite::SetUp();
        // mkdtemp writes the final name over the six X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/slot-session-test-XXXXXX";
        // A fatal failure here makes GoogleTest skip the test body, so no session runs without a
        // directory.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        // The error_code overload reports a failed removal through its argument instead of
        // throwing, so leftovers in /tmp don't fail a test.
        std::filesystem::remove_all(dir, ignored);
    }

    // The machine is a row of the location table: options(1, 8, 12) asks for one spin with seed 8
    // on row 12. Tests that drive the visits themselves pass 0 spins.
    SlotSessionOptions options(int spins, uint32_t seed, int machine = 0) const {
        SlotSessionOptions o;
        o.serverUrl = server().baseUrl();
        o.writableDir = dir;
        o.spins = spins;
        o.machine = machine;
        o.seeded = true;
        o.seed = seed;
        return o;
    }

    // Parent of everything a test's sessions write. The repeatability test puts its install
    // directories below it, so TearDown() removes those too.
    std::string dir;
};

// The credits are added up twice, once by the session's summary and once here from the spin
// reports, and both are then held against the server's copy.
TEST_F(SlotSessionEndToEndTest, TwoHundredSpinsEndWithTheServerHoldingTheClientsCredits) {
    SlotSession session(options(200, 20240601));
    std::vector<SlotSpinReport> spins;
    session.onSpin = [&](const SlotSpinReport& r) { spins.push_back(r); };
    ASSERT_TRUE(session.run()) << session.error();
    const SlotSessionSummary& s = session.summary();
    // A session that ran out of credits would end before its 200 spins and make the counts below
    // meaningless, so the test stops here in that case.
    ASSERT_FALSE(s.stoppedForCredits);
    EXPECT_EQ(s.spins, 200);
    ASSERT_EQ(spins.size(), 200u);

    // Every change of the credits: the stakes and what the ledger booked.
    EXPECT_NEAR(s.creditsAtEnd, s.creditsAtStart - s.totalBet + s.ledgerBooked, 1e-6);
    // Summed from the reports alone, so that the summary's totals are checked against a second
    // count.
    double bets = 0, won = 0;
    for (const SlotSpinReport& r : spins) {
        bets += r.bet;
        won += r.won;
        EXPECT_GT(r.bet, 0);
        // Credits are held as floating point but must stay whole numbers: 1500 passes, 1500.5
        // fails.
        EXPECT_EQ(r.creditsAfter, std::floor(r.creditsAfter)) << "spin " << r.index;
    }
    EXPECT_DOUBLE_EQ(bets, s.totalBet);
    // What the ledger booked splits into wins and bought credits. Put into the balance above, this
    // gives end = start - bets + wins + bought.
    EXPECT_NEAR(won + s.creditsBought, s.ledgerBooked, 1e-6);
    // Nothing may change the credits between the last spin's report and the end of the session.
    EXPECT_NEAR(s.creditsAtEnd, spins.back().creditsAfter, 1e-6);
    // The machine's counted spins went up by the runs, and a profile went up every fifth.
    EXPECT_GE(s.profileUploads, 200u / 5);

    // The server holds the profile the client left with, and the game knows it.
    EXPECT_TRUE(s.restoreProblem.empty()) << s.restoreProblem;
    EXPECT_FALSE(s.profileUnsent);
    // The server's figure means something only when it is known, so the comparison is guarded by a
    // fatal check.
    ASSERT_TRUE(s.serverCreditsKnown);
    EXPECT_NEAR(s.serverCredits, s.creditsAtEnd, 1e-6);
    // Reads the user from the server itself, independently of what the summary says about it.
    rapidjson::Document user = slottest::serverUser(s.playerId);
    ASSERT_TRUE(user.IsObject());
    // RapidJSON's operator[] and typed getters assert on a missing member or a wrong type, so
    // presence and type are checked before each read.
    ASSERT_TRUE(user.HasMember("credit") && user["credit"].IsNumber());
    EXPECT_NEAR(user["credit"].GetDouble(), s.creditsAtEnd, 1e-3);
    ASSERT_TRUE(user.HasMember("level") && user["level"].IsInt());
    // The server's level is one above the client's: a levelAtEnd of 4 is stored as 5.
    EXPECT_EQ(user["level"].GetInt(), s.levelAtEnd + 1);
    ASSERT_TRUE(user.HasMember("profile") && user["profile"].IsString());
    EXPECT_GT(user["profile"].GetStringLength(), 100u);
}

// Plays the same 25 spins twice with seed 77 and compares the descriptions line by line, so a
// difference in any described value shows up.
TEST_F(SlotSessionEndToEndTest, ASeedMakesARunRepeatable) {
    // Each run a fresh install on a server of its own.
    std::vector<std::string> runs[2];
    int run = 0;
    for (auto& lines : runs) {
        // The seed also decides the guest id. On a shared server the second run would meet the
        // first run's player instead of starting anew.
        devserver::DevServer own;
        ASSERT_TRUE(own.start()) << own.lastError();
        SlotSessionOptions o = options(25, 77, 1);
        // Replaces the suite's server and directory that options() filled in. The counter gives
        // install-1 and install-2, so no saved state passes from one run to the other.
        o.serverUrl = own.baseUrl();
        o.writableDir = dir + "/install-" + std::to_string(++run);
        SlotSession session(o);
        session.onSpin = [&](const SlotSpinReport& r) { lines.push_back(SlotSession::describe(r)); };
        ASSERT_TRUE(session.run()) << session.error();
    }
    const std::vector<std::string>& first = runs[0];
    const std::vector<std::string>& second = runs[1];
    // Without the count, two runs that both reported nothing would compare equal and pass.
    EXPECT_EQ(first.size(), 25u);
    EXPECT_EQ(first, second);
}

// Whether the stages hold the expected ones in order (each stage begins with the text expected);
// the first one missing is named.
void expectStagesInOrder(const std::vector<std::string>& stages, const std::vector<std::string>& expected) {
    // Index of the next stage to find. Stages that don't match are skipped, and one stage
    // satisfies at most one entry: with stages a, b, c and a, c expected, it goes 1, 1, 2.
    size_t at = 0;
    for (const std::string& stage : stages)
        if (at < expected.size() && stage.rfind(expected[at], 0) == 0) ++at;
    // When everything was found, the index equals the size, so the message must not read the entry
    // at it.
    EXPECT_EQ(at, expected.size()) << "missing \"" << (at < expected.size() ? expected[at] : "") << "\"";
}

TEST_F(SlotSessionEndToEndTest, ThePlayerEntersADownloadedAndABuiltInMachineThroughTheTransitionSceneAndGoesHome) {
    // The player goes straight to the machines: past the first-run tutorial.
    SlotSessionOptions o = options(0, 11);
    o.skipTutorial = true;
    SlotSession session(o);
    std::vector<std::string> stages;
    session.onStage = [&](double, const std::string& stage) { stages.push_back(stage); };
    ASSERT_TRUE(session.startUp()) << session.error();
    struct Visit {
        int row;
        const char* zip;
        const char* choice;  // the lobby's icon: a locked machine's dialog, or the play item
    };
    // Location 1 comes first and is locked for a new player, yet it is still entered, as a sneak
    // preview. Location 0 follows with its built-in assets, so both sources of a machine's files
    // are covered in one session.
    for (const Visit& v : {Visit{1, "asset zip: downloading /Resources/Location_1.zip",
                                 "LOCKED: You have to unlock all previous locations to play this one."},
                           Visit{0, "asset zip: built in", "play item tapped"}}) {
        SCOPED_TRACE(v.row);
        // Drops the start-up's or the previous visit's stages, which could otherwise satisfy this
        // visit's expectations.
        stages.clear();
        ASSERT_TRUE(session.enterMachine(v.row)) << session.error();
        EXPECT_EQ(session.summary().sneakPreview, v.row == 1);
        ASSERT_TRUE(session.playSpin(nullptr)) << session.error();
        ASSERT_TRUE(session.leave()) << session.error();
        // Every stage, in order: the icon dragged into the middle and chosen, the transition scene,
        // the machine, home, and the lobby again with the record's credits.
        const std::string machine = "machine " + std::to_string(v.row) + " (" + locationTable[v.row].name + ")";
        expectStagesInOrder(stages, {"icon of location " + std::to_string(v.row) + " in the middle", v.choice, machine,
                                     v.zip, "bar full", "bonus-game list", "reel-rule files", "slot screen in", "home",
                                     "the transition scene (mode 2)", "lobby", "credits label"});
        // The rule files are named by the location's id, not by its row. Each of the three stored
        // names must contain that id and its own index, ending in _0_0, _0_1 and _0_2; a file left
        // from the previous machine would carry another id.
        const std::string kind = std::to_string(locationTable[v.row].id);
        for (int j = 0; j < 3; ++j) {
            const std::string file = engine::UserDefault::getInstance()->getStringForKey(reelRuleFileKey(j).c_str());
            EXPECT_NE(file.find("ravo_distribution_" + kind + "_0_" + std::to_string(j)), std::string::npos) << file;
        }
    }
    // The zip fetched during the first visit still counts as downloaded after the second.
    EXPECT_TRUE(isLocationAssetDownloaded(1));
    EXPECT_FALSE(session.summary().profileUnsent);
}

TEST_F(SlotSessionEndToEndTest, TheRoomsAndTheOtherWorldsAreReachedAsTheLobbyReachesThem) {
    SlotSessionOptions o = options(0, 12);
    o.skipTutorial = true;
    SlotSession session(o);
    std::vector<std::string> stages;
    session.onStage = [&](double, const std::string& stage) { stages.push_back(stage); };
    ASSERT_TRUE(session.startUp()) << session.error();
    // The order matters: row 21 lies in the same world as row 20, so it is reached by a drag,
    // while the three rows before it each need a change of world.
    const struct {
        int row;
        const char* way;
        const char* choice;
    } visits[] = {
        {16, "the VIP-room button", "locked: the VIP room shows no dialog"},
        {7, "\"PHARAOH - WORLD 2\" played: the transition scene in its world mode", "LOCKED: You have to unlock all previous locations to play this one."},
        {20, "world 4: the transition scene", "play item tapped"},
        {21, "drag left 384 pt",
         "LOCKED: You must complete all quests on previous machine before you can play this machine"},
    };
    for (const auto& v : visits) {
        SCOPED_TRACE(v.row);
        stages.clear();
        ASSERT_TRUE(session.enterMachine(v.row)) << session.error();
        ASSERT_TRUE(session.leave()) << session.error();
        expectStagesInOrder(stages, {v.way, "icon of location " + std::to_string(v.row) + " in the middle", v.choice,
                                     "machine " + std::to_string(v.row), "slot screen in", "home", "lobby",
                                     "credits label"});
        // Five rows make a world, counted from 0: rows 16, 7, 20 and 21 give 3, 1, 4 and 4.
        EXPECT_EQ(session.record().worldMode, v.row / 5);
    }
}

// ---- the first-run tutorial -----------------------------------------------------------------------

struct TimedStage {
    // The time onStage passes along with the stage. The tests use only differences between two of
    // these.
    double seconds;
    std::string text;
};

// The stages that begin with the text.
std::vector<TimedStage> stagesStarting(const std::vector<TimedStage>& stages, const std::string& text) {
    std::vector<TimedStage> found;
    for (const TimedStage& s : stages)
        if (s.text.rfind(text, 0) == 0) found.push_back(s);
    return found;
}

// Drops the times so that expectStagesInOrder() can take the list.
std::vector<std::string> texts(const std::vector<TimedStage>& stages) {
    std::vector<std::string> out;
    for (const TimedStage& s : stages) out.push_back(s.text);
    return out;
}

// Without skipTutorial a fresh install goes through the tutorial first, and run() then plays the
// three requested spins.
TEST_F(SlotSessionEndToEndTest, ANewPlayerPlaysTheTutorialIntoLocationZeroAndSpinsThere) {
    SlotSession session(options(3, 7));
    std::vector<TimedStage> stages;
    session.onStage = [&](double seconds, const std::string& stage) { stages.push_back({seconds, stage}); };
    ASSERT_TRUE(session.run()) << session.error();
    EXPECT_TRUE(session.tutorialPlayed());
    EXPECT_EQ(session.summary().spins, 3);
    expectStagesInOrder(texts(stages),
                        {"tutorial step 1 (\"Tutor\" 0)", "hint \"TAP ANYWHERE TO CONTINUE!\" (\"Tutor\" 0)",
                         "step 1 tapped (\"Tutor\" 1): the return bonus",
                         "return bonus day 1: credit +30,250 return bonus", "the return bonus closed (\"Tutor\" 3)",
                         "tutorial step 4 (\"Tutor\" 3)", "tutorial step 5 (\"Tutor\" 3)", "tutorial step 6 (\"Tutor\" 3)",
                         "step 6 tapped (\"Tutor\" 4): location 0 through the transition scene", "machine 0 (",
                         "slot screen in", "the slot screen's tutorial (\"Tutor\" 4)",
                         "the slot screen's tutorial tapped through (\"Tutor\" 5)", "home", "lobby",
                         "credits label", "video check: no notice"});
    // Day 1 was collected in the tutorial: the map opens no return bonus afterwards.
    EXPECT_EQ(stagesStarting(stages, "return bonus day").size(), 1u);
    // The order check ignores extra stages, so a stage that must not appear needs a check of its
    // own.
    EXPECT_TRUE(stagesStarting(stages, "the return bonus over the map").empty());
    // The hint comes 10 s after step 1 shows (the player sees it once the lobby has faded in).
    const auto shown = stagesStarting(stages, "tutorial step 1");
    const auto hint = stagesStarting(stages, "hint");
    // Exactly one of each must exist before the first elements are read below.
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(hint.size(), 1u);
    // The gap has to be above 7 s and at most 10 s: stages at 12.0 and 21.5 are 9.5 apart and
    // pass.
    EXPECT_GT(hint[0].seconds - shown[0].seconds, 7.0);
    EXPECT_LE(hint[0].seconds - shown[0].seconds, 10.0);
    // One machine: the tutorial's.
    EXPECT_EQ(stagesStarting(stages, "machine ").size(), 1u);
    // The saved step counter ends at 5, the value in the last tutorial stage. A key that was never
    // written would give the default 0.
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("Tutor", 0), 5);
}

// The tutorial leads into machine 0 whatever machine was asked for, so row 12 is entered only
// after a return to the lobby and a change of world.
TEST_F(SlotSessionEndToEndTest, AfterTheTutorialAnotherWorldsMachineIsReachedThroughTheWorldPicker) {
    SlotSession session(options(1, 8, 12));
    std::vector<TimedStage> stages;
    session.onStage = [&](double seconds, const std::string& stage) { stages.push_back({seconds, stage}); };
    ASSERT_TRUE(session.run()) << session.error();
    // One spin in all, although two machines are entered.
    EXPECT_EQ(session.summary().spins, 1);
    expectStagesInOrder(texts(stages),
                        {"step 6 tapped (\"Tutor\" 4)", "machine 0 (", "slot screen in", "home", "lobby",
                         "the globe button: the world picker", "the social-login offer (origin 0)",
                         "\"HULA - WORLD 3\" played: the transition scene in its world mode", "lobby of world 2",
                         "icon of location 12 in the middle", "machine 12 (", "slot screen in", "home", "lobby"});
    // Row 12 is in world 2 counted from 0 (12 / 5), while the picker's title and the zip's number
    // count from 1 and say 3.
    EXPECT_EQ(session.record().worldMode, 2);
    // The world's zip came from the local server.
    EXPECT_TRUE(std::filesystem::exists(getWorldAssetsZipFile(3))) << getWorldAssetsZipFile(3);
}

TEST_F(SlotSessionEndToEndTest, PastTheTutorialTheLobbyOpensTheReturnBonusAndTheOfferAfterIt) {
    SlotSessionOptions o = options(1, 9);
    o.skipTutorial = true;
    SlotSession session(o);
    std::vector<std::string> stages;
    session.onStage = [&](double, const std::string& stage) { stages.push_back(stage); };
    ASSERT_TRUE(session.run()) << session.error();
    EXPECT_FALSE(session.tutorialPlayed());
    // With position 0, rfind can match only at the very start, so npos means the stage doesn't
    // begin with the text.
    for (const std::string& stage : stages) EXPECT_EQ(stage.rfind("tutorial step", 0), std::string::npos) << stage;
    expectStagesInOrder(stages, {"daily-bonus answer in", "the return bonus over the map (day 1 ready)",
                                 "return bonus day 1: credit +30,250 return bonus",
                                 "the social-login offer (origin 0)", "the social-login offer (origin 0) closed",
                                 "icon of location 0 in the middle", "machine 0 (", "slot screen in"});
}

TEST_F(SlotSessionEndToEndTest, TheDailyRoundAroundTheMachine) {
    SlotSessionOptions o = options(2, 5);
    o.skipTutorial = true;
    o.dailyRound = true;
    SlotSession session(o);
    // The activity as `make run` has it: its rewarded videos are watched.
    StorePlay store(bridge::PluginOutcome::Succeed);
    // Installed before run(), so that the store is there to answer when the round reaches a video.
    store.installActivity();
    session.onWaitingPopup = [&store] { return store.onWaitingPopup(); };
    std::vector<TimedStage> stages;
    session.onStage = [&](double seconds, const std::string& stage) { stages.push_back({seconds, stage}); };
    ASSERT_TRUE(session.run()) << session.error();
    expectStagesInOrder(texts(stages),
                        {"the return bonus over the map (day 1 ready)", "return bonus day 1: credit +30,250 return bonus",
                         "quest 1: \"Scratch a card", "quest 2: ", "quest 3: ", "quest 4: ",
                         "the game clock moved on 900 s: the timed wheel is due", "the fountain: the timed wheel",
                         "timed wheel: ", "machine 0 (", "home", "lobby", "the quest list: 4 quests",
                         "the quest list closed", "the goals of machine 0: ", "the goals closed"});
    // The wheel's win, doubled once by its video.
    const auto wheel = stagesStarting(stages, "timed wheel: ");
    ASSERT_EQ(wheel.size(), 1u);
    // The amounts are cut out by the lengths of their labels, 8 and 14 characters. In "timed
    // wheel: credit +5,000, double win +5,000" the labels start at 13 and 26, so the pieces are
    // the 5 characters from 21 and everything from 40. The second amount must therefore end the
    // line.
    const std::string& line = wheel[0].text;
    const size_t credit = line.find("credit +");
    const size_t doubled = line.find(", double win +");
    // Both labels must be found before the arithmetic below, since npos would give meaningless
    // positions.
    ASSERT_NE(credit, std::string::npos) << line;
    ASSERT_NE(doubled, std::string::npos) << line;
    EXPECT_EQ(line.substr(credit + 8, doubled - credit - 8), line.substr(doubled + 14)) << line;
    // The lobby seen again after the wheel is not a new lobby.
    EXPECT_EQ(stagesStarting(stages, "daily-bonus answer in").size(), 2u);
}

// Row 17 is refused although rows 16 and 20 are playable, so the table has gaps and a range check
// on the number wouldn't be enough.
TEST_F(SlotSessionEndToEndTest, AMachineThatIsNotInTheTableIsRefused) {
    SlotSession session(options(1, 1, 17));
    EXPECT_FALSE(session.run());
    EXPECT_NE(session.error().find("not a machine"), std::string::npos) << session.error();
}

}  // namespace
