#pragma once
// The Zurid uz Irizer: a full-screen prize wheel of sixteen segments, spun once per opening. Eight
// segments pay coins, eight play a machine theme's bonus game as a mini-game.
//
//   WheelLayer* wheel = WheelLayer::createWheel(-1.0);   // the slot screen's wheel
//   wheel->setOwner(this);
//   addChild(wheel, 32, 32);
//
// The stake decides the mode. At 0 or below (the slot screen's wheel) every item can be drawn and
// the wheel books its prizes itself under kCreditAddFromWheelOfWealth: a coin prize at once, shown
// in the results popup; a mini-game's win when its bonus scene has come back (played for 80 % to
// 120 % of the prize). Above 0 (the gift-box wheel) only mini-games are drawn, played for exactly
// the stake; the wheel books nothing and hands back 1 s after the bonus scene returned, leaving its
// win in GameData::bonusGameWin. A mini-game is pushed over the wheel's scene (openBonusGame), or
// through the transition scene when its location's assets are not on the device.
//
// The owner hears kActionCollect once after a result (after the results popup closed, or 1 s after
// the mini-game's return with a positive stake) and kActionClose when the player closes the slot
// screen's wheel (also while it turns: nothing is paid then). The wheel then removes itself,
// except after a positive stake's mini-game, where the owner removes it.
//
// One spin per opening: the spin button stays off once the wheel has been spun. The wheel keeps a
// flag of its own for the mini-game it has sent off, so the return is recognised whatever the
// bonus game left, and the location played before comes back. GameData::whTier is clamped to the
// tier ladder (1..41) before it is read.
#include <string>
#include <vector>

#include "catalogue/ActionDelegate.h"
#include "daily/WheelTurn.h"
#include "engine/Geometry.h"
#include "engine/Layer.h"
#include "engine/Value.h"
#include "state/NetworkLayer.h"

namespace engine {
class MenuItemSprite;
class Sprite;
}  // namespace engine

class WheelLayer : public engine::Layer, public NetworkLayer, public ActionDelegate {
public:
    static WheelLayer* createWheel(double bet);
    WheelLayer();
    ~WheelLayer() override;
    using engine::Layer::init;
    virtual bool init(double bet);
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // The results popup's report: whatever the code, the location played before is restored, the
    // owner hears kActionCollect and the wheel removes itself (once).
    void onAction(engine::Ref* sender, int code, void* data) override;

    // The spin button.
    void onSpin(engine::Ref* sender);
    // The exit button: restores the location; for the slot screen's wheel also reports
    // kActionClose and removes the wheel. With a positive stake it does nothing more.
    void onClose(engine::Ref* sender);
    // Settles the drawn item (when the wheel has come to rest).
    void processBetResult();
    // The music fade on entry: the background music's volume falls by dt per frame to 0, then the
    // music stops and the volume is back to 1.
    void xFadeMusic(float dt);

    // The point at angle degrees and distance from a centre: (cx - cos a x d, cy + sin a x d).
    static engine::Vec2 getRotation(float angle, float distance, const engine::Vec2& centre);

    void setOwner(ActionDelegate* newOwner) { owner = newOwner; }

    // ---- the record ----
    std::vector<engine::ValueMap> items;  // "type", "name", "probablity", "index", in draw order
    float totalProbability = 0;
    engine::ValueMap positions;           // name -> {"id", "angle_index", "distance"}
    engine::Sprite* wheel = nullptr;
    engine::Sprite* light = nullptr;
    double bet = 0;
    int chosenIndex = -1;
    // The turning: speed, phase and the drawn stop rotation (turn.target).
    WheelTurn turn;
    engine::Sprite* panel = nullptr;
    engine::MenuItemSprite* spinButton = nullptr;
    int winEffectId = -1;
    int savedLocationIndex = 0;
    ActionDelegate* owner = nullptr;

    engine::MenuItemSprite* exitButton = nullptr;
    engine::Sprite* frenzyBadge = nullptr;

    // ---- how it stands ----
    bool spun() const { return spinTaken; }
    bool isTurning() const { return turn.turning(); }
    // A mini-game has been sent off and has not come back yet.
    bool miniGamePending() const { return pendingMiniGame; }
    bool handedBack() const { return finished; }
    // The probability of each item as the draw sees it (coins are 0 with a positive stake).
    std::vector<float> itemProbabilities() const;

private:
    void handBack();
    void returnFromMiniGame();
    void showResults(double amount);
    void stopWinSound();

    bool spinTaken = false;
    bool lightShown = false;
    bool pendingMiniGame = false;
    bool locationSaved = false;
    bool finished = false;
    bool fading = false;
};
