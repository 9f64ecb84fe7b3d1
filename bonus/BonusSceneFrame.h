#pragma once
// What every pick-style bonus scene shares: creation, set-up, scale, background and curtains, the
// win panel, the music cross-fade, the entry sweep, the call-to-action, the reveal and payment of
// a prize with its floating label and count-up, the frog, the end sweep, the return to whoever
// opened the scene and the clean-up. A scene family derives from it and supplies its picks (their
// field, appearance, input and end reveal) and, where it differs, its prize rules.
//
// The bonus win travels only through GameData::bonusGameWin: init reads it as the target T,
// composes the picks (PrizeComposition.h) and writes back the sum of the prizes the scene will
// pay; the slot screen (or the wheel) credits that field once the scene has gone.
//
// Timeline from the end of the entry transition: curtains open (0.6 s), the sweep rises (3 s) while
// the picks appear, the panel drops in, then pick after pick: reveal 0.31 s, payment 1.1 s, until
// the frog (0.8 s), the end reveal and falling sweep (3.3 s), the curtains close (0.6 s) and the
// scene is replaced by a new slot screen or popped.
#include <functional>
#include <string>
#include <vector>

#include "bonus/BonusGames.h"
#include "bonus/PrizeComposition.h"
#include "engine/Geometry.h"
#include "engine/Layer.h"
#include "state/NetworkLayer.h"

namespace engine {
class FiniteTimeAction;
class Label;
class ParticleSystemQuad;
class Scene;
class Sprite;
class SpriteFrame;
}  // namespace engine

class BonusSceneFrame : public engine::Layer, private NetworkLayer {
public:
    // Where the scene is in its game.
    enum Phase {
        kPhaseComposed,   // set up, curtains closed, waiting for the entry transition
        kPhaseOpening,    // curtains opening
        kPhaseAppearing,  // entry sweep, picks appearing
        kPhaseWaiting,    // waiting for a pick
        kPhaseRevealing,  // a pick's prize fades in
        kPhasePaying,     // the prize is paid and counted up
        kPhaseFrog,       // the frog shows
        kPhaseEnding,     // end reveal and falling sweep
        kPhaseClosing,    // curtains closing; then the scene is replaced or popped
        kPhaseReturned,   // the return has been asked for
    };
    static const char* phaseName(Phase phase);

    // The per-class count-up of the win label: only one bonus scene exists at a time.
    struct CountUpState {
        double current = 0;
        double target = 0;
        int steps = 0;
        double increment = 0;
    };
    static CountUpState countUpState;

    // The draws of the composition: the main generator unless a test scripts them.
    static PrizeDrawSource compositionDraws;
    // compositionDraws when set, else the main generator.
    static PrizeDrawSource compositionSource();
    // The engine's placeholder picture as a sprite (for a pick whose picture is missing).
    static engine::Sprite* placeholderSprite();

    ~BonusSceneFrame() override;
    using engine::Layer::init;
    // Set-up: stores the type, the layer, the music fade, the sheets, the scale, background and
    // curtains, the interface and the pick field, the ladder and the composition (which rewrites
    // GameData::bonusGameWin). False only when the layer cannot be initialised.
    virtual bool init(BonusGameType type);
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void cleanup() override;

    // ---- the frame's operations ----
    virtual void initBegin();
    void makeMonets();
    int makeGame();
    void makeBestGame();
    void xFadeMusic();
    void xFadeMusicAction(float dt);
    void animateOpenUp(engine::Sprite* top, engine::Sprite* bottom);
    // What follows the opening (the frame's entry animation by default).
    virtual void animateOpenUpAction(engine::Node* node);
    virtual void beginAnimations();
    void beginAnimationsAction1(engine::Node* node);
    void beginAnimationsAction2(engine::Node* node);
    virtual void pulseCTA();
    virtual void fadeCTA();
    void fadeCTAAction(engine::Node* node);
    void animatePrizeFor(int pick);
    static std::string getPrizeFrameName(int ladderIndex) { return prizeFrameName(ladderIndex); }
    void makePaymentOrFrog(int pick);
    void makePaymentOrFrogAction1(engine::Node* prize, double newTotal);
    virtual void continueAfterPayment();
    // The label goes into the parent (the scene when none), at the position in the parent's space.
    void addSwingLabel(const engine::Vec2& position, const std::string& text, double duration, bool big,
                       engine::Node* parent = nullptr);
    engine::FiniteTimeAction* getAnimationForSwing(const engine::Vec2& position, double duration);
    void removeSelfAction(engine::Node* node);
    void countWinFrom(double from, double to, double duration);
    void countWin(float dt);
    virtual void setWinLabelByCurrrentValue();
    // The win label on the interface panel, centred across it at the fraction of its height.
    void addPanelWinLabel(float heightFraction = 0.65f);
    // The animated frog plays in a batch beside the still frog (in its parent, with its anchor).
    engine::Sprite* addAndBeginFrogAnimationAt(engine::Sprite* stillFrog);
    void addAndBeginFrogAnimationAtAction(engine::Node* animatedFrog, engine::Sprite* stillFrog);
    std::vector<engine::SpriteFrame*> animationArrayForFrog();
    void animationEnd();
    void animationEndAction2(engine::Node* node);
    void gameDone(engine::Ref* sender);
    void animateCloseUp(engine::Sprite* top, engine::Sprite* bottom);
    void animateCloseUpAction(engine::Node* node);

    // ---- the record ----
    BonusGameType gameType = kBonusGameFromSlot;
    engine::Sprite* topCurtain = nullptr;
    engine::Sprite* bottomCurtain = nullptr;
    engine::Sprite* ctaSprite = nullptr;
    engine::Sprite* interfacePanel = nullptr;
    engine::Label* winLabel = nullptr;
    engine::ParticleSystemQuad* magicParticle = nullptr;
    PrizeLadder prizeLadder{};
    double displayedWin = 0;
    int pickIndex = 0;
    double composedTotal = 0;
    int pickCount = 0;
    std::vector<int> pickSequence;
    float stretchX = 1, stretchY = 1, sceneScale = 1;
    // The target win the spin decided (GameData::bonusGameWin before the composition).
    double targetWin = 0;
    Phase phase = kPhaseComposed;
    // Asset files of the location that could not be loaded (and were left out).
    std::vector<std::string> missingAssets;

    // The prizes the composed picks pay, in order (the entries before the frog that a pick can
    // reach), and the 1-based pick that shows the frog (0 when the picks run out first).
    std::vector<double> composedPrizes() const;
    int frogPick() const;

protected:
    // ---- what a family supplies ----
    // The prize rules of the composition (the box rules by default).
    virtual const PrizeRules& prizeRules() const { return kBoxPrizeRules; }
    // Whether the scene's own sheet "bgame.plist" / "bgame.png" is loaded (and removed at clean-up).
    virtual bool usesSceneSheet() const { return true; }
    // The sheets of the set-up: the scene's own sheet (when it uses one) and the coins.
    virtual void loadSceneSheets();
    void addCoinSheet();
    // The bonus asset stretched over the window behind the scene.
    virtual std::string backgroundFile() const { return "bgame_bg.jpg"; }
    // The last step of the set-up: the composition (the box composition by default).
    virtual void composeGame() { makeBestGame(); }
    // The scale factors; the default is against the 1136 x 768 reference size.
    virtual void computeScale();
    // stretchX and stretchY against a reference size, sceneScale the smaller.
    void scaleAgainst(float width, float height);
    // The background sprite, once made (the scale may depend on it).
    engine::Sprite* background = nullptr;
    // Whether each step of the win label's count-up plays its sound.
    bool countUpSound = true;
    // The call-to-action sprite (the sheet's frame "bgame_cta" by default).
    virtual engine::Sprite* makeCallToAction();
    // The pick field, built inside initBegin.
    virtual void initGameField() {}
    // Called at the end of initBegin, after the corners.
    virtual void afterInterface() {}
    // The picks come in, alongside the entry sweep.
    virtual void animatePicksAppear() {}
    virtual void enablePicks() {}
    virtual void disablePicks() {}
    // How many picks the scene has.
    virtual int pickTotal() const { return 0; }
    // The node of a pick, its z-order in the scene, the scale factor of its prize (times the scene
    // scale), where its prize shows, and the prize it revealed.
    virtual engine::Node* pickNode(int pick) const { return nullptr; }
    virtual float pickPrizeFactor(int pick) const { return 1.0f; }
    virtual engine::Vec2 prizePositionFor(int pick, const engine::Node* prize) const;
    virtual void setPickPrize(int pick, engine::Sprite* prize) {}
    virtual engine::Sprite* pickPrize(int pick) const { return nullptr; }
    // The family shows what the unopened picks held.
    virtual void revealUnopenedPicks() {}
    // The sound of a count-up step that adds the increment.
    virtual void countUpStepSound();

    // The first steps of every set-up: the type, the layer (false when it cannot be initialised),
    // the members cleared, the count-up reset and the music fade started.
    bool beginSetUp(BonusGameType type);
    // A sheet of the bonus folder: NAME.plist into the frame cache, NAME.png into the texture cache.
    void loadBonusSheet(const std::string& name);
    // The background added at the z-order in the middle of the window, stretched by stretchX and
    // stretchY (nothing for none).
    void addStretchedBackground(engine::Sprite* picture, int z);

    // Location asset helpers that note a missing file (once).
    void noteMissing(const std::string& file);
    engine::Sprite* loadBonusSprite(const std::string& file);
    engine::ParticleSystemQuad* loadBonusParticle(const std::string& file);
    // A particle of the bonus folder added to a node at the centre of its content.
    void addBonusParticle(engine::Node* parent, const std::string& file, int z, float scale = 0);

    int pickZOrder(int pick) const;
    // The scene, made as F1 makes it: the layer initialised with the type, or no layer.
    template <typename T>
    static engine::Scene* makeScene(BonusGameType type);
    // afterInit runs on a layer whose init succeeded, before it goes into the scene.
    static engine::Scene* wrapLayer(BonusSceneFrame* layer, BonusGameType type,
                                    const std::function<void(BonusSceneFrame*)>& afterInit = nullptr);

private:
    void stopCountUp();
    engine::Vec2 panelRestPosition() const;
    bool _returnAsked = false;
    bool _ended = false;
};

template <typename T>
engine::Scene* BonusSceneFrame::makeScene(BonusGameType type) {
    return wrapLayer(new T(), type);
}
