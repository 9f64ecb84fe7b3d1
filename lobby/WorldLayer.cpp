#include "lobby/WorldLayer.h"

#include <algorithm>

#include "engine/Scene.h"
#include "state/GameData.h"

std::vector<WorldLayer*> WorldLayer::instances;

engine::Scene* WorldLayer::scene(bool flag) {
    if (_cData) _cData->worldSceneFlag = flag;
    engine::Scene* s = engine::Scene::create();
    if (WorldLayer* layer = create()) s->addChild(layer);
    return s;
}

WorldLayer* WorldLayer::create() { return engine::createObject<WorldLayer>(); }

bool WorldLayer::init() {
    if (!engine::Layer::init()) return false;
    addInstance(this);
    setTouchEnabled(true);
    return true;
}

WorldLayer::~WorldLayer() {
    // A lobby that never entered the stage is still registered from init.
    instances.erase(std::remove(instances.begin(), instances.end(), this), instances.end());
}

void WorldLayer::onEnter() {
    engine::Layer::onEnter();
    addInstance(this);
}

void WorldLayer::onExit() {
    removeInstance(this);
    engine::Layer::onExit();
}

WorldLayer* WorldLayer::getInstance() { return instances.empty() ? nullptr : instances.back(); }

void WorldLayer::addInstance(WorldLayer* layer) {
    if (layer && std::find(instances.begin(), instances.end(), layer) == instances.end()) instances.push_back(layer);
}

void WorldLayer::removeInstance(WorldLayer* layer) {
    auto it = std::find(instances.begin(), instances.end(), layer);
    if (it != instances.end()) instances.erase(it);
}

void WorldLayer::updateCreditNotification() {}
