// The local game server as its own program:
//   devserver [--port N] [--data-dir DIR] [--content-dir DIR] [--river]
// It prints the address it listens on and serves until interrupted.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "devserver/DevServer.h"

namespace {
// The handler does nothing but set this flag, since little else is permitted inside a signal
// handler. volatile makes the waiting loop in main read it again after each wake-up.
volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

void usage() {
    std::fprintf(stderr,
                 "usage: devserver [--port N] [--data-dir DIR] [--content-dir DIR] [--river]\n"
                 "  --port N          TCP port on 127.0.0.1 (default: a free one)\n"
                 "  --data-dir DIR    where the database lives (default: a fresh temporary directory,\n"
                 "                    removed when the server stops)\n"
                 "  --content-dir DIR reel rules, bonus-game list and asset lists (default: the repository's)\n"
                 "  --river           the river event runs (getPromoTime's rich status is 1)\n");
}
}  // namespace

int main(int argc, char** argv) {
    devserver::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the argument after the current option and moves i onto it, so the loop does not
        // read the value as an option: with "--port 8080", i goes from 1 to 2 here. An option
        // given last, without a value, ends the program with status 2.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--port") {
            char* end = nullptr;
            const long port = std::strtol(value(), &end, 10);
            // The whole text must be a number, so "80x" is refused. A number too large for long is
            // clamped by strtol and then fails the range check.
            if (!end || *end != '\0' || port < 0 || port > 65535) {
                std::fprintf(stderr, "devserver: bad port\n");
                return 2;
            }
            options.port = static_cast<int>(port);
        } else if (arg == "--data-dir") {
            options.dataDir = value();
        } else if (arg == "--content-dir") {
            options.contentDir = value();
        } else if (arg == "--river") {
            options.richStatus = 1;
        } else if (arg == "-h" || arg == "--help") {
            usage();
            return 0;
        } else {
            usage();
            return 2;
        }
    }

    devserver::DevServer server(options);
    // Status 1 means the server could not start; bad arguments give 2.
    if (!server.start()) {
        std::fprintf(stderr, "devserver: %s\n", server.lastError().c_str());
        return 1;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::printf("devserver listening on %s (api %s)\n", server.baseUrl().c_str(), server.apiBase().c_str());
    std::printf("port %d\ndata directory %s\n", server.port(), server.dataDir().c_str());
    // Output to a pipe is buffered, so without this a program waiting to read the port would see
    // nothing while the server runs.
    std::fflush(stdout);
    while (!stopRequested) pause();
    // Shutdown runs here and not in the handler, because it waits for requests and closes the
    // database.
    server.stop();
    return 0;
}
