#pragma once
// One reel of the slot screen: a layer holding a vertical strip of symbol sprites that moves
// down to spin. The reels view hands it its result column and the machine's reel strip,
// prepares and starts its spins, asks for quick stops and is told when the reel lands and when
// it comes to rest. At rest and at low speed the reel draws a sharp copy of its strip; above 80
// points per second a blurred copy of the same strip in its place.
//
// Strip sprite i (0 at the top) carries tag 100 + i in both copies and stands at
// (0, L * V - i * V) inside the reel, L being the strip's length and V the row pitch
// (symbolVerticalPlace). The R visible rows (R = playlinesCount) are centred at homeY + V ...
// homeY + R * V; result row k (0 at the top) is strip index k + 1 once a spin has ended. Every
// sharp sprite carries its SymbolId in a Number user object.
//
// Flash sprites (tags 10, 11, ...) that the view adds to the blurred copy during a spin move
// between the two copies with the speed and fade out by 13 of opacity a frame.
#include <vector>

#include "engine/Layer.h"

namespace engine {
class FiniteTimeAction;
class Sprite;
class SpriteBatchNode;
}  // namespace engine

class SlotReel;

// A batch node on the current location's reel-symbol sheet ("png" of reelSymbolsSheetPath); a
// location whose sheet cannot be found still gets one, on the engine's stand-in texture.
engine::SpriteBatchNode* createReelSymbolsBatch(int capacity);

// What a reel tells its owner (the reels view).
class SlotReelOwner {
public:
    virtual ~SlotReelOwner() = default;
    // The reel reached the end of its run: its long move ended, or a quick stop began.
    virtual void bounceAnimationBeginsReel(SlotReel* reel) = 0;
    // The reel has come to rest (once per spin).
    virtual void stopAnimationReel(SlotReel* reel) = 0;
};

class SlotReel : public engine::Layer {
public:
    // The action tag of a running spin.
    static constexpr int kSpinActionTag = 10;
    static constexpr int kStripTagBase = 100;
    static constexpr int kFlashTagFirst = 10;

    static SlotReel* create();
    ~SlotReel() override;
    void onExit() override;
    void visit(engine::Renderer* renderer, const engine::AffineTransform& parentTransform,
               uint32_t parentFlags) override;
    void update(float dt) override;
    bool init() override;
    // The reel's own setPosition: the first position given (while the home position is unset)
    // becomes the home position.
    void setPosition(const engine::Vec2& position) override;
    using engine::Node::setPosition;

    // Ignored while animating: copies the R ids of the column and keeps the strip (borrowed; the
    // reel reads it but never frees it).
    void setData(const int* column, const int* strip, int stripLength);
    // Builds the next spin: a delay, `extra` symbols more than the two pictures, at `speed`
    // symbols per second (mode is 0 in every use). Ignored while animating or without a strip.
    void prepareAnimationWithDelay(float delay, int extra, float speed, int mode);
    // Starts the prepared spin (nothing without one).
    void beginAnimation();
    // Quick stop: only while animating and not yet stopping; when fewer than 6 rows are left the
    // reel finishes its normal run.
    void stopAnimation();
    // Jumps to where the prepared spin ends.
    void moveToEndPosition();

    // The id carried by the sharp sprite of a result row; -1 when there is none.
    int getSymbolIndexForSpriteAtResultLine(int row) const;
    // The id of a result row in the strip; -1 outside the strip.
    int getSymbolInAnimationSequence(int row) const;
    // Shows another id on a result row (both copies).
    void replaceSymbolInAnimationSequence(int row, int id);
    // The blurred sprite of a result row, or null.
    engine::Sprite* getBluredSpiteIndex(int row) const;
    // Clears flashEnabled and removes every flash sprite from both copies.
    void allFlashHide();
    // The window y of result row `row`: 0.82 x window height - (row + 0.5) x V.
    static float playlineOffset(int row);

    // Pieces of the stop.
    void squashAnimation();
    void makeAnimationMegaDelayAction();
    void bounceBegin();

    // ---- state ----
    bool isAnimating() const { return animating; }
    bool isStopping() const { return stopping; }
    bool isFlashEnabled() const { return flashEnabled; }
    bool isAnticipating() const { return anticipating; }
    void setAnticipating(bool on) { anticipating = on; }
    void setOwner(SlotReelOwner* o) { owner = o; }
    SlotReelOwner* getOwner() const { return owner; }
    const engine::Vec2& getHomePosition() const { return homePosition; }
    void setHomePosition(const engine::Vec2& p) { homePosition = p; }
    float getBlurSpeed() const { return blurSpeed; }
    float getSpinDuration() const { return spinDuration; }
    double getTotalTravel() const { return totalTravel; }
    bool hasPreparedSpin() const { return preparedAction != nullptr; }
    const std::vector<int>& getAnimationSequence() const { return animationSequence; }
    const int* getResultColumn() const { return resultColumn; }
    engine::SpriteBatchNode* getSharpStrip() const { return sharpStrip; }
    engine::SpriteBatchNode* getBlurredStrip() const { return blurredStrip; }
    // The first flash tag (10, 11, ...) that neither copy uses.
    int nextFlashTag() const;

protected:
    void constructReelByAnimationSequence();
    void makeAllBatch();
    void moveOneSpriteDown();
    void makeAnimationDefaultDelay(float delay, float speed);
    void removeAllHiddenSprites();
    void cleanupFromStop();
    void dropBlurredStrip();
    void fadeFlashes(engine::SpriteBatchNode* from, engine::SpriteBatchNode* to);
    engine::Sprite* makeStripSprite(int index, bool blurred);

    const int* reelStrip = nullptr;
    int reelStripLength = 0;
    std::vector<int> animationSequence;
    float spinDuration = 0;
    float lastPositionY = 0;
    bool stopping = false;
    double secondsPerPoint = 0;
    int resultColumn[4] = {};
    double totalTravel = 0;
    bool flashEnabled = false;
    bool animating = false;
    engine::SpriteBatchNode* sharpStrip = nullptr;    // retained; a child of the reel
    engine::SpriteBatchNode* blurredStrip = nullptr;  // retained; a child only while drawn
    engine::Vec2 homePosition{-1, -1};
    SlotReelOwner* owner = nullptr;
    float blurSpeed = 0;
    bool anticipating = false;
    engine::FiniteTimeAction* preparedAction = nullptr;  // retained until beginAnimation
};
