// Load on the local game server over loopback, with what the game's clients send:
//  - StartAndUpload: 50 players at once, each opening a connection per request, doing the
//    game's start-up calls and a run of profile uploads, then reading the profile back.
//  - KeepAliveMix: 64 players at once, each on one kept-alive connection, doing the start-up
//    calls and then a session's calls as the game makes them while it plays: a tournament
//    report every spin, a profile upload (of the game's size) every fourth, now and then the
//    jackpot winner and the leaderboard. Target: at least 10,000 requests/s with a 99th
//    percentile under 20 ms.
//  - LargeProfile/<digits>/<players>: players uploading and reading back profiles of 120,000
//    and 1,200,000 hex digits; the time of each way, alone and with 8 players at once.
// Every player's last upload must come back as its profile. A failed request or a lost or
// mixed-up profile is printed and makes the program exit non-zero, whatever the figures.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "devserver/DevServer.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kApi = "/quenara/api/quenara/";
constexpr std::size_t kGameProfileHexDigits = 13200;  // what a played session uploads

std::atomic<long> failures{0};

void fail(const std::string& what) {
    if (failures++ < 10) std::fprintf(stderr, "devserver_load: %s\n", what.c_str());
}

std::string hex(const std::string& text) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 2);
    for (unsigned char c : text) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// A profile of about `hexDigits` digits that names its player and its upload.
std::string profileHex(const std::string& id, int upload, std::size_t hexDigits) {
    std::string text = "{\n\t\"player\":\t\"" + id + "\",\n\t\"upload\":\t" + std::to_string(upload) + ",\n\t\"GameField\":\t[";
    for (int m = 0; text.size() * 2 + 8 < hexDigits; ++m) text += (m ? ", " : "") + std::to_string((m * 7 + upload) % 13);
    text += "]\n}";
    return hex(text);
}

// The stored profile of a player, as the user answer carries it (the digits only).
std::string storedProfile(const std::string& body) {
    const std::string key = "\"profile\":\"";
    const auto at = body.find(key);
    if (at == std::string::npos) return {};
    const auto end = body.find('"', at + key.size());
    return body.substr(at + key.size(), end - at - key.size());
}

// One simulated player: its connection, and the time every request of it took.
class Player {
public:
    Player(int port, std::string id, bool keepAlive) : _client("127.0.0.1", port), _id(std::move(id)) {
        _client.set_keep_alive(keepAlive);
        _client.set_tcp_nodelay(true);  // as the game's HTTP client
        _client.set_connection_timeout(5, 0);
        _client.set_read_timeout(10, 0);
        _client.set_write_timeout(10, 0);
    }

    const std::string& id() const { return _id; }
    std::vector<double>& latencies() { return _latencies; }

    // A GET of the game server (or another path when `path` starts with '/'); a success answers
    // {"flag":1...}.
    std::string get(const std::string& call, std::vector<double>* into = nullptr) {
        const std::string path = call[0] == '/' ? call : kApi + call;
        const auto start = Clock::now();
        auto res = _client.Get(path.c_str());
        record(start, into);
        return checked(path, res);
    }

    bool upload(int level, const std::string& profile, std::vector<double>* into = nullptr) {
        char fields[128];
        std::snprintf(fields, sizeof fields, "&vipLevel=0&vipPoint=0&level=%d&credit=%d.000000&profile=", level,
                      1000 * level);
        const std::string body = "id=" + _id + fields + profile;
        const auto start = Clock::now();
        auto res = _client.Post((kApi + "setUserInfo").c_str(), body, "application/x-www-form-urlencoded");
        record(start, into);
        return !checked("setUserInfo of " + _id, res).empty();
    }

    // The game's start-up: winners, registration, promotions, notifications, the lobby's daily
    // status, then entering a machine: bonus-game names and reel rules.
    void startUp() {
        get("getWinnerList?location_num=19");
        get("createUser?Version=1&name=guest" + _id + "&username=" + _id +
            "&level=1&credit=0.000000&xp=0&fb_status=0&score=0&country=US");
        get("getPromoTime");
        get("/IAP/api/common/notification/Slot");
        get("dailyBonusStatus?Version=1&userId=" + _id);
        get("getBonusGameName?index=6");
        get("getNewReelRule?themeName=olympus&paidUser=0");
    }

    // The profile as the server gives it back must be the last one uploaded.
    void checkProfile(const std::string& last, std::vector<double>* into = nullptr) {
        if (storedProfile(get("getUserInfo?Version=1&id=" + _id, into)) != last)
            fail("the profile of " + _id + " is not its last upload");
    }

private:
    void record(Clock::time_point start, std::vector<double>* into) {
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        _latencies.push_back(us);
        if (into) into->push_back(us);
    }

    static std::string checked(const std::string& what, const httplib::Result& res) {
        if (!res) {
            fail(what + ": " + httplib::to_string(res.error()));
            return {};
        }
        if (res->status != 200 || res->body.compare(0, 9, "{\"flag\":1") != 0) {
            fail(what + ": HTTP " + std::to_string(res->status) + " " + res->body.substr(0, 120));
            return {};
        }
        return res->body;
    }

    httplib::Client _client;
    std::string _id;
    std::vector<double> _latencies;
};

// Requests answered and the time they took, over all the players of a run.
struct Tally {
    std::vector<double> latencies;
    double seconds = 0;

    void add(std::vector<double>& more) { latencies.insert(latencies.end(), more.begin(), more.end()); }

    static double percentile(std::vector<double> v, double p) {
        if (v.empty()) return 0;
        const auto k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
        return v[k];
    }

    void report(benchmark::State& state) const {
        state.counters["requests"] = static_cast<double>(latencies.size());
        state.counters["req_per_s"] = seconds > 0 ? static_cast<double>(latencies.size()) / seconds : 0;
        state.counters["p50_ms"] = percentile(latencies, 0.50) / 1000;
        state.counters["p99_ms"] = percentile(latencies, 0.99) / 1000;
    }
};

// Runs `players` simulated players at once in every iteration, each through `play(player, index)`,
// against a server of the run's own, and gives their requests. A run whose server did not start
// still goes through its iterations (doing nothing) and is marked afterwards: the library's
// aggregation of repetitions requires every run to have the same number of iterations.
template <class Play>
Tally playTogether(benchmark::State& state, std::size_t players, int idBase, bool keepAlive, Play play) {
    devserver::DevServer server;
    const bool up = server.start();
    if (!up) fail("the server does not start: " + server.lastError());
    Tally tally;
    int round = 0;
    for (auto _ : state) {
        if (!up) continue;
        std::vector<std::vector<double>> latencies(players);
        const auto start = Clock::now();
        std::vector<std::thread> threads;
        for (std::size_t p = 0; p < players; ++p)
            threads.emplace_back([&, p] {
                Player player(server.port(), std::to_string(idBase + round * 1000 + static_cast<int>(p)), keepAlive);
                play(player, p);
                latencies[p] = std::move(player.latencies());
            });
        for (auto& t : threads) t.join();
        tally.seconds += std::chrono::duration<double>(Clock::now() - start).count();
        for (auto& l : latencies) tally.add(l);
        ++round;
    }
    if (!up) state.SkipWithError("the server does not start");
    return tally;
}

void BM_StartAndUpload(benchmark::State& state) {
    constexpr int kUploads = 10;
    playTogether(state, 50, 1000000, false, [](Player& player, std::size_t) {
        player.startUp();
        std::string last;
        for (int k = 0; k < kUploads; ++k) {
            last = profileHex(player.id(), k, kGameProfileHexDigits);
            player.upload(k + 1, last);
            player.get("updateTournament?Version=1&userId=" + player.id() + "&avg_bet=1500.000000&betNow=1500");
        }
        player.checkProfile(last);
    }).report(state);
}

void BM_KeepAliveMix(benchmark::State& state) {
    const auto players = static_cast<std::size_t>(state.range(0));
    constexpr int kSpins = 240;
    const Tally tally = playTogether(state, players, 2000000, true, [](Player& player, std::size_t p) {
        player.startUp();
        const std::string report = "updateTournament?Version=1&userId=" + player.id() + "&avg_bet=1500.000000&betNow=";
        std::string last;
        for (int spin = 1; spin <= kSpins; ++spin) {
            player.get(report + std::to_string(500 * (1 + spin % 3)));
            if (spin % 4 == 0) {
                last = profileHex(player.id(), spin, kGameProfileHexDigits);
                player.upload(1 + spin / 40, last);
            }
            if (spin % 60 == 0) player.get("getWinner?location=" + std::to_string(1 + p % 19));
            if (spin % 75 == 0) player.get("getTournamentInfo?userId=" + player.id());
        }
        player.checkProfile(last);
    });
    tally.report(state);
    const double rate = tally.seconds > 0 ? static_cast<double>(tally.latencies.size()) / tally.seconds : 0;
    const double p99 = Tally::percentile(tally.latencies, 0.99) / 1000;
    if (players == 64) state.SetLabel(rate >= 10000 && p99 < 20 ? "target met" : "below target (10,000/s, p99 20 ms)");
}

void BM_LargeProfile(benchmark::State& state) {
    const auto digits = static_cast<std::size_t>(state.range(0));
    const auto players = static_cast<std::size_t>(state.range(1));
    constexpr int kRounds = 8;
    std::vector<std::vector<double>> ups(players), downs(players);  // each player's own
    playTogether(state, players, 3000000, true, [&](Player& player, std::size_t p) {
        player.get("createUser?Version=1&name=guest" + player.id() + "&username=" + player.id() +
                   "&level=1&credit=0.000000&xp=0&fb_status=0&score=0&country=US");
        for (int k = 0; k < kRounds; ++k) {
            const std::string profile = profileHex(player.id(), k, digits);
            player.upload(k + 1, profile, &ups[p]);
            player.checkProfile(profile, &downs[p]);
        }
    }).report(state);
    std::vector<double> uploads, downloads;
    for (std::size_t p = 0; p < players; ++p) {
        uploads.insert(uploads.end(), ups[p].begin(), ups[p].end());
        downloads.insert(downloads.end(), downs[p].begin(), downs[p].end());
    }
    state.counters["upload_p50_ms"] = Tally::percentile(uploads, 0.50) / 1000;
    state.counters["upload_p99_ms"] = Tally::percentile(uploads, 0.99) / 1000;
    state.counters["download_p50_ms"] = Tally::percentile(downloads, 0.50) / 1000;
    state.counters["download_p99_ms"] = Tally::percentile(downloads, 0.99) / 1000;
}

BENCHMARK(BM_StartAndUpload)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeepAliveMix)->Arg(8)->Arg(64)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeProfile)->Args({120000, 1})->Args({1200000, 1})->Args({1200000, 8})->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (failures.load() != 0) {
        std::fprintf(stderr, "devserver_load: FAILED: %ld failed requests or lost or mixed-up profiles\n",
                     failures.load());
        return 1;
    }
    return 0;
}
