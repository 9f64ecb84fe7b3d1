// Slot math benchmark: field generation plus evaluation of every played line, per spin, for a
// 4-row 20-line machine and a 3-row machine from the local server's reel rules (single core),
// with the heap allocations per spin counted; then, for every reel-rule file, the return to player
// and the hit rate of the line game on the base reel strips over many spins on all cores, with
// 95 % confidence intervals.
//
//   bench_slot_math [--rtp_spins=N] [--rtp_files=DIR] [benchmark flags]
//
// The reel-rule files are the *.plist files under the local server's content folder
// "reelrules" (searched recursively); while it has none, the fixtures in tests/data/slot.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/Globals.h"
#include "engine/Log.h"
#include "slot/math/LineEvaluation.h"
#include "slot/math/ReelRuleFile.h"
#include "slot/math/VorskDistribution.h"

// ---- allocation counting (the whole executable) ----------------------------------------------------

static std::atomic<long long> g_allocations{0};

// The replacements pair malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

namespace fs = std::filesystem;

struct Machine {
    std::string name;
    int rows = 4;
    PlayModes modes;
    vorsk_distribution distribution{1};
    bet_hand hand;
    int lines = 0;
};

std::vector<fs::path> reelRuleFiles(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return files;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file() && it->path().extension() == ".plist") files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<Machine> loadMachines(const fs::path& dir) {
    std::vector<Machine> machines;
    for (const fs::path& file : reelRuleFiles(dir)) {
        const engine::ValueMap dict = readReelRuleDictionary(file.string());
        Machine m;
        m.name = fs::relative(file, dir).string();
        m.distribution.load_from_dictionary(dict);
        if (m.distribution.load_state != vorsk_distribution::kLoadComplete) {
            std::printf("skipped %s: %s\n", m.name.c_str(), m.distribution.load_error.c_str());
            continue;
        }
        m.rows = playlinesCount;
        m.hand.load_lines(m.distribution.line_patterns);
        m.hand.load_playmodes(dict);
        m.hand.bet_set(3);
        m.modes = PlayModes::current();
        m.lines = m.hand.number_of_played_lines();
        machines.push_back(std::move(m));
    }
    return machines;
}

void spinBenchmark(benchmark::State& state, Machine* m) {
    SlotField field{};
    std::vector<line_win> wins;
    wins.reserve(static_cast<size_t>(m->lines) * kReelCount);
    int64_t paid = 0;
    const long long before = g_allocations.load();
    for (auto _ : state) {
        m->distribution.generate_field_by_distribution(field, false);
        wins.clear();
        paid += m->hand.evaluate_finished_bet(field, m->distribution.payouts, wins, m->modes);
        benchmark::DoNotOptimize(paid);
    }
    const long long allocations = g_allocations.load() - before;
    state.SetItemsProcessed(state.iterations());
    state.counters["lines"] = m->lines;
    state.counters["allocs_per_spin"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

// The generator state after `steps` draws from `seed`: seed * 16807^steps mod (2^31 - 1), so
// that every thread draws its own stretch of the generator's cycle.
uint32_t jumpAhead(uint32_t seed, uint64_t steps) {
    const uint64_t m = ParkMillerGenerator::kModulus;
    uint64_t result = seed % m, base = 16807;
    for (; steps; steps >>= 1) {
        if (steps & 1) result = result * base % m;
        base = base * base % m;
    }
    return static_cast<uint32_t>(result == 0 ? 1 : result);
}

struct Tally {
    long double sum = 0, sumSquares = 0;
    long long hits = 0, spins = 0;
};

void rtpReport(std::vector<Machine>& machines, long long spins) {
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::printf("\nReturn to player of the line game on the base reel strips: %lld spins per file on %u threads,"
                " all lines played, 95%% confidence intervals\n",
                spins, threads);
    std::printf("%-44s %4s %5s %4s %4s %22s %22s %8s\n", "file", "rows", "lines", "mode", "pay", "RTP",
                "hit rate", "seconds");
    for (Machine& m : machines) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<Tally> tallies(threads);
        std::vector<std::thread> workers;
        const long long perThread = spins / threads;
        for (unsigned t = 0; t < threads; ++t) {
            const long long count = t + 1 == threads ? spins - perThread * (threads - 1) : perThread;
            workers.emplace_back([&, t, count] {
                vorsk_distribution dist = m.distribution;
                dist.generator.state = jumpAhead(20240601u, static_cast<uint64_t>(perThread) * kReelCount * t);
                const bet_hand& hand = m.hand;
                std::vector<line_win> wins;
                wins.reserve(static_cast<size_t>(m.lines) * kReelCount);
                SlotField field{};
                Tally tally;
                long double sum = 0, squares = 0;
                for (long long i = 0; i < count; ++i) {
                    dist.generate_field_by_distribution(field, false);
                    wins.clear();
                    const int64_t total = hand.evaluate_finished_bet(field, dist.payouts, wins, m.modes);
                    if (total > 0) {
                        ++tally.hits;
                        sum += static_cast<long double>(total);
                        squares += static_cast<long double>(total) * static_cast<long double>(total);
                    }
                }
                tally.sum = sum;
                tally.sumSquares = squares;
                tally.spins = count;
                tallies[t] = tally;
            });
        }
        for (auto& w : workers) w.join();
        Tally all;
        for (const Tally& t : tallies) {
            all.sum += t.sum;
            all.sumSquares += t.sumSquares;
            all.hits += t.hits;
            all.spins += t.spins;
        }
        const long double n = static_cast<long double>(all.spins);
        const long double lines = m.lines > 0 ? m.lines : 1;
        // Per spin: x = multiplier sum / played lines (the win in stakes).
        const long double mean = all.sum / n / lines;
        const long double meanSquares = all.sumSquares / n / (lines * lines);
        const long double variance = std::max<long double>(0, meanSquares - mean * mean);
        const double rtpHalf = 1.96 * std::sqrt(static_cast<double>(variance / n));
        const double hit = static_cast<double>(all.hits) / static_cast<double>(n);
        const double hitHalf = 1.96 * std::sqrt(hit * (1 - hit) / static_cast<double>(n));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        char rtp[64], hits[64];
        std::snprintf(rtp, sizeof rtp, "%.4f%% +- %.4f%%", 100.0 * static_cast<double>(mean), 100.0 * rtpHalf);
        std::snprintf(hits, sizeof hits, "%.4f%% +- %.4f%%", 100.0 * hit, 100.0 * hitHalf);
        std::printf("%-44s %4d %5d %4d %4d %22s %22s %8.2f\n", m.name.c_str(), m.rows, m.lines, m.modes.payLinesMode,
                    m.modes.payType, rtp, hits, seconds);
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    long long rtpSpins = 100000000LL;
    fs::path dir = fs::path(DEVSERVER_CONTENT_DIR) / "reelrules";
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rtp_spins=", 12) == 0) {
            rtpSpins = std::atoll(argv[i] + 12);
        } else if (std::strncmp(argv[i], "--rtp_files=", 12) == 0) {
            dir = argv[i] + 12;
        } else {
            args.push_back(argv[i]);
        }
    }
    engine::setLogQuiet(true);
    std::vector<Machine> machines = loadMachines(dir);
    if (machines.empty()) {
        dir = fs::path(DEVSERVER_CONTENT_DIR).parent_path().parent_path() / "tests" / "data" / "slot";
        std::printf("no reel rules under the local server's content; using the fixtures in %s\n", dir.c_str());
        machines = loadMachines(dir);
    }
    if (machines.empty()) {
        std::fprintf(stderr, "no loadable reel-rule files\n");
        return 1;
    }
    // The 4-row machine is played on its first bet steps that hold 20 lines; the 3-row machine
    // on all of its lines.
    Machine* fourRow = nullptr;
    Machine* threeRow = nullptr;
    for (Machine& m : machines) {
        if (!fourRow && m.rows == 4 && m.lines >= 20) fourRow = &m;
        if (!threeRow && m.rows == 3) threeRow = &m;
    }
    Machine twentyLines;
    if (fourRow) {
        twentyLines.name = fourRow->name;
        twentyLines.rows = 4;
        twentyLines.modes = fourRow->modes;
        twentyLines.distribution = fourRow->distribution;
        twentyLines.hand = fourRow->hand;
        for (int step = 0; step <= 3; ++step) {
            twentyLines.hand.bet_set(step);
            if (twentyLines.hand.number_of_played_lines() >= 20) break;
        }
        twentyLines.lines = twentyLines.hand.number_of_played_lines();
        benchmark::RegisterBenchmark(("Spin/4rows/" + fourRow->name).c_str(), spinBenchmark, &twentyLines);
        if (twentyLines.lines != fourRow->lines)
            benchmark::RegisterBenchmark(("Spin/4rows-all-lines/" + fourRow->name).c_str(), spinBenchmark, fourRow);
    }
    if (threeRow)
        benchmark::RegisterBenchmark(("Spin/3rows/" + threeRow->name).c_str(), spinBenchmark, threeRow);

    int benchArgc = static_cast<int>(args.size());
    benchmark::Initialize(&benchArgc, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (rtpSpins > 0) rtpReport(machines, rtpSpins);
    return 0;
}
