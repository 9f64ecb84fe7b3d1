#pragma once
// The transition scene of every heavy scene switch. Mode kSplashToMachine makes the assets and
// the reel rules of the machine of locationIndex ready and then replaces itself with the slot
// screen; kSplashToLobby goes to the lobby; the flag shows its loading display.
//
// Until the scene itself is built it is an empty scene that remembers its mode: it downloads
// nothing and goes nowhere (the headless session that `make run` plays prepares the reel rules
// itself and leaves the scene where it stands).
#include "engine/Scene.h"

enum SplashSceneMode : int {
    kSplashToMachine = 1,
    kSplashToLobby = 2,
    kSplashToBonusGame = 3,
    kSplashToWorld = 4,
};

class SplashScene : public engine::Scene {
public:
    static engine::Scene* scene(int mode, bool loading);
    using engine::Scene::init;
    bool init(int mode, bool loading);

    int mode = 0;
    bool loading = false;
};
