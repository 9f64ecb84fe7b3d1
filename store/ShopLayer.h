#pragma once
// The store popup: the packs of one NewShopType (ShopRules.h) on a background sprite that carries
// every element and runs the popup animations; the opener adds it to its own node and may set a
// delegate, told once with code 0 (kActionClose) when the popup goes away.
//
//   scratch store (kNewShopScratch)   three scratch-card packs (buyIAP 21..23); a success grants
//                                     the cards (the purchase handling) and the popup stays open
//   coin kinds (all the others)       six coin rows, three themed packs or the starter pack; a
//                                     success shows the new balance and closes the popup
//
// Buying: a pack tap starts one purchase through the purchase handling and disables the pack
// buttons until it ends; a coin pack starts a pending record with the pack's credits and price
// (the monthly card, the store's own product, its fixed grant). The purchase handling grants the
// record whatever screen is open by then, and tells this popup only of the purchase it started
// (purchasedScratchers / purchasedItems); a failed or cancelled purchase closes it (closeAction).
// Closing the VIP or the scratch store opens the purchase-cancel offer on its parent, except on
// the trio-offer and the lightening weekday.
//
// The open popup is reachable through getInstance() from init until it leaves the scene; leaving
// releases the sprite frames of "Shop.plist" and the sale rows' two glow animations.
#include <vector>

#include "catalogue/ActionDelegate.h"
#include "engine/Layer.h"
#include "store/PendingPurchase.h"
#include "store/ShopRules.h"

namespace engine {
class MenuItem;
class Sprite;
}  // namespace engine

class ShopLayer : public engine::Layer {
public:
    // The popup of a kind (any value outside the kinds is kNewShopStarter), auto-released.
    static ShopLayer* create(NewShopType kind, int argument);
    using engine::Layer::init;
    virtual bool init(NewShopType kind, int argument);
    ~ShopLayer() override;
    void onExit() override;

    // The popup while it is in the scene, else null.
    static ShopLayer* getInstance();

    // Every pack button: starts the purchase of the pack of the button's tag.
    void buyAction(engine::Ref* button);
    // The close button; a failed or cancelled purchase (null sender).
    void closeAction(engine::Ref* sender);
    // The scratch cards of this popup's purchase were granted: the pack buttons work again.
    void purchasedScratchers();
    // This popup's coin purchase was granted: the new balance is shown and the popup closes.
    void purchasedItems();

    void setOwner(ActionDelegate* owner) { delegate = owner; }

    // The animation names of the sale rows' glow (frames "shop/R_glow%04d.png" and
    // "shop/L_glow%04d.png", 1..22).
    static constexpr const char* kGlowAnimations[2] = {"Saled_Animation_0", "Saled_Animation_1"};

    // ---- state ----
    ActionDelegate* delegate = nullptr;
    int resultCode = 0;  // sent to the delegate: always 0
    NewShopType kind = kNewShopStandard;
    int argument = 0;
    int selectedPack = -1;  // the tag of the last pack button pressed
    engine::Sprite* background = nullptr;
    bool isPayer = false;  // GameData::totalMoneySpent > 0 when built
    std::vector<engine::MenuItem*> packButtons;  // in the order they were made
    engine::MenuItem* closeButton = nullptr;
    // The record of the purchase this popup started and waits for (0: none).
    long long purchaseNumber = 0;
    bool closing = false;

private:
    void buildScratchPacks();
    void buildCoinRows();
    void buildThemed();
    void buildStarter();
    engine::MenuItem* addPackButton(engine::MenuItem* button, int tag);
    void setPackButtonsEnabled(bool enabled);
    // Whether a record the purchase handling tells of is the one this popup started.
    bool isOwnPurchase(const PendingPurchase& purchase) const;
    void onPurchased(const PendingPurchase& purchase);
    void onFailed(const PendingPurchase& purchase);
    // The close animation, then the delegate, the purchase-cancel offer when asked, the removal.
    void closePopup(bool cancelOffer);

    bool _starting = false;  // a purchase is being asked for (its answer may come at once)
    bool _answered = false;  // ... and it came
    static ShopLayer* instance;
};
