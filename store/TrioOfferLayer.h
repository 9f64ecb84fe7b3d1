#pragma once
// The trio offer: three coin packs side by side, each with VIP points and free scratch cards, on
// the background "special_offer/special_back_new.png" that carries every element and runs the
// popup animations. Players who have spent less than 10 dollars see the cheaper tier of
// trioOfferPacks (trioOfferTier), the others the dearer one.
//
// Buying: the first buy tap of an opening (buttons tagged 1..3, column tag - 1) starts the
// column's purchase: a pending record (PurchaseScreen::TrioOffer) with the pack's credits, price,
// VIP points and scratch cards; later taps start nothing. The purchase handling grants the record
// whatever is open by then and afterwards tells this popup (purchasedItems: the credits shown, the
// popup closes and tells its owner kActionClose), or on a failure closes it (closeAction: the
// owner is told the close code). A success of another screen's purchase is not this popup's.
//
// The video button asks for a rewarded video of kRewardVideoTrioOffer, any number of times; each
// watched video is one scratch card (AfterWatchRewardVideo), also when it comes after the popup
// has closed.
//
// The open trio offer is reachable through getInstance() from init until it leaves the scene.
#include <string>

#include "catalogue/ActionDelegate.h"
#include "engine/Layer.h"

namespace engine {
class MenuItemSprite;
class Sprite;
}  // namespace engine

// By column (0..2, left to right): the VIP points of the pack.
extern const int trioVipPoints[3];
// By tier x 3 + column: the scratch cards of the pack, the crossed-out old value and the bonus
// percent shown on its badge.
extern const int scratch_count[6];
extern const int oldValues[6];
extern const int percent[6];

class TrioOfferLayer : public engine::Layer {
public:
    // The popup, auto-released; `closeCode` is what the owner is told when it closes without a
    // purchase.
    static TrioOfferLayer* create(int closeCode);
    using engine::Layer::init;
    virtual bool init(int closeCode);
    ~TrioOfferLayer() override;
    void onExit() override;

    // The open trio offer, or null.
    static TrioOfferLayer* getInstance();

    // A buy button (its tag 1..3).
    void buyAction(engine::Ref* sender);
    // This popup's purchase has been granted (by the purchase handling, through its record):
    // shows the credits and closes, telling the owner kActionClose.
    void purchasedItems();
    // Closes without a grant, telling the owner the close code. The close button, a failed or
    // cancelled purchase.
    void closeAction(engine::Ref* sender);
    // The video button.
    void onClickRewardVideoCard(engine::Ref* sender);
    // A watched video: one more scratch card, saved ("You got 1 scratcher successfully."). Uses
    // nothing of a popup.
    static void AfterWatchRewardVideo();

    void setOwner(ActionDelegate* delegate) { owner = delegate; }

    // ---- state ----
    int closeCode = 0;
    ActionDelegate* owner = nullptr;
    int tier = 0;
    engine::Sprite* popup = nullptr;
    double chosenCredits = 0;
    double chosenVipPoints = 0;
    double chosenPrice = 0;
    // The scratch cards of the pack whose purchase was started; 0 until then.
    int pendingScratchCards = 0;
    std::string chosenProductId;
    // The record number of the purchase this opening started (0: none yet).
    long long purchaseNumber = 0;
    bool closing = false;
    engine::MenuItemSprite* buyButtons[3] = {};
    engine::MenuItemSprite* closeButton = nullptr;
    engine::MenuItemSprite* videoButton = nullptr;

private:
    void build();
    void closeTelling(int code);
    void forgetScreens();

    static TrioOfferLayer* instance;
};
