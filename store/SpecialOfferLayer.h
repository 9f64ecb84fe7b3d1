#pragma once
// The special offer: one pack or gift in one of several designs (kOfferKind), on the background
// "special_offer/special_back.png" that carries every element and runs the popup animations.
//
//   happy hour       the spending tier's pack of offerPacks[0], a countdown to local midnight
//   starter          offerPacks[1][value]
//   social login     the login bonus; its button logs in (FacebookInterface::login with packIndex,
//                    the request index the opener sets after create) and the popup stays open
//                    until the social login's answer closes it (closeAction)
//   purchase cancel  the spending tier's pack of offerPacks[3] and 1,500 VIP points
//   free bank        50,000 free coins once per player, then the machine of locationIndex through
//                    the transition scene; no close button
//
// Buying: the first buy tap of an opening starts the pack's purchase (a pending record with the
// pack's credits, price and VIP points, PurchaseScreen::SpecialOffer); later taps start nothing.
// The purchase handling grants the record, whatever is open by then, and afterwards tells this
// popup (purchasedItems: the credits shown, the popup closes), or on a failure closes it
// (closeAction). A success of another screen's purchase is not this popup's. The popup closes
// with the popup close animation, then reports kActionClose to its owner (when one is set) and
// removes itself; closing the happy hour while a lobby exists runs the lobby's date check again.
//
// The open offer is reachable through getInstance() from init until it leaves the scene.
#include "catalogue/ActionDelegate.h"
#include "engine/Layer.h"
#include "store/PendingPurchase.h"

namespace engine {
class Label;
class Menu;
class MenuItemSprite;
class Sprite;
}  // namespace engine

enum kOfferKind : int {
    kOfferHappy = 0,
    kOfferStarter = 1,
    kOfferFacebookLogin = 2,
    kOfferPurchaseCancel = 3,
    kOfferDouble = 4,
    kOfferWheelDouble = 5,
    kOfferFreeBank = 6,
};

// The VIP points the purchase-cancel offer adds to its pack.
constexpr int kPurchaseCancelVipPoints = 1500;

class SpecialOfferLayer : public engine::Layer {
public:
    // The popup of a kind, auto-released; null for the kinds without a design (kOfferDouble,
    // kOfferWheelDouble, any value outside 0..6). `value` is the pack row of the starter and the
    // free bank (a row outside 0..5 is row 0); the other kinds ignore it.
    static SpecialOfferLayer* create(kOfferKind kind, int value);
    using engine::Layer::init;
    virtual bool init(kOfferKind kind, int value);
    ~SpecialOfferLayer() override;
    void onExit() override;

    // The open special offer, or null.
    static SpecialOfferLayer* getInstance();

    // The buy button (or the login, or the collect button).
    void buyAction(engine::Ref* sender);
    // Closes the popup; nothing is granted. The close button, a failed purchase, the social
    // login's answer.
    void closeAction(engine::Ref* sender);
    // This popup's purchase has been granted (by the purchase handling, through its record):
    // shows the credits and closes.
    void purchasedItems();
    // The happy hour's countdown, every second.
    void countTimer(float dt);

    void setOwner(ActionDelegate* delegate) { owner = delegate; }

    // ---- state ----
    double chosenCredits = 0;  // the pack whose purchase was started (0 until a buy tap)
    double chosenPrice = 0;
    engine::Menu* buttonMenu = nullptr;  // the close and buy buttons
    engine::MenuItemSprite* closeButton = nullptr;
    engine::MenuItemSprite* buyButton = nullptr;
    engine::Label* timerLabel = nullptr;  // the happy hour's countdown
    int secondsLeft = 0;
    kOfferKind kind = kOfferHappy;
    // The pack row; for kOfferFacebookLogin the social-login request index.
    int packIndex = 0;
    engine::Sprite* popup = nullptr;
    ActionDelegate* owner = nullptr;
    // The record number of the purchase this opening started (0: none yet).
    long long purchaseNumber = 0;
    bool closing = false;

private:
    // The row of offerPacks[kind] shown.
    int row() const;
    void build();
    void collectFreeCoins();
    // The close animation; when it ends the owner is told, the popup removes itself and the
    // kind's next step runs (the lobby's date check, the free bank's machine).
    void closePopup(bool enterMachine);
    void forgetScreens();

    static SpecialOfferLayer* instance;
};
