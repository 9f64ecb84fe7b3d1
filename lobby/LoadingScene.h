#pragma once
// The first scene of every run. Its creation does the start-up work that needs no server: the
// background and the turning spinner, the game record behind _cData with its first-run defaults
// and start values, the values the preference store keeps between runs, the timed sale, the
// shared sheets and animations, the reel-window geometry; then it opens the start-up session with
// the game server and stays, spinner turning, until the session hands over to the intro layer.
//
// The session (LoadingSceneSession.cpp) is a chain, each step started by the answer before:
//
//   user answer (getUserInfo, or createUser for a new guest)
//     -> the player's picture when none is stored -> promotion times -> notification schedule
//     -> 2.5 s later the intro layer (rotateLoading), which cross-fades into the lobby
//
// with the jackpot winners fetched beside it. A user answer that cannot be read (no answer, an
// HTTP error, a body that is no JSON object, no integer "flag", no "profile") asks again after a
// pause, a bounded number of times in a row (NetworkLayer::setUserInfoRetryPolicy); once those
// are used up the player sees the network warning, whose OK starts the user request again. A
// "flag" 0 for a stored id registers that id again at once with createUser (same id and name);
// a refused createUser shows the warning (it is not repeated by itself). A promotion-time answer
// whose "version" is not the build's own while its "test" member is present and not 1 shows the
// new-version window instead, which only ends by leaving the app.
//
// Preference keys read or written here (the engine's store; W: through QDUserDefaults):
//   "facebookId", "facebookName"       string   the player (empty on a new install)
//   "askReviewSpin" (W)                int      -> lastRateCount
//   "volcano", "underwater" (W)        map      the promotion windows {"start", "end", "count"}
//   "TotalVisits" (W) int, "LastVisit" (W) double
//   "bscr" (W), "ksr", "jpcr" (W)      double   restored into the record, then cleared with it by
//                                               loadGameConfig's first-run reset
//   "saleStarted" (W)                  double   start of the current or next sale
//   "MusicOff", "SfxOff", "Raviviv" (W) bool    -> musicOff, sfxOff, isRich
//   "FL" (W)                           bool     set on the first run of an install
//   "country_code"                     string   asked of the Java side while empty
//   "game_first_start_time" double, "total_time" int, "sessionTime" double, "session_AFR" int,
//   "first_play" bool, "facebook_login" bool (-> fb_log_status)
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Layer.h"
#include "state/NetworkLayer.h"

namespace engine {
class Scene;
}

// The timed sale that the store reads: the start of the current or next sale (seconds since the
// epoch), its length in seconds, which sale runs (0..4), and its preference key.
extern double saleStarted;
extern double kSaleDuration;
extern int currentSale;
extern const char* const kCurrentSalesStarted;
// The player has shared to the social network in this run.
extern bool isShared;

class LoadingScene : public engine::Layer, public NetworkLayer {
public:
    // Where the start-up session stands.
    enum class Stage {
        Starting,          // init has not sent the user request yet
        WaitingForUser,    // user or create-user request in flight, or its repeat due
        DownloadingPhoto,
        WaitingForPromoTimes,
        WaitingForNotifications,
        Pausing,           // the 2.5 s before the intro layer
        HandedOver,        // the intro layer has replaced the scene
        NewVersionWindow,  // ends only by leaving the app
        NetworkWarning,    // the user request failed too often; OK asks again
    };

    // A new scene holding one loading scene.
    static engine::Scene* scene();
    static LoadingScene* create();
    bool init() override;
    void onExit() override;

    // ---- the start-up session ----
    void getJackpotWinnerList();
    void getJackpotWinnerListResponse(engine::HttpClient* client, engine::HttpResponse* response);
    // getUserInfo with the stored id.
    void getUserInfoRequest() override;
    // createUser with facebookId, facebookName and the record's level, credits and XP.
    void createUserRequest();
    // The answer of both: applies it or goes on as described above.
    void getUserInfo(engine::HttpClient* client, engine::HttpResponse* response) override;
    void getPhoto(const std::string& url);
    // Saves a picture answer under whichever of "mainPhoto.jpg" / "mainPhoto1.jpg" is free (the
    // first when both are), and only then deletes the other; then the promotion times.
    void setPhoto(engine::HttpClient* client, engine::HttpResponse* response);
    void getPromoTime() override;
    void getPromoTimeResponse(engine::HttpClient* client, engine::HttpResponse* response);
    void requestNotificationArray();
    void setNotificationArray(engine::HttpClient* client, engine::HttpResponse* response);
    // Replaces the running scene by the intro layer, without a transition.
    void rotateLoading();
    // The new-version window (z-order 100, tag 100); its OK runs updateCallback.
    void showUpdateAlert();
    // Opens the store page, ends the engine and leaves the process through the exit function.
    void updateCallback(engine::Ref* sender);
    // The network warning, built like the new-version window; its OK removes it and sends the
    // user request again.
    void showNetworkWarning();
    void networkWarningCallback(engine::Ref* sender);

    Stage stage() const { return _stage; }
    // The calls sent, in order ("getWinnerList", "getUserInfo", "createUser", "photo",
    // "getPromoTime", "notification").
    const std::vector<std::string>& callsSent() const { return _callsSent; }

    // The tag and z-order of the new-version window and of the network warning.
    static constexpr int kAlertTag = 100;
    static constexpr const char* kNewVersionText = "New Version Released.\nDownload Now!";
    // The server's version number that needs no update.
    static constexpr int kBuildVersion = 32;
    static constexpr float kHandOverDelay = 2.5f;

    // How updateCallback leaves the process (null: std::exit(0)); tests set their own.
    static void setExitFunction(std::function<void()> exitFunction);
    // Where guest ids draw their numbers (null: a generator of their own seeded once from the
    // system's entropy, apart from the game's generators); tests set their own.
    static void setGuestIdDraw(std::function<uint32_t()> draw);
    // A new guest id, from the draw a test set or else the guest ids' own entropy-seeded generator.
    static std::string newGuestId();
    // The createUser call (for ServerConfig::apiUrl) that registers `id` under `name` with the
    // record's level, credits and XP and the stored country.
    static std::string createUserCallFor(const std::string& id, const std::string& name);
    // The record the last loading scene created (it lives for the rest of the run); destroying it
    // clears _cData when _cData points at it.
    static void destroyGameRecord();

private:
    using Handler = void (LoadingScene::*)(engine::HttpClient*, engine::HttpResponse*);
    void send(const std::string& url, Handler handler, const std::string& call);
    void createGameRecord();
    void preloadSharedArt();
    void registerGuest();
    // The user answer could not be used: a repeat, or the warning once they are used up.
    void userAnswerFailed();
    // After a usable user answer: the picture when none is stored, else the promotion times.
    void continueAfterUser(const rapidjson::Value& answer);
    engine::Layer* addAlertWindow(const std::string& text, const std::function<void(engine::Ref*)>& onOk);

    Stage _stage = Stage::Starting;
    std::vector<std::string> _callsSent;
};
