#include "devserver/DevServer.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

#include <httplib.h>

#include "Content.h"
#include "HttpServer.h"
#include "Images.h"
#include "JsonAnswer.h"
#include "Store.h"

#ifndef DEVSERVER_CONTENT_DIR
#define DEVSERVER_CONTENT_DIR "content"
#endif

namespace devserver {

namespace fs = std::filesystem;

namespace {

// Shared by the routes and apiBase(), so the address handed out matches the one served.
constexpr const char* kApi = "/quenara/api/quenara";
constexpr const char* kJson = "application/json";

// A new, empty directory under the system's temporary directory.
std::string makeTempDir() {
    std::string pattern = (fs::temp_directory_path() / "devserver-XXXXXX").string();
    // mkdtemp replaces the X's inside the string itself, so the pattern is also the result.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary directory");
    return pattern;
}

Params firstParams(const httplib::Params& params) {
    Params out;
    for (const auto& [k, v] : params) out.emplace(k, v);  // the first occurrence of a key wins
    return out;
}

}  // namespace

// Members are destroyed in reverse order, so the store goes before the options and content it was
// built with.
struct DevServer::Impl {
    Options options;
    std::string dataDir;
    // Set only when start() made a temporary directory itself; a directory named in the options is
    // left in place by the destructor.
    bool ownsDataDir = false;
    std::string contentDir;

    mutable std::mutex mutex;  // start/stop and lastError
    std::string lastError;
    std::unique_ptr<HttpServer> http;
    std::thread listener;
    int port = 0;
    std::atomic<bool> running{false};
    std::atomic<std::uint64_t> requests{0};

    // The clock: a frozen moment once setTime()/advanceTime() were used, else options.clock
    // or the system clock.
    std::atomic<bool> frozen{false};
    std::atomic<std::int64_t> frozenAt{0};

    Content content;
    std::unique_ptr<Store> store;

    std::int64_t now() const {
        if (frozen.load()) return frozenAt.load();
        if (options.clock) return options.clock();
        return static_cast<std::int64_t>(std::time(nullptr));
    }

    void routes();
};

DevServer::DevServer(Options options) : _impl(std::make_unique<Impl>()) {
    _impl->options = std::move(options);
    _impl->contentDir = _impl->options.contentDir.empty() ? std::string(DEVSERVER_CONTENT_DIR) : _impl->options.contentDir;
    // The callback keeps a plain Impl pointer, which stays valid for the store's lifetime because
    // Impl owns the store.
    _impl->store = std::make_unique<Store>(_impl->options, _impl->content, [impl = _impl.get()] { return impl->now(); });
}

DevServer::~DevServer() {
    // The database must be closed before its directory is deleted.
    stop();
    if (_impl->ownsDataDir && !_impl->dataDir.empty()) {
        std::error_code ec;
        // The error_code form is used because a destructor must not throw; a failed removal is
        // ignored.
        fs::remove_all(_impl->dataDir, ec);
    }
}

// Reports failure by returning false with the reason in lastError(), and does nothing when already
// running. The mutex is held throughout, so a concurrent stop() waits until the server is fully
// up.
bool DevServer::start() {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    if (_impl->running) return true;
    try {
        // The directory chosen by an earlier start() is kept, so a temporary database survives a
        // stop and restart of the same object.
        if (_impl->dataDir.empty()) {
            if (_impl->options.dataDir.empty()) {
                _impl->dataDir = makeTempDir();
                _impl->ownsDataDir = true;
            } else {
                _impl->dataDir = _impl->options.dataDir;
            }
        }
        fs::create_directories(_impl->dataDir);
        _impl->content.load(_impl->contentDir);
        _impl->store->open((fs::path(_impl->dataDir) / "devserver.sqlite3").string());
    } catch (const std::exception& e) {
        _impl->lastError = e.what();
        // Also reached when loading the content threw, before the store was opened.
        _impl->store->close();
        return false;
    }

    ConnectionLimits limits;
    // Zero or negative settings are raised to 1, here and for the thread count below.
    limits.idle = std::chrono::milliseconds(std::max(1, _impl->options.idleTimeoutMs));
    limits.request = std::chrono::milliseconds(std::max(1, _impl->options.requestTimeoutMs));
    limits.write = std::chrono::milliseconds(std::max(1, _impl->options.writeTimeoutMs));
    limits.maxRequests = static_cast<std::size_t>(std::max(1, _impl->options.maxRequestsPerConnection));
    _impl->http = std::make_unique<HttpServer>(limits);
    auto& http = *_impl->http;
    const int threads = std::max(1, _impl->options.threads);
    // The library calls this when it begins listening and takes ownership of the returned pool.
    http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    http.set_payload_max_length(_impl->options.maxBodyBytes);
    // Address reuse only: a port another server listens on must not be shared.
    http.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const void*>(&yes), sizeof yes);
    });
    // Handlers are registered before the accept loop starts, since the library does not guard its
    // route lists against concurrent changes.
    _impl->routes();

    // A positive port is bound exactly or the start fails; with 0 or less the system picks a free
    // one, and its number is what comes back.
    const int port = _impl->options.port > 0 ? (http.bind_to_port("127.0.0.1", _impl->options.port)
                                                     ? _impl->options.port
                                                     : -1)
                                             : http.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        _impl->lastError = "cannot listen on 127.0.0.1:" + std::to_string(_impl->options.port);
        _impl->http.reset();
        _impl->store->close();
        return false;
    }
    // Needs the bound socket, so it comes after the bind. Its result is ignored: a shorter queue
    // does not stop the server from working.
    http.widenBacklog();
    _impl->port = port;
    // The real port is known only now. The store must have its address before the listener thread
    // can run a handler.
    _impl->store->setBaseUrl("http://127.0.0.1:" + std::to_string(port));
    _impl->running = true;
    _impl->listener = std::thread([impl = _impl.get()] { impl->http->listen_after_bind(); });
    // The socket already listens; wait until the accept loop runs so that stop() can end it.
    for (int i = 0; i < 2000 && !http.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

// Must not be called from a request handler: the join waits for the listener, which waits for the
// worker threads to finish.
void DevServer::stop() {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    if (!_impl->running) return;
    // This clears the listening socket, which the connections' waits check about every 100 ms, so
    // idle clients do not hold up the join.
    _impl->http->stop();
    if (_impl->listener.joinable()) _impl->listener.join();
    // Only after the join are no handlers left that could use the server object or the store.
    _impl->http.reset();
    _impl->store->close();
    _impl->running = false;
}

bool DevServer::running() const { return _impl->running; }

std::string DevServer::lastError() const {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    return _impl->lastError;
}

// Stays 0 until the first successful start and keeps the last port after stop().
int DevServer::port() const { return _impl->port; }
std::string DevServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(_impl->port); }
std::string DevServer::apiBase() const { return baseUrl() + kApi; }
std::string DevServer::dataDir() const { return _impl->dataDir; }
std::string DevServer::contentDir() const { return _impl->contentDir; }

std::int64_t DevServer::now() const { return _impl->now(); }

void DevServer::setTime(std::int64_t secondsSinceEpoch) {
    // The moment is stored before the flag: now() tests the flag first, so the other order could
    // let a request read a stale moment.
    _impl->frozenAt = secondsSinceEpoch;
    _impl->frozen = true;
}

void DevServer::advanceTime(std::int64_t seconds) {
    // The first call freezes the clock at the current time. At 1000, advancing by 60 gives 1060,
    // and again gives 1120, however much real time passes between.
    if (!_impl->frozen) setTime(_impl->now());
    _impl->frozenAt += seconds;
}

void DevServer::addSocialUser(const std::string& accessToken, const std::string& id, const std::string& name) {
    _impl->store->addSocialUser(accessToken, id, name);
}

// Counts across restarts, since start() does not reset it.
std::uint64_t DevServer::requestCount() const { return _impl->requests.load(); }

// Called once for each new HttpServer. The handlers capture Impl and the store by pointer or
// reference, so both must outlive it; stop() drops the server first.
void DevServer::Impl::routes() {
    auto& http = *this->http;
    Store& s = *store;

    http.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
        // Runs before a route is looked up, so requests that end in 404 count too. Returning
        // Unhandled lets the normal routing go on.
        ++requests;
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // The details go to stderr and the client gets a fixed message. An exception not derived from
    // std::exception gets the same answer without a log line.
    http.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
        try {
            if (ep) std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "devserver: %s %s failed: %s\n", req.method.c_str(), req.path.c_str(), e.what());
        } catch (...) {
        }
        res.status = 500;
        res.set_content(JsonObject().add("flag", 0).add("error", "internal error").str(), kJson);
    });
    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // The library calls this for error statuses. Only an empty body is filled in, so the
        // messages set by the handlers below are kept.
        if (res.body.empty())
            res.set_content(JsonObject().add("flag", 0).add("error", "HTTP " + std::to_string(res.status)).str(),
                            kJson);
    });

    using Call = std::string (Store::*)(const Params&);
    // A new GET call needs only an entry here, provided its name fits the route's pattern of 1 to
    // 32 letters. The table is moved into the handler and only read there, so the workers share it
    // without a lock.
    std::unordered_map<std::string, Call> calls = {
        {"getUserInfo", &Store::getUserInfo},
        {"createUser", &Store::createUser},
        {"getPromoTime", &Store::getPromoTime},
        {"getWinnerList", &Store::getWinnerList},
        {"getBonusGameName", &Store::getBonusGameName},
        {"getNewReelRule", &Store::getNewReelRule},
        {"dailyBonusStatus", &Store::dailyBonusStatus},
        {"readyDailyBonus", &Store::readyDailyBonus},
        {"getDailyBonus", &Store::getDailyBonus},
        {"updatePlayerWithFacebook", &Store::updatePlayerWithFacebook},
        {"findFriend", &Store::findFriend},
        {"getGiftCount", &Store::getGiftCount},
        {"checkBank", &Store::checkBank},
        {"checkGift", &Store::checkGift},
        {"getFriendInfo", &Store::getFriendInfo},
        {"getGift", &Store::getGift},
        {"sendGift", &Store::sendGift},
        {"updateNickName", &Store::updateNickName},
        {"inviteFriend", &Store::inviteFriend},
        {"updateTournament", &Store::updateTournament},
        {"checkWinner", &Store::checkWinner},
        {"getWinner", &Store::getWinner},
        {"getTournamentInfo", &Store::getTournamentInfo},
        {"updateScratchTime", &Store::updateScratchTime},
        {"updateTicketTime", &Store::updateTicketTime},
    };
    // One route for them all, looked up by name: the library tries its routes' patterns one
    // after the other.
    http.Get(std::string(kApi) + "/([A-Za-z]{1,32})",
             [&s, calls = std::move(calls)](const httplib::Request& req, httplib::Response& res) {
                 // A GET of setUserInfo also lands here, is not in the table and gets 404; the
                 // empty body is then filled in by the error handler.
                 const auto call = calls.find(req.matches[1].str());
                 if (call == calls.end()) {
                     res.status = 404;
                     return;
                 }
                 res.set_content((s.*(call->second))(firstParams(req.params)), kJson);
             });

    // The profile upload: a form POST. The body is read whatever content type the client set.
    // It is read through a content reader: the library's own form parsing refuses url-encoded
    // bodies above 8 KiB, and a real profile is larger than that.
    const size_t maxBody = options.maxBodyBytes;
    // Body fields and query parameters are merged into one form before the store sees them.
    http.Post(std::string(kApi) + "/setUserInfo",
              [&s, maxBody](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
                  if (req.is_multipart_form_data()) {
                      // The game sends a url-encoded form. A multipart one is read through (so
                      // that the connection stays usable) and refused.
                      size_t length = 0;
                      // The first callback accepts a part's header, the second only counts bytes
                      // and stops the reading once the total passes the limit.
                      reader([](const httplib::MultipartFormData&) { return true; },
                             [&](const char*, size_t n) { return (length += n) <= maxBody; });
                      res.status = 415;
                      res.set_content(
                          JsonObject().add("flag", 0).add("error", "setUserInfo takes a url-encoded form").str(), kJson);
                      return;
                  }
                  std::string body;
                  // The library has refused a declared length over the limit already.
                  body.reserve(std::min<size_t>(maxBody, req.get_header_value<std::uint64_t>("Content-Length")));
                  // A chunked body declares no length, so the limit is enforced as data arrives.
                  // With a limit of 100 and 90 bytes held, 10 more are taken, while 20 more stop
                  // the reading and lead to 413.
                  bool tooLarge = false;
                  reader([&](const char* data, size_t length) {
                      if (body.size() + length > maxBody) {
                          tooLarge = true;
                          return false;
                      }
                      body.append(data, length);
                      return true;
                  });
                  if (tooLarge) {
                      res.status = 413;
                      res.set_content(JsonObject().add("flag", 0).add("error", "body too large").str(), kJson);
                      return;
                  }
                  Params form = parseForm(body);
                  // emplace does not replace an existing key, so a body field wins over a query
                  // parameter of the same name.
                  for (const auto& [k, v] : req.params) form.emplace(k, v);
                  res.set_content(s.setUserInfo(form), kJson);
              });

    http.Get("/IAP/api/common/notification/Slot", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(content.notificationSchedule(), kJson);
    });

    // Captured by value in both zip routes, because this local is gone once routes() returns. A
    // null pointer means the content has no such zip.
    auto zip = [](httplib::Response& res, const std::shared_ptr<const std::string>& bytes) {
        if (!bytes) {
            res.status = 404;
            res.set_content(JsonObject().add("flag", 0).add("error", "no such zip").str(), kJson);
            return;
        }
        res.set_content(*bytes, "application/zip");
    };
    http.Get(R"(/Resources/World(\d{1,3})\.zip)", [this, zip](const httplib::Request& req, httplib::Response& res) {
        // The pattern allows at most three digits, so atoi gets 0 to 999 and cannot overflow.
        zip(res, content.worldZip(std::atoi(req.matches[1].str().c_str())));
    });
    http.Get(R"(/Resources/Location_(\d{1,3})\.zip)", [this, zip](const httplib::Request& req, httplib::Response& res) {
        zip(res, content.locationZip(std::atoi(req.matches[1].str().c_str())));
    });

    // The social network's two routes, on the same host.
    http.Get("/me", [&s](const httplib::Request& req, httplib::Response& res) {
        // A missing token is looked up as an empty one, so both cases take the same path.
        const auto me = s.socialMe(req.has_param("access_token") ? req.get_param_value("access_token") : "");
        if (!me) {
            res.status = 400;
            res.set_content(
                R"({"error":{"message":"An active access token must be used.","type":"OAuthException","code":2500}})",
                kJson);
            return;
        }
        res.set_content(*me, kJson);
    });
    http.Get(R"(/([A-Za-z0-9_.\-]{1,64})/picture)", [&s](const httplib::Request& req, httplib::Response& res) {
        const std::string id = req.matches[1].str();
        if (!s.hasPicture(id)) {
            res.status = 404;
            res.set_content(R"({"error":{"message":"Unsupported get request.","type":"GraphMethodException","code":100}})",
                            kJson);
            return;
        }
        // The picture is made anew for each request, with its colour derived from the id.
        res.set_content(makeJpeg(100, 100, colourFor(id)), "image/jpeg");
    });
}

}  // namespace devserver
