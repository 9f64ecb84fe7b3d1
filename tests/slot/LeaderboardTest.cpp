// The tournament leaderboard: the answer read from fixtures with its kinds checked (gaps in the
// places, an absent player, malformed answers), the rows of each list by place, the countdown and
// its end, the rows' pads and texts, the two list buttons, the slide with the tutorial's end, and
// the board against the local game server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/Helpers.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/FileUtils.h"
#include "lobby/UrlSprite.h"
#include "slot/GameControllerView.h"
#include "slot/panels/LeaderboardPanel.h"
#include "tests/slot/PanelTestFixture.h"

namespace {

// Reduces a list of players to their places in list order, so that one comparison checks both
// which rows are there and how they are sorted.
std::vector<int> ranksOf(const std::vector<tournamentUser>& users) {
    std::vector<int> ranks;
    for (const tournamentUser& u : users) ranks.push_back(u.rank);
    return ranks;
}

// The same for the cells on the board. It reads the user kept in the cell, so it checks what the
// panel built and not what the parser returned.
std::vector<int> ranksOf(const std::vector<LeaderboardCell*>& cells) {
    std::vector<int> ranks;
    for (const LeaderboardCell* c : cells) ranks.push_back(c->user.rank);
    return ranks;
}

// The length test has to come first: with a tail longer than the text, the unsigned subtraction
// would wrap round and compare() would throw std::out_of_range. The tests compare image names by
// their end, so a folder in front of the name does not matter.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// One row per fixture file. Where accepted, hasBucket or hasPayout is false, the values that
// depend on it are fillers and are not compared.
TEST(TournamentAnswer, FixtureTable) {
    struct Case {
        const char* file;
        bool accepted;
        bool hasBucket;
        int bucket;
        bool hasPayout;
        double payout;
        // 0 stands for a player who is not among the listed places, as in the absent fixture.
        int myOrder;
        std::vector<int> ranks;
    } cases[] = {
        {"tournament_full.json", true, true, 7, true, 100000.25, 2, {1, 2, 3, 4, 5}},
        {"tournament_gaps.json", true, true, 8, true, 5000, 4, {1, 2, 4, 6}},
        {"tournament_absent.json", true, true, 9, true, 1000, 0, {1, 2, 3}},
        {"tournament_wrong_kinds.json", true, false, 0, false, 0, 0, {2}},
        {"tournament_flag_zero.json", false, false, 0, false, 0, 0, {}},
        {"tournament_malformed.json", false, false, 0, false, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string body = paneltest::fixture(c.file);
        // Stops the test when a fixture came back empty; otherwise the rows that expect a
        // rejection could pass without their file having been read.
        ASSERT_FALSE(body.empty());
        const panels::TournamentAnswer a = panels::parseTournamentAnswer(body, "panel-player");
        EXPECT_EQ(a.accepted, c.accepted);
        if (!c.accepted) continue;
        EXPECT_EQ(a.hasBucketId, c.hasBucket);
        if (c.hasBucket) {
            EXPECT_EQ(a.bucketId, c.bucket);
        }
        EXPECT_EQ(a.hasPayout, c.hasPayout);
        if (c.hasPayout) {
            EXPECT_DOUBLE_EQ(a.payout, c.payout);
        }
        EXPECT_EQ(a.myOrder, c.myOrder);
        EXPECT_EQ(ranksOf(a.users), c.ranks);
    }
}

// Checks single members of the parsed users. The index is the position in the list and not the
// place: in the gaps fixture, with places 1, 2, 4 and 6, users[2] is place 4 and users[3] is place
// 6.
TEST(TournamentAnswer, MembersOfEachPlace) {
    const auto full = panels::parseTournamentAnswer(paneltest::fixture("tournament_full.json"), "panel-player");
    ASSERT_EQ(full.users.size(), 5u);
    EXPECT_EQ(full.users[0].userId, "alpha");
    EXPECT_EQ(full.users[0].photoUrl, "http://127.0.0.1:9/alpha/picture");
    // A missing address is held as the text "null", not as an empty string. UrlSprite has to know
    // that text as "no address", which the row photo tests below check.
    EXPECT_EQ(full.users[1].photoUrl, "null");  // null
    EXPECT_DOUBLE_EQ(full.users[2].bet, 300000.5);
    const auto gaps = panels::parseTournamentAnswer(paneltest::fixture("tournament_gaps.json"), "panel-player");
    ASSERT_EQ(gaps.users.size(), 4u);
    EXPECT_DOUBLE_EQ(gaps.users[2].bet, 0);  // no "bet_4"
    EXPECT_EQ(gaps.users[3].photoUrl, "null");  // no "photo_6"
    // A member of the wrong kind costs the player that member, not the row: beta stays in the list
    // with a bet of 0 and no photo.
    const auto wrong = panels::parseTournamentAnswer(paneltest::fixture("tournament_wrong_kinds.json"), "panel-player");
    ASSERT_EQ(wrong.users.size(), 1u);
    EXPECT_EQ(wrong.users[0].userId, "beta");
    EXPECT_DOUBLE_EQ(wrong.users[0].bet, 0);      // "100" is text
    EXPECT_EQ(wrong.users[0].photoUrl, "null");  // 5 is no address
}

// Mode 0 lists the player's place and the two places before it, mode 1 the first three entries of
// the list, and mode 2 the prizes made from the payout. For fifth place, mode 0 covers places 3 to
// 5; for place 20 it covers 18 to 20, none of which exist, so the list is empty.
TEST(TournamentRows, ByListModeAndPlace) {
    const auto full = panels::parseTournamentAnswer(paneltest::fixture("tournament_full.json"), "panel-player").users;
    const auto gaps = panels::parseTournamentAnswer(paneltest::fixture("tournament_gaps.json"), "panel-player").users;
    struct Case {
        const char* what;
        const std::vector<tournamentUser>* users;
        int myOrder, mode;
        std::vector<int> ranks;
    } cases[] = {
        {"second place", &full, 2, 0, {1, 2}},
        {"no place", &full, 0, 0, {}},
        {"first place", &full, 1, 0, {1}},
        {"fifth place", &full, 5, 0, {3, 4, 5}},
        {"a place beyond the list", &full, 20, 0, {}},
        {"top three", &full, 5, 1, {1, 2, 3}},
        {"top of a short list", &gaps, 0, 1, {1, 2, 4}},
        // A missing place shows no row, and another player's row never takes its place.
        {"fourth place after a gap", &gaps, 4, 0, {2, 4}},
        {"sixth place after gaps", &gaps, 6, 0, {4, 6}},
    };
    // The last argument is the payout, which modes 0 and 1 are given as 0 because their rows come
    // from the users. With gaps, mode 0 counts by place and mode 1 by list entry: fourth place
    // covers 2 to 4 and shows {2, 4}, while the top list skips the gap and still has three rows,
    // {1, 2, 4}.
    for (const Case& c : cases) EXPECT_EQ(ranksOf(panels::leaderboardRows(*c.users, c.myOrder, c.mode, 0)), c.ranks) << c.what;

    // A payout of 100 is split 70, 20 and 10 over the first three places. The prize travels in the
    // bet member, so the same cell can show a score or a prize.
    const auto prizes = panels::leaderboardRows(full, 2, 2, 100);
    ASSERT_EQ(prizes.size(), 3u);
    EXPECT_EQ(ranksOf(prizes), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(numberWithCommas(prizes[0].bet), "70");
    EXPECT_EQ(numberWithCommas(prizes[1].bet), "20");
    EXPECT_EQ(numberWithCommas(prizes[2].bet), "10");
    // A prize row belongs to no player, so it has neither an id nor a photo address, although real
    // players hold these places in the list passed in.
    EXPECT_TRUE(prizes[0].userId.empty());
    EXPECT_TRUE(prizes[0].photoUrl.empty());
}

// 3725 seconds are 1 hour, 2 minutes and 5 seconds. Fractions are cut off and not rounded, hours
// run on past 24 (90061 is 25 hours, 1 minute and 1 second), and a time below zero reads as zero.
TEST(TournamentRows, RemainingTimeText) {
    EXPECT_EQ(panels::remainTimeText(3725), "01:02:05");
    EXPECT_EQ(panels::remainTimeText(3725.9), "01:02:05");
    EXPECT_EQ(panels::remainTimeText(90061), "25:01:01");
    EXPECT_EQ(panels::remainTimeText(0), "00:00:00");
    EXPECT_EQ(panels::remainTimeText(-3), "00:00:00");
}

class LeaderboardTest : public paneltest::PanelTest {
protected:
    LeaderboardPanel* makePanel() {
        LeaderboardPanel* panel = LeaderboardPanel::create();
        // This has to be EXPECT: the ASSERT macros return without a value, which does not compile
        // in a function that returns a pointer.
        EXPECT_NE(panel, nullptr);
        // 31 is the layer the panel is also expected to go back to once the tutorial is over; see
        // the slide test.
        scene()->addChild(panel, 31);
        return panel;
    }
};

TEST_F(LeaderboardTest, AnswerFillsTheBoardAndTheCurrentStandings) {
    // Ten minutes left, so the board is tested in a running round and not in its results state.
    data().tournamentTime = 600;
    LeaderboardPanel* panel = makePanel();
    // The slide button's tag tells the state of the panel: 1 while it is closed, 2 once it has
    // slid open.
    EXPECT_EQ(panel->slideButton->getTag(), 1);
    EXPECT_EQ(panel->slideButton->getOpacity(), 0);
    // One call runs the whole path: the body is parsed, the bucket, place and payout go to the
    // shared record, and the labels and cells are rebuilt from them.
    panel->resetLeaderboardPanel(paneltest::fixture("tournament_full.json"));
    EXPECT_EQ(data().bucketId, 7);
    EXPECT_EQ(data().myOrder, 2);
    EXPECT_DOUBLE_EQ(data().tournamentPayout, 100000.25);
    EXPECT_EQ(panel->placeLabel->getString(), "2");
    EXPECT_EQ(panel->payoutLabel->getString(), "100,000");
    // Two rows and not three, because second place has just one place before it. ASSERT, since the
    // lines below index the cells.
    ASSERT_EQ(panel->cells.size(), 2u);
    EXPECT_EQ(ranksOf(panel->cells), (std::vector<int>{1, 2}));
    // Rows are 138 apart going down: 374, 236 and, for a third row, 98.
    EXPECT_EQ(panel->cells[0]->getPosition(), engine::Vec2(115, 374));
    EXPECT_EQ(panel->cells[1]->getPosition(), engine::Vec2(115, 236));
    EXPECT_TRUE(endsWith(panel->cells[0]->padImage, "leaderboard_pad_other.png"));
    EXPECT_TRUE(endsWith(panel->cells[1]->padImage, "leaderboard_pad_me.png"));  // the player's own row
    EXPECT_EQ(panel->cells[1]->scoreLabel->getString(), "500,000");

    // An answer without the player keeps the place it had; a broken one changes nothing.
    panel->resetLeaderboardPanel(paneltest::fixture("tournament_absent.json"));
    // The parser returns 0 for this answer, yet the record keeps place 2, and the rows are chosen
    // with that kept place from the new list. That is why places 1 and 2 are still shown.
    EXPECT_EQ(data().myOrder, 2);
    EXPECT_EQ(data().bucketId, 9);
    EXPECT_EQ(ranksOf(panel->cells), (std::vector<int>{1, 2}));
    panel->resetLeaderboardPanel(paneltest::fixture("tournament_malformed.json"));
    panel->resetLeaderboardPanel(paneltest::fixture("tournament_flag_zero.json"));
    // Bucket 9, payout 1000 and three users all come from the absent fixture, the last answer that
    // was accepted, so neither rejected body has overwritten part of the state.
    EXPECT_EQ(data().bucketId, 9);
    EXPECT_DOUBLE_EQ(data().tournamentPayout, 1000);
    EXPECT_EQ(panel->users.size(), 3u);
}

// The list button's text names the list that the next click opens, while the header names the list
// on show. Tag 1 goes with the current standings and tag 2 with the top list. The payouts have a
// button of their own and leave the list button as it was.
TEST_F(LeaderboardTest, ListButtonsSwitchTopCurrentAndPayouts) {
    data().tournamentTime = 600;
    LeaderboardPanel* panel = makePanel();
    panel->resetLeaderboardPanel(paneltest::fixture("tournament_full.json"));
    panel->onClickTopOrCurrent(nullptr);
    EXPECT_EQ(panel->listButton->getTag(), 2);
    EXPECT_EQ(panel->listButtonLabel->getString(), "CURRENT");
    EXPECT_EQ(panel->headerLabel->getString(), "TOP");
    EXPECT_EQ(panel->headerSubLabel->getString(), "STANDINGS");
    ASSERT_EQ(panel->cells.size(), 3u);
    EXPECT_TRUE(endsWith(panel->cells[2]->padImage, "leaderboard_pad3.png"));
    EXPECT_EQ(panel->cells[2]->getPosition(), engine::Vec2(115, 98));

    panel->onClickPayout(nullptr);
    EXPECT_EQ(panel->listMode, 2);
    EXPECT_EQ(panel->headerLabel->getString(), "PRIZE");
    EXPECT_EQ(panel->headerSubLabel->getString(), "PAYOUTS");
    EXPECT_EQ(panel->listButtonLabel->getString(), "CURRENT");  // keeps its text
    ASSERT_EQ(panel->cells.size(), 3u);
    // 70 percent of 100000.25 is 70000.175, shown without its fraction.
    EXPECT_EQ(panel->cells[0]->scoreLabel->getString(), "70,000");
    EXPECT_EQ(panel->cells[1]->scoreLabel->getString(), "20,000");
    EXPECT_EQ(panel->cells[2]->scoreLabel->getString(), "10,000");
    // Prize rows share one pad. The player's own pad is not used here, even though the player
    // holds second place.
    for (LeaderboardCell* cell : panel->cells) EXPECT_TRUE(endsWith(cell->padImage, "leaderboard_pad1.png"));

    // From the payouts the click leads to the current standings, as the button's text promised,
    // because the switch was still set to the top list.
    panel->onClickTopOrCurrent(nullptr);
    EXPECT_EQ(panel->listButton->getTag(), 1);
    EXPECT_EQ(panel->listButtonLabel->getString(), "TOP");
    EXPECT_EQ(panel->headerLabel->getString(), "CURRENT");
    EXPECT_EQ(panel->listMode, 0);
    EXPECT_EQ(panel->cells.size(), 2u);
}

// The score is scaled by 11 over its length once it has more than 11 characters, commas included.
// 1,234,567,890 has 13 and is drawn at 11/13; 123,456,789 has exactly 11 and keeps full size.
TEST_F(LeaderboardTest, LongScoresAreScaledDown) {
    tournamentUser user{"someone", "null", 1234567890, 4};
    LeaderboardCell* cell = LeaderboardCell::createCell(user, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->scoreLabel->getString(), "1,234,567,890");
    EXPECT_FLOAT_EQ(cell->scoreLabel->getScale(), 11.0f / 13.0f);
    tournamentUser small{"someone", "null", 123456789, 4};
    EXPECT_FLOAT_EQ(LeaderboardCell::createCell(small, 1)->scoreLabel->getScale(), 1.0f);
}

TEST_F(LeaderboardTest, CountdownEndsInBlinkingResults) {
    data().tournamentTime = 1.5f;
    LeaderboardPanel* panel = makePanel();
    // After one frame a little less than 1.5 seconds is left, which is cut to one whole second.
    harness().step();
    EXPECT_EQ(panel->timeLabel->getString(), "00:00:01");
    EXPECT_EQ(panel->timeTitleLabel->getString(), "TIME");
    EXPECT_EQ(panel->timeTitleLabel->getNumberOfRunningActions(), 0u);
    // Steps well past the end. The stored time has to stop at exactly 0 and not run below it.
    harness().stepSeconds(2.0);
    EXPECT_FLOAT_EQ(data().tournamentTime, 0.0f);
    EXPECT_EQ(panel->timeLabel->getString(), "00:00:00");
    EXPECT_EQ(panel->timeTitleLabel->getString(), "CALCULATING");
    EXPECT_EQ(panel->timeSubtitleLabel->getString(), "RESULTS");
    EXPECT_EQ(panel->timeTitleLabel->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(panel->timeSubtitleLabel->getNumberOfRunningActions(), 1u);
    // Once the results state is reached, the panel no longer asks for a call on each frame.
    EXPECT_FALSE(panel->getScheduler()->isUpdateScheduled(panel));
    // A further call in the results state must not add a second blink on top of the running one,
    // so the count of actions stays at 1.
    panel->setRemainTime();  // started once
    EXPECT_EQ(panel->timeTitleLabel->getNumberOfRunningActions(), 1u);
}

TEST_F(LeaderboardTest, SlideOpensAndClosesAndEndsTheTutorial) {
    data().tournamentTime = 600;
    LeaderboardPanel* panel = makePanel();
    panel->setPosition(-50, 300);
    // The slide distance is 0.78 of this width, so the expected position follows the panel's
    // artwork and needs no fixed number.
    const float width = panel->getBoundingBox().size.width;

    // The slot screen's leaderboard tutorial is showing.
    auto* screen = new GameControllerView();
    screen->autorelease();
    // The screen is autoreleased, so without this reference it could be freed while frames are
    // stepped, leaving the static instance pointer dangling.
    engine::RefPtr<GameControllerView> keepScreen(screen);
    GameControllerView::instance = screen;
    engine::Sprite* window = engine::Sprite::create();
    engine::RefPtr<engine::Sprite> keepWindow(window);  // read after its removal
    scene()->addChild(window, 500);
    screen->tutorialWindow = window;
    data().leaderboardTutorialPending = true;
    // Starts the panel on the raised layer, so that its return to 31 below is a real change.
    panel->setLocalZOrder(131);

    panel->onClickGo(nullptr);
    // The button is off while the panel moves, so a second click cannot start another slide
    // halfway. It is on again once the movement has ended, within 0.45 seconds.
    EXPECT_FALSE(panel->slideButton->isEnabled());
    harness().stepSeconds(0.45);
    EXPECT_NEAR(panel->getPositionX(), -50 + 0.78f * width, 0.5f);
    EXPECT_TRUE(panel->slideButton->isEnabled());
    EXPECT_EQ(panel->slideButton->getTag(), 2);
    // The first opening ends the tutorial: the pending mark is cleared, the screen forgets its
    // window and the window leaves the scene.
    EXPECT_FALSE(data().leaderboardTutorialPending);
    EXPECT_EQ(screen->tutorialWindow, nullptr);
    EXPECT_EQ(screen->tutorialButton, nullptr);
    EXPECT_EQ(window->getParent(), nullptr);
    EXPECT_EQ(panel->getLocalZOrder(), 31);

    panel->onClickGo(nullptr);
    harness().stepSeconds(0.45);
    EXPECT_NEAR(panel->getPositionX(), -50, 0.5f);
    EXPECT_EQ(panel->slideButton->getTag(), 1);
    EXPECT_EQ(panel->getLocalZOrder(), 31);
    // The pointer is static and outlives this test, while the screen goes when keepScreen does;
    // later tests must not find it.
    GameControllerView::instance = nullptr;
}

// ---- against the local game server --------------------------------------------------------------------

class LeaderboardServerTest : public testsupport::DevServerSuite {
protected:
    void SetUp() override {
        DevServerSuite::SetUp();
        // Each test gets a new environment, so what one test writes into the record does not reach
        // the next.
        env = std::make_unique<paneltest::PanelEnv>();
    }
    void TearDown() override { env.reset(); }
    std::unique_ptr<paneltest::PanelEnv> env;
};

TEST_F(LeaderboardServerTest, BoardShowsTheRoundOfThePlayer) {
    const std::string api = server().apiBase();
    // Both players must exist before they can bet. The server's "flag":1 marks success, and the
    // answer is printed when it is missing.
    for (const char* id : {"lb-rival", "lb-player"}) {
        const std::string created = paneltest::getNow(api + "/createUser?Version=1&name=" + id + "&username=" + id +
                                                      "&level=2&credit=1000&xp=0&fb_status=0&score=0&country=US");
        ASSERT_NE(created.find("\"flag\":1"), std::string::npos) << created;
    }
    // The rival bets 9000 and the player 4000, which fixes the order: rival first, player second.
    ASSERT_NE(paneltest::getNow(api + "/updateTournament?Version=1&userId=lb-rival&avg_bet=0&betNow=9000").find("\"flag\":1"),
              std::string::npos);
    ASSERT_NE(paneltest::getNow(api + "/updateTournament?Version=1&userId=lb-player&avg_bet=0&betNow=4000").find("\"flag\":1"),
              std::string::npos);

    // Set before the panel is created, because the panel asks the server by itself and the test
    // never starts a request.
    facebookId = "lb-player";
    env->record.tournamentTime = 600;
    LeaderboardPanel* panel = LeaderboardPanel::create();
    env->scene->addChild(panel);
    // The answer arrives through the main queue, so the queue is run until the panel has no open
    // request. Checks made earlier would see an empty board.
    ASSERT_TRUE(testsupport::pumpMainQueueUntil([&] { return panel->getNetworkRequests().empty(); }));
    EXPECT_EQ(env->record.myOrder, 2);
    // The server picks the bucket and the payout, so these are lower limits and not exact values.
    EXPECT_GT(env->record.bucketId, 0);
    EXPECT_GE(env->record.tournamentPayout, 100000);
    EXPECT_EQ(panel->placeLabel->getString(), "2");
    ASSERT_EQ(panel->cells.size(), 2u);
    EXPECT_EQ(panel->cells[0]->user.userId, "lb-rival");
    EXPECT_DOUBLE_EQ(panel->cells[0]->user.bet, 9000);
    EXPECT_EQ(panel->cells[1]->user.userId, "lb-player");
    EXPECT_TRUE(endsWith(panel->cells[1]->padImage, "leaderboard_pad_me.png"));
}

TEST_F(LeaderboardServerTest, UnknownPlayerChangesNothing) {
    facebookId = "lb-nobody";
    // Values other than zero, so that "unchanged" can be told from "reset to 0".
    env->record.myOrder = 4;
    env->record.bucketId = 3;
    LeaderboardPanel* panel = LeaderboardPanel::create();
    env->scene->addChild(panel);
    ASSERT_TRUE(testsupport::pumpMainQueueUntil([&] { return panel->getNetworkRequests().empty(); }));
    EXPECT_EQ(env->record.myOrder, 4);
    EXPECT_EQ(env->record.bucketId, 3);
    EXPECT_TRUE(panel->cells.empty());
}

// ---- the players' photos in the rows --------------------------------------------------------------------

class RowPhotoTest : public paneltest::PanelTest {};

TEST_F(RowPhotoTest, CachedPhotoIsShownWithoutARequest) {
    const std::vector<char> jpeg = paneltest::jpegBytes(8, 8);
    // The cache file is named after the player's id, with .jpg added, in the writable folder.
    const std::string cached = env->writable.path() + "/cached-id.jpg";
    ASSERT_TRUE(engine::FileUtils::getInstance()->writeDataToFile(jpeg.data(), jpeg.size(), cached));
    UrlSprite* photo = UrlSprite::create("cached-id", "http://127.0.0.1:9/cached-id/picture", engine::Size(69, 69));
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->pendingRequests(), 0u);
    EXPECT_NE(photo->getTexture()->getPath().find("cached-id.jpg"), std::string::npos);
    // The 8 pixel picture is stretched to the 69 asked for.
    EXPECT_FLOAT_EQ(photo->getScaleX(), 69.0f / 8.0f);
}

TEST_F(RowPhotoTest, NoAddressOrAnIdThatCannotNameAFileSendsNothing) {
    EXPECT_EQ(UrlSprite::create("player-1", "null", engine::Size(69, 69))->pendingRequests(), 0u);
    EXPECT_EQ(UrlSprite::create("../escape", "http://127.0.0.1:9/p/picture", engine::Size(69, 69))->pendingRequests(), 0u);
    EXPECT_EQ(UrlSprite::create("", "http://127.0.0.1:9/p/picture", engine::Size(69, 69))->pendingRequests(), 0u);
    // The counterpart to the three lines above: a plain id with an address does open a request, so
    // their zeros mean that the request was held back.
    EXPECT_EQ(UrlSprite::create("player-2", "http://127.0.0.1:9/p/picture", engine::Size(69, 69))->pendingRequests(), 1u);
    // A row of a player whose id would leave the folder keeps the placeholder.
    LeaderboardCell* cell = LeaderboardCell::createCell(tournamentUser{"../../x", "http://127.0.0.1:9/x/picture", 5, 3}, 0);
    ASSERT_NE(cell, nullptr);
    auto* rowPhoto = dynamic_cast<UrlSprite*>(cell->photo);
    ASSERT_NE(rowPhoto, nullptr);
    EXPECT_EQ(rowPhoto->pendingRequests(), 0u);
}

TEST_F(RowPhotoTest, OnlyAPictureBodyIsSavedAndDrawnAtTheTargetSize) {
    // With "null" as address the sprite sends nothing itself, and the responses handed in below
    // are the only ones it gets.
    UrlSprite* photo = UrlSprite::create("player-3", "null", engine::Size(69, 69));
    auto* request = new engine::HttpRequest();
    request->setTag("player-3.jpg");
    const std::string file = env->writable.path() + "/player-3.jpg";
    // None of these bodies is a JPEG. A GIF header is turned down just like the JSON error texts,
    // and no file may be left behind, since a later sprite would take it for a cached photo.
    for (const std::string& body : {std::string("GIF89a..."), std::string("{\"error\":\"no\"}"), std::string("{\"a\":1}")}) {
        engine::HttpResponse* response = paneltest::makeResponse(request, std::vector<char>(body.begin(), body.end()));
        photo->save_photo(nullptr, response);
        response->release();
        EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(file)) << body;
    }
    // 23 by 10 is not square, so the two scales differ (3 and 6.9): the picture fills the target
    // on both axes and does not keep its proportions.
    engine::HttpResponse* ok = paneltest::makeResponse(request, paneltest::jpegBytes(23, 10));
    photo->save_photo(nullptr, ok);
    ok->release();
    // The request is shared by the four responses, so the test gives up its own reference after
    // the last one.
    request->release();
    EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(file));
    EXPECT_FLOAT_EQ(photo->getScaleX(), 69.0f / 23.0f);
    EXPECT_FLOAT_EQ(photo->getScaleY(), 69.0f / 10.0f);
}
