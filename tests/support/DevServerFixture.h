#pragma once
// Servers for the tests of the game-server calls, in the test process, on 127.0.0.1:
//
// - DevServerSuite: a test-suite base that starts one local game server (devserver) for the suite
//   and points the game's server setting (ServerConfig) at it before every test.
// - CapturingServer: a bare HTTP server that records every request it gets (method, path, query,
//   body) and answers what the test tells it to; for checking what the game sends and for answers
//   the real server never gives (broken bodies, wrong kinds, late answers).
//
// HTTP answers reach the game through the engine's main-thread queue: pumpMainQueueUntil drains
// it (as the director does every frame) until a condition holds.
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "devserver/DevServer.h"

namespace testsupport {

// Drains the engine's main-thread queue until done() holds or the time (real seconds) is up;
// returns done().
bool pumpMainQueueUntil(const std::function<bool()>& done, double timeoutSeconds = 10.0);
// Drains until the engine's HTTP client has delivered every answer it owes.
bool pumpUntilNoRequestPending(double timeoutSeconds = 10.0);

// The JSON object text with one member set to a raw JSON value (put first, any earlier one of the
// name dropped).
std::string withJsonMember(const std::string& object, const char* name, const std::string& rawValue);

class DevServerSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    static devserver::DevServer& server();

private:
    static std::unique_ptr<devserver::DevServer> _server;
};

class CapturingServer {
public:
    struct Request {
        std::string method;
        std::string path;
        std::string query;  // the raw query text (after '?'), as sent
        std::string body;
    };
    struct Reply {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
    };
    using Responder = std::function<Reply(const Request&)>;

    CapturingServer();  // listening on an ephemeral port once constructed
    ~CapturingServer();
    CapturingServer(const CapturingServer&) = delete;
    CapturingServer& operator=(const CapturingServer&) = delete;

    bool running() const;
    // "http://127.0.0.1:PORT"
    std::string baseUrl() const;

    // Every request answers with this (default: 200 with {"flag":1}).
    void respond(Responder responder);
    void respondWith(const std::string& body, int status = 200);
    // Every request is passed on to the server at target (a GET, or a form POST) and answered
    // with its reply (502 when it could not be reached), unless the override, which sees the
    // request and that reply, gives a reply of its own.
    using Override = std::function<std::optional<Reply>(const Request&, const Reply& real)>;
    void passOnTo(const std::string& target, Override override = nullptr);
    // While held, requests wait before they are answered (a late answer); release() lets them go.
    void hold();
    void release();

    // The answer another server gives to the request (502 with an empty body when it gives none):
    // for a proxy that passes requests on to the local game server.
    static Reply forwardTo(const std::string& baseUrl, const Request& request);

    std::vector<Request> requests() const;
    size_t requestCount() const;
    // Waits (real time) until at least n requests have arrived.
    bool waitForRequests(size_t n, double timeoutSeconds = 10.0) const;

    struct Impl;

private:
    std::unique_ptr<Impl> _impl;
};

}  // namespace testsupport
