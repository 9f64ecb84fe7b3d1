#pragma once
// The scratch-card game. The player spends one owned card (GameData::scratchCount) per card: a
// field of sixteen covered pads, three equal prizes win that prize.
//
//   lobby:  addChild(ScratchLayer::createScratch(-1.0), 301, 301);     // no owner
//   gift:   ScratchLayer* card = ScratchLayer::createScratch(multiplier * bet);
//           card->owner = this;  addChild(card, 100);
//
// A card is spent at its first scratch (the count falls and the profile is saved) and booked
// once, when it is settled, under kCreditAddFromScratchCard: its prize, or 0. A card abandoned
// after its first scratch (the layer closed, the store popup's refresh, a video's fresh card, the
// layer leaving the scene) stays spent and is booked then: 0, or its prize when it had already
// been decided. A winning card opens the results popup, whose close deals the next card. In gift
// mode (value > 0) the card always wins the value, shows no results popup and tells the owner
// kActionCollect once, when it is settled; nothing else reaches the owner.
//
// The free-scratch timer runs every frame while the layer exists: when "LAST_FREE_SCRATCH_TIME"
// is due it reports "updateScratchTime" once (happyTime 4, or 2, see scratchHappyTime) and moves
// the time four hours on. The cards themselves come from the server's profile.
//
// Draws come from the 48-bit generator seeded at start-up; the first three cards dealt on a
// device (preference "scratchs") win prize 6.
#include <vector>

#include "catalogue/ActionDelegate.h"
#include "daily/ScratchRules.h"
#include "engine/Geometry.h"
#include "engine/Layer.h"

namespace engine {
class ClippingNode;
class EventListenerTouchAllAtOnce;
class Label;
class MenuItem;
class Node;
class Sprite;
class Touch;
class Event;
}  // namespace engine

class ScratchLayer : public engine::Layer, public ActionDelegate {
public:
    static ScratchLayer* createScratch(double value);
    ~ScratchLayer() override;
    using engine::Layer::init;
    virtual bool init(double value);
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // The store popup or the results popup closed: the card is refreshed (a fresh one dealt).
    void onAction(engine::Ref* sender, int code, void* data) override;
    // A watched video (kRewardVideoScratch): one more card, a fresh one dealt.
    void AfterWatchRewardVideo();
    // The free-scratch timer: seconds until the next free card (0 or less when due at this call).
    double getTimeToScratch();
    // Deals a card.
    void setScratch_Array();
    // Reveals pads for a touch point in the panel's coordinates.
    void checkPads(const engine::Vec2& point);
    // A hole at a point of the cover's coordinates.
    void pokeHoleAtPoint(const engine::Vec2& point);
    // Settles a decided card.
    void showResult();
    // Prepares the next card (or the empty cover without a card).
    void resetNumPads();
    void setTouch(bool on);
    void onClose(engine::Ref* sender);
    void onClickMoreCard(engine::Ref* sender);
    void onClickRewardVideoCard(engine::Ref* sender);

    void setOwner(ActionDelegate* delegate) { owner = delegate; }
    bool giftMode() const { return value > 0; }
    // A card has had its first scratch and is not settled yet.
    bool cardInHand() const { return spent; }
    // The whole card is revealed and its settlement is due.
    bool cardDecided() const { return decided; }

    static ScratchLayer* mInstance;

    // ---- the record ----
    double value = -1.0;
    ActionDelegate* owner = nullptr;
    engine::EventListenerTouchAllAtOnce* touchListener = nullptr;
    engine::Sprite* pads[kScratchPads] = {};
    engine::ClippingNode* coverClip = nullptr;
    engine::Node* holes = nullptr;
    engine::Sprite* panel = nullptr;
    engine::Label* topPrizeLabel = nullptr;
    engine::Label* countLabel = nullptr;
    engine::Label* levelLabel = nullptr;
    engine::MenuItem* moreButton = nullptr;
    engine::MenuItem* videoButton = nullptr;
    engine::MenuItem* closeButton = nullptr;
    int cardValues[kScratchPads] = {};
    int revealed = 0;
    int revealOrder[kScratchRevealOrder] = {};
    int winTag = 0;
    bool newCard = false;
    engine::Sprite* mask = nullptr;

private:
    void build();
    void refresh();
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void scratchAt(engine::Touch* touch);
    void revealWholeCard();
    void putPrizeOn(engine::Sprite* pad, int prize);
    void showCount(int count);
    void showLevel();
    // Books the card in hand: its prize (paid, and shown in the results popup when asked), or 0.
    // Returns the prize.
    double settleCard(bool withPopup);
    // The card in hand is given up: booked as it stands (0, or its prize when decided).
    void abandonCard();
    double tierPrize(int prize) const;
    void forgetInstance();

    engine::Sprite* coverPicture = nullptr;  // the cover drawn (the mask's picture)
    bool spent = false;
    bool decided = false;
    bool closing = false;
};
