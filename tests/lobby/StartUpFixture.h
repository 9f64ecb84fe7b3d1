#pragma once
// The start-up on a live engine against the local game server. A capturing proxy stands between
// the game and the server: it records every request and passes it on, except where a test has
// scripted the answers of a call (consumed one per request, then the server's own again). Frames
// are stepped on the test clock; between them the HTTP answers are waited for in real time, as
// the headless player does.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/TestHarness.h"
#include "lobby/LoadingScene.h"
#include "support/ScopedWritablePath.h"
#include "support/DevServerFixture.h"

namespace lobbytest {

using testsupport::CapturingServer;
using Stage = LoadingScene::Stage;

// The call of a request: the API call ("getUserInfo"), "notification", "photo", else its path.
std::string callOf(const CapturingServer::Request& request);
// The value of a query parameter, percent-decoded ("" when absent).
std::string queryValue(const CapturingServer::Request& request, const std::string& name);

// A scripted answer: one the server never sees (a status or a body of the test's), or the
// server's own answer changed.
struct Answer {
    std::function<CapturingServer::Reply(const CapturingServer::Reply& real)> make;
    bool passOn = false;
};
Answer status(int code);
Answer body(const std::string& text);
// The server's answer with one member set to the JSON text of a value.
Answer withMember(const std::string& name, const std::string& jsonValue);

class StartUpTest : public testsupport::DevServerSuite {
protected:
    void SetUp() override;
    void TearDown() override;
    // A fresh start within one test: a new writable path, proxy, engine and script.
    void restart() {
        TearDown();
        SetUp();
    }
    // An id no test has used in this run of the server.
    static std::string uniqueId();

    // The engine for a window of the size (the fixture makes one of 960 x 640).
    void makeHarness(engine::Size window);
    // Answers for the call, in turn.
    void script(const std::string& call, std::vector<Answer> answers);

    // A player the server knows, and one stored as this install's player.
    std::string registerOnServer(const std::string& id, const std::string& name);
    void storePlayer(const std::string& id, const std::string& name);

    // Runs the loading scene as the launch does.
    void runLoadingScene();
    // Frames until done() or the game seconds have passed; false on time-out. The stages the
    // loading scene passes are kept in `stages` with the game time they began.
    bool runUntil(const std::function<bool()>& done, double maxGameSeconds = 60);
    double gameTime() const;
    // The loading scene on the stage, or null.
    LoadingScene* loading() const;
    // The lobby stand-in is the running scene and no transition is under way.
    bool lobbyShown() const;
    // The calls the proxy passed, in order, the jackpot winners' left out (they run beside the chain)
    // and so are the profile uploads (the lobby's first quest roll uploads the profile as the intro
    // hands over to it).
    std::vector<std::string> chain() const;
    std::vector<CapturingServer::Request> requestsTo(const std::string& call) const;
    // The OK button of the window the loading scene shows, tapped.
    bool tapAlertOk();
    std::string alertText() const;

    struct StageSeen {
        Stage stage;
        double at;
    };
    std::vector<StageSeen> stages;
    double seenAt(Stage stage) const;  // -1 when not seen

    std::unique_ptr<testsupport::ScopedWritablePath> writable;
    std::unique_ptr<CapturingServer> proxy;
    std::unique_ptr<engine::TestHarness> harness;
    int exits = 0;

private:
    mutable std::mutex _mutex;
    std::map<std::string, std::deque<Answer>> _script;
};

}  // namespace lobbytest
