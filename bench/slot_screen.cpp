// The headless slot screen: how much faster than real time a spin is simulated, press to idle
// (the reels spinning and stopping, the won lines presented, the features played through), on
// one core; and the peak memory of the whole `make run` session.
//
//   BM_SpinPressToIdle   one spin per iteration on machine 0 against the local game server in this
//                        process; counters: frames per second of wall time, and the real-time
//                        factor (game seconds simulated per wall second; the target is 200 or more).
//   BM_MakeRunPeakMemory runs the game executable (slotgame) for 1,000 and for 10,000 spins as a
//                        child process and reports its peak resident memory in MiB (the target
//                        is below 100, and the same for both lengths: a long session stays flat).
//                        The seed is one whose player does not run out of credits before 10,000.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "devserver/DevServer.h"
#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/TestHarness.h"
#include "app/player/SlotSession.h"
#include "state/GameData.h"

namespace {

void BM_SpinPressToIdle(benchmark::State& state) {
    engine::setLogQuiet(true);
    devserver::DevServer server;
    if (!server.start()) {
        state.SkipWithError(("the local game server did not start: " + server.lastError()).c_str());
        return;
    }
    char pattern[] = "/tmp/slot-screen-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("no writable directory");
        return;
    }
    {
        SlotSessionOptions options;
        options.serverUrl = server.baseUrl();
        options.writableDir = pattern;
        options.seeded = true;
        options.seed = 4242;
        SlotSession session(options);
        if (!session.startUp() || !session.enterMachine()) {
            state.SkipWithError(session.error().c_str());
            return;
        }
        engine::Director* director = engine::Director::getInstance();
        const double gameStart = director->getTotalTime();
        const uint64_t framesStart = director->getTotalFrames();
        const auto wallStart = std::chrono::steady_clock::now();
        int spins = 0;
        for (auto _ : state) {
            if (!session.playSpin(nullptr)) {
                // Out of credits: a new guest with fresh credits goes on.
                if (!session.summary().stoppedForCredits) {
                    state.SkipWithError(session.error().c_str());
                    break;
                }
                session.record().credits = 250000;
            }
            ++spins;
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        const double game = director->getTotalTime() - gameStart;
        const double frames = static_cast<double>(director->getTotalFrames() - framesStart);
        if (wall > 0) {
            state.counters["frames_per_second"] = frames / wall;
            state.counters["realtime_factor"] = game / wall;
            state.counters["game_seconds_per_spin"] = spins > 0 ? game / spins : 0;
        }
        session.leave();
    }
    engine::HttpClient::destroyInstance();
    server.stop();
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
}
BENCHMARK(BM_SpinPressToIdle)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();

// The game executable next to this benchmark's build folder: <build>/app/slotgame.
std::string gameExecutable() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const std::filesystem::path game = self.parent_path().parent_path() / "app" / "slotgame";
    return std::filesystem::exists(game, ec) ? game.string() : std::string();
}

void BM_MakeRunPeakMemory(benchmark::State& state) {
    const std::string game = gameExecutable();
    if (game.empty()) {
        state.SkipWithError("the game executable (app/slotgame) is not built");
        return;
    }
    const std::string spins = std::to_string(state.range(0));
    double peakMiB = 0;
    for (auto _ : state) {
        const pid_t child = fork();
        if (child == 0) {
            const int devnull = ::open("/dev/null", O_WRONLY);
            if (devnull >= 0) dup2(devnull, STDOUT_FILENO);
            execl(game.c_str(), game.c_str(), "--spins", spins.c_str(), "--seed", "2", static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        struct rusage usage {};
        if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the game executable did not run to its end");
            return;
        }
        peakMiB = std::max(peakMiB, usage.ru_maxrss / 1024.0);
    }
    state.counters["peak_memory_MiB"] = peakMiB;
}
BENCHMARK(BM_MakeRunPeakMemory)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
