#include "HttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

namespace devserver {

namespace {

using Clock = std::chrono::steady_clock;

// Waits are cut into slices so that a stopping server is noticed promptly.
constexpr auto kSlice = std::chrono::milliseconds(100);
// An answer up to this size leaves in one send, its header and body together.
constexpr std::size_t kOutBuffer = 64 * 1024;

enum class Wait { Ready, TimedOut, Failed };

// Waits until `sock` is ready for `events`, the deadline passes, or the server stops
// (its listening socket is gone).
Wait waitFor(socket_t sock, short events, Clock::time_point deadline, const std::atomic<socket_t>& listener) {
    for (;;) {
        if (listener.load() == INVALID_SOCKET) return Wait::Failed;
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) return Wait::TimedOut;
        const auto slice = std::chrono::ceil<std::chrono::milliseconds>(std::min<Clock::duration>(left, kSlice));
        pollfd p{sock, events, 0};
        const int n = ::poll(&p, 1, static_cast<int>(std::max<std::int64_t>(1, slice.count())));
        if (n < 0) {
            if (errno == EINTR) continue;
            return Wait::Failed;
        }
        if (n == 0) continue;
        if (p.revents & events) return Wait::Ready;  // with POLLHUP too: what is left is still read
        return Wait::Failed;
    }
}

void ipAndPort(const sockaddr_storage& addr, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    port = 0;
    if (addr.ss_family == AF_INET) {
        const auto* a = reinterpret_cast<const sockaddr_in*>(&addr);
        ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
        port = ntohs(a->sin_port);
    } else if (addr.ss_family == AF_INET6) {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(&addr);
        ::inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
        port = ntohs(a->sin6_port);
    }
    ip = text;
}

// One accepted connection as the library's stream: reads are buffered and bounded by the
// deadline of the request being read; writes are gathered and sent when the answer is done
// (or when the library reads again, which an interim "100 Continue" needs).
class Connection final : public httplib::Stream {
public:
    Connection(socket_t sock, const ConnectionLimits& limits, const std::atomic<socket_t>& listener)
        : _sock(sock), _limits(limits), _listener(listener) {}

    // Waits for the next request's first byte, up to the idle limit; false when none comes,
    // the client has closed, or the server stops. The request's own deadline starts here.
    bool awaitRequest() {
        _answering = false;
        if (_begin == _end && waitFor(_sock, POLLIN, Clock::now() + _limits.idle, _listener) != Wait::Ready)
            return false;
        _requestDeadline = Clock::now() + _limits.request;
        return _begin < _end || fill() > 0;
    }

    // Sends what the answer has written so far.
    bool flush() {
        const bool sent = sendAll(_out.data(), _out.size());
        _out.clear();
        return sent;
    }

    bool is_readable() const override {
        return _begin < _end || waitFor(_sock, POLLIN, _requestDeadline, _listener) == Wait::Ready;
    }

    bool is_writable() const override { return waitFor(_sock, POLLOUT, writeDeadline(), _listener) == Wait::Ready; }

    ssize_t read(char* ptr, size_t size) override {
        if (!_out.empty()) {
            if (!flush()) return -1;
            _answering = false;
        }
        if (_begin == _end) {
            if (size >= _in.size()) return receive(ptr, size);
            const ssize_t n = fill();
            if (n <= 0) return n;
        }
        const size_t n = std::min(size, _end - _begin);
        std::memcpy(ptr, _in.data() + _begin, n);
        _begin += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!_answering) {
            _answering = true;
            _writeDeadline = Clock::now() + _limits.write;
        }
        if (_out.size() + size <= kOutBuffer) {
            _out.append(ptr, size);
        } else if (!flush() || !sendAll(ptr, size)) {
            return -1;
        }
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        if (::getpeername(_sock, reinterpret_cast<sockaddr*>(&addr), &len) == 0) ipAndPort(addr, ip, port);
    }

    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        if (::getsockname(_sock, reinterpret_cast<sockaddr*>(&addr), &len) == 0) ipAndPort(addr, ip, port);
    }

    socket_t socket() const override { return _sock; }

private:
    Clock::time_point writeDeadline() const { return _answering ? _writeDeadline : Clock::now() + _limits.write; }

    // Receives what has arrived (at least a byte) before the request's deadline; 0 when the
    // client has closed, -1 on a time-out or an error.
    ssize_t receive(char* ptr, size_t size) {
        for (;;) {
            const ssize_t n = ::recv(_sock, ptr, size, MSG_DONTWAIT);
            if (n >= 0) return n;
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
            if (waitFor(_sock, POLLIN, _requestDeadline, _listener) != Wait::Ready) return -1;
        }
    }

    ssize_t fill() {
        _begin = _end = 0;
        const ssize_t n = receive(_in.data(), _in.size());
        if (n > 0) _end = static_cast<size_t>(n);
        return n;
    }

    bool sendAll(const char* data, size_t size) {
        while (size > 0) {
            const ssize_t n = ::send(_sock, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                data += n;
                size -= static_cast<size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (waitFor(_sock, POLLOUT, writeDeadline(), _listener) != Wait::Ready) return false;
            } else {
                return false;
            }
        }
        return true;
    }

    socket_t _sock;
    const ConnectionLimits& _limits;
    const std::atomic<socket_t>& _listener;
    std::array<char, 16 * 1024> _in{};
    size_t _begin = 0, _end = 0;
    std::string _out;
    Clock::time_point _requestDeadline = Clock::now();
    Clock::time_point _writeDeadline = Clock::now();
    bool _answering = false;  // an answer is being written: its deadline runs
};

}  // namespace

HttpServer::HttpServer(const ConnectionLimits& limits) : _limits(limits) {
    _limits.maxRequests = std::max<std::size_t>(1, _limits.maxRequests);
    // What the library itself announces ("Keep-Alive: timeout=…, max=…") and sets on
    // accepted sockets; the connection loop below enforces the limits.
    set_keep_alive_max_count(_limits.maxRequests);
    set_keep_alive_timeout(std::max<time_t>(1, std::chrono::duration_cast<std::chrono::seconds>(_limits.idle).count()));
    const auto request = std::chrono::duration_cast<std::chrono::microseconds>(_limits.request).count();
    const auto write = std::chrono::duration_cast<std::chrono::microseconds>(_limits.write).count();
    set_read_timeout(request / 1000000, request % 1000000);
    set_write_timeout(write / 1000000, write % 1000000);
}

bool HttpServer::widenBacklog() {
    const socket_t sock = svr_sock_.load();
    // Listening again on a listening socket only changes the length of its queue.
    return sock != INVALID_SOCKET && ::listen(sock, _limits.backlog) == 0;
}

bool HttpServer::process_and_close_socket(socket_t sock) {
    // No Nagle delay: on a kept-alive connection an answer would otherwise wait for the
    // client's delayed acknowledgement of the one before.
    const int on = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    bool ok = false;
    {
        Connection connection(sock, _limits, svr_sock_);
        for (std::size_t served = 0; served < _limits.maxRequests && connection.awaitRequest(); ++served) {
            bool closedByClient = false;
            const bool last = served + 1 == _limits.maxRequests;
            ok = process_request(connection, last, closedByClient, nullptr);
            ok = connection.flush() && ok;
            if (!ok || closedByClient) break;
        }
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

}  // namespace devserver
