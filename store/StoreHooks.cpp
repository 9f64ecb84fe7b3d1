// The store's part of core's hook table: the review prompt and the analytics events.
#include "catalogue/ScreenHooks.h"
#include "store/AskReviewScene.h"
#include "store/MixPanel.h"

namespace {

[[maybe_unused]] const bool kHooksFilled = [] {
    ScreenHooks& hooks = screenHooks();
    hooks.createReviewPrompt = [](int kind) -> engine::Node* { return AskReviewScene::create(kind); };
    hooks.logSessionStartEvent = &MixPanel::logSessionStartEvent;
    hooks.logSessionEndEvent = &MixPanel::logSessionEndEvent;
    hooks.logRegistrationEvent = &MixPanel::logRegistrationEvent;
    return true;
}();

}  // namespace
