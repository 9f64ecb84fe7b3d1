#pragma once
// The results popup: a board showing a won amount with particles and confetti that waits for
// the player, then carries its opener's flow on as its ResultsMode says.
//
// Two styles: the free-spins style closes on a tap anywhere (keys live 0.5 s after creation); the
// bonus style has a COLLECT button flanked by two figures (live after 1.5 s) and a button that
// asks for a rewarded video doubling the win. The popup credits nothing of the win it shows
// (that is its opener's business) except the video doubling, which it credits itself: once per
// popup, the amount shown when the popup opened (what the opener credits).
//
//   ResultsShow* popup = ResultsShow::initWithFreeSpinsOrBonusGame(false, win, owner, 0,
//                                                                  kResultsJackpotScratch, true);
//   popup->delegate = this;   // told once, with kActionCollect, when the popup leaves
#include "catalogue/ActionDelegate.h"
#include "engine/Geometry.h"
#include "engine/Layer.h"

namespace engine {
class Label;
class MenuItem;
class ParticleSystemQuad;
class Sprite;
}  // namespace engine

// What the popup does after it closes.
enum ResultsMode : int {
    kResultsPlain = 0,           // nothing
    kResultsAfterBonusGame = 1,  // the slot screen continues after the bonus game, then its jackpot show
    kResultsAfterFreeSpins = 2,  // the slot screen ends the free-spin series
    kResultsFeatureReward = 3,   // the profile is uploaded, the credit displays refreshed
    kResultsBackToIdle = 4,      // the slot screen returns to stage zero
    kResultsJackpotScratch = 5,  // nothing
};

class ResultsShow : public engine::Layer {
public:
    // The popup, already added to owner at z-order 257 (null without an owner). freeSpins picks
    // the style; xp is not used; dim puts a dark backdrop behind the board.
    static ResultsShow* initWithFreeSpinsOrBonusGame(bool freeSpins, double win, engine::Node* owner, double xp,
                                                     int mode, bool dim);
    ResultsShow() = default;
    ~ResultsShow() override;
    using engine::Layer::init;
    virtual bool init(bool freeSpins, double win, engine::Node* owner, double xp, int mode, bool dim);

    // The double button: asks for a rewarded video (kRewardVideoResults).
    void onClickRewardVideoCard(engine::Ref* sender);
    // The reward of a watched video (once per popup).
    void AfterWatchRewardVideo();
    // The closing; bound to the screen button (free-spins style) and to COLLECT (bonus style).
    void touchAction(engine::Ref* sender);
    // The follow-up, 0.65 s after the closing began.
    void exitDo();
    void enableKeys();

    void beginAnimationsAction();
    void beginAnimationsAction2();
    void beginAnimationsAction3();
    void touchAction1();

    // The live results popup; set by init, cleared by the destructor.
    static ResultsShow* mInstance;

    // ---- the record ----
    int mode = kResultsPlain;
    engine::Sprite* panel = nullptr;
    engine::Sprite* title = nullptr;
    engine::ParticleSystemQuad* logoShine = nullptr;
    engine::ParticleSystemQuad* winGlow = nullptr;
    engine::ParticleSystemQuad* smoke = nullptr;
    engine::Label* winLabel = nullptr;
    engine::MenuItem* screenButton = nullptr;
    double win = 0;
    engine::Node* collectWobble = nullptr;
    engine::Node* collectGroup = nullptr;
    engine::Sprite* leftFigure = nullptr;
    engine::Sprite* rightFigure = nullptr;
    engine::Sprite* lightA = nullptr;
    engine::Sprite* lightB = nullptr;
    engine::MenuItem* collectButton = nullptr;
    engine::MenuItem* doubleButton = nullptr;
    engine::Vec2 leftFigurePos;
    engine::Vec2 rightFigurePos;
    engine::Vec2 collectButtonPos;
    ActionDelegate* delegate = nullptr;

    bool isFreeSpinsStyle() const { return freeSpinsStyle; }
    bool isClosing() const { return closing; }
    bool isVideoRewarded() const { return videoRewarded; }

private:
    bool freeSpinsStyle = true;
    bool closing = false;
    bool followedUp = false;
    bool videoRewarded = false;
    // The win as the popup opened: what the opener credits, and what a video pays once more.
    double openedWin = 0;
    // The label's scale for the win text (1, or 9 / its length from 10 characters up).
    float labelScale = 1.0f;
    engine::Node* screenMenu = nullptr;  // the screen button's menu on the owner
    engine::Node* owner = nullptr;
};

// The label scale of a win text: 1.0 up to 9 characters, else 9 / its length.
float resultsLabelScale(int textLength);
