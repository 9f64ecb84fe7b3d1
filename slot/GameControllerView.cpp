#include "slot/GameControllerView.h"

GameControllerView* GameControllerView::instance = nullptr;

GameControllerView* GameControllerView::create() { return engine::createObject<GameControllerView>(); }

bool GameControllerView::init() {
    if (!engine::Layer::init()) return false;
    instance = this;
    return true;
}

GameControllerView::~GameControllerView() {
    if (instance == this) instance = nullptr;
}

GameControllerView* GameControllerView::getInstance() { return instance; }

void GameControllerView::exitGame(bool /*toMachine*/) {
    // The unloading of the machine, the scene change and the profile upload belong to the slot
    // screen proper; the live pointer goes in any case.
    instance = nullptr;
}
