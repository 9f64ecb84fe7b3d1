#pragma once
// The level-up celebration over the slot screen. It shows the level reached and its reward (coins,
// and five times as many on a lucky-7 day, VIP points, the new highest stake when it rises),
// previews the next machine still locked and, when the level is that machine's unlock level,
// unlocks it on screen and offers "CHECK IT NOW!" to go there at once. COLLECT (or CHECK IT NOW)
// pays the reward through the ledger, once: the first tap on either disables both. The view
// drives the slot screen below (GameControllerView::getInstance) and reports to no delegate.
//
//   opening    background, shade, sparkles, coin rain, title, glow, window, the current machine's
//              character (1 s of entrances); then the next machine's character, or a spinner
//              while its world pack is downloaded (at most three times, 2 s apart)
//   preview    the next character under its lock cover, its button "LEVEL %d" (disabled)
//   rewards    1 s later: the coin and VIP pads, "MAX BET:", COLLECT, the share toggle; on the
//              unlock level the machine is unlocked at once and the cover clears first (about
//              1.7 s), then its button reads "CHECK IT NOW!" and COLLECT comes back
//   leaving    everything fades out; 1 s after COLLECT the slot screen is restored and the view
//              leaves 0.6 s later (the VIP popup on every tenth level); 1.6 s after CHECK IT NOW the
//              scene goes to the transition scene of the unlocked machine
//
// Without a next machine (all unlocked, an empty row next, a high-roller row next), or when its
// world pack cannot be had, the view shows the rewards and COLLECT without the preview. Leaving
// the scene cuts its download loose. Its share item flips isShared (lobby/LoadingScene.h), which the
// loading scene clears at start-up.
#include <string>

#include "engine/Layer.h"
#include "state/NetworkLayer.h"

namespace engine {
class Label;
class MenuItem;
class MenuItemSprite;
class Node;
class ParticleSystemQuad;
class ProgressTimer;
class Sprite;
}  // namespace engine

class LevelUpView : public engine::Layer, private NetworkLayer {
public:
    // The times of the flow.
    static constexpr float kEntranceSeconds = 1.0f;
    static constexpr float kRewardsDelay = 1.0f;
    static constexpr float kCollectToNextSeconds = 1.0f;
    static constexpr float kCheckToUnlockSeconds = 1.6f;
    static constexpr float kLeaveSeconds = 0.6f;
    static constexpr float kButtonsBackSeconds = 2.6f;
    // Requests of the next character's world pack, and the pause between them.
    static constexpr int kWorldPackTries = 3;
    static constexpr float kWorldPackPause = 2.0f;

    // Creates the view and adds it to the owner (the slot screen) at z 100.
    static LevelUpView* initWithParameters(engine::Node* owner);
    using engine::Layer::init;
    virtual bool init(engine::Node* owner);
    ~LevelUpView() override;
    void onExit() override;

    // ---- buttons ----
    void collectAction(engine::Ref* sender);
    void levelUpAction(engine::Ref* sender);
    void shareAction(engine::Ref* sender);

    // ---- timed steps ----
    void addAllGraphics();
    void continueLoadAndAnimate();
    void levelUpTimer(float dt);
    void levelBtnMoveAction();
    void nextCollection();
    void unlockNextWorld();
    // Removes the node's children, then the node from its parent.
    static void removeSelfAction(engine::Node* node);
    // The reels view's level-start animation comes to its end.
    void delayAndShopAction(engine::Node* node);

    // ---- the next character's world pack ----
    void on_downloadWorldCharacter_response(engine::HttpClient* client, engine::HttpResponse* response) override;
    // The world pack requests sent so far.
    int worldPackRequests() const { return _packRequests; }
    // The requests still in flight.
    size_t requestsInFlight() const { return getNetworkRequests().size(); }

    // ---- what the view shows and pays ----
    int level = 0;          // the 1-based level reached, as the title shows it
    double reward = 0;      // coins (already multiplied on a lucky-7 day)
    double vipPoints = 0;
    double luckyExtra = 0;  // the lucky-7 part of the reward, the ledger's extra
    int nextRow = -1;       // the next machine still locked, or -1
    bool paid() const { return _paid; }
    // The machine was unlocked on this view.
    bool unlockedHere = false;

    engine::MenuItemSprite* background = nullptr;
    engine::Sprite* shade = nullptr;
    engine::ParticleSystemQuad* sparkles = nullptr;  // held by the view
    engine::Node* coinRain = nullptr;
    engine::Label* title = nullptr;
    engine::Sprite* glow = nullptr;
    engine::Sprite* window = nullptr;
    engine::Sprite* currentCharacter = nullptr;
    engine::Sprite* nextCharacter = nullptr;
    engine::Sprite* spinner = nullptr;
    engine::ProgressTimer* lockCover = nullptr;
    engine::MenuItemSprite* nextButton = nullptr;
    engine::Label* nextButtonLabel = nullptr;
    engine::Sprite* unlockedBadge = nullptr;
    engine::Sprite* coin = nullptr;
    engine::Sprite* crown = nullptr;
    engine::Sprite* luckyIcon = nullptr;
    engine::Sprite* rays[2] = {nullptr, nullptr};
    engine::Sprite* coinRays = nullptr;
    engine::Label* coinLabel = nullptr;
    engine::Label* vipLabel = nullptr;
    engine::Label* maxBetTitle = nullptr;
    engine::Label* maxBetLabel = nullptr;
    engine::Sprite* collectGlow = nullptr;
    engine::MenuItemSprite* collectButton = nullptr;
    engine::MenuItemSprite* shareItem = nullptr;
    engine::Sprite* shareTick = nullptr;

private:
    // Loads the next machine's character: its entrance and then addAllGraphics; false when the
    // picture is not there.
    bool showNextCharacter();
    void requestWorldPack();
    // Books the reward once and disables both buttons; false when it was booked already.
    bool pay();
    void fadeOutAll();
    engine::Sprite* addToWindow(const std::string& picture, float x, float y, int z = 0);
    engine::Label* addPadText(engine::Sprite* pad, const std::string& text);

    engine::Node* _backgroundMenu = nullptr;  // the menu of the background (or of the clear shield in its place)
    bool _paid = false;
    int _packRequests = 0;
};
