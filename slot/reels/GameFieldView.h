#pragma once
// The reel window of the slot screen. It owns the five reels, a static animation field of symbol
// sprites that stands in for the reels while they rest, four layers of cylinder bars behind the
// symbols and the particle effects of a spin. The slot screen creates it once, hands it the
// outcome field (4 rows x 5 reels of SymbolIds, [row * 5 + reel]), starts and stops the spin and
// is told when every reel has come to rest; then it hands over the won lines, which the view
// presents line by line before it hands control back. Outside a spin the view shows the free-spins
// announcement, the bonus-game start, the idle wave and the level-start celebration.
//
// The view reaches the slot screen only through its listener (GameFieldViewListener); steps that
// need the slot screen are skipped while no listener is set. One view at a time is reachable
// through getInstance().
//
// Node tags: the slot screen's machine frame -1010 (a sibling of the view), the level overlay -1011;
// field cells 2000 + reel + 10 x row; reels 10 + reel; bar layers 3328-3331 with the bar sprites
// 4000, 4100, 4200, 4300 + reel; the animation field 3584; frame sprites 1000, sparkles 1100 and
// flashes 1200 and 1300 + reel + 10 x row; anticipation rockets 7000 + 10 x reel + k; big
// free-spin pictures 10000 + k.
#include <map>
#include <string>
#include <vector>

#include "engine/Layer.h"
#include "engine/ParticleSystem.h"
#include "engine/Ref.h"
#include "engine/Value.h"
#include "slot/features/CoinRain.h"
#include "slot/reels/SlotReel.h"
#include "state/NetworkLayer.h"

namespace engine {
class FiniteTimeAction;
class Sprite;
class SpriteFrame;
}  // namespace engine

class GameFieldViewListener;
class ZVMaskedSprite;

class GameFieldView : public engine::Layer, private NetworkLayer, public SlotReelOwner {
public:
    static constexpr int kMachineFrameTag = -1010;
    static constexpr int kLevelOverlayTag = -1011;
    static constexpr int kFieldCellTagBase = 2000;
    static constexpr int kAnimationFieldTag = 3584;
    static constexpr int kBarLayerTagBase = 3328;
    static constexpr int kSpinBarTagBase = 4000;
    static constexpr int kStartBarTagBase = 4100;
    static constexpr int kWonBarTagBase = 4200;
    static constexpr int kAnticipationBarTagBase = 4300;
    static constexpr int kFrameTagBase = 1000;
    static constexpr int kSparkleTagBase = 1100;
    static constexpr int kFlashATagBase = 1200;
    static constexpr int kFlashBTagBase = 1300;
    static constexpr int kRocketTagBase = 7000;
    static constexpr int kBigSpinTagBase = 10000;
    static constexpr int kReelTagBase = 10;
    // The action tag of a wild flip on a field sprite.
    static constexpr int kWildFlipActionTag = -100;

    static GameFieldView* create();
    // The live view, or null.
    static GameFieldView* getInstance();
    ~GameFieldView() override;
    void onExit() override;
    void cleanup() override;
    bool init() override;

    void setListener(GameFieldViewListener* listener) { screen = listener; }
    GameFieldViewListener* getListener() const { return screen; }

    // ---- set-up, spin and stop ----
    // Binds the outcome field ([row * 5 + reel], borrowed) and the five reel strips (borrowed) and
    // prepares the next spin (mode is 0 in every use).
    void setGameField(int* field, const int* const* strips, const int* lengths, int mode);
    // The same with the strips of the game record.
    void setGameField(int* field, const std::vector<int32_t> (&strips)[5], const int32_t* lengths, int mode);
    // Starts the prepared reels; kind 1 an ordinary spin, 3 a free spin, 0 keeps the last kind.
    void beginAnimation(int kind);
    // Quick stop of every spinning reel; false when nothing was stopped (or it was asked before).
    bool stopAnimation();
    void stopAnimationReel(SlotReel* reel) override;
    void bounceAnimationBeginsReel(SlotReel* reel) override;
    // The number of reels spinning.
    int isAnimating() const;
    // How many of the played rows of the reel show the symbol; over all reels.
    int isReel(int reel, int symbol) const;
    int countOfSymbol(int symbol) const;
    static float getReelXPos(int reel);
    static engine::Vec2 getItemPos(int reel, int row);
    static double getReelAnimationTime(int reel);
    void moveAllToEndPoint();
    void replaceReelsWithAnimationField(bool show);
    void replaceAnimationFieldWithReels();
    void pointSet();
    void beginShakeAnimationTime(float time, int cycles);
    void animateSpinEnded();
    void hideBars(float dt);
    void hideStartBars(float dt);
    void switchToNormal();
    void switchToInversed();

    // ---- helpers of the presentation ----
    engine::ParticleSystemQuad* addPSystemName(const std::string& file, const engine::Vec2& pos, float duration,
                                               bool cache);
    engine::ParticleSystemQuad* getPS(const std::string& file, int n);
    void reFadeInAnimationSprites();
    void forseSetScaleToAnimationField();
    std::vector<engine::SpriteFrame*> animationArrayForSymbol(int id) const;
    void setLineAllFirstTextures();
    void levelStartAnimationCompletion();

    // ---- win presentation ----
    bool beginPreWinAnimation(const engine::ValueVector& lines, int afterStep);
    void performAfterScatterAnimationBlock();
    float flipAllWildsOnAnimaionFieldWithWonLines(const engine::ValueVector& lines);
    void makeAndBeginWinLinesAnimations(const engine::ValueVector& lines, int mode, CoinRain* rain);
    void nextLine();
    void setLineContentAndBeginAnimation(const engine::Value& entry);
    void continueWithWinSymbols(float dt);
    void continueWithWinSymbolsAction1();
    void continueWithWinLabel();
    void fadeoutLineContent();
    void animateWonBars();
    void nextWonBarsAnimation();
    void showLastWin(const engine::ValueVector& lines, double win, double bet, bool runFlag, bool risky, double xpGain);
    void showLastWinAction();
    bool hideLastWinAfter(float seconds);
    void beginWinSparkUp();
    void abortWinAnimation();
    void stopWinFire();
    // A rising, fading label in the bitmap font "fonts/red1.fnt", added to any node at z 10.
    static void addSwingLabel(engine::Node* parent, const engine::Vec2& position, const std::string& text,
                              float seconds, bool popIn);
    static engine::FiniteTimeAction* getAnimationForSwing(const engine::Vec2& position, float seconds);
    engine::Sprite* getMultyBubbleIndex(int index, int kind);
    void makeAdvSymbolPSAt(const engine::Vec2& position);
    void makeComboAnimationX(int streak, double bonus, bool show, int ratio);
    void makeComboAnimationXAction4();
    void fireworksSound();
    void addConfetty();
    void animateNormalLineStart();
    void rainAction1(engine::Node* rain);
    static engine::ValueVector shuffleArray(const engine::ValueVector& list);

    // ---- feature and idle animations ----
    void stopIdleAnimation(int kind, engine::Node* node, const engine::ValueVector& lines);
    void beginIdleAnimation(float dt);
    void idleAnimationDone(float dt);
    void startIdleAnimationUp(float dt);
    void startIdleAnimationDiagonal(float dt);
    void addPSIdle(float dt);
    void stopIdleAction1();
    void stopIdleAction2();
    void stopIdleAction3();
    void showBigSpinNumber(int spins, int start);
    void animateBigSpinSprites(float dt);
    void showBigSpinBanner(float dt);
    void showBigSpinBannerAction();
    void invokeBigSpinEndBlock();
    void startBonusGameAnimations();
    void addps1Block();
    void playDooh();

    // ---- state (read by the slot screen and by tests) ----
    int spinKind = 0;
    int presentationMode = 0;
    int afterPreWinStep = 0;
    int bigSpinStart = 0;
    int currentLineIndex = -1;
    int winLinesAfterShake = 0;
    int symbolStep = 0;
    int shakeStage = 0;
    int shakeCyclesLeft = 0;
    int frameTextureIndex = -1;
    int flashTextureIndex = -1;
    int freeSpinScattersLanded = 0;
    int bonusScattersLanded = 0;
    int jackpotSymbolsLanded = 0;
    int anticipationSoundIndex = 0;
    int bigSpinCount = 0;
    int lastBubbleIndex = -1;
    bool stopHandled = true;
    bool anticipationActive = false;
    bool anticipationOverlayShown = false;
    bool wildsFlipped = false;
    bool wildFrameRotated = false;
    bool idleScheduled = false;
    bool idleRunning = false;
    bool stopRequested = false;
    bool presentingLines = false;
    bool presentationAborted = false;
    bool positionsSaved = false;
    double labelWinTotal = 0;
    double stepTimeDecrement = 0;
    double stepTime = 0.15;
    double shakeTime = 0;

    const engine::ValueVector& getCyclingLines() const { return cyclingLines; }
    const engine::ValueVector& getPresentedLines() const { return presentedLines; }
    SlotReel* getReel(int i) const;
    engine::Layer* getAnimationField() const { return animationField; }
    engine::Layer* getFrameLayer() const { return frameLayer; }
    engine::Layer* getReelsLayer() const { return reelsLayer.get(); }
    engine::Layer* getBarLayer(int i) const;  // 0 spin, 1 start, 2 won, 3 anticipation
    ZVMaskedSprite* getMaskedReels() const { return maskedReels; }
    CoinRain* getCoinRain() const { return coinRain.get(); }
    int animationFieldSymbol(int row, int reel) const { return animationFieldSymbols[row][reel]; }
    engine::Sprite* fieldSprite(int reel, int row) const;

private:
    // The symbol of a cell of the bound field, -1 without one.
    int cellSymbol(int row, int reel) const;
    int reelIndex(const SlotReel* reel) const;
    void prepareAnimation();
    void preparePreBonus();
    void endPreBonus();
    void allStopped();
    void stopAnimationReelAction(float dt);
    void anticipationStep(SlotReel* reel);
    void trySpiralPacticlesAfterReel(int reel);
    void startSpiralParticleForReelIndex(int reel);
    void stopSpiralParticleForReelIndex(int reel);
    bool checkSpecSymbolAndPlaySound(int reel, int symbol);
    void flashBonuses(SlotReel* reel, int k);
    void nextShakeAnimationStage(float dt);
    void finishShakeCycle();
    void startIdleWave(bool diagonal);
    // Gives every bar sprite of the four layers the location's cylinder picture.
    void setCylinderPicture(const std::string& file);
    void continueWithWinSymbolsStep();
    void lineEndMusic();
    void handBackAfterCycle();
    engine::Node* machineFrame() const;
    engine::Node* levelOverlay() const;
    engine::Node* frameLayerChild(int base, int reel, int row) const;
    void dropParticle(engine::RefPtr<engine::ParticleSystemQuad>& ps);

    static GameFieldView* instance;

    GameFieldViewListener* screen = nullptr;
    int* outcomeField = nullptr;
    const int* reelStripPointers[5] = {};
    int reelStripLengths[5] = {};
    int animationFieldSymbols[4][5] = {};
    engine::RefPtr<CoinRain> coinRain;  // handed in with the lines; held while the view refers to it
    engine::Rect wildFrameRect;
    engine::Size wildFrameSize;
    engine::RefPtr<engine::ParticleSystemQuad> idleParticles;
    engine::RefPtr<engine::ParticleSystemQuad> spinTopParticles;
    engine::RefPtr<engine::ParticleSystemQuad> winFireBottom;
    engine::RefPtr<engine::ParticleSystemQuad> winFireTop;
    engine::RefPtr<engine::ParticleSystemQuad> shakePS;
    ZVMaskedSprite* maskedReels = nullptr;
    engine::Layer* frameLayer = nullptr;
    engine::Layer* animationField = nullptr;
    engine::Layer* spinBars = nullptr;
    engine::Layer* startBars = nullptr;
    engine::Layer* wonBars = nullptr;
    engine::Layer* anticipationBars = nullptr;
    engine::RefPtr<engine::Layer> reelsLayer;
    engine::ValueVector cyclingLines;
    std::vector<engine::RefPtr<SlotReel>> reels;
    engine::ValueVector presentedLines;
    engine::Vec2 comboTarget;
    engine::Vec2 framePosition, levelOverlayPosition, fieldPosition;
    engine::Vec2 symbolHomePositions[20];
    engine::Vec2 frameShakeHome;
    engine::Vec2 levelOverlayHome;
    std::map<std::string, engine::ValueMap> particleCache;
    int lastClosingSound = -1;
    int lastFireworkSound = -1;
    int lastDooh = -1;
    int wonBarsStart = 1;
    int fade2 = 255;
};
