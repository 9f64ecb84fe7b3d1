// The session that `make run` plays, against a game server that misbehaves: answers nested far too
// deep, no server at all, profile uploads that fail, and user answers the game must not restore.
// A capturing server stands between the game and the local game server: it passes every request
// on and answers with the local server's reply, except where a test puts its own in.
#include <gtest/gtest.h>
#include <stdlib.h>


#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/player/SlotSession.h"
#include "state/ProfileSync.h"
#include "support/DevServerFixture.h"

using testsupport::CapturingServer;

namespace {

// Plays sessions through a proxy in front of the suite's game server and replaces chosen answers,
// to show which faults end a session and which it plays through. A test sets `override` before it
// runs a session, and the proxy's handler consults it for each request; without a replacement the
// real reply goes back. Afterwards the session's error, summary and notices are compared with the
// requests the proxy recorded. That record spans the whole test, so tests with several sessions
// compare counts taken before and after each one.
constexpr const char* kApi = "/quenara/api/quenara/";

// Only sessions given proxy.baseUrl() are subject to `override`; options() takes the address so
// that a test can also name a server that is gone.
class SlotSessionServerFaultsTest : public testsupport::DevServerSuite {
protected:
    using Override = CapturingServer::Override;

    void SetUp() override {
        // The base class goes first, because the proxy is given the suite's server address below.
        DevServerSuite::SetUp();
        char pattern[] = "/tmp/slot-session-faults-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        ASSERT_TRUE(proxy.running());
        // Every request goes on to the local game server; `override` may answer instead.
        proxy.passOnTo(server().baseUrl(), [this](const CapturingServer::Request& r, const CapturingServer::Reply& real) {
            // The member is read at each request, so a test can assign a new override between
            // sessions without registering the handler again. An unset one leaves the real reply.
            return override ? override(r, real) : std::nullopt;
        });
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // Each session a fresh install (a directory of its own): a new guest.
    SlotSessionOptions options(int spins, uint32_t seed, const std::string& url) {
        SlotSessionOptions o;
        o.serverUrl = url;
        o.writableDir = dir + "/install-" + std::to_string(++installs);
        o.spins = spins;
        o.seeded = true;
        o.seed = seed;
        o.httpTimeoutSeconds = 20;
        return o;
    }

    // The requests the proxy passed whose path ends with the call.
    size_t requestsTo(const std::string& call) const {
        // Held in a local so that begin() and end() belong to the same list.
        const auto all = proxy.requests();
        return static_cast<size_t>(std::count_if(all.begin(), all.end(), [&](const CapturingServer::Request& r) {
            // The whole path must equal the prefix plus the call, so "getUserInfo" matches
            // /quenara/api/quenara/getUserInfo and nothing longer.
            return r.path == kApi + call;
        }));
    }

    static bool isCall(const CapturingServer::Request& r, const std::string& call) { return r.path == kApi + call; }

    // The value goes in as JSON text, so strings need their own quotes: "\"abc\"" gives a string,
    // "-5" a number.
    static std::string withMember(const std::string& object, const char* name, const std::string& rawValue) {
        return testsupport::withJsonMember(object, name, rawValue);
    }

    // 150,000 opening brackets and as many closing ones: the array is balanced, so its depth is
    // the only thing wrong with it.
    static std::string deepValue() { return std::string(150000, '[') + std::string(150000, ']'); }

    CapturingServer proxy;
    // Unset at the start of a test. Lambdas that capture a loop's case by reference are replaced
    // on each turn.
    Override override;
    std::string dir;
    int installs = 0;
};

TEST_F(SlotSessionServerFaultsTest, AnswersNestedTooDeepAreFailedAnswers) {
    struct Case {
        const char* call;
        const char* error;  // empty: the session plays on
    };
    // The first two calls may fail without ending the session; the last two supply what a machine
    // can't be played without, so run() must fail with their message.
    const Case cases[] = {
        {"createUser", ""},  // a failed answer: the player is asked for again, and found
        {"getPromoTime", ""},
        {"getBonusGameName", "the bonus-game list could not be read"},
        {"getNewReelRule", "the game server gave no reel rules the game can use"},
    };
    uint32_t seed = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        override = [&c](const CapturingServer::Request& r,
                        const CapturingServer::Reply& real) -> std::optional<CapturingServer::Reply> {
            if (!isCall(r, c.call)) return std::nullopt;
            // Starts from the real reply and adds one member, so the rest of the answer is what
            // the server sent.
            return CapturingServer::Reply{200, withMember(real.body, "deep", deepValue()), "application/json"};
        };
        // A new seed for each case, so each session registers another guest.
        SlotSession session(options(1, ++seed, proxy.baseUrl()));
        const size_t askedBefore = requestsTo("getUserInfo");
        const bool ok = session.run();
        if (std::string(c.call) == "createUser") {
            // Exactly one further request: the failed registration is followed by a single lookup
            // of the player.
            EXPECT_EQ(requestsTo("getUserInfo"), askedBefore + 1);
        }
        if (*c.error) {
            EXPECT_FALSE(ok);
            // The error is cut to 300 characters to keep a failure's output readable.
            EXPECT_NE(session.error().find(c.error), std::string::npos) << session.error().substr(0, 300);
        } else {
            EXPECT_TRUE(ok) << session.error();
        }
    }
}

TEST_F(SlotSessionServerFaultsTest, WithNoServerTheStartUpStopsAtTheNetworkWarningAndSaysWhere) {
    std::string closed;
    {
        // Lives only inside this block. Its address is kept after it is destroyed, which gives a
        // well-formed URL with no server behind it.
        CapturingServer gone;
        closed = gone.baseUrl();
    }
    SlotSession session(options(1, 7, closed));
    std::vector<std::string> stages;
    session.player().onStartUpStage = [&](const StartUpStage& s) { stages.push_back(s.name); };
    EXPECT_FALSE(session.run());
    EXPECT_EQ(session.error(),
              "the start-up stopped at the network warning: no usable user answer from the game server at " + closed);
    // back() on an empty vector is undefined, so the list is checked first.
    ASSERT_FALSE(stages.empty());
    EXPECT_EQ(stages.back(), "network warning");
}

TEST_F(SlotSessionServerFaultsTest, FailedUploadsLeaveTheProfileUnsentWithTheServersCredits) {
    // Only the uploads are answered with status 500; registration, rules and all other calls get
    // their real replies.
    override = [](const CapturingServer::Request& r,
                  const CapturingServer::Reply&) -> std::optional<CapturingServer::Reply> {
        if (!isCall(r, "setUserInfo")) return std::nullopt;
        return CapturingServer::Reply{500, "{\"flag\":0}", "application/json"};
    };
    SlotSession session(options(12, 31, proxy.baseUrl()));
    std::vector<std::string> notices;
    session.onNotice = [&](const std::string& text) { notices.push_back(text); };
    ASSERT_TRUE(session.run()) << session.error();
    const SlotSessionSummary& s = session.summary();
    EXPECT_TRUE(s.profileUnsent);
    ASSERT_TRUE(s.serverCreditsKnown);
    // What the registration restored; the return bonus's first day came after it.
    EXPECT_EQ(s.serverCredits, s.creditsAtStart - 30250);
    // The bonus and the spins have moved the client's credits on, while the known server figure
    // has stayed behind.
    EXPECT_NE(s.creditsAtEnd, s.serverCredits);
    EXPECT_GT(requestsTo("setUserInfo"), s.profileUploads) << "failed uploads were repeated";
    ASSERT_FALSE(notices.empty());
    // Only the first notice is fixed; others may follow it.
    EXPECT_EQ(notices.front(), kNetworkWarningText);
}

TEST_F(SlotSessionServerFaultsTest, AUserAnswerThatCannotBeRestoredPlaysOnButUploadsNothing) {
    struct Case {
        const char* name;
        const char* member;
        std::string value;
    };
    // Each value spoils one member of an otherwise real createUser answer: a wrong type, a value
    // out of range, or a profile that can't be decoded.
    const Case cases[] = {
        {"credit of another kind", "credit", "\"abc\""},
        {"negative credit", "credit", "-5"},
        {"credit out of range", "credit", "1e308"},
        {"undecodable stored profile", "profile", "\"41\""},
        {"empty stored profile", "profile", "\"\""},
        {"vip level out of range", "vipLevel", "12"},
    };
    uint32_t seed = 900;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        override = [&c](const CapturingServer::Request& r,
                        const CapturingServer::Reply& real) -> std::optional<CapturingServer::Reply> {
            if (!isCall(r, "createUser")) return std::nullopt;
            return CapturingServer::Reply{200, withMember(real.body, c.member, c.value), "application/json"};
        };
        // Taken before the session, since the proxy still holds the requests of the earlier cases.
        const size_t uploadsBefore = requestsTo("setUserInfo");
        const size_t promoBefore = requestsTo("getPromoTime");
        // Six spins, one more than the five after which a profile is normally uploaded, so the
        // missing upload below is a real refusal and not just a short session.
        SlotSession session(options(6, ++seed, proxy.baseUrl()));
        std::vector<std::string> notices;
        session.onNotice = [&](const std::string& text) { notices.push_back(text); };
        ASSERT_TRUE(session.run()) << session.error();
        EXPECT_FALSE(session.summary().restoreProblem.empty());
        EXPECT_EQ(requestsTo("getPromoTime"), promoBefore + 1) << "the start-up goes on";
        EXPECT_EQ(requestsTo("setUserInfo"), uploadsBefore) << "nothing is uploaded over the stored copy";
        // Compares the whole list: the player is told once, and no other notice appears.
        EXPECT_EQ(notices, std::vector<std::string>{kProgressNotSavedText});
    }
}

}  // namespace
