// What waits for the player's tap among the store's popups: the review prompt, which the player
// puts off.
#include "app/player/PlayerTaps.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "slot/GameControllerView.h"
#include "store/AskReviewScene.h"

using namespace engine;

AskReviewScene* reviewPromptOver(Node* screen) {
    if (!screen) return nullptr;
    for (Node* child : screen->getChildren())
        if (auto* prompt = dynamic_cast<AskReviewScene*>(child)) return prompt;
    return nullptr;
}

bool tapStoreWaitingPopup(std::string* miss) {
    AskReviewScene* prompt = reviewPromptOver(GameControllerView::getInstance());
    if (!prompt) prompt = reviewPromptOver(Director::getInstance()->getRunningScene());
    if (!prompt || !prompt->waiting()) return false;
    return tapMenuItem(prompt->laterButton, miss);
}
