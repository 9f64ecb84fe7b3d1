#pragma once
// The single-pack offer popup in one of its designs (kOfferKind). The open one is reachable
// through getInstance() (null while none is open) and closed by closeAction.
// Until the popup itself is built it closes on its first frame and reports kActionClose to its
// owner (ClosingPopupLayer): nothing is shown, paid or booked.
#include "catalogue/ClosingPopupLayer.h"

enum kOfferKind : int {
    kOfferHappy = 0,
    kOfferStarter = 1,
    kOfferFacebookLogin = 2,
    kOfferPurchaseCancel = 3,
    kOfferDouble = 4,
    kOfferWheelDouble = 5,
    kOfferFreeBank = 6,
};

class SpecialOfferLayer : public ClosingPopupLayer {
public:
    static SpecialOfferLayer* create(kOfferKind kind, int origin);
    using ClosingPopupLayer::init;
    bool init(kOfferKind kind, int origin);
    ~SpecialOfferLayer() override;
    void onExit() override;

    // The open special offer, or null.
    static SpecialOfferLayer* getInstance();
    // Closes the open offer (the close button).
    void closeAction(engine::Ref* sender);

    kOfferKind kind = kOfferHappy;
    int origin = 0;
    // The pack row; for kOfferFacebookLogin the social-login request index (fbIndex) its login uses.
    int packIndex = 0;

private:
    static SpecialOfferLayer* instance;
};
