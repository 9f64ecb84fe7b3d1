// make_server_seeds ZIP_DIR JSON_DIR: starts the local game server on loopback and saves what it
// serves as fuzz seeds: every asset zip it has (ZIP_DIR) and its answers to the calls the game
// reads (JSON_DIR), among them a user document carrying a profile the game itself uploaded; and
// answers nested far deeper than any parse may recurse, as a hostile server could send them.
#include <httplib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "catalogue/ServerConfig.h"
#include "devserver/DevServer.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "state/GameData.h"
#include "state/ProfileSync.h"

namespace {

bool save(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_server_seeds ZIP_DIR JSON_DIR\n");
        return 2;
    }
    const std::filesystem::path zipDir = argv[1], jsonDir = argv[2];
    std::filesystem::create_directories(zipDir);
    std::filesystem::create_directories(jsonDir);
    engine::setLogQuiet(true);

    devserver::DevServer server;
    if (!server.start()) {
        std::fprintf(stderr, "make_server_seeds: the local server did not start: %s\n", server.lastError().c_str());
        return 1;
    }
    const std::string base = server.baseUrl();
    httplib::Client client(base);
    client.set_read_timeout(10, 0);

    int zips = 0;
    for (int n = 1; n <= 32; ++n) {
        for (const std::string& name : {"World" + std::to_string(n), "Location_" + std::to_string(n)}) {
            auto res = client.Get("/Resources/" + name + ".zip");
            if (res && res->status == 200 && save(zipDir / (name + ".zip"), res->body)) ++zips;
        }
    }

    // A player registers and uploads the profile of a fresh record, as the game does, so that the
    // user document the server then answers carries a real hex-encoded profile.
    const std::string api = "/quenara/api/quenara/";
    const std::string id = "1000000001";
    facebookId = id;
    engine::Random::seed(19);
    GameData record{};
    record.credits = 250000;
    _cData = &record;
    const std::string form = userInfoFormBody(profileJsonText());
    _cData = nullptr;

    struct Call {
        const char* file;
        std::string path;
    };
    const std::vector<Call> calls = {
        {"createUser", "createUser?Version=1&name=Seed&username=" + id + "&level=1&credit=250000&xp=0&fb_status=0&score=0&country=NO"},
        {"setUserInfo", ""},
        {"getUserInfo", "getUserInfo?Version=1&id=" + id},
        {"getUserInfo_unknown", "getUserInfo?Version=1&id=999"},
        {"getPromoTime", "getPromoTime"},
        {"getBonusGameName", "getBonusGameName?index=6"},
        {"getNewReelRule", "getNewReelRule?themeName=alice&paidUser=0"},
        {"getWinner", "getWinner?location=1"},
        {"getWinnerList", "getWinnerList"},
        {"checkWinner", "checkWinner?userId=" + id + "&location=1"},
        {"getTournamentInfo", "getTournamentInfo?userId=" + id},
        {"updateTournament", "updateTournament?Version=1&userId=" + id + "&location=1&score=100"},
        {"dailyBonusStatus", "dailyBonusStatus?userId=" + id},
        {"getGiftCount", "getGiftCount?userId=" + id},
        {"checkGift", "checkGift?userId=" + id},
    };
    int answers = 0;
    for (const auto& call : calls) {
        httplib::Result res = call.path.empty()
                                  ? client.Post(api + "setUserInfo", form, "application/x-www-form-urlencoded")
                                  : client.Get(api + call.path);
        if (res && !res->body.empty() && save(jsonDir / (std::string(call.file) + ".json"), res->body)) ++answers;
    }
    auto notification = client.Get("/IAP/api/common/notification/Slot");
    if (notification && save(jsonDir / "notification.json", notification->body)) ++answers;

    const size_t deep = 60000;
    if (save(jsonDir / "deep_arrays.json", std::string(deep, '[')) &&
        save(jsonDir / "deep_winner.json", "{\"flag\":1,\"winner\":\"1\",\"win_amount\":" + std::string(deep, '[') +
                                               std::string(deep, ']') + "}"))
        answers += 2;

    server.stop();
    std::printf("make_server_seeds: %d zips, %d answers\n", zips, answers);
    return zips > 0 && answers > 0 ? 0 : 1;
}
