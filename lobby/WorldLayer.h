#pragma once
// The world-map lobby, as far as other screens reach it: the registry of live lobbies behind
// getInstance, its touch handling (the engine layer's touch-enabled setter) and the flag of its
// locked-location notice. Until the lobby itself is built this class carries only that
// interface. A lobby is registered from init (again on entry) until it leaves the stage, so
// getInstance is null while no lobby is on the stage; callers check for null.
#include <vector>

#include "engine/Layer.h"

namespace engine {
class Scene;
}

class WorldLayer : public engine::Layer {
public:
    // Keeps the flag in GameData::worldSceneFlag and returns a new scene holding a new lobby.
    static engine::Scene* scene(bool flag);
    static WorldLayer* create();
    bool init() override;
    ~WorldLayer() override;
    void onEnter() override;
    void onExit() override;

    // The newest live lobby (the last one registered), or nullptr.
    static WorldLayer* getInstance();
    // Appends the lobby unless it is registered already.
    static void addInstance(WorldLayer* layer);
    // Removes its first occurrence.
    static void removeInstance(WorldLayer* layer);

    // Refreshes the lobby's credits label (this stand-in has none yet, so nothing changes).
    void updateCreditNotification();

    // The locked-location notice has been opened by this lobby; the notice's button clears it.
    bool lockedWarningShown = false;

private:
    static std::vector<WorldLayer*> instances;
};
