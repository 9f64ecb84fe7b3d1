#include "lobby/SplashScene.h"

engine::Scene* SplashScene::scene(int mode, bool loading) { return engine::createObject<SplashScene>(mode, loading); }

bool SplashScene::init(int m, bool l) {
    if (!engine::Scene::init()) return false;
    mode = m;
    loading = l;
    setName(m == kSplashToMachine ? "SplashScene-machine" : (m == kSplashToLobby ? "SplashScene-lobby" : "SplashScene"));
    return true;
}
