#pragma once
// The transition scene of every heavy scene switch. Before it lets the next scene in it makes
// sure that what that scene needs is on the device, showing a loading frame with a progress bar,
// a tip and the download percentage while it works:
//
//   kSplashToMachine  the location's asset zip (unless built in or already downloaded), a player
//                     id, the bar, the bonus-game list, the machine's three reel-rule files; then
//                     the slot screen of locationIndex (1 s fade);
//   kSplashToLobby    the lobby, 0.1 s after the entry transition (used without the display);
//   kSplashToBonusGame the location's asset zip, the bar, then the machine's bonus game in place
//                     of this scene (the wheel pushes the scene; the bonus game pops back to it);
//   kSplashToWorld    the world's asset zip (GameData::worldMode + 1), the bar, then the lobby.
//
// Callers wrap SplashScene::scene in a transition of their own and replace the running scene
// with it (the wheel pushes it):
//
//   locationIndex = row;
//   director->replaceScene(TransitionCrossFade::create(0.5f, SplashScene::scene(kSplashToMachine, true)));
//
// Whatever goes wrong on the way (a download that fails or is no zip, a list or reel-rule answer
// that cannot be used, a file that cannot be written, a refused registration) ends in the network
// warning; its OK leads to the lobby, or in mode 3 back to the scene that pushed this one. The
// reel-rule files and their "config_file_%d" preferences change only once all three files of the
// new machine are written, so a failure leaves the earlier machine's as they were.
#include <string>

#include "engine/HttpClient.h"
#include "engine/Layer.h"
#include "engine/Ref.h"
#include "state/NetworkLayer.h"

namespace engine {
class Label;
class ProgressTimer;
class Scene;
class Sprite;
}  // namespace engine

enum SplashSceneMode : int {
    kSplashToMachine = 1,
    kSplashToLobby = 2,
    kSplashToBonusGame = 3,
    kSplashToWorld = 4,
};

class SplashScene : public engine::Layer, private NetworkLayer {
public:
    // A new scene holding a new transition layer.
    static engine::Scene* scene(int mode, bool showLoading);
    static SplashScene* create(int mode, bool showLoading);
    // The transition layer of a scene made by scene() (also while a transition shows it); null
    // for any other scene.
    static SplashScene* layerOf(engine::Scene* scene);

    using engine::Layer::init;
    bool init(int mode, bool showLoading);
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    // The per-frame step while the loading display runs.
    void update(float dt) override;

    // ---- the work, in the order the modes run it ----
    // The location zip of locationIndex when it is neither built in nor downloaded, else login.
    void downloadLevelAssets();
    void on_assets_download_cb(engine::HttpClient* client, engine::HttpResponse* response) override;
    void downloadWorldCharacter(int world) override;
    void on_downloadWorldCharacter_response(engine::HttpClient* client, engine::HttpResponse* response) override;
    // The player check: a player without an id is registered as a new guest with the server
    // (createUser) before the bar may fill; the guest becomes the player (facebookId,
    // facebookName and their preferences) only once the server has taken it.
    void login();
    void on_createuser_response(engine::HttpClient* client, engine::HttpResponse* response) override;
    void loadBonusGameNames();
    void loadBonusGameNamesResponse(engine::HttpClient* client, engine::HttpResponse* response);
    // The reel rules of the machine of the row (stops the per-frame step).
    void fetch_config_from_parse(int row);
    void on_http_response(engine::HttpClient* client, engine::HttpResponse* response) override;
    // Writes the text to the writable directory under the name (through a temporary file renamed
    // into place); whether it was written. j is the file's number (0..2).
    bool saveFile(const std::string& text, const std::string& name, int j);
    void doNext();
    void doProgressOfNeed();

    void showWarningMessage();
    void warningCallback(engine::Ref* sender);
    void removeWarning();

    // ---- state ----
    // Where the scene's work stands.
    enum class Stage {
        Assets,         // checking or downloading the location's or the world's zip
        Player,         // waiting for the server to register the new guest
        Bar,            // the bar moving towards its target
        BonusGameList,  // the bonus-game list asked for
        ReelRules,      // the reel rules asked for
        Done,           // the next scene asked for
        Warning,        // the network warning shown
    };
    Stage stage = Stage::Assets;
    int mode = 0;
    bool showLoading = false;
    engine::Layer* warningLayer = nullptr;
    engine::Sprite* loadingFrame = nullptr;
    engine::Sprite* turningObject = nullptr;
    engine::Label* tipLabel = nullptr;
    engine::Sprite* barGlow = nullptr;   // "splash/Loading_object_05.png"
    engine::Sprite* barBack = nullptr;   // "splash/Loading_object_02.png"
    engine::Sprite* barFront = nullptr;  // "splash/Loading_object_04.png"
    engine::Label* loadingLabel = nullptr;
    engine::Label* downloadLabel = nullptr;
    engine::ProgressTimer* progressBar = nullptr;
    engine::Sprite* background = nullptr;
    // The percentage (0..100) the bar moves towards.
    float targetPercentage = 0;
    // The zip request whose progress the download label shows; null when no zip download runs.
    engine::RefPtr<engine::HttpRequest> pendingDownload;
    // Repeats of a failed world-zip download so far.
    int worldZipRepeats = 0;

    // The bar's speed in percent per second: below 40 % of the target, and from there on.
    static constexpr float kSlowFillRate = 36;
    static constexpr float kFillRate = 30;
    static constexpr int kMaxWorldZipRepeats = 2;
    // The pause before a failed world zip is asked for again (game seconds).
    static constexpr float kWorldZipRepeatPause = 1.0f;
    static constexpr int kWarningZOrder = 100;
    // The tips, one of which the loading frame shows.
    static constexpr int kTipCount = 13;
    static const char* const kTips[kTipCount];

private:
    // GET of the URL answered by the callback, in the scene's list of requests; the request.
    engine::HttpRequest* sendRequest(const std::string& url, const Callback& callback,
                                     const std::string& tag = std::string());
    // Sets the bar's target (the bar stage begins).
    void setTarget(float percent);
    void stopStep();
    void repeatWorldZip(float);
    std::string _guestId;
    bool _stepRunning = false;
    bool _warningClosing = false;
    int _world = 0;
};

