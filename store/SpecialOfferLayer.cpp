/*
 * Shows one special offer as a popup, laid out from a fixed design per kind and amounts from the
 * offerPacks table, and carries out its button. init picks the pack row, registers for purchase
 * results and builds the nodes; buyAction then logs in to Facebook, grants the free coins or
 * starts a purchase. The close button, the purchase callbacks and the free gift all end in
 * closePopup, which runs once, guarded by closing. purchaseNumber links the popup to the purchase
 * it started, so it has to stay valid for as long as the popup is registered.
 */
#include "store/SpecialOfferLayer.h"

#include <algorithm>
#include <cstdio>

#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/Rules.h"
#include "catalogue/Tables.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/Transition.h"
#include "lobby/FacebookInterface.h"
#include "lobby/SplashScene.h"
#include "lobby/WorldLayer.h"
#include "state/CreditLedger.h"
#include "state/GameData.h"
#include "state/ProfileSync.h"
#include "state/WeekdayEvents.h"
#include "store/AdsManager.h"
#include "store/LStoreManager.h"
#include "store/MixPanel.h"
#include "store/OfferPopup.h"

using namespace engine;
using namespace offerpopup;

// Points at the popup opened last and owns nothing; forgetScreens resets it.
SpecialOfferLayer* SpecialOfferLayer::instance = nullptr;

namespace {

constexpr const char* kCountdownKey = "countTimer";

struct Line {
    const char* text;
    Vec2 at;
};

// What a kind shows besides its amounts (positions on the background).
struct Design {
    const char* title;
    const char* pad;  // null: none
    Vec2 padAt;
    const char* figure;  // at kFigureAt; null: none
    const char* coins[3];  // by row for the tiered kinds, else [0]
    Vec2 coinsAt[3];
    const char* badges[3];  // the green badge's text by row (tiered) or [0]; null: no badge
    Vec2 badgeAt;
    const char* description;
    float descriptionSize;
    Vec2 descriptionAt;
    Vec2 descriptionAnchor;
    float lineSize;
    // Entries a design leaves out have a null text, and build skips them.
    Line lines[4];
};

const Vec2 kFigureAt(799, 277);

const Design kHappy = {
    "Happy Hour Special", "special_offer/happy_pad.png", Vec2(474, 354), "special_offer/croupier_clock.png",
    {"special_offer/coins_01.png", "special_offer/coins_02.png", "special_offer/coins_03.png"},
    {Vec2(334, 345), Vec2(334, 345), Vec2(334, 355)},
    {"100%\nMORE!", "225%\nMORE!", "300%\nMORE!"}, Vec2(203, 375),
    "More Credits, this hour only!", 30, Vec2(226, 460), kMiddleLeft,
    30, {{"This offer expires in:", Vec2(226, 250)}},
};
const Design kStarter = {
    "New Player Special", "special_offer/double_pad.png", Vec2(474, 292), "special_offer/croupier.png",
    {"special_offer/gold_02.png"}, {Vec2(387, 292)},
    {"2X\nCOINS"}, Vec2(203, 355),
    "Welcome to Ombrelux Slots!", 30, Vec2(226, 460), kMiddleLeft,
    30, {{"Start winning BIG", Vec2(226, 130)}},
};
const Design kFacebookLogin = {
    "Connect to Facebook", nullptr, Vec2(), nullptr,
    {"special_offer/gold_03.png"}, {Vec2(568, 196)},
    {nullptr}, Vec2(),
    "Collect your free\ncoins now!", 50, Vec2(568, 430), kMiddle,
    25, {{"- Connect to Facebook and", Vec2(386, 320)}, {"receive coins from friends.", Vec2(386, 290)},
         {"- Protect Your Game Data!", Vec2(386, 250)}, {"- Get Free Bonuses", Vec2(386, 210)}},
};
const Design kPurchaseCancel = {
    "Special Offer!", "special_offer/double_pad.png", Vec2(474, 302), "special_offer/croupier.png",
    {"special_offer/coins_01.png", "special_offer/coins_02.png", "special_offer/coins_03.png"},
    {Vec2(334, 293), Vec2(334, 293), Vec2(334, 303)},
    {"100%\nMORE!", "225%\nMORE!", "325%\nMORE!"}, Vec2(203, 323),
    "Didn't find what you were\nlooking for?", 30, Vec2(226, 488), kMiddleLeft,
    30, {{"Here's a special offer!", Vec2(226, 168)}},
};
const Design kFreeBank = {
    "NEW GAME FREE COINS", "special_offer/double_pad.png", Vec2(474, 292), "special_offer/croupier.png",
    {"special_offer/coins_02.png"}, {Vec2(325, 292)},
    {nullptr}, Vec2(),
    "You've receieved\na special gift\nfrom Ombrelux Slots!", 30, Vec2(246, 470), kMiddleLeft,
    25, {{"Keep spinning and winning", Vec2(246, 160)}},
};

// Doubles as the test for which kinds can be shown: create and init both refuse a kind that gets
// null here, which lets build dereference the result unchecked.
const Design* designOf(int kind) {
    switch (kind) {
        case kOfferHappy: return &kHappy;
        case kOfferStarter: return &kStarter;
        case kOfferFacebookLogin: return &kFacebookLogin;
        case kOfferPurchaseCancel: return &kPurchaseCancel;
        case kOfferFreeBank: return &kFreeBank;
        default: return nullptr;  // kOfferDouble, kOfferWheelDouble and unknown kinds have no design
    }
}

// Tiered kinds choose their pack by what the player has spent and have a picture and a badge per
// row; the others use entry 0 of those arrays.
bool tiered(int kind) { return kind == kOfferHappy || kind == kOfferPurchaseCancel; }

// The window name of a paid kind's buy tap.
const char* buyWindowName(int kind) {
    switch (kind) {
        case kOfferHappy: return "special Happy Offer";
        case kOfferStarter: return "special Starter Offer";
        // In practice this is the purchase-cancel offer, since buyAction returns for the Facebook
        // and free-coin kinds before asking for a name.
        default: return "special Cancel Offer";
    }
}

std::string countdownText(int seconds) {
    char text[32];
    // For example, 3725 seconds gives 3725 / 3600 = 1, 125 / 60 = 2 and 3725 % 60 = 5, shown as
    // "01:02:05".
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds % 3600 / 60, seconds % 60);
    return text;
}

}  // namespace

SpecialOfferLayer* SpecialOfferLayer::create(kOfferKind kind, int value) {
    // Checked before an object is made, so callers must be ready for null.
    if (!designOf(kind)) {
        engine::log("SpecialOfferLayer: no offer of kind %d", static_cast<int>(kind));
        return nullptr;
    }
    return createObject<SpecialOfferLayer>(kind, value);
}

bool SpecialOfferLayer::init(kOfferKind k, int value) {
    if (!designOf(k) || !Layer::init()) return false;
    kind = k;
    // Without game data the player counts as having spent nothing.
    const double spent = _cData ? _cData->totalMoneySpent : 0;
    // A tiered kind ignores the value passed in. For Facebook the value is kept as it is, because
    // it is handed to the login call and is not a table row; for the rest a value outside the
    // table falls back to row 0.
    if (tiered(kind)) packIndex = offerPackRow(spent);
    else if (kind == kOfferFacebookLogin) packIndex = value;
    else packIndex = value >= 0 && value < kOfferRowsPerKind ? value : 0;
    instance = this;
    // The callbacks capture this and the address of purchaseNumber, so the registration must be
    // cleared before the object dies. The first callback shows the new balance and closes, the
    // second just closes.
    LStoreManager::setScreen(PurchaseScreen::SpecialOffer, this,
                             ownPurchaseCalls(&purchaseNumber, [this] { purchasedItems(); },
                                              [this] { closeAction(nullptr); }));
    build();
    return true;
}

// Repeats the clean-up of onExit for a popup that is destroyed without having left a scene.
SpecialOfferLayer::~SpecialOfferLayer() { forgetScreens(); }

void SpecialOfferLayer::onExit() {
    forgetScreens();
    Layer::onExit();
}

void SpecialOfferLayer::forgetScreens() {
    // The comparison matters when a second popup has opened meanwhile: the older one leaving must
    // not erase the newer one's pointer.
    if (instance == this) instance = nullptr;
    LStoreManager::clearScreen(PurchaseScreen::SpecialOffer, this);
}

SpecialOfferLayer* SpecialOfferLayer::getInstance() { return instance; }

// The table row to read. Facebook always reads row 0, because its packIndex is an unchecked login
// argument that could lie outside the table.
int SpecialOfferLayer::row() const { return kind == kOfferFacebookLogin ? 0 : packIndex; }

// ---- building -------------------------------------------------------------------------------------

void SpecialOfferLayer::build() {
    const Design& design = *designOf(kind);
    const int r = row();
    const iapPack& pack = offerPacks[kind][r];
    // Designs hold three pictures, so a row above 2 reuses the last: row 3 would show picture 2
    // while its credits and price still come from row 3.
    const int shown = tiered(kind) ? std::min(r, 2) : 0;  // the row's pictures

    addBackdrop(this);
    popup = addBackground(this, "special_offer/special_back.png");
    if (tiered(kind)) addPicture(popup, "vip_offer/secure_payment.png", Vec2(340, 60), 1)->setScale(1.5f);
    addText(popup, design.title, 30, Vec2(568, 590), kTitleColour);

    if (design.pad) addPicture(popup, design.pad, design.padAt);
    if (design.figure) addPicture(popup, design.figure, kFigureAt);
    addPicture(popup, design.coins[shown], design.coinsAt[shown]);
    if (design.badges[shown]) {
        Sprite* badge = addPicture(popup, "special_offer/green_circle.png", design.badgeAt);
        // The text is a child of the badge, so its position is measured from the badge's own
        // corner and half the size centres it.
        const Size b = badge->getContentSize();
        addText(badge, design.badges[shown], 30, Vec2(b.width / 2, b.height / 2));
    }
    addText(popup, design.description, design.descriptionSize, design.descriptionAt, kWhite, design.descriptionAnchor);
    for (const Line& line : design.lines)
        if (line.text) addText(popup, line.text, design.lineSize, line.at, kWhite, kMiddleLeft);

    const std::string credits = numberWithCommas(pack.credits);
    switch (kind) {
        case kOfferHappy: {
            Sprite* panel = addPicture(popup, "special_offer/time_panel.png", Vec2(568, 180));
            const Size p = panel->getContentSize();
            // Starts empty and gets its first text from countTimer one second after opening.
            timerLabel = addText(panel, "", 30, Vec2(p.width / 2, p.height / 2), kYellow);
            addText(popup, "COINS", 25, Vec2(670, 335), kYellow, kMiddleRight);
            addText(popup, credits, 45, Vec2(670, 375), kYellow, kMiddleRight);
            break;
        }
        case kOfferStarter:
            addText(popup, "COINS", 25, Vec2(645, 320), kYellow, kMiddleRight);
            addText(popup, credits, 45, Vec2(645, 360), kYellow, kMiddleRight);
            break;
        case kOfferPurchaseCancel: {
            addText(popup, "COINS", 25, Vec2(520, 333), kYellow);
            addText(popup, credits, 45, Vec2(520, 373), kYellow);
            addText(popup, "+", 32, Vec2(520, 303));
            Sprite* points = addPicture(popup, "special_offer/vip_points.png", Vec2(520, 243));
            const Size p = points->getContentSize();
            addText(points, numberWithCommas(kPurchaseCancelVipPoints), 32, Vec2(0.62f * p.width, 0.68f * p.height), kYellow);
            addText(points, "VIP POINTS", 16, Vec2(0.62f * p.width, 0.38f * p.height), kYellow);
            break;
        }
        case kOfferFreeBank:
            addText(popup, credits, 50, Vec2(420, 321), kYellow, kMiddleLeft);
            addText(popup, "CREDITS", 30, Vec2(420, 270), kYellow, kMiddleLeft);
            break;
        // Facebook lands here: its amount is written on the button below instead.
        default:
            break;
    }

    buttonMenu = Menu::create();
    // With the menu at the origin, the button positions below are coordinates on the background.
    buttonMenu->setPosition(Vec2::ZERO);
    popup->addChild(buttonMenu, 2);
    closeButton = imageButton("special_offer/close_normal.png", "special_offer/close_pressed.png",
                              [this](Ref* s) { closeAction(s); });
    closeButton->setPosition(Vec2(948, 560));
    // The free-coin popup hides its close button, so the player leaves it through COLLECT.
    closeButton->setVisible(kind != kOfferFreeBank);
    buttonMenu->addChild(closeButton);
    if (kind == kOfferFacebookLogin) {
        buyButton = imageButton("special_offer/facebook_btn.png", "special_offer/facebook_btn.png",
                                [this](Ref* s) { buyAction(s); });
        // The price column of the Facebook row is shown as a plain number with commas, without a
        // dollar sign.
        addText(buyButton, numberWithCommas(pack.price), 35, Vec2(347, 44));
    } else {
        buyButton = imageButton("special_offer/button_price_norm.png", "special_offer/button_price_pressed.png",
                                [this](Ref* s) { buyAction(s); });
        if (kind == kOfferFreeBank) {
            addText(buyButton, "COLLECT", 25, Vec2(85, 35));
        } else {
            char price[32];
            // Two decimals are forced, so a price of 5 reads "$ 5.00".
            std::snprintf(price, sizeof price, "$ %0.02f", pack.price);
            addText(buyButton, price, 35, Vec2(85, 35));
        }
    }
    buyButton->setPosition(Vec2(568, 15));
    buttonMenu->addChild(buyButton);

    if (kind == kOfferHappy) {
        const struct tm now = localTimeNow();
        if (_cData) _cData->localTime = now;
        // Seconds until 23:59:59 local time. At 22:30:15 that is 1 * 3600 + 29 * 60 + 44 = 5384,
        // and the first tick shows "01:29:43". The min keeps a leap second, where tm_sec is 60,
        // from giving -1 for the seconds part.
        secondsLeft = (23 - now.tm_hour) * 3600 + (59 - now.tm_min) * 60 + (59 - std::min(now.tm_sec, 59));
        schedule([this](float dt) { countTimer(dt); }, 1.0f, kCountdownKey);
    }
    // Done last, when all the pieces hang on popup, so that they move with it.
    CommonUtiles::animatePopup(popup);
}

void SpecialOfferLayer::countTimer(float) {
    secondsLeft -= 1;
    // Zero is still shown as "00:00:00"; the next tick stops the timer. The popup itself stays
    // open.
    if (secondsLeft < 0) {
        unschedule(kCountdownKey);
        return;
    }
    if (timerLabel) timerLabel->setString(countdownText(secondsLeft));
}

// ---- buttons --------------------------------------------------------------------------------------

void SpecialOfferLayer::buyAction(Ref*) {
    // Taps can still arrive while the popup is closing; they must not start a purchase or a login.
    if (closing) return;
    const iapPack& pack = offerPacks[kind][row()];
    switch (kind) {
        case kOfferFacebookLogin:
            // Leaves the popup open and doesn't touch purchaseNumber, so the button can be tapped
            // again.
            FacebookInterface::sharedInstance()->login(packIndex, "login");
            return;
        case kOfferFreeBank:
            collectFreeCoins();
            return;
        default:
            break;
    }
    // One purchase per opening.
    if (purchaseNumber != 0) return;
    MixPanel::sendIAPWindowOpen(buyWindowName(kind));
    PendingPurchase purchase = PendingPurchase::forPack(PurchaseScreen::SpecialOffer, row(), pack.productId,
                                                        pack.credits, pack.price, pack.productId);
    // The points travel in the purchase record, so they have to be set before startPurchase
    // receives it.
    if (kind == kOfferPurchaseCancel) purchase.vipPoints = kPurchaseCancelVipPoints;
    purchaseNumber = startPurchase(purchase);
    if (purchaseNumber == 0) return;  // nothing started: the button may be tapped again
    // Recorded once a purchase has started, so a tap that started nothing leaves the earlier
    // values.
    chosenCredits = pack.credits;
    chosenPrice = pack.price;
}

void SpecialOfferLayer::collectFreeCoins() {
    // Without game data there is nowhere to put the coins, so the tap does nothing and the popup
    // stays.
    if (!_cData) return;
    GameData& d = *_cData;
    // Once per player: a second popup, or a second tap, gives nothing more.
    if (!d.euCollect) {
        // The flag and the credits both change before saveUserInfo, so the save comes after the
        // whole grant and not between its two halves.
        d.euCollect = true;
        addCredit(offerPacks[kOfferFreeBank][row()].credits, kCreditAddFromOfferGift, 0);
        saveUserInfo();
    }
    if (WorldLayer* lobby = WorldLayer::getInstance()) lobby->updateCredits();
    // Reached even when the gift was collected before, so the popup still closes and moves on to
    // the machine. This is the one call that passes true.
    closePopup(true);
}

void SpecialOfferLayer::purchasedItems() {
    // A popup already on its way out leaves the balance display alone.
    if (closing) return;
    showCredits();
    closePopup(false);
}

void SpecialOfferLayer::closeAction(Ref*) { closePopup(false); }

void SpecialOfferLayer::closePopup(bool enterMachine) {
    if (closing) return;
    // Set before the animation and the callbacks, so a second tap or a late purchase answer can't
    // run the ending twice.
    closing = true;
    unschedule(kCountdownKey);
    // The purchase handling no longer tells a popup on its way out; a late success is granted
    // through its record all the same.
    LStoreManager::clearScreen(PurchaseScreen::SpecialOffer, this);
    // Captures by value because closeThen may run it after this method has returned.
    auto end = [this, enterMachine] {
        // The owner's handler or the removal below may drop the last reference, yet kind and
        // locationIndex are read afterwards; the release at the end pairs with this.
        retain();
        // The owner is told while the popup still has its parent, before the removal.
        if (owner) owner->onAction(this, kActionClose, nullptr);
        removeFromParentAndCleanup(true);
        if (kind == kOfferHappy) {
            if (WorldLayer* lobby = WorldLayer::getInstance()) lobby->checkDate();
        }
        if (enterMachine) {
            // Stored before the splash scene is created, so the machine's index is in place when
            // that scene starts up.
            if (_cData) _cData->sneakPreviewMode = locationIndex;
            Director::getInstance()->replaceScene(
                TransitionCrossFade::create(0.5f, SplashScene::scene(kSplashToMachine, true)));
            AdsManager::registerChannel();
        }
        release();
    };
    closeThen(this, popup, end);
}
