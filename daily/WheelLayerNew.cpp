#include "daily/WheelLayerNew.h"

#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"

engine::Scene* WheelLayerNew::createWheelScene() {
    engine::Scene* scene = engine::Scene::create();
    if (WheelLayerNew* layer = create()) scene->addChild(layer);
    return scene;
}

WheelLayerNew* WheelLayerNew::create() { return engine::createObject<WheelLayerNew>(); }

bool WheelLayerNew::init() { return engine::Layer::init(); }

void WheelLayerNew::onEnterTransitionDidFinish() {
    engine::Layer::onEnterTransitionDidFinish();
    if (_left) return;
    scheduleOnce(
        [this](float) {
            _left = true;
            engine::Director::getInstance()->popScene();
        },
        0.0f, "leave");
}

double WheelLayerNew::getTimeToSpin() {
    engine::UserDefault* prefs = engine::UserDefault::getInstance();
    const double last = prefs->getDoubleForKey("LAST_WHEEL_NEW_TIME", 0.0);
    const double due = last != 0 ? last + 1800 : prefs->getDoubleForKey("game_first_start_time", 0.0) + 900;
    const double left = due - engine::Clock::now();
    return left > 0 ? left : 0;
}
