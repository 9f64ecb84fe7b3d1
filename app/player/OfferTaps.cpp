// What a player taps on the offers that wait over any screen.
#include "app/player/PlayerTaps.h"
#include "catalogue/CommonUtiles.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "store/LStoreManager.h"
#include "store/SpecialOfferLayer.h"
#include "store/TrioOfferLayer.h"

using namespace engine;

bool offerOpen() { return TrioOfferLayer::getInstance() || SpecialOfferLayer::getInstance(); }

bool offerShownInFull(const engine::Node* popup) {
    return popup && !popup->getActionByTag(CommonUtiles::kPopupActionTag);
}

bool tapOfferWaitingPopup(std::string* miss) {
    if (TrioOfferLayer* trio = TrioOfferLayer::getInstance()) {
        // A purchase started waits for the store, which closes the popup either way.
        if (trio->closing || trio->purchaseNumber != 0 || !offerShownInFull(trio->popup)) return false;
        // Another purchase waiting for the store: none can start, so the popup is closed.
        const bool blocked = LStoreManager::sharedInstance()->purchaseWaiting();
        return tapMenuItem(blocked ? trio->closeButton : trio->buyButtons[0], miss);
    }
    if (SpecialOfferLayer* offer = SpecialOfferLayer::getInstance()) {
        if (offer->closing || !offerShownInFull(offer->popup)) return false;
        return tapMenuItem(offer->kind == kOfferFreeBank ? offer->buyButton : offer->closeButton, miss);
    }
    return false;
}
