#pragma once
// The VIP store: the game's coin shop, a popup of six coin packs (vipOfferPacks) whose credits
// grow with the player's VIP level (vipStoreCredits), each with VIP points and a free scratch
// card. Its openers add it at z 100: the slot screen's shop (which makes itself the owner), the
// lobby's shop button and offer check, the VIP promotion popup's play button.
//
// A BUY tap starts one purchase through the purchase handling (PendingPurchase.h): the record
// holds what the selected pack grants as it stands at the tap (the credits by the VIP level of
// that moment, the price, the VIP points, one scratch card, the pack's id as the event's label),
// and the purchase handling grants from it, whether the store is still open or not. While the
// store is open it hears of its purchases: a success (purchasedItems, after the grant and its
// save) refreshes the credits display and closes the store; a failure or cancellation closes it
// as the close button does (onClickClose), which opens the purchase-cancel offer on the store's
// parent. While a purchase waits for the store no other one starts.
//
// The monthly card is granted by the purchase handling whatever screen is open; when it comes
// while the store is open, the store closes (purchasedVIP).
//
// The open store is reachable through getInstance() (null while none is open).
#include "catalogue/ActionDelegate.h"
#include "catalogue/Tables.h"
#include "engine/Geometry.h"
#include "engine/Layer.h"
#include "state/NetworkLayer.h"
#include "store/PendingPurchase.h"

namespace engine {
class Menu;
class MenuItem;
class Sprite;
}  // namespace engine

class VipOfferLayer : public engine::Layer, public NetworkLayer {
public:
    static constexpr int kPackCount = 6;
    // The store's display and grant tables, by row (vipOfferPacks holds credits, price and id).
    static constexpr int vipStorePoints[kPackCount] = {15000, 5000, 2500, 1500, 1000, 500};
    static constexpr double baseCredit[kPackCount] = {5000000, 3000000, 1150000, 525000, 300000, 118000};
    static constexpr const char* bonusStr[kPackCount] = {"325%", "215%", "150%", "60%", "30%", "10%"};
    static constexpr const char* boardPath[kPackCount] = {"vip_offer/board1.png", "vip_offer/board2.png",
                                                          "vip_offer/board3.png", "vip_offer/board4.png",
                                                          "vip_offer/board4.png", "vip_offer/board4.png"};
    static constexpr engine::Point boardPos[kPackCount] = {{568, 492}, {568, 416}, {568, 348},
                                                           {568, 292}, {568, 246}, {568, 200}};
    static constexpr int kDefaultPack = 2;
    // The tag of a row's check mark; a row's tag is its row + 1.
    static constexpr int kCheckTag = 10;

    static VipOfferLayer* create();
    bool init() override;
    ~VipOfferLayer() override;
    void onExit() override;

    // The open store, or null.
    static VipOfferLayer* getInstance();

    // A tap on a pack row: selects it.
    void onClickSelect(engine::Ref* sender);
    // The buy button: starts the purchase of the selected pack (nothing while one is waiting).
    void onClickBuy(engine::Ref* sender);
    // The close button, and a failed or cancelled purchase (null sender): closes the store, tells
    // the owner, opens the purchase-cancel offer on the store's parent.
    void onClickClose(engine::Ref* sender);
    // The purchase handling has granted one of the store's packs and saved: the credits display,
    // then the store closes and tells the owner.
    void purchasedItems(const PendingPurchase& purchase);
    // The purchase handling has granted the monthly card: the store closes and tells the owner.
    void purchasedVIP();

    void setOwner(ActionDelegate* delegate) { owner = delegate; }

    // Told kActionClose when the store has closed; null unless the opener sets it.
    ActionDelegate* owner = nullptr;
    // The six pack rows (tags 1..6) and the buy button.
    engine::Menu* packMenu = nullptr;
    engine::MenuItem* buyButton = nullptr;
    engine::MenuItem* closeButton = nullptr;
    // The pack whose purchase was started last: its credits, price and VIP points (0 before a
    // purchase has started).
    double chosenCredits = 0;
    double chosenPrice = 0;
    double chosenVipPoints = 0;
    // The background; every element hangs on it.
    engine::Sprite* popup = nullptr;
    // The VIP level when the store opened (0..9); the title and the totals shown are of it.
    int openedVipLevel = 0;
    // The selected row, 0..5.
    int selectedPack = kDefaultPack;
    // The store's close animation has started.
    bool closing = false;

private:
    void build();
    // The close animation; when it ends, the owner is told, the purchase-cancel offer opens on
    // the parent when asked, and the store removes itself.
    void close(bool cancelOffer);

    static VipOfferLayer* instance;
};
