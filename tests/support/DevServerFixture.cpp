/*
 * Runs the HTTP servers behind the game-server tests and drains the engine's main queue while a
 * test waits for answers. The capturing server takes a request on a server thread, records it
 * under a mutex, waits there while held, then asks the current responder for the reply. The test
 * thread sets the responder and the hold and reads the recorded requests under that same mutex,
 * and one condition variable wakes both sides. Shutdown has to free waiting handlers before the
 * server thread is joined.
 */
#include "support/DevServerFixture.h"

#include <httplib.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <chrono>

#include "catalogue/ServerConfig.h"
#include "engine/HttpClient.h"
#include "engine/MainQueue.h"

namespace testsupport {

bool pumpMainQueueUntil(const std::function<bool()>& done, double timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (!done()) {
        // Another thread may have made the condition true since the loop tested it, so it is asked
        // once more at the deadline.
        if (std::chrono::steady_clock::now() > deadline) return done();
        // The pause comes only when nothing was drained: a busy queue is worked off at once, and
        // an empty one does not spin the processor.
        if (engine::MainQueue::getInstance().drain() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool pumpUntilNoRequestPending(double timeoutSeconds) {
    return pumpMainQueueUntil([] { return engine::HttpClient::getInstance()->getPendingRequestCount() == 0; },
                              timeoutSeconds);
}

std::string withJsonMember(const std::string& object, const char* name, const std::string& rawValue) {
    rapidjson::Document doc;
    doc.Parse(object.c_str());
    EXPECT_TRUE(doc.IsObject()) << object.substr(0, 200);
    doc.RemoveMember(name);
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    doc.Accept(writer);
    std::string out = text.GetString();
    // The new member goes in right after the opening brace. Setting a to 3 in {"a":1,"b":2} leaves
    // {"b":2}, then gives {"a":3,"b":2}; an emptied object is two characters long and takes no
    // comma. The raw value is not parsed, so it may be broken JSON on purpose.
    out.insert(1, "\"" + std::string(name) + "\":" + rawValue + (out.size() > 2 ? "," : ""));
    return out;
}

// ---- DevServerSuite ------------------------------------------------------------------------------

std::unique_ptr<devserver::DevServer> DevServerSuite::_server;

void DevServerSuite::SetUpTestSuite() {
    _server = std::make_unique<devserver::DevServer>();
    if (!_server->start()) {
        // The reason is copied out before reset() destroys the server that reported it.
        std::string why = _server->lastError();
        _server.reset();
        FAIL() << "the local game server did not start: " << why;
    }
}

void DevServerSuite::TearDownTestSuite() {
    // The client goes first, so that it is not left in use once the server stops.
    engine::HttpClient::destroyInstance();
    if (_server) _server->stop();
    _server.reset();
}

void DevServerSuite::SetUp() {
    ASSERT_TRUE(_server) << "no local game server";
    // Set before every test, so a host changed by one test does not carry over to the next.
    ServerConfig::setHost(_server->baseUrl());
}

devserver::DevServer& DevServerSuite::server() { return *_server; }

// ---- CapturingServer -----------------------------------------------------------------------------

struct CapturingServer::Impl {
    httplib::Server http;
    std::thread thread;
    int port = -1;

    mutable std::mutex mutex;
    // Signals both new requests and a release or shutdown. Waiters on either side share it, so
    // each tests its own condition and notifiers use notify_all.
    mutable std::condition_variable changed;
    std::vector<Request> requests;
    Responder responder;
    bool held = false;
    bool stopping = false;

    void handle(const httplib::Request& req, httplib::Response& res, std::string body) {
        Request r;
        r.method = req.method;
        r.path = req.path;
        // The query is cut from the raw target, which keeps its escapes: "/a?x=%20" gives "x=%20",
        // and a target without '?' gives an empty query.
        const auto q = req.target.find('?');
        r.query = q == std::string::npos ? std::string() : req.target.substr(q + 1);
        r.body = std::move(body);
        Responder answer;
        {
            std::unique_lock<std::mutex> lock(mutex);
            // Recorded before the wait, so waitForRequests() also sees a request that is being
            // held.
            requests.push_back(r);
            changed.notify_all();
            changed.wait(lock, [this] { return !held || stopping; });
            // Read after the wait, so a responder set during a hold answers the held requests. The
            // copy runs outside the lock, so it may take long or call requests() without a
            // deadlock.
            answer = responder;
        }
        Reply reply = answer ? answer(r) : Reply{200, "{\"flag\":1}", "application/json"};
        res.status = reply.status;
        res.set_content(reply.body, reply.contentType.c_str());
    }
};

CapturingServer::CapturingServer() : _impl(std::make_unique<Impl>()) {
    Impl* impl = _impl.get();
    impl->http.Get(".*", [impl](const httplib::Request& req, httplib::Response& res) { impl->handle(req, res, {}); });
    // Bodies are read through a content reader: the server library refuses form bodies over 8 KiB
    // when it reads them itself.
    impl->http.Post(".*", [impl](const httplib::Request& req, httplib::Response& res,
                                 const httplib::ContentReader& reader) {
        std::string body;
        reader([&body](const char* data, size_t length) {
            body.append(data, length);
            return true;
        });
        impl->handle(req, res, std::move(body));
    });
    // One request per connection, so no idle connection lingers when the server stops.
    impl->http.set_keep_alive_max_count(1);
    impl->port = impl->http.bind_to_any_port("127.0.0.1");
    if (impl->port > 0) {
        impl->thread = std::thread([impl] { impl->http.listen_after_bind(); });
        // Waits up to about two seconds for the thread to start listening. After a failed bind
        // there is no thread, and running() stays false.
        for (int i = 0; i < 2000 && !impl->http.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

CapturingServer::~CapturingServer() {
    {
        // A held handler would wait forever and block the join below, so stopping is set and
        // announced before the server is stopped.
        std::lock_guard<std::mutex> lock(_impl->mutex);
        _impl->stopping = true;
        _impl->changed.notify_all();
    }
    _impl->http.stop();
    if (_impl->thread.joinable()) _impl->thread.join();
}

bool CapturingServer::running() const { return _impl->port > 0 && _impl->http.is_running(); }

std::string CapturingServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(_impl->port); }

void CapturingServer::respond(Responder responder) {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    _impl->responder = std::move(responder);
}

void CapturingServer::respondWith(const std::string& body, int status) {
    respond([body, status](const Request&) { return Reply{status, body, "application/json"}; });
}

void CapturingServer::passOnTo(const std::string& target, Override override) {
    // The target and override are copied because the responder outlives this call. The override
    // runs on a server thread, so test data it touches needs its own locking.
    respond([target, override](const Request& r) {
        httplib::Client client(target);
        const std::string path = r.query.empty() ? r.path : r.path + "?" + r.query;
        const auto res =
            r.method == "POST" ? client.Post(path, r.body, "application/x-www-form-urlencoded") : client.Get(path);
        Reply real{502, "", "text/plain"};
        if (res) real = {res->status, res->body, res->get_header_value("Content-Type")};
        if (override) {
            if (std::optional<Reply> mine = override(r, real)) return *mine;
        }
        return real;
    });
}

void CapturingServer::hold() {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    _impl->held = true;
}

void CapturingServer::release() {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    _impl->held = false;
    _impl->changed.notify_all();
}

// Forwards as passOnTo() does, so a change to the path or the form content type belongs in both.
CapturingServer::Reply CapturingServer::forwardTo(const std::string& baseUrl, const Request& r) {
    httplib::Client client(baseUrl);
    const std::string path = r.query.empty() ? r.path : r.path + "?" + r.query;
    const auto res =
        r.method == "POST" ? client.Post(path, r.body, "application/x-www-form-urlencoded") : client.Get(path);
    if (!res) return Reply{502, "", "text/plain"};
    return Reply{res->status, res->body, res->get_header_value("Content-Type")};
}

std::vector<CapturingServer::Request> CapturingServer::requests() const {
    // Returns a copy, since server threads may append to the list as soon as the lock is gone.
    std::lock_guard<std::mutex> lock(_impl->mutex);
    return _impl->requests;
}

size_t CapturingServer::requestCount() const {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    return _impl->requests.size();
}

bool CapturingServer::waitForRequests(size_t n, double timeoutSeconds) const {
    std::unique_lock<std::mutex> lock(_impl->mutex);
    // n counts from construction: after three requests, waiting for one more takes n = 4. The main
    // queue is not drained here, so a request that depends on it will not arrive during the wait.
    return _impl->changed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                   [this, n] { return _impl->requests.size() >= n; });
}

}  // namespace testsupport
