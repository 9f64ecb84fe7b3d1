/*
 * Runs the HTTP client against a real server on the loopback interface and checks what reaches the
 * request callbacks. Requests go out through the client singleton, their answers wait in a queue,
 * and callbacks run when the test's thread drains that queue or asks for delivery itself. Most
 * checks therefore pump first and look at the filled Answer afterwards. The server's routes are
 * shaped to provoke one condition each, such as a late answer, a slow trickle or a body over a
 * size cap. The fixture destroys the client after each test and compares the count of live
 * reference-counted objects with the count before.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ServicesTestSupport.h"
#include "engine/HttpClient.h"
#include "engine/MainQueue.h"
#include "engine/Ref.h"

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using services_test::pumpUntil;

namespace {

// A real HTTP server on 127.0.0.1 for the length of a test.
class LoopbackServer {
public:
    // Routes are registered before the listening thread starts, so handlers are in place for the
    // first request. Handlers that run for long watch the stopping flag, because the destructor
    // has to wait for them.
    LoopbackServer() {
        server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("{\"flag\":1}", "application/json");
        });
        server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            // Waits up to 300 x 10 ms = 3 s, in short naps so that a stopping server is not held
            // up for the whole time.
            for (int i = 0; i < 300 && !stopping; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.set_content("late", "text/plain");
        });
        server.Get("/pause", [](const httplib::Request&, httplib::Response& res) {
            // Long enough for a request sent after this one to be answered first, which the
            // delivery order test relies on.
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            res.set_content("paused", "text/plain");
        });
        // A 40 kB body sent in ten pieces with pauses, with its length announced.
        server.Get("/zip", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(kZipSize, "application/zip",
                                     [this](size_t offset, size_t length, httplib::DataSink& sink) {
                                         // The first piece goes out at once and each later one
                                         // after 60 ms. Ten pieces of 4000 bytes take about 9 x 60
                                         // = 540 ms, which leaves time to see the progress move.
                                         std::this_thread::sleep_for(std::chrono::milliseconds(offset == 0 ? 0 : 60));
                                         // Returning false from a provider ends the transfer, so
                                         // shutdown does not wait for the rest of the body.
                                         if (stopping) return false;
                                         std::string piece(std::min<size_t>(length, kZipSize / 10), 'z');
                                         sink.write(piece.data(), piece.size());
                                         return true;
                                     });
        });
        // Bodies over a client's cap: announced, announced as a zip, streamed without a length,
        // and small on the wire but large once decoded.
        auto announced = [this](size_t size) {
            // The inner handler copies size and this, since the outer lambda and its argument are
            // gone by the time a request arrives.
            return [this, size](const httplib::Request&, httplib::Response& res) {
                res.set_content_provider(size, "application/octet-stream",
                                         [this](size_t, size_t length, httplib::DataSink& sink) {
                                             if (stopping) return false;
                                             // The last piece may be shorter than kPiece. Sending
                                             // more than the remaining length would break the
                                             // announced size.
                                             std::string piece(std::min<size_t>(length, kPiece), 'b');
                                             return sink.write(piece.data(), piece.size());
                                         });
            };
        };
        server.Get("/big", announced(kBig));
        server.Get("/Resources/big.zip", announced(kBig));
        server.Get("/Resources/huge.zip", announced(kHuge));
        server.Get("/stream", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/json", [this](size_t offset, httplib::DataSink& sink) {
                // Stops at 64 MiB, so the stream still ends if a client does not cut it off.
                if (stopping || offset >= kHuge * 64) return false;  // far past any cap in the tests
                std::string piece(kPiece, ' ');
                return sink.write(piece.data(), piece.size());
            });
        });
        server.Get("/packed", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(kBig, ' '), "application/json");  // compressed on the wire
        });
        // One byte every 50 ms: always moving, far below any sane floor.
        server.Get("/drip", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/json", [this](size_t offset, httplib::DataSink& sink) {
                // 200 bytes at 50 ms each make a 10 s body, longer than the test that uses it is
                // willing to wait.
                if (stopping || offset >= 200) return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return sink.write(" ", 1);
            });
        });
        server.set_keep_alive_max_count(1);  // no idle connection holds up the server's stop
        // The port is bound here and not in the thread, so url() has the real number as soon as
        // the constructor returns.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // Waits up to about a second for the accept loop, so that the first request and the
        // destructor's stop() both meet a running server.
        for (int i = 0; i < 1000 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        // The flag goes up first so that sleeping handlers return early. Then the listener is
        // stopped, and the join makes sure the thread no longer uses the server when the members
        // are destroyed.
        stopping = true;
        server.stop();
        thread.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    static constexpr size_t kZipSize = 40000;
    static constexpr size_t kPiece = 16 << 10;
    // kBig lies between the two caps the size test sets, 64 KiB for answers and 512 KiB for zips,
    // and kHuge lies over both. Changing any of these sizes can turn a case into one that proves
    // nothing.
    static constexpr size_t kBig = 256 << 10;
    static constexpr size_t kHuge = 1 << 20;
    httplib::Server server;
    // Written by the test's thread and read by the server's threads, hence atomic.
    std::atomic<bool> stopping{false};
    int port = 0;
    std::thread thread;
};

// A port on 127.0.0.1 where nobody listens.
int closedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname() then reads back. The socket
    // never listens and is closed, so a connection to that port is refused.
    addr.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    // The address holds the port in network byte order, while the URL needs the plain number.
    return ntohs(addr.sin_port);
}

// What one callback saw, copied out because the response is not kept after the call. The starting
// code of -1 differs from the 0 reported when no HTTP status came back, so an untouched Answer can
// be told from a failed one.
struct Answer {
    bool called = false;
    bool onMainThread = false;
    bool succeeded = false;
    long code = -1;
    std::string body;
    std::string error;
    std::string tag;
    std::string headers;
    void* userData = nullptr;
};

// Builds a request whose callback fills `answer`; the caller's reference is released after send,
// as the game's screens do.
void sendRequest(const std::string& url, Answer& answer, HttpRequest::Type type = HttpRequest::Type::GET,
                 const std::string& body = "") {
    auto* request = new HttpRequest();
    request->setUrl(url);
    request->setRequestType(type);
    request->setTag("tag-1");
    // The same Answer is passed as user data, so a test can check that the pointer comes back
    // unchanged.
    request->setUserData(&answer);
    // With an empty body no request data is set at all, which is how the GET requests go out.
    if (!body.empty()) request->setRequestData(body.data(), body.size());
    const auto mainThread = std::this_thread::get_id();
    // The callback holds a reference to the Answer, so the Answer must stay alive and in place
    // until delivery or until the client is destroyed. The sending thread's id is stored now and
    // compared with the thread that runs the callback.
    request->setResponseCallback([&answer, mainThread](HttpClient*, HttpResponse* response) {
        answer.called = true;
        answer.onMainThread = std::this_thread::get_id() == mainThread;
        answer.succeeded = response->isSucceed();
        answer.code = response->getResponseCode();
        answer.body = response->getResponseDataString();
        answer.error = response->getErrorBuffer();
        answer.tag = response->getHttpRequest()->getTag();
        answer.headers.assign(response->getResponseHeader()->begin(), response->getResponseHeader()->end());
        answer.userData = response->getHttpRequest()->getUserData();
    });
    HttpClient::getInstance()->send(request);
    // From here the client alone keeps the request alive, and the callback still reads the tag and
    // user data from it.
    request->release();
}

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override { liveBefore = engine::Ref::liveCount(); }
    void TearDown() override {
        // The client may still hold requests or queued answers, so it has to go before the live
        // objects are counted.
        HttpClient::destroyInstance();
        EXPECT_EQ(engine::Ref::liveCount(), liveBefore) << "a request or response was not released";
    }
    long liveBefore = 0;
};

}  // namespace

TEST_F(HttpClientTest, AnswersArriveOnTheMainThreadWithRequestKeptAlive) {
    LoopbackServer server;
    Answer get, post;
    sendRequest(server.url("/hello"), get);
    // Only the value is encoded, so the first equals sign still separates the name from it.
    sendRequest(server.url("/echo"), post, HttpRequest::Type::POST, "profile=" + HttpClient::urlEncode("{\"a\":1} &x"));

    // Nothing is delivered until the main thread drains its queue.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // By now the loopback server has had ample time to answer. Both requests still count as
    // pending because that count falls on delivery, not on arrival.
    EXPECT_FALSE(get.called);
    EXPECT_EQ(HttpClient::getInstance()->getPendingRequestCount(), 2u);

    ASSERT_TRUE(pumpUntil([&] { return get.called && post.called; }));
    EXPECT_TRUE(get.onMainThread);
    EXPECT_TRUE(get.succeeded);
    EXPECT_EQ(get.code, 200);
    EXPECT_EQ(get.body, "{\"flag\":1}");
    EXPECT_EQ(get.tag, "tag-1");
    EXPECT_EQ(get.userData, &get);

    EXPECT_TRUE(post.onMainThread);
    EXPECT_TRUE(post.succeeded);
    // The route echoes the content type, a bar and the body. The type was not set by the test, so
    // this is the client's default for a POST, and the body shows that the encoded text was sent
    // untouched.
    EXPECT_EQ(post.body, "application/x-www-form-urlencoded|profile=%7B%22a%22%3A1%7D%20%26x");
    EXPECT_EQ(HttpClient::getInstance()->getPendingRequestCount(), 0u);
}

TEST_F(HttpClientTest, FailuresAreReportedAsNotSucceeded) {
    LoopbackServer server;
    Answer notFound, refused, badUrl;
    sendRequest(server.url("/missing"), notFound);
    sendRequest("http://127.0.0.1:" + std::to_string(closedPort()) + "/x", refused);
    // A scheme the client does not handle must still end in a callback, or the caller would wait
    // for ever.
    sendRequest("gopher://127.0.0.1/", badUrl);
    ASSERT_TRUE(pumpUntil([&] { return notFound.called && refused.called && badUrl.called; }));

    EXPECT_FALSE(notFound.succeeded);
    // An HTTP error counts as a failure, yet the status and body are still handed over.
    EXPECT_EQ(notFound.code, 404);
    EXPECT_EQ(notFound.body, "not here");
    EXPECT_EQ(notFound.error, "HTTP status 404");

    EXPECT_FALSE(refused.succeeded);
    // No server answered, so there is no status to report.
    EXPECT_EQ(refused.code, 0);
    EXPECT_FALSE(refused.error.empty());
    EXPECT_TRUE(refused.onMainThread);

    EXPECT_FALSE(badUrl.succeeded);
    EXPECT_FALSE(badUrl.error.empty());
}

TEST_F(HttpClientTest, SilentServerHitsTheReadTimeOut) {
    LoopbackServer server;
    // One second is well below the 3 s the slow route takes, so the time out has to come first.
    HttpClient::getInstance()->setTimeoutForRead(1);
    EXPECT_EQ(HttpClient::getInstance()->getTimeoutForRead(), 1);
    Answer slow;
    auto start = std::chrono::steady_clock::now();
    sendRequest(server.url("/slow"), slow);
    ASSERT_TRUE(pumpUntil([&] { return slow.called; }, 10.0));
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(slow.succeeded);
    // rfind with position 0 can match only at the very start, so this checks that the message
    // begins with those words.
    EXPECT_EQ(slow.error.rfind("timed out", 0), 0u) << slow.error;
    EXPECT_LT(took, 2.9);  // gave up before the server's 3 s answer
}

TEST_F(HttpClientTest, AnswersOverTheirKindsCapFail) {
    LoopbackServer server;
    HttpClient* client = HttpClient::getInstance();
    // With these caps a 256 KiB body is too large as a plain answer but fits as a zip, while 1 MiB
    // is too large for either.
    client->setMaxAnswerSize(64 << 10);
    client->setMaxZipSize(512 << 10);
    struct Case {
        const char* path;
        bool succeeds;
    };
    const Case cases[] = {
        {"/hello", true},
        {"/big", false},                // announced over the answer cap
        {"/stream", false},             // no length announced: cut when the cap is reached
        {"/packed", false},             // small on the wire, over the cap once decoded
        {"/Resources/big.zip", true},   // the same size is fine for a zip
        {"/Resources/huge.zip", false}, // over the zip cap
    };
    // Sized once and never resized, because each callback keeps a reference to its element and a
    // reallocation would leave it dangling.
    std::vector<Answer> answers(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) sendRequest(server.url(cases[i].path), answers[i]);
    ASSERT_TRUE(pumpUntil([&] {
        return std::all_of(answers.begin(), answers.end(), [](const Answer& a) { return a.called; });
    }));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].path);
        const Answer& a = answers[i];
        EXPECT_EQ(a.succeeded, cases[i].succeeds) << a.error;
        if (cases[i].succeeds) continue;
        EXPECT_EQ(a.error.rfind("answer too large", 0), 0u) << a.error;
        // A body that was cut off is not handed over in part.
        EXPECT_TRUE(a.body.empty());
    }
    // The indexes follow the order of the cases above: 4 is big.zip and 3 is packed. Update them
    // if a case is added or moved.
    EXPECT_EQ(answers[4].body.size(), LoopbackServer::kBig);
    // Without this header the packed body would have been 256 KiB on the wire too, and the case
    // would not have tested the decoded size. It also shows that a failed answer keeps its
    // headers.
    EXPECT_NE(answers[3].headers.find("Content-Encoding"), std::string::npos) << "the body was not compressed";
}

TEST_F(HttpClientTest, TransferBelowTheSpeedFloorIsAborted) {
    LoopbackServer server;
    HttpClient* client = HttpClient::getInstance();
    client->setTimeoutForRead(1);
    // The drip never falls silent for a full second, so a check for silence alone would let it run
    // on. At 20 bytes/s it is far below 1000, while the zip route averages over 70000.
    client->setLowSpeedLimit(1000);
    Answer drip, steady;
    sendRequest(server.url("/drip"), drip);  // 20 bytes/s for 10 s
    sendRequest(server.url("/zip"), steady);  // well above the floor
    // The 8 s limit is shorter than the drip's 10 s, so a transfer left to finish by itself fails
    // here.
    ASSERT_TRUE(pumpUntil([&] { return drip.called && steady.called; }, 8.0));
    EXPECT_FALSE(drip.succeeded);
    EXPECT_EQ(drip.error.rfind("timed out", 0), 0u) << drip.error;
    EXPECT_TRUE(drip.body.empty());
    EXPECT_TRUE(steady.succeeded) << steady.error;
    EXPECT_EQ(steady.body.size(), LoopbackServer::kZipSize);
}

TEST(HttpClientZipUrl, OnlyAPathEndingInZipIsAZip) {
    EXPECT_TRUE(HttpClient::isZipUrl("http://h/Resources/World1.zip"));
    // Case does not matter, and the query and fragment are not part of the path. The next case
    // turns this round: there .zip stands only in the query.
    EXPECT_TRUE(HttpClient::isZipUrl("http://h/Resources/Location_3.ZIP?v=2#top"));
    EXPECT_FALSE(HttpClient::isZipUrl("http://h/api/getUserInfo?file=a.zip"));
    EXPECT_FALSE(HttpClient::isZipUrl("http://h/api/zip"));
    // Shorter than the suffix itself, so the comparison must not reach before the start of the
    // string.
    EXPECT_FALSE(HttpClient::isZipUrl(".zi"));
}

TEST_F(HttpClientTest, DownloadProgressIsReportedWhileTheBodyArrives) {
    LoopbackServer server;
    auto* request = new HttpRequest();
    request->setUrl(server.url("/zip"));
    size_t received = 0;
    bool done = false;
    // This request is built by hand because the test keeps its own reference and reads the
    // progress while the body arrives.
    request->setResponseCallback([&](HttpClient*, HttpResponse* r) {
        done = true;
        received = r->responseData().size();
    });
    HttpClient::getInstance()->send(request);

    std::vector<float> seen;
    ASSERT_TRUE(pumpUntil([&] {
        // Polled between pumps, and stored only when the value has changed.
        float p = request->getDownloadProgress();
        if (seen.empty() || seen.back() != p) seen.push_back(p);
        return done;
    }));
    EXPECT_EQ(received, LoopbackServer::kZipSize);
    EXPECT_FLOAT_EQ(request->getDownloadProgress(), 100.0f);
    // The pauses between the server's pieces make a value between the ends visible. A client that
    // reported only 0 and 100 would fail here.
    bool between = std::any_of(seen.begin(), seen.end(), [](float p) { return p > 0.0f && p < 100.0f; });
    EXPECT_TRUE(between) << "no percentage between 0 and 100 was seen";
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // Released last, since the progress is still read after the answer has been delivered.
    request->release();
}

TEST_F(HttpClientTest, EmptiedCallbackIsNeverCalled) {
    LoopbackServer server;
    bool called = false;
    auto* request = new HttpRequest();
    request->setUrl(server.url("/hello"));
    request->setResponseCallback([&](HttpClient*, HttpResponse*) { called = true; });
    HttpClient::getInstance()->send(request);
    // The callback is cleared on the main thread before anything is pumped. An answer that has
    // already arrived is still undelivered, so it must find no callback.
    request->setResponseCallback(nullptr);  // the screen left before the answer
    request->release();

    auto* noCallback = new HttpRequest();  // sent with no callback at all (the profile upload)
    noCallback->setUrl(server.url("/echo"));
    noCallback->setRequestType(HttpRequest::Type::POST);
    HttpClient::getInstance()->send(noCallback);
    noCallback->release();

    // With no callback left to set a flag, the pending count is the sign that both answers have
    // been dealt with.
    ASSERT_TRUE(pumpUntil([] { return HttpClient::getInstance()->getPendingRequestCount() == 0; }));
    EXPECT_FALSE(called);
}

TEST_F(HttpClientTest, DestroyingTheClientDropsAnswersNotYetDelivered) {
    LoopbackServer server;
    Answer slow, quick;
    sendRequest(server.url("/slow"), slow);
    sendRequest(server.url("/hello"), quick);
    // At this point the slow request is still in progress and the quick one waits for delivery, so
    // destroying the client has to cope with both.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the quick one has its answer queued
    HttpClient::destroyInstance();
    // Draining runs whatever was still queued, which must not reach a callback of the destroyed
    // client.
    engine::MainQueue::getInstance().drain();
    EXPECT_FALSE(slow.called);
    EXPECT_FALSE(quick.called);
}

TEST(HttpClientUrlEncode, KeepsUnreservedAndEncodesTheRest) {
    EXPECT_EQ(HttpClient::urlEncode("abcXYZ019-._~"), "abcXYZ019-._~");
    // A space becomes %20 and not a plus sign, and a real plus sign becomes %2B, so the two stay
    // distinct in a form body.
    EXPECT_EQ(HttpClient::urlEncode("a b&c=d/e?f#g+h%"), "a%20b%26c%3Dd%2Fe%3Ff%23g%2Bh%25");
    // Encoding goes byte by byte, so a two-byte UTF-8 character gives two escapes. Bytes above
    // 0x7F must not be sign-extended on the way to hex.
    EXPECT_EQ(HttpClient::urlEncode("\xC3\xA9"), "%C3%A9");
    EXPECT_EQ(HttpClient::urlEncode(""), "");
}

// A run that delivers its answers itself, once none is owed: they come in the order they were sent,
// whichever the server finished first, and the main-thread queue has nothing left to deliver.
TEST_F(HttpClientTest, AnswersDeliveredTogetherComeInTheOrderTheyWereSent) {
    LoopbackServer server;
    std::vector<std::string> order;
    auto send = [&](const std::string& path) {
        auto* request = new HttpRequest();
        request->setUrl(server.url(path));
        // The path is captured by copy because the parameter is gone when the callback runs.
        request->setResponseCallback([&order, path](HttpClient*, HttpResponse*) { order.push_back(path); });
        HttpClient::getInstance()->send(request);
        request->release();
    };
    HttpClient* http = HttpClient::getInstance();
    // Sent first but answered last, so an order based on arrival would come out reversed.
    send("/pause");
    send("/hello");
    EXPECT_EQ(http->getPendingRequestCount(), 2u);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The loop only sleeps and never pumps, so answers arrive without being delivered. The
    // unanswered count drops to 0 while the pending count stays at 2.
    while (http->getUnansweredRequestCount() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(http->getUnansweredRequestCount(), 0u);
    EXPECT_EQ(http->getPendingRequestCount(), 2u) << "an answer was delivered before it was asked for";
    EXPECT_EQ(http->deliverAnswers(), 2u);
    EXPECT_EQ(order, (std::vector<std::string>{"/pause", "/hello"}));
    EXPECT_EQ(http->getPendingRequestCount(), 0u);
    engine::MainQueue::getInstance().drain();
    // Still two entries, so no answer was delivered a second time through the queue.
    EXPECT_EQ(order.size(), 2u);
}
