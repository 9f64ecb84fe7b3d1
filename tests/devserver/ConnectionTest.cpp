// The server's connections: slow and idle clients, interim answers and pipelined requests,
// over raw sockets on loopback.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ServerTestSupport.h"

using devserver_test::Api;
using devserver_test::hex;

namespace {

// A client socket of the test's own, closed when it goes.
class RawClient {
public:
    explicit RawClient(int port) : _fd(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected = ::connect(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~RawClient() { ::close(_fd); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool send(const std::string& data) {
        return ::send(_fd, data.data(), data.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(data.size());
    }

    // Reads until `text` has arrived (true) or the connection ends or `seconds` pass (false).
    bool readUntil(const std::string& text, double seconds = 5) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (received.find(text) == std::string::npos) {
            if (!readSome(end)) return false;
        }
        return true;
    }

    // True when the server closes the connection within `seconds` (whatever it sent first).
    bool closedWithin(double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (readSome(end)) {
        }
        return _ended;
    }

    bool connected = false;
    std::string received;

private:
    bool readSome(std::chrono::steady_clock::time_point end) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || _ended) return false;
        pollfd p{_fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        char buf[4096];
        const ssize_t n = ::recv(_fd, buf, sizeof buf, 0);
        if (n <= 0) {
            _ended = true;
            return false;
        }
        received.append(buf, static_cast<size_t>(n));
        return true;
    }

    int _fd;
    bool _ended = false;
};

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Eight clients trickling their headers a byte at a time and 64 connections that never send
// anything hold no worker the others need; each is closed once its time is up.
TEST(Connections, SlowAndIdleClientsHoldUpNoOne) {
    devserver::Options options;
    options.requestTimeoutMs = 1000;
    options.idleTimeoutMs = 1000;
    devserver::DevServer server(options);
    ASSERT_TRUE(server.start()) << server.lastError();

    std::vector<std::unique_ptr<RawClient>> idle, slow;
    for (int i = 0; i < 64; ++i) idle.push_back(std::make_unique<RawClient>(server.port()));
    for (int i = 0; i < 8; ++i) slow.push_back(std::make_unique<RawClient>(server.port()));
    std::atomic<bool> trickling{true};
    std::thread trickler([&] {
        const std::string header = "GET /quenara/api/quenara/getPromoTime HTTP/1.1\r\nHost: x\r\nX-Padding: ";
        for (size_t k = 0; trickling; ++k) {
            for (auto& c : slow) c->send(std::string(1, k < header.size() ? header[k] : 'a'));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });

    Api api(server);
    for (int i = 0; i < 5; ++i) {
        // The client gives up after 10 s; the server has 72 connections open that send nothing useful.
        EXPECT_TRUE(api.call("getPromoTime").ok()) << i;
        EXPECT_TRUE(api.createGuest("77" + std::to_string(i)).ok()) << i;
    }
    for (auto& c : slow) {
        ASSERT_TRUE(c->connected);
        EXPECT_TRUE(c->closedWithin(5)) << "a trickling client keeps its connection";
    }
    for (auto& c : idle) EXPECT_TRUE(c->closedWithin(5)) << "an idle client keeps its connection";
    trickling = false;
    trickler.join();
}

// A client that waits for "100 Continue" before its body gets it; requests sent back to back
// on one connection are all answered, in order.
TEST(Connections, InterimAnswersAndPipelinedRequests) {
    devserver::DevServer server;
    ASSERT_TRUE(server.start()) << server.lastError();
    ASSERT_TRUE(Api(server).createGuest("123").ok());

    RawClient c(server.port());
    ASSERT_TRUE(c.connected);
    const std::string body = "id=123&vipLevel=0&vipPoint=0&level=5&credit=10&profile=" + hex("{\"k\":1}");
    ASSERT_TRUE(c.send("POST /quenara/api/quenara/setUserInfo HTTP/1.1\r\nHost: x\r\n"
                       "Content-Type: application/x-www-form-urlencoded\r\nExpect: 100-continue\r\n"
                       "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n"));
    ASSERT_TRUE(c.readUntil("100 Continue\r\n\r\n")) << c.received;
    ASSERT_TRUE(c.send(body));
    ASSERT_TRUE(c.readUntil("{\"flag\":1}")) << c.received;

    c.received.clear();
    std::string requests;
    for (const char* call : {"getPromoTime", "getUserInfo?Version=1&id=123", "getGiftCount?userId=123"})
        requests += std::string("GET /quenara/api/quenara/") + call + " HTTP/1.1\r\nHost: x\r\n\r\n";
    ASSERT_TRUE(c.send(requests));
    ASSERT_TRUE(c.readUntil("{\"flag\":0}")) << c.received;  // the gift count comes last
    EXPECT_EQ(count(c.received, "HTTP/1.1 200 OK"), 3u);
    const auto promo = c.received.find("\"multi_value\"");
    const auto user = c.received.find("\"level\":5,");
    EXPECT_TRUE(promo != std::string::npos && user != std::string::npos && promo < user) << c.received;
}

}  // namespace
