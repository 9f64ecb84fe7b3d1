// Load on the local game server: 50 simulated players at once, each doing the game's start-up
// requests and a run of profile uploads over loopback, then reading its profile back. Reports
// requests per second; a lost or mixed-up profile fails the run. Bounded: a fixed number of
// requests per player and a few iterations.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "devserver/DevServer.h"

namespace {

constexpr int kPlayers = 50;
constexpr int kUploadsPerPlayer = 10;

std::string hex(const std::string& text) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The stored profile of a player, as the user answer carries it (the digits only).
std::string storedProfile(const std::string& body) {
    const std::string key = "\"profile\":\"";
    const auto at = body.find(key);
    if (at == std::string::npos) return {};
    const auto end = body.find('"', at + key.size());
    return body.substr(at + key.size(), end - at - key.size());
}

void playOnePlayer(const devserver::DevServer& server, const std::string& id, std::atomic<long>& requests,
                   std::atomic<int>& failures) {
    httplib::Client c("127.0.0.1", server.port());
    c.set_connection_timeout(5, 0);
    c.set_read_timeout(10, 0);
    const std::string api = "/quenara/api/quenara/";
    auto get = [&](const std::string& path) {
        auto res = c.Get(path.c_str());
        ++requests;
        if (!res || res->status != 200) {
            if (failures++ < 5)
                std::fprintf(stderr, "%s: %s\n", path.c_str(), res ? std::to_string(res->status).c_str() : httplib::to_string(res.error()).c_str());
        }
        return res ? res->body : std::string();
    };
    // Start-up: winners, registration, promotions, notifications, the lobby's daily status,
    // then entering a machine: bonus-game names and reel rules.
    get(api + "getWinnerList?location_num=19");
    get(api + "createUser?Version=1&name=guest" + id + "&username=" + id +
        "&level=1&credit=0.000000&xp=0&fb_status=0&score=0&country=US");
    get(api + "getPromoTime");
    get("/IAP/api/common/notification/Slot");
    get(api + "dailyBonusStatus?Version=1&userId=" + id);
    get(api + "getBonusGameName?index=6");
    get(api + "getNewReelRule?themeName=olympus&paidUser=0");

    std::string last;
    for (int k = 0; k < kUploadsPerPlayer; ++k) {
        // A profile of about the game's size that names its player and its upload.
        std::string profile = "{\n\t\"player\":\t\"" + id + "\",\n\t\"upload\":\t" + std::to_string(k) + ",\n\t\"GameField\":\t[";
        for (int m = 0; m < 19 * 20; ++m) profile += (m ? ", " : "") + std::to_string((m * 7 + k) % 13);
        profile += "]\n}";
        last = hex(profile);
        char prefix[128];
        std::snprintf(prefix, sizeof prefix, "&vipLevel=0&vipPoint=0&level=%d&credit=%f&profile=", k + 1, 1000.0 * k);
        auto res = c.Post((api + "setUserInfo").c_str(), "id=" + id + prefix + last, "application/x-www-form-urlencoded");
        ++requests;
        if (!res || res->status != 200 || res->body.find("\"flag\":1") == std::string::npos) {
            if (failures++ < 5)
                std::fprintf(stderr, "upload: %s\n", res ? res->body.c_str() : httplib::to_string(res.error()).c_str());
        }
        get(api + "updateTournament?Version=1&userId=" + id + "&avg_bet=1500.000000&betNow=1500");
    }
    if (storedProfile(get(api + "getUserInfo?Version=1&id=" + id)) != last) {
        if (failures++ < 5) std::fprintf(stderr, "profile of %s is not its last upload\n", id.c_str());
    }
}

void BM_FiftyPlayersStartAndUpload(benchmark::State& state) {
    devserver::Options options;
    options.threads = 16;
    devserver::DevServer server(options);
    if (!server.start()) {
        state.SkipWithError(server.lastError().c_str());
        return;
    }
    std::atomic<long> requests{0};
    std::atomic<int> failures{0};
    int round = 0;
    for (auto _ : state) {
        std::vector<std::thread> players;
        for (int p = 0; p < kPlayers; ++p)
            players.emplace_back(playOnePlayer, std::cref(server), std::to_string(1000000 + round * 1000 + p),
                                 std::ref(requests), std::ref(failures));
        for (auto& t : players) t.join();
        ++round;
    }
    state.counters["requests"] = static_cast<double>(requests.load());
    state.counters["requests_per_second"] = benchmark::Counter(static_cast<double>(requests.load()), benchmark::Counter::kIsRate);
    if (failures.load() != 0) state.SkipWithError("failed requests or a lost or mixed-up profile");
}

BENCHMARK(BM_FiftyPlayersStartAndUpload)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
