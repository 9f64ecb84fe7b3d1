/*
 * Shows one full-window picture and needs no input: entering the stage runs the base onEnter and
 * then replaces the scene with the lobby.
 */
#include "lobby/IntroLayer.h"

#include "catalogue/Globals.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Transition.h"
#include "lobby/WorldLayer.h"
#include "state/GameData.h"

using namespace engine;

Scene* IntroLayer::scene() {
    Scene* s = Scene::create();
    if (IntroLayer* layer = create()) s->addChild(layer);
    return s;
}

IntroLayer* IntroLayer::create() { return createObject<IntroLayer>(); }

bool IntroLayer::init() {
    if (!Layer::init()) return false;
    if (Sprite* picture = Sprite::create("temno.png", Rect(0, 0, winSize.width, winSize.height))) {
        picture->setPosition(Vec2(winSize.width / 2, winSize.height / 2));
        addChild(picture);
    }
    return true;
}

void IntroLayer::onEnter() {
    Layer::onEnter();
    getDailyBonus();
}

void IntroLayer::getDailyBonus() {
    // Set before WorldLayer::scene is called, so the lobby is built with mode 0 already in the
    // record.
    if (_cData) _cData->worldMode = 0;
    Director::getInstance()->replaceScene(TransitionCrossFade::create(kCrossFadeSeconds, WorldLayer::scene(false)));
}
