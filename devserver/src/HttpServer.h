#pragma once
// The HTTP layer under the game server: cpp-httplib parses requests and routes them, and this
// class runs each connection itself, so that a slow or idle client holds a worker for a
// bounded time and answers leave without waiting for the peer's delayed acknowledgements.
#include <chrono>
#include <cstddef>

#include <httplib.h>

namespace devserver {

struct ConnectionLimits {
    // How long an open connection may wait for its next request (its first one too).
    std::chrono::milliseconds idle{2000};
    // How long a request may take to arrive in full, from its first byte: a client that
    // trickles its header or body is cut off at this point.
    std::chrono::milliseconds request{5000};
    // How long one answer may take to be taken by the client.
    std::chrono::milliseconds write{5000};
    // Requests answered on one connection before it is closed.
    std::size_t maxRequests = 1000;
    // Connections waiting to be accepted.
    int backlog = 1024;
};

class HttpServer : public httplib::Server {
public:
    explicit HttpServer(const ConnectionLimits& limits);

    // Call after bind_to_port()/bind_to_any_port(): deepens the listen queue, which the
    // library opens short, so that bursts of new connections wait instead of being retried.
    bool widenBacklog();

private:
    bool process_and_close_socket(socket_t sock) override;

    ConnectionLimits _limits;
};

}  // namespace devserver
