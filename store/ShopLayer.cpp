/*
 * Shows the shop popup in one of several layouts (scratch packs, coin rows, themed panels, starter
 * offer) and takes a purchase from the tap to the store's answer. init picks the layout and
 * registers callbacks with LStoreManager; the build methods add buttons whose tags tell buyAction
 * which pack was tapped. buyAction remembers the number of the purchase it started, and
 * onPurchased and onFailed react only to that number. A bought scratch pack leaves the popup open,
 * while other purchases and failures close it. All closing runs through closePopup, which may put
 * a special offer in the popup's place.
 */
#include "store/ShopLayer.h"

#include <cstdio>
#include <string>

#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/Rules.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/AnimationCache.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "state/GameData.h"
#include "state/WeekdayEvents.h"
#include "store/AdsManager.h"
#include "store/LStoreManager.h"
#include "store/OfferPopup.h"
#include "store/SpecialOfferLayer.h"

using namespace engine;

// The popup set up last, held without a reference. It is cleared on exit and on destruction, but
// only by the popup it points to, so an older one going away does not wipe out a newer one.
ShopLayer* ShopLayer::instance = nullptr;

namespace {

constexpr const char* kSheet = "Shop.plist";
constexpr const char* kSheetTexture = "Shop.png";
constexpr const char* kFont = "fonts/ebrimabd.ttf";
constexpr const char* kBuySound = "sound/shop-tap-buy.mp3";
constexpr int kGlowFrames = 22;
constexpr int kCancelOfferZOrder = 100;

const Color4B kTitleRed{190, 0, 30, 255};
const Color4B kGold{255, 192, 0, 255};
const Color4B kDarkGreen{15, 77, 1, 255};
const Color4B kWhite{255, 255, 255, 255};
const Color4B kCardYellow{255, 193, 8, 255};
const Color4B kAcceptGreen{22, 137, 0, 255};

// The coin lists: six rows 62 points apart, their columns in the row sprite's own coordinates.
constexpr float kRowCentreX = 480;
// Row 0 is at 398 and row 5 at 398 - 62 * 5 = 88.
constexpr float kFirstRowY = 398;
constexpr float kRowStep = 62;
constexpr float kHeadsY = 459;
// Measured from the left edge of a row. Things placed on the background instead, such as the heads
// and the buy buttons, must add rowLeft.
constexpr float kBaseX = 96, kTotalX = 483, kBuyX = 643;
// Unlike the three columns above, this is already a background coordinate.
constexpr float kBonusX = 488;

// Dereferences without a check. init refuses to run without game data, and closePopup's callback
// tests the pointer again before it comes here.
GameData& data() { return *_cData; }

Label* text(Node* parent, const std::string& s, float size, const Vec2& at, const Color4B& colour = kWhite, int z = 2) {
    Label* label = Label::createWithTTF(s, kFont, size);
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    label->setTextColor(colour);
    label->setPosition(at);
    parent->addChild(label, z);
    return label;
}

Label* bitmapText(Node* parent, const char* font, const std::string& s, const Vec2& at, float scale) {
    Label* label = Label::createWithBMFont(font, s);
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    label->setScale(scale);
    label->setPosition(at);
    parent->addChild(label, 1);
    return label;
}

// The name must belong to a sheet that is already loaded, which is why init loads the shop's sheet
// before it builds anything.
Sprite* frame(Node* parent, const std::string& name, const Vec2& at, int z = 0) {
    Sprite* s = Sprite::createWithSpriteFrameName(name);
    s->setPosition(at);
    parent->addChild(s, z);
    return s;
}

Vec2 middleOf(const Node* node) {
    const Size s = node->getContentSize();
    return Vec2(s.width / 2, s.height / 2);
}

// Two decimals are forced: 4.99 gives "$4.99" and 20 gives "$20.00".
std::string dollars(double price) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%0.02f", "$", price);
    return buf;
}

// 50 gives "+50%".
std::string percent(int value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "+%d%s", value, "%");
    return buf;
}

// A button whose normal and pressed pictures are two frames.
MenuItemSprite* frameButton(const char* normal, const char* pressed, const MenuCallback& callback) {
    return MenuItemSprite::create(Sprite::createWithSpriteFrameName(normal), Sprite::createWithSpriteFrameName(pressed),
                                  callback);
}

// The two 22-frame glows of the sale rows, registered by name.
void addGlowAnimations() {
    // Needs the shop's sheet loaded, since the frames are looked up by name: the first pattern
    // with i = 1 gives "shop/R_glow0001.png".
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    const char* const patterns[2] = {"shop/R_glow%04d.png", "shop/L_glow%04d.png"};
    for (int a = 0; a < 2; ++a) {
        Animation* animation = Animation::create();
        for (int i = 1; i <= kGlowFrames; ++i) {
            char name[40];
            std::snprintf(name, sizeof name, patterns[a], i);
            animation->addSpriteFrame(frames->getSpriteFrameByName(name));
        }
        // 22 frames at 1/22 s each make one round last a second.
        animation->setDelayPerUnit(1.0f / kGlowFrames);
        AnimationCache::getInstance()->addAnimation(animation, ShopLayer::kGlowAnimations[a]);
    }
}


}  // namespace

ShopLayer* ShopLayer::create(NewShopType kind, int argument) { return createObject<ShopLayer>(kind, argument); }

ShopLayer* ShopLayer::getInstance() { return instance; }

// Returns false before instance is set, so a popup that failed here is never handed out by
// getInstance. Within the method the order matters: sheet, glow animations, background, payer flag
// and pack menu all have to exist before the layout is built.
bool ShopLayer::init(NewShopType shopKind, int shopArgument) {
    if (_cData == nullptr || !Layer::init()) return false;
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet, kSheetTexture);
    addGlowAnimations();

    kind = shopKindFor(shopKind);
    argument = shopArgument;
    instance = this;

    offerpopup::addBackdrop(this);  // the dark window that takes the touches behind the popup

    if (kind == kNewShopScratch) {
        background = Sprite::createWithSpriteFrameName("shop_back.png");
        background->setScale(fScaleN);
        Sprite* effect = frame(background, "shop_effect.png", middleOf(background), -1);
        effect->runAction(RepeatForever::create(Sequence::create(FadeTo::create(1.0f, 100), FadeTo::create(1.5f, 255), nullptr)));
    } else {
        background = Sprite::createWithSpriteFrameName("shop/shop_frame.png");
        const float width = background->getContentSize().width;
        // Fits the frame to the screen's width: a frame 960 wide on a screen 1920 wide is scaled
        // by 2. A width of 0 falls back to 1 instead of dividing by it.
        background->setScale(width > 0 ? winSize.width / width : 1.0f);
    }
    background->setPosition(Vec2(winSize.width / 2, winSize.height / 2));
    addChild(background, 1);

    // Taken once and kept, so buyAction looks a pack up with the same payer flag that the rows
    // were drawn with, even if the money spent changes while the popup is open.
    isPayer = shopPayerFlag(data().totalMoneySpent) != 0;

    Menu* packMenu = Menu::create();
    packMenu->setPosition(Vec2::ZERO);
    // Tag 1 is how addPackButton and buildStarter find this menu again, so it has to be attached
    // before the switch below.
    background->addChild(packMenu, 5, 1);
    // The default covers the coin lists: the ordinary shop, both sales and the VIP store.
    switch (kind) {
        case kNewShopScratch: buildScratchPacks(); break;
        case kNewShopThemed: buildThemed(); break;
        case kNewShopStarter: buildStarter(); break;
        default: buildCoinRows(); break;
    }

    auto* close = frameButton("shop/shop_close_normal.png", "shop/shop_close_press.png", [this](Ref* s) { closeAction(s); });
    close->setPosition(kind == kNewShopScratch ? Vec2(761, 541) : Vec2(930, 577));
    closeButton = close;
    Menu* closeMenu = Menu::create(close, nullptr);
    closeMenu->setPosition(Vec2::ZERO);
    background->addChild(closeMenu, 6);

    // The purchase handling tells this popup of its own purchase.
    LStoreManager::setScreen(PurchaseScreen::Shop, this,
                             {[this](const PendingPurchase& p) { onPurchased(p); },
                              [this](const PendingPurchase& p) { onFailed(p); }});

    CommonUtiles::animatePopup(background, 0);
    return true;
}

// Repeats part of onExit for a popup that is destroyed without ever having been on screen. The
// callbacks given to LStoreManager capture this, so they must not outlive it.
ShopLayer::~ShopLayer() {
    if (instance == this) instance = nullptr;
    LStoreManager::clearScreen(PurchaseScreen::Shop, this);
}

// Detaches the popup from the store as soon as it leaves the screen, even if someone still holds a
// reference to it, and drops the sheet and the glow animations that init registered.
void ShopLayer::onExit() {
    Layer::onExit();
    if (instance == this) instance = nullptr;
    LStoreManager::clearScreen(PurchaseScreen::Shop, this);
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSheet);
    for (const char* name : kGlowAnimations) AnimationCache::getInstance()->removeAnimation(name);
}

// ---- content ---------------------------------------------------------------------------------------

MenuItem* ShopLayer::addPackButton(MenuItem* button, int tag) {
    button->setTag(tag);
    background->getChildByTag(1)->addChild(button);
    packButtons.push_back(button);
    return button;
}

// Here the tag comes from the table and is passed to buyIAP as it stands; in the other layouts it
// is a row number that shopPackFor turns into a pack.
void ShopLayer::buildScratchPacks() {
    const Size size = background->getContentSize();
    Label* title = Label::createWithTTF("GET MORE SCRATCHERS", kFont, 35);
    title->enableShadow(Color4B(0, 0, 0, 255), Size(2, -2));
    title->setAnchorPoint(Vec2(0.5f, 0.5f));
    title->setScale(0.8f);
    title->setPosition(Vec2(size.width * 0.5f, size.height * 0.9f));
    background->addChild(title, 2);

    const float columns[3] = {0.2f, 0.5f, 0.8f};
    for (int i = 0; i < 3; ++i) {
        const ShopScratchPack& pack = shopScratchPacks[i];
        auto* card = MenuItemSprite::create(Sprite::create(pack.card), Sprite::create(pack.card),
                                            [this](Ref* s) { buyAction(s); });
        card->setPosition(Vec2(size.width * columns[i], size.height * 0.45f));
        bitmapText(card, "fonts/Gold.fnt", pack.count, Vec2(115, 90), 0.7f);
        bitmapText(card, "fonts/RewardsBig.fnt", pack.freeCards, Vec2(115, 52), 0.6f);
        bitmapText(card, "fonts/GreenGradient.fnt", pack.price, Vec2(115, 25), 0.4f);
        addPackButton(card, pack.tag);
    }
}

// Draws the six-row list for all coin kinds. The payer flag selects a half of the twelve-entry
// tables: row 2 is entry 2 for a non-payer and 1 * 6 + 2 = 8 for a payer. The VIP tables are
// indexed by the row alone.
void ShopLayer::buildCoinRows() {
    const int payer = isPayer ? 1 : 0;
    const int vipLevel = data().vipLevel;
    const bool sale = kind == kNewShopSale || kind == kNewShopTripleSale;
    const bool vip = kind == kNewShopVip;
    // The sprite made here is only measured. Its half width, taken from the rows' centre, gives
    // the left edge that the column offsets count from.
    const float rowLeft = kRowCentreX - Sprite::createWithSpriteFrameName("shop/ram_back.png")->getContentSize().width / 2;

    frame(background, "shop/shop_credit_bg.png", middleOf(background), -1);
    const char* title = kind == kNewShopSale ? "2X CREDITS SALE!" : kind == kNewShopTripleSale ? "3X CREDITS SALE!" : "BUY CREDITS";
    text(background, title, 40, Vec2(566, 577), kTitleRed);
    if (vip) {
        char level[48];
        // Comes from the player's level and not from vipLevel: levels 0..9 show 1, and level 37
        // shows 37 / 10 + 1 = 4.
        std::snprintf(level, sizeof level, "VIP STORE LEVEL %d", data().level / 10 + 1);
        text(background, level, 25, Vec2(566, 537), kTitleRed);
    }

    frame(background, sale ? "shop/green1.png" : "shop/green.png", Vec2(kBonusX, 282), 1);
    text(background, "BONUS", 20, Vec2(kBonusX, kHeadsY));
    frame(background, sale ? "shop/stick2.png" : "shop/stick.png", Vec2(kRowCentreX, 430), 1);
    if (sale) {
        Sprite* badge = frame(background, "shop/green2.png", Vec2(850, 500), 3);
        const Vec2 mid = middleOf(badge);
        text(badge, "BONUS", 18, mid + Vec2(0, 14));
        char times[16];
        std::snprintf(times, sizeof times, "%d%s", kind == kNewShopSale ? 2 : 3, "X");
        text(badge, times, 30, mid - Vec2(0, 12));
    }
    text(background, "BASE CREDITS", 20, Vec2(rowLeft + kBaseX, kHeadsY));
    text(background, "TOTAL CREDITS", 20, Vec2(rowLeft + kTotalX, kHeadsY), kGold);
    text(background, "BUY", 20, Vec2(rowLeft + kBuyX, kHeadsY));

    for (int row = 0; row < 6; ++row) {
        const float y = kFirstRowY - kRowStep * row;
        Sprite* rowSprite = frame(background, "shop/ram_back.png", Vec2(kRowCentreX, y), 1);
        const float mid = rowSprite->getContentSize().height / 2;
        // In a sale the rule function decides by kind, payer and row; otherwise the first three
        // rows stand out, and none in the VIP store.
        const bool highlighted = sale ? shopRowHighlighted(kind, payer, row) : (!vip && row < 3);
        if (highlighted) frame(rowSprite, "shop/ram.png", middleOf(rowSprite), 0);
        if (sale && highlighted) {
            // Starts as a still frame, which remains if the animation is not found. Even rows play
            // the first glow and odd rows the second.
            Sprite* glow = frame(rowSprite, "shop/L_glow0001.png", middleOf(rowSprite), 3);
            if (Animation* a = AnimationCache::getInstance()->getAnimation(kGlowAnimations[row % 2]))
                glow->runAction(RepeatForever::create(Animate::create(a)));
        }
        const Color4B colour = !sale && !vip && row < 3 ? kDarkGreen : kWhite;
        const double base = vip ? shopVipBaseCredits[row] : shopBaseCredits[shopCreditsIndex[payer * 6 + row]];
        text(rowSprite, numberWithCommas(base), 22, Vec2(kBaseX, mid), colour);
        // buyAction calls shopPackFor again with the tapped row, so the total and the price drawn
        // here must come from the same call and not from a separate table.
        const ShopPack pack = shopPackFor(kind, argument, row, payer, vipLevel);
        text(rowSprite, numberWithCommas(pack.credits), 22, Vec2(kTotalX, mid), colour);
        // Put on the background at z-order 4, because the bonus column's strip runs down the
        // background and the number has to lie above both strip and row.
        text(background, percent(vip ? shopVipExtra[row] : shopExtra[payer * 6 + row]), 20, Vec2(kBonusX, y), kWhite, 4);

        auto* buy = frameButton("shop/price.png", "shop/price.png", [this](Ref* s) { buyAction(s); });
        buy->setPosition(Vec2(rowLeft + kBuyX, y));
        text(buy, dollars(pack.price), 20, middleOf(buy));
        addPackButton(buy, row);
    }
}

void ShopLayer::buildThemed() {
    const int payer = isPayer ? 1 : 0;
    char name[48];
    // C++ keeps the sign of a remainder, so 4 is added before the second one: -1 becomes 3 and 5
    // becomes 1. The picture number therefore stays within 0..3 for any argument.
    std::snprintf(name, sizeof name, "shop/shop_%d_bg.png", ((argument % 4) + 4) % 4);
    frame(background, name, middleOf(background), -1);
    text(background, shopThemedTitle(argument), 25, Vec2(566, 577), kTitleRed);

    for (int p = 0; p < 3; ++p) {
        std::snprintf(name, sizeof name, "shop/themed_sale_panel%d.png", p + 1);
        Sprite* panel = frame(background, name, Vec2(240.0f + 240.0f * p, 300), 1);
        const Size s = panel->getContentSize();
        const Vec2 chestAt(s.width / 2, s.height * 0.62f);
        frame(panel, "shop/themed_sale_shadow.png", Vec2(s.width / 2, s.height * 0.45f), 0);
        frame(panel, "shop/chest.png", chestAt, 2);
        for (const char* file : {"Particles/Background_stars.plist", "Particles/Chest_glow.plist"}) {
            if (ParticleSystemQuad* ps = makeParticle(file)) {
                // "Particles/" has ten characters, so file[10] is the first letter of the file's
                // own name: 'B' for the stars, which go to the panel's middle, and 'C' for the
                // glow, which goes to the chest. Renaming or moving these files affects this test.
                ps->setPosition(file[10] == 'B' ? middleOf(panel) : chestAt);
                panel->addChild(ps, 1);
                // The panel holds its own reference after addChild, so the one that came with
                // makeParticle is given up here.
                ps->release();
            }
        }
        const ShopPack pack = shopPackFor(kind, argument, p, payer, data().vipLevel);
        text(panel, numberWithCommas(pack.credits), 26, Vec2(s.width / 2, s.height * 0.32f), kGold, 3);
        text(panel, "CREDITS", 18, Vec2(s.width / 2, s.height * 0.24f), kWhite, 3);
        text(panel, percent(shopThemedPercent[p]), 24, Vec2(s.width * 0.8f, s.height * 0.9f), kWhite, 3);

        auto* buy = frameButton("shop/price.png", "shop/price.png", [this](Ref* sender) { buyAction(sender); });
        // The button belongs to the background's menu and not to the panel, so its place is worked
        // out from the panel's position: 10 points above the lower edge.
        buy->setPosition(panel->getPosition() - Vec2(0, s.height * 0.5f - 10));
        text(buy, dollars(pack.price), 20, middleOf(buy));
        addPackButton(buy, p);
    }
}

// Offers a single pack, row 0. Argument 1 words it as a daily amount over 30 days; other values
// word it as one sum.
void ShopLayer::buildStarter() {
    const bool card = argument == 1;
    const ShopPack pack = shopPackFor(kind, argument, 0, isPayer ? 1 : 0, data().vipLevel);
    frame(background, "shop/shop_starter_bg.png", middleOf(background), -1);
    text(background, "STARTER OFFER", 40, Vec2(566, 577), kTitleRed);
    Sprite* badge = frame(background, "shop/starter_green.png", Vec2(250, 420), 2);
    text(badge, "50%\nOFF!", 30, middleOf(badge));
    frame(background, "shop/starter_gold.png", Vec2(250, 300), 1);
    Sprite* strip = frame(background, "shop/starter_strip.png", Vec2(560, 230), 1);
    text(strip, "LIMIT ONE PER CUSTOMER", 20, middleOf(strip));
    frame(background, "shop/starter_strip2.png", Vec2(560, 480), 1);

    char line[64];
    // Both formats take exactly one string, so the same argument serves either.
    std::snprintf(line, sizeof line, card ? "GET %s CREDITS PER DAY" : "GET %s CREDITS", numberWithCommas(pack.credits).c_str());
    text(background, line, 30, Vec2(580, 410), kWhite, 3);
    if (card) text(background, "FOR 30 DAYS", 26, Vec2(580, 365), kCardYellow, 3);
    text(background, dollars(pack.price), 30, Vec2(580, 310), kGold, 3);

    Menu* menu = static_cast<Menu*>(background->getChildByTag(1));
    auto* noThanks = frameButton("shop/starter_no_normal.png", "shop/starter_no_press.png", [this](Ref* s) { closeAction(s); });
    noThanks->setPosition(Vec2(340, 120));
    text(noThanks, "NO THANKS", 22, middleOf(noThanks));
    // Added to the menu directly and not through addPackButton, so it is not locked with the pack
    // buttons and its tag is never read as a pack.
    menu->addChild(noThanks);
    auto* accept = frameButton("shop/starter_accept_normal.png", "shop/starter_accept_press.png",
                               [this](Ref* s) { buyAction(s); });
    accept->setPosition(Vec2(620, 120));
    text(accept, argument != 0 ? "YES" : "ACCEPT", 26, middleOf(accept), kAcceptGreen);
    addPackButton(accept, 0);
}

// ---- buying ----------------------------------------------------------------------------------------

void ShopLayer::setPackButtonsEnabled(bool enabled) {
    for (MenuItem* button : packButtons) button->setEnabled(enabled);
}

// Starts one purchase and notes its number. The store may answer before the buy call returns, so
// _starting marks that span and _answered records that the answer has already been dealt with.
void ShopLayer::buyAction(Ref* button) {
    auto* item = dynamic_cast<MenuItem*>(button);
    // One purchase at a time; none once the popup closes.
    if (item == nullptr || closing || purchaseNumber != 0 || _starting) return;
    // A row number, or for scratch packs the table's tag. It is read before the call because the
    // pack and the product are chosen from it.
    selectedPack = item->getTag();
    LStoreManager* manager = LStoreManager::sharedInstance();
    bool started = false;
    _starting = true;
    if (kind == kNewShopScratch) {
        playEffect(kBuySound);
        // Locked before the call, not after it: an immediate answer unlocks the buttons in
        // purchasedScratchers, and locking them later would undo that.
        setPackButtonsEnabled(false);
        started = AdsManager::buyIAP(selectedPack, PurchaseScreen::Shop);
    } else {
        const ShopPack pack = shopPackFor(kind, argument, selectedPack, isPayer ? 1 : 0, data().vipLevel);
        // An invalid pack starts nothing, so started stays false and the buttons remain usable. A
        // positive product number means a fixed product; anything else is bought by its id, with
        // credits and price sent along.
        if (pack.valid) {
            setPackButtonsEnabled(false);
            started = pack.productNumber > 0
                          ? AdsManager::buyIAP(pack.productNumber, PurchaseScreen::Shop)
                          : AdsManager::buySaledItem(PendingPurchase::forPack(PurchaseScreen::Shop, selectedPack,
                                                                              pack.productId, pack.credits, pack.price));
        }
    }
    // Suppose purchase 7 is answered at once: onPurchased has already run, and storing 7 now would
    // leave the popup waiting for an answer that has come, with the guard above refusing each
    // later tap. _answered prevents that.
    _starting = false;
    // The answer may have come while the purchase was asked for.
    if (started && !closing && purchaseNumber == 0 && !_answered) purchaseNumber = manager->lastStarted();
    // Reset for the next purchase, which can follow in the scratch shop because it stays open.
    _answered = false;
    // Nothing was started, so no answer will come to unlock the buttons. A popup that is already
    // closing keeps them locked.
    if (!started && !closing) setPackButtonsEnabled(true);
}

// Number 0 is turned away first, because purchaseNumber is also 0 while nothing is pending and the
// two would match. During the buy call the number is not stored yet, so the manager's latest one
// is compared instead.
bool ShopLayer::isOwnPurchase(const PendingPurchase& purchase) const {
    if (purchase.number == 0) return false;
    if (purchase.number == purchaseNumber) return true;
    return _starting && purchase.number == LStoreManager::sharedInstance()->lastStarted();
}

// The number is cleared before the reaction, so the scratch shop is ready for another purchase
// when its buttons come back.
void ShopLayer::onPurchased(const PendingPurchase& purchase) {
    if (closing || !isOwnPurchase(purchase)) return;
    purchaseNumber = 0;
    if (_starting) _answered = true;
    if (kind == kNewShopScratch) purchasedScratchers();
    else purchasedItems();
}

// A failed purchase closes the popup in every layout, and by way of closeAction, so the cancel
// offer may follow just as after a tap on the close button.
void ShopLayer::onFailed(const PendingPurchase& purchase) {
    if (closing || !isOwnPurchase(purchase)) return;
    purchaseNumber = 0;
    if (_starting) _answered = true;
    closeAction(nullptr);
}

// The scratch shop stays open, and the buttons that buyAction locked are released for another
// purchase.
void ShopLayer::purchasedScratchers() {
    if (closing) return;
    setPackButtonsEnabled(true);
}

// Passes false to closePopup, so a player who has just bought is not shown the cancel offer.
void ShopLayer::purchasedItems() {
    if (closing) return;
    offerpopup::showCredits();  // the new balance
    closePopup(false);
}

// ---- closing ---------------------------------------------------------------------------------------

void ShopLayer::closeAction(Ref*) {
    if (closing) return;
    closePopup(true);
}

// Expects the caller to have checked closing, as closeAction and purchasedItems do. Setting it
// first makes later taps and store answers fall through while the animation runs.
void ShopLayer::closePopup(bool cancelOffer) {
    closing = true;
    setPackButtonsEnabled(false);
    if (closeButton) closeButton->setEnabled(false);
    CommonUtiles::animatePopupClose(background, 0, CallFunc::create([this, cancelOffer] {
        // Keeps the popup alive through the delegate's reaction and its own removal; without it
        // the steps after either could use a destroyed object.
        retain();
        if (delegate) delegate->onAction(this, resultCode, nullptr);
        // Read after the delegate has been told, because the delegate may have taken the popup off
        // its parent; the offer is then skipped.
        Node* parent = getParent();
        if (cancelOffer && parent && _cData) {
            // The weekday used by the rule below is read from localTime, so that has to be
            // refreshed first.
            updateLocalTime();
            const GameData& d = data();
            if (shopClosingOpensCancelOffer(kind, d.localTime.tm_wday, d.saturdaySlot, d.sundaySlot))
                if (SpecialOfferLayer* offer = SpecialOfferLayer::create(kOfferPurchaseCancel, 0))
                    parent->addChild(offer, kCancelOfferZOrder);
        }
        // The offer was attached to the parent and not to this popup, so it stays on screen when
        // the popup goes.
        removeFromParentAndCleanup(true);
        release();
    }));
}
