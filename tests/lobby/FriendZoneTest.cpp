// The friend zone on a live lobby, against a capturing game server: its lists, badge and layout,
// the drag, the claim (paid once by kind, however late its answer), the send, and the photos.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/ZVMaskedSprite.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/PlaceholderManifest.h"
#include "engine/Sprite.h"
#include "lobby/FriendLayer.h"
#include "lobby/GiftCells.h"
#include "lobby/SocialFixture.h"
#include "state/ProfileSync.h"

namespace lobbytest {
namespace {

using testsupport::CapturingServer;

// A gift answer of n coin gifts from "s<j>" (gift ids 100 + j), with entries of the given kinds.
std::string giftAnswer(int n, int kind = kFriendGiftCoins) {
    // "flag" carries the number of gifts, and the entries are numbered from 1: giftAnswer(2) lists
    // sender "s1" with id 101 and sender "s2" with id 102.
    std::string text = "{\"flag\":" + std::to_string(n);
    for (int j = 1; j <= n; ++j) {
        const std::string d = std::to_string(j);
        // The id is written as a number and the sender and name as text, because readGiftEntries
        // skips an entry whose id is text. The gift_amount of 1 is there to be ignored: the tests
        // expect 800 for a coin gift, so the cell works out its amount from kind and level.
        text += ",\"sender" + d + "\":\"s" + d + "\",\"id" + d + "\":" + std::to_string(100 + j) + ",\"name" + d +
                "\":\"Friend " + d + "\",\"gift" + d + "\":" + std::to_string(kind) + ",\"gift_amount" + d + "\":1";
    }
    return text + "}";
}

// Unlike a gift answer, the number of entries stands in "count" and "flag" stays 1.
// friendAnswer(2) lists ids "f1" and "f2", named "Pal 1" and "Pal 2".
std::string friendAnswer(int n) {
    std::string text = "{\"flag\":1,\"count\":" + std::to_string(n);
    for (int j = 1; j <= n; ++j) {
        const std::string d = std::to_string(j);
        text += ",\"id" + d + "\":\"f" + d + "\",\"name" + d + "\":\"Pal " + d + "\"";
    }
    return text + "}";
}

// Fixture whose server answers are plain string members. A test changes a string and then opens a
// zone or taps a button; the handler reads the member when the request comes in, so the change
// counts from the next request on.
class FriendZoneTest : public SocialTest {
protected:
    void SetUp() override {
        SocialTest::SetUp();
        skipTutorial();
        // The space in the id makes the percent-encoding visible: the queries must carry "me%201".
        facebookId = "me 1";
        fb_log_status = true;
        profileRestored = true;
        answers();
    }
    void TearDown() override {
        // An ASSERT that fails between hold() and release() ends the test with answers still held,
        // so they are let go here before the base fixture is torn down.
        server.release();
        SocialTest::TearDown();
    }

    // The server's answers: the lobby's own, the lists, the claim, the send; pictures are refused.
    void answers() {
        // The tests run in order and the first match wins. The handler captures the fixture itself
        // and not copies of its strings, so later assignments to gifts, friends, claim, send and
        // picture reach it.
        server.respond([this](const CapturingServer::Request& r) -> CapturingServer::Reply {
            if (r.path.find("dailyBonusStatus") != std::string::npos) return {200, kDailyAnswerNoBonus};
            if (r.path.find("checkGift") != std::string::npos) return {200, gifts};
            if (r.path.find("getFriendInfo") != std::string::npos) return {200, friends};
            // Compares the last eight characters, so a longer call name that merely begins with
            // getGift is not taken for a claim. The size test keeps size() - 8 from wrapping round
            // on a short path.
            if (r.path.size() > 8 && r.path.compare(r.path.size() - 8, 8, "/getGift") == 0) return {200, claim};
            if (r.path.find("sendGift") != std::string::npos) return {200, send};
            // Status 200 and a JPEG type go out whatever the body holds, so the bytes alone can
            // show that it is no picture.
            if (r.path.find("/picture") != std::string::npos) return {200, picture, "image/jpeg"};
            return {200, "{\"flag\":1}"};
        });
    }

    // The lobby with the zone of the mode open and its answer read.
    FriendLayer* openZone(int mode) {
        // The order matters: the lobby must stand before it can show the zone, and fbIndex must be
        // set before showGiftZone(), since the zone fixes its mode when it is built. A gtest
        // ASSERT cannot be used in a function that returns a value, hence the EXPECT and early
        // return pairs; callers have to check the result for null.
        lobby = openLobbyAnswered(0);
        EXPECT_NE(lobby, nullptr);
        if (!lobby) return nullptr;
        fbIndex = mode;
        lobby->showGiftZone();
        // Holds a reference during the wait. A zone that closes itself on its answer would
        // otherwise be gone while the lambda still asks it for pending requests.
        engine::RefPtr<FriendLayer> zone(FriendLayer::sharedFriendLayer());
        EXPECT_NE(zone.get(), nullptr);
        if (!zone) return nullptr;
        // Until its answer is read (a zone that closed itself is no longer shared).
        EXPECT_TRUE(stepUntil([&zone] { return zone->pendingRequests() == 0; }));
        harness.step();
        // Asks for the shared layer again and does not return the held one, so a zone that closed
        // itself comes back as null. RefusedOrBrokenAnswers relies on this for a friend answer
        // with flag 0. The caller gets a plain pointer that it does not own.
        return FriendLayer::sharedFriendLayer();
    }

    // The window point of a button of a cell.
    static engine::Vec2 pointOf(FriendLayer* zone, engine::Node* cell, engine::Node* button) {
        // The cell's box is in the list's coordinates, while the button's position is in the
        // cell's own units and has to be multiplied by fScaleN first. The sum is divided by
        // fScaleN again before the window node converts it. With a box origin of (20, 40), a
        // button at (100, 30) and fScaleN 2, the list point is (220, 100) and the point handed to
        // the window is (110, 50).
        const engine::Rect box = cell->getBoundingBox();
        const engine::Vec2 inList = box.origin + button->getPosition() * fScaleN;
        return zone->window->convertToWorldSpace(engine::Vec2(inList.x / fScaleN, inList.y / fScaleN));
    }
    static void touch(FriendLayer* zone, const engine::Vec2& p) {
        // Began and ended at one point with no move between them make a tap, not a drag.
        zone->onTouchesBegan(touchAt(p), nullptr);
        zone->onTouchesEnded(touchAt(p), nullptr);
    }
    static GiftReceiveCell* receiveCell(FriendLayer* zone, size_t i) {
        // Gives null if the cell is of another type, such as the send cells of kModeSend.
        return dynamic_cast<GiftReceiveCell*>(zone->cells.at(i));
    }
    // The requests of a call (the path's last part).
    std::vector<CapturingServer::Request> calls(const std::string& call) const {
        std::vector<CapturingServer::Request> found;
        // Compares the end of the path with "/" and the call, so "picture" finds "/f1/picture".
        // The size test comes first because the subtraction would wrap round for a path shorter
        // than the call.
        for (const auto& r : server.requests())
            if (r.path.size() >= call.size() + 1 && r.path.compare(r.path.size() - call.size() - 1, std::string::npos, "/" + call) == 0)
                found.push_back(r);
        return found;
    }
    // Counts from the start of the test, not from the last zone opened. A test that opens several
    // zones has to compare with an earlier count.
    size_t requestsOf(const std::string& call) const { return calls(call).size(); }

    std::string gifts = giftAnswer(1);
    std::string friends = friendAnswer(1);
    // Stays at gift 2 and amount 800 even when ClaimPaysByKindAndAnswerAfterTheZoneClosedStillPays
    // claims other kinds and expects other sums. What is paid therefore comes from the cell's own
    // kind and reward, and the answer's flag decides whether it is paid.
    std::string claim = R"({"flag":1,"gift":2,"amount":800})";
    std::string send = R"({"flag":1})";
    std::string picture = "not a picture";
    WorldLayer* lobby = nullptr;
};

TEST_F(FriendZoneTest, GiftListBadgeAndLayout) {
    gifts = giftAnswer(5);
    FriendLayer* zone = openZone(FriendLayer::kModeReceive);
    ASSERT_NE(zone, nullptr);
    EXPECT_TRUE(zone->isTouchEnabled());
    ASSERT_EQ(zone->cells.size(), 5u);
    EXPECT_EQ(zone->giftCount(), 5);
    ASSERT_NE(zone->badgeLabel, nullptr);
    EXPECT_EQ(zone->badgeLabel->getString(), "5");
    const auto reqs = calls("checkGift");
    ASSERT_EQ(reqs.size(), 1u);
    // One request for the whole list, with the player's id percent-encoded.
    EXPECT_EQ(reqs[0].query, "userId=me%201");
    const float H = zone->listNode->getContentSize().height;
    for (size_t i = 0; i < zone->cells.size(); ++i) {
        const float h = zone->cells[i]->getBoundingBox().size.height;
        // The slots hang down from 76 % of the list's height, and half a cell brings the y to the
        // cell's middle. With H 600 and h 92 the first cell stands at 456 - 46 = 410 and the third
        // at 456 - 230 = 226, as friendCellY gives them.
        EXPECT_FLOAT_EQ(zone->cells[i]->getPositionY(), 0.76f * H - (i + 0.5f) * h) << i;
        EXPECT_FLOAT_EQ(zone->cells[i]->getPositionX(), zone->listNode->getContentSize().width / 2);
    }
    // Receive cells hold a coin gift at the level's amount.
    EXPECT_EQ(receiveCell(zone, 0)->reward, 800);
    EXPECT_EQ(receiveCell(zone, 0)->senderName, "Friend 1");
}

TEST_F(FriendZoneTest, DragsFromFourCellsAndSnapsBack) {
    // Both sides of the limit: three cells stay where they are, four can be dragged.
    for (int n : {3, 4}) {
        SCOPED_TRACE(n);
        gifts = giftAnswer(n);
        FriendLayer* zone = openZone(FriendLayer::kModeReceive);
        ASSERT_NE(zone, nullptr);
        ASSERT_EQ(zone->cells.size(), static_cast<size_t>(n));
        const float y0 = zone->cells[0]->getPositionY();
        // A touch on a cell outside its buttons (its photo frame's left) still starts the drag.
        engine::Node* cell = zone->cells[1];
        // The caption label serves as a point on the cell that is clear of its claim button, so
        // the touch cannot start a claim.
        const engine::Vec2 from = pointOf(zone, cell, receiveCell(zone, 1)->captionLabel);
        zone->onTouchesBegan(touchAt(from), nullptr);
        EXPECT_EQ(zone->dragging, n >= 4);
        // Moves down by 40. With four cells the whole list follows, so the first cell goes to y0 -
        // 40; with three the same move must change nothing.
        zone->onTouchesMoved(touchAt(from + engine::Vec2(0, -40)), nullptr);
        EXPECT_FLOAT_EQ(zone->cells[0]->getPositionY(), n >= 4 ? y0 - 40 : y0);
        zone->onTouchesEnded(touchAt(from + engine::Vec2(0, -40)), nullptr);
        // Gives the snap time to finish. The first cell was left 40 below the top slot, so
        // friendListSnapOffset has to bring the list back up by 40. The comparison after it allows
        // a small error because the way back is animated.
        harness.stepSeconds(0.6);
        EXPECT_NEAR(zone->cells[0]->getPositionY(), y0, 0.01);
        // The zone has to be closed and a frame run before the next turn, so that openZone() finds
        // no shared zone left over from this one.
        zone->closeAction(nullptr);
        harness.step();
    }
}

TEST_F(FriendZoneTest, ClaimHeldPastThePausePaysOnceThenTheCellGoes) {
    gifts = giftAnswer(2);
    FriendLayer* zone = openZone(FriendLayer::kModeReceive);
    ASSERT_NE(zone, nullptr);
    ASSERT_EQ(zone->cells.size(), 2u);
    // Puts the count on the lobby's gift button, so that there is a lobby badge for the claims to
    // take down from 2 to 1 and then away.
    lobby->showGiftNotification(2);
    GiftReceiveCell* cell = receiveCell(zone, 0);
    const double credits = record.credits;
    const unsigned long uploads = profileUploadsSent;
    // Held before the tap, so the answer cannot come in ahead of the second tap or the end of the
    // pause.
    server.hold();
    touch(zone, pointOf(zone, cell, cell->claimButton));
    ASSERT_TRUE(stepUntil([&] { return requestsOf("getGift") == 1; }));
    // A second tap sends nothing more.
    touch(zone, pointOf(zone, cell, cell->claimButton));
    // Longer than the pause after which a claimed cell goes; further down 0.9 seconds are enough
    // for that. The cell must stay regardless, since its claim has no answer yet, and nothing may
    // be paid.
    harness.stepSeconds(1.5);
    EXPECT_EQ(zone->cells.size(), 2u) << "the cell went before its claim was answered";
    EXPECT_EQ(record.credits, credits);
    server.release();
    ASSERT_TRUE(stepUntil([&] { return zone->cells.size() == 1; }));
    EXPECT_EQ(record.credits, credits + 800);
    // The payment is uploaded with the profile once, so a claim cannot pay without being saved nor
    // save twice.
    EXPECT_EQ(profileUploadsSent, uploads + 1);
    const auto claims = calls("getGift");
    ASSERT_EQ(claims.size(), 1u);
    // The id is the gift's own, 101 for the first entry, and not its place in the list.
    EXPECT_EQ(claims[0].query, "id=101&userId=me%201");
    // The gap closes at once; the badge and the lobby's follow.
    const float H = zone->listNode->getContentSize().height;
    EXPECT_FLOAT_EQ(zone->cells[0]->getPositionY(), 0.76f * H - 0.5f * zone->cells[0]->getBoundingBox().size.height);
    EXPECT_EQ(zone->badgeLabel->getString(), "1");
    // The badge hangs on the button under tag 101, and its label hangs on the badge under the same
    // tag.
    auto* lobbyBadge = dynamic_cast<engine::Label*>(lobby->giftButton->getChildByTag(101)->getChildByTag(101));
    ASSERT_NE(lobbyBadge, nullptr);
    EXPECT_EQ(lobbyBadge->getString(), "1");
    // Leaves time for a second payment, which a late pause or a repeated answer could cause,
    // before the credits are compared again.
    harness.stepSeconds(2);
    EXPECT_EQ(record.credits, credits + 800);

    // The last gift: a fast answer, the cell goes after the pause, both badges go.
    GiftReceiveCell* last = receiveCell(zone, 0);
    touch(zone, pointOf(zone, last, last->claimButton));
    // Waits for the answer and not for the cell's removal, to show that the payment is settled
    // while the cell is still in its pause. The pointer must not be used after the 0.9 seconds
    // below, when the cell has left the list.
    ASSERT_TRUE(stepUntil([&] { return last->claimHandled(); }));
    EXPECT_EQ(zone->cells.size(), 1u);
    harness.stepSeconds(0.9);
    EXPECT_TRUE(zone->cells.empty());
    EXPECT_EQ(zone->badge, nullptr);
    EXPECT_EQ(lobby->giftButton->getChildByTag(101), nullptr);
}

TEST_F(FriendZoneTest, ClaimPaysByKindAndAnswerAfterTheZoneClosedStillPays) {
    record.level = 2;
    // At level 2 the XP gift is worth 400, the coin gift 1200 and the bank and idol gifts 2400.
    // Times 1.15 this makes 460, 1380 and 2760. The idol gift is paid into the credits like coins,
    // the bank gift into lizardBank.
    record.vipLevel = 1;  // x 1.15
    struct Case {
        int kind;
        double credits, xp, bank;
    } cases[] = {
        {kFriendGiftXp, 0, 460, 0},
        {kFriendGiftCoins, 1380, 0, 0},
        {kFriendGiftBank, 0, 0, 2760},
        {kFriendGiftIdol, 2760, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        gifts = giftAnswer(1, c.kind);
        // Start values are set again in each turn, so that a payment to the wrong field shows up
        // in one of the three comparisons and cannot carry over to the next kind.
        record.credits = 1000;
        record.XP = 0;
        record.lizardBank = 0;
        FriendLayer* zone = openZone(FriendLayer::kModeReceive);
        ASSERT_NE(zone, nullptr);
        ASSERT_EQ(zone->cells.size(), 1u);
        GiftReceiveCell* cell = receiveCell(zone, 0);
        // Has to come before the tap: the claim must still be under way when the zone closes.
        server.hold();
        touch(zone, pointOf(zone, cell, cell->claimButton));
        // The player closes the zone before the answer.
        zone->closeAction(nullptr);
        harness.step();
        EXPECT_EQ(FriendLayer::sharedFriendLayer(), nullptr);
        server.release();
        // Waits on the requests as a whole, not on the cell, because the zone and its cell may not
        // be used after the close. The payment has to reach the record without them.
        ASSERT_TRUE(testsupport::pumpUntilNoRequestPending());
        harness.step();
        EXPECT_DOUBLE_EQ(record.credits, 1000 + c.credits);
        EXPECT_DOUBLE_EQ(record.XP, c.xp);
        EXPECT_DOUBLE_EQ(record.lizardBank, c.bank);
    }
}

TEST_F(FriendZoneTest, RefusedOrBrokenAnswers) {
    // A refused claim: the warning, nothing paid, the cell goes.
    claim = R"({"flag":0})";
    FriendLayer* zone = openZone(FriendLayer::kModeReceive);
    ASSERT_NE(zone, nullptr);
    GiftReceiveCell* cell = receiveCell(zone, 0);
    const double credits = record.credits;
    touch(zone, pointOf(zone, cell, cell->claimButton));
    // A refused claim also ends with the cell gone, so the empty list alone does not prove a
    // payment; the unchanged credits tell the two cases apart.
    ASSERT_TRUE(stepUntil([&] { return zone->cells.empty(); }));
    EXPECT_EQ(record.credits, credits);
    zone->closeAction(nullptr);
    harness.step();

    // An answer that is not JSON: no list, touch off. A friend answer with flag 0 closes.
    gifts = "<html>";
    zone = openZone(FriendLayer::kModeReceive);
    ASSERT_NE(zone, nullptr);
    EXPECT_TRUE(zone->cells.empty());
    EXPECT_FALSE(zone->isTouchEnabled());
    zone->closeAction(nullptr);
    harness.step();
    friends = R"({"flag":0})";
    // openZone() returns null here because the zone closed itself while its answer was read. The
    // unreadable gift answer above left its zone open and empty.
    EXPECT_EQ(openZone(FriendLayer::kModeSend), nullptr);
    EXPECT_EQ(lobby->getChildByTag(101), nullptr);
}

TEST_F(FriendZoneTest, SendingAGift) {
    friends = friendAnswer(2);
    FriendLayer* zone = openZone(FriendLayer::kModeSend);
    ASSERT_NE(zone, nullptr);
    ASSERT_EQ(zone->cells.size(), 2u);
    // The second cell is used so that the receiver in the query, f2, proves that the cell sends
    // its own friend's id and not the first one's.
    auto* cell = dynamic_cast<GiftSendCell*>(zone->cells[1]);
    ASSERT_NE(cell, nullptr);
    // The mode was fixed when the zone was built.
    fbIndex = FriendLayer::kModeReceive;
    // No gift chosen: nothing sent.
    touch(zone, pointOf(zone, cell, cell->sendButton));
    // Time for a wrongly sent request to reach the server before the count is taken as zero.
    harness.stepSeconds(0.2);
    EXPECT_EQ(requestsOf("sendGift"), 0u);
    touch(zone, pointOf(zone, cell, cell->xpButton));
    // Opacity 150 marks the chosen gift. Choosing another puts the earlier button back to 255, so
    // one kind at most is chosen.
    EXPECT_EQ(cell->xpButton->getOpacity(), 150);
    touch(zone, pointOf(zone, cell, cell->coinButton));
    EXPECT_EQ(cell->selectedKind, kFriendGiftCoins);
    EXPECT_EQ(cell->xpButton->getOpacity(), 255);
    touch(zone, pointOf(zone, cell, cell->sendButton));
    ASSERT_TRUE(stepUntil([cell] { return cell->pendingRequests() == 0; }));
    const auto sends = calls("sendGift");
    ASSERT_EQ(sends.size(), 1u);
    // The amount sent is friendGiftSendAmount(0, 0) = 5000, a different scale from the 800 a
    // received coin gift pays at this level. The choice stays after sending, as the check below
    // shows.
    EXPECT_EQ(sends[0].query, "sender=me%201&receiver=f2&type=2&amount=5000");
    EXPECT_EQ(cell->selectedKind, kFriendGiftCoins);
}

TEST_F(FriendZoneTest, PhotosAreFilesOfPlainIdsAndPicturesOnly) {
    // An id that would leave the writable directory asks for nothing; GIF and JSON bodies are not
    // saved.
    gifts = R"({"flag":1,"sender1":"../x","id1":1,"name1":"X","gift1":2})";
    FriendLayer* zone = openZone(FriendLayer::kModeReceive);
    ASSERT_NE(zone, nullptr);
    // The entry is still listed and gets its cell; the unusable sender id costs it the photo and
    // nothing else.
    ASSERT_EQ(zone->cells.size(), 1u);
    EXPECT_EQ(requestsOf("picture"), 0u);
    zone->closeAction(nullptr);
    harness.step();
    // Both bodies arrive with status 200 and an image type, so the refusal has to rest on what the
    // body contains.
    for (const char* body : {"GIF89a....", R"({"error":"no"})"}) {
        picture = body;
        friends = friendAnswer(1);
        zone = openZone(FriendLayer::kModeSend);
        ASSERT_NE(zone, nullptr);
        auto* cell = dynamic_cast<GiftSendCell*>(zone->cells.at(0));
        // The photo request must be finished first, since before that the file would be missing in
        // any case.
        ASSERT_TRUE(stepUntil([cell] { return cell->pendingRequests() == 0; }));
        EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(engine::FileUtils::getInstance()->getWritablePath() +
                                                                  "f1.jpg"));
        EXPECT_EQ(cell->photo, nullptr);
        zone->closeAction(nullptr);
        harness.step();
    }
    const auto pictures = calls("picture");
    ASSERT_FALSE(pictures.empty());
    EXPECT_EQ(pictures[0].path, "/f1/picture");
}

TEST_F(FriendZoneTest, SixtyListedGiveFiftyCellsAndTheInMachineModeAsksNothing) {
    gifts = giftAnswer(60);
    FriendLayer* zone = openZone(FriendLayer::kModeReceive);
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->cells.size(), 50u);
    // The badge count follows the entries read, 50, and not the 60 that the answer's flag gives.
    EXPECT_EQ(zone->giftCount(), 50);
    zone->closeAction(nullptr);
    harness.step();
    // Opened with no lobby (as from the slot screen): no request, no list.
    harness.runScene(engine::Scene::create());
    harness.step();
    fbIndex = FriendLayer::kModeReceiveInMachine;
    // The first half of the test has already asked for a gift list once, so the count is compared
    // with this value and not with zero.
    const size_t before = requestsOf("checkGift");
    FriendLayer* alone = FriendLayer::createLayer();
    harness.director()->getRunningScene()->addChild(alone);
    EXPECT_EQ(alone->pendingRequests(), 0u);
    // Lets a request that was sent by mistake arrive, so the equal count below means something.
    ASSERT_TRUE(testsupport::pumpUntilNoRequestPending());
    EXPECT_EQ(requestsOf("checkGift"), before);
    EXPECT_TRUE(alone->cells.empty());
    alone->closeAction(nullptr);
    harness.step();
    EXPECT_EQ(FriendLayer::sharedFriendLayer(), nullptr);
}

TEST_F(FriendZoneTest, EveryPictureHasItsSizeInTheManifest) {
    // Has to exist before the first zone is built, so that it notes the names missed while the
    // zones and their cells are made.
    engine::PlaceholderMissRecorder misses;
    // Runs through the kinds as consecutive numbers from kFriendGiftXp to kFriendGiftIdol; a kind
    // added after the last one would need the bound moved.
    for (int kind = kFriendGiftXp; kind <= kFriendGiftIdol; ++kind) {
        gifts = giftAnswer(1, kind);
        FriendLayer* zone = openZone(FriendLayer::kModeReceive);
        ASSERT_NE(zone, nullptr);
        GiftReceiveCell* cell = receiveCell(zone, 0);
        // Claims the gift as well, so that pictures that come up during a claim are looked up too.
        touch(zone, pointOf(zone, cell, cell->claimButton));
        ASSERT_TRUE(stepUntil([zone] { return zone->cells.empty(); }));
        zone->closeAction(nullptr);
        harness.step();
    }
    FriendLayer* zone = openZone(FriendLayer::kModeSend);
    ASSERT_NE(zone, nullptr);
    auto* cell = dynamic_cast<GiftSendCell*>(zone->cells.at(0));
    // The send button comes last: with no kind chosen a tap on it sends nothing, and by then the
    // bank gift is chosen.
    for (engine::Sprite* button : {cell->xpButton, cell->coinButton, cell->bankButton, cell->sendButton})
        touch(zone, pointOf(zone, cell, button));
    harness.stepSeconds(0.5);
    EXPECT_TRUE(misses.empty()) << "names that resources/placeholders.txt lacks:\n" << misses.describe();
}

}  // namespace
}  // namespace lobbytest
