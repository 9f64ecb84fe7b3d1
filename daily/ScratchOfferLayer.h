#pragma once
// The scratch-card offer: one promotional pack of scratch cards at a reduced price, opened when
// the player closes the scratch-card game opened from the lobby (added to the lobby at z-order
// 200, with the game's owner).
//
// The pack follows GameData::scratchPurchased: "25+5 FREE" (buyIAP 31, "quenara_scratch_pack2")
// until a promotional scratch pack has been bought, then "65+15 FREE" (buyIAP 32,
// "quenara_scratch_pack3"). The buy button starts the purchase and from then on the popup polls
// the preference "purchase" every frame (after storing 0 there), closing once a positive code is
// written; a code left by an earlier purchase does not close it. The cards are granted by the
// purchase handling from the purchase's record, also when the popup has closed meanwhile.
//
// The video button asks for a rewarded video (kRewardVideoScratchOffer); a watched one adds a
// card and the popup stays open. Closing tells the owner kActionClose once and removes the popup.
#include "catalogue/ActionDelegate.h"
#include "engine/Layer.h"

namespace engine {
class Label;
class MenuItem;
class Sprite;
}  // namespace engine

class ScratchOfferLayer : public engine::Layer {
public:
    static ScratchOfferLayer* createScratch(double value);
    ~ScratchOfferLayer() override;
    using engine::Layer::init;
    virtual bool init(double value);
    void onExit() override;
    void update(float dt) override;

    void onClickGet(engine::Ref* sender);
    void onClickRewardVideoCard(engine::Ref* sender);
    void AfterWatchRewardVideo();
    // The close button, and the poll once a purchase result has come (null sender).
    void onClose(engine::Ref* sender);

    void setOwner(ActionDelegate* delegate) { owner = delegate; }
    bool polling() const { return poll; }

    static ScratchOfferLayer* mInstance;

    // ---- the record ----
    engine::Sprite* panel = nullptr;
    int packTag = 1;
    ActionDelegate* owner = nullptr;
    engine::MenuItem* closeButton = nullptr;
    engine::MenuItem* buyButton = nullptr;
    engine::MenuItem* videoButton = nullptr;
    engine::Label* packLabel = nullptr;
    engine::Label* oldPriceLabel = nullptr;
    engine::Label* priceLabel = nullptr;

private:
    void build();
    void forgetInstance();
    bool poll = false;
    bool closing = false;
};
