/*
 * Runs the gift game as one layer class with four faces, chosen by the type given to init. The
 * how-to and congratulations faces only report a button to the owner. On the pick face a tapped
 * box fixes the prize, which either ends the face directly or first runs a scratch or wheel game
 * as a child that reports back through onAction. The winner face pays and shows the amount, using
 * the global giftMultiplier that the pick face wrote, so the pick must come before it. The flags
 * tapped, finishing, leaving and reported keep repeated taps and late callbacks from acting twice.
 */
#include "daily/GiftUILayer.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "catalogue/AssetAccess.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/Rules.h"
#include "catalogue/Tables.h"
#include "daily/ScratchLayer.h"
#include "daily/WheelLayer.h"
#include "engine/Actions.h"
#include "engine/AudioEngine.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "slot/features/CoinRain.h"
#include "state/CreditLedger.h"
#include "state/GameData.h"
#include "store/OfferPopup.h"

using namespace engine;

// Box centres as fractions of the card's size: three boxes in the upper row, four in the lower.
const float gift_positions[kGiftBoxes][2] = {{0.27f, 0.62f}, {0.5f, 0.62f},  {0.73f, 0.62f}, {0.16f, 0.25f},
                                             {0.39f, 0.25f}, {0.61f, 0.25f}, {0.84f, 0.25f}};
// The next three tables are read with the same prize index and must keep the same order. Index 6,
// for example, has probability 0.036, kind 1 and multiplier 25. The probabilities add up to 1.
const double gift_probs[kGiftPrizes] = {0.2,   0.2,   0.125, 0.119, 0.059, 0.048, 0.036, 0.024,
                                        0.036, 0.033, 0.03,  0.026, 0.023, 0.02,  0.014, 0.007};
// Kind 0 is a plain multiplier, 1 leads to the scratch card and 2 to the wheel; rewardItem and
// createItemAtIdx both branch on it.
const double gift_kinds[kGiftPrizes] = {0, 0, 0, 1, 2, 0, 1, 0, 0, 2, 0, 0, 2, 0, 1, 2};
const double gift_rewards[kGiftPrizes] = {6, 10, 13, 16, 19, 22, 25, 30, 12, 20, 25, 35, 50, 65, 75, 100};
// Outlives the layers: rewardItem sets it on the pick face, and a separately created winner face
// computes its win from it.
int giftMultiplier = 0;

namespace {

constexpr const char* kFont = "fonts/arial-black.ttf";
constexpr Color4B kGold{255, 224, 3, 255};
constexpr int kBoxBottomTag = 0;
constexpr int kBoxRibbonTag = 1;

// Without game data the bet counts as 0, so every amount derived from it is 0 too.
int selectedBet() { return _cData ? _cData->selectedBet : 0; }

Vec2 at(const Size& s, float fx, float fy) { return Vec2(fx * s.width, fy * s.height); }

// A button of two pictures with a text centred on it.
MenuItemImage* captionButton(const char* normal, const char* pressed, const char* caption, const MenuCallback& callback) {
    MenuItemImage* item = MenuItemImage::create(normal, pressed, callback);
    if (caption) {
        Label* label = Label::createWithTTF(caption, kFont, 30);
        const Size s = item->getContentSize();
        label->setPosition(Vec2(s.width / 2, s.height / 2));
        item->addChild(label);
    }
    return item;
}

Label* goldLabel(Node* parent, const std::string& text, float size, const Vec2& fraction) {
    Label* label = Label::createWithTTF(text, kFont, size);
    label->setTextColor(kGold);
    label->setPosition(at(parent->getContentSize(), fraction.x, fraction.y));
    parent->addChild(label);
    return label;
}

// Squash and stretch: one 0.15 s step and twenty-one of 0.05 s, within the bounds, ending at 1.
Sequence* bounce(double delay, float lowX, float highX, float lowY, float highY) {
    std::vector<FiniteTimeAction*> steps;
    steps.push_back(DelayTime::create(static_cast<float>(delay)));
    for (int i = 0; i < 22; ++i) {
        const float t = static_cast<float>(i + 1) / 22.0f;
        // Two full sine waves whose height shrinks to zero by the last step. Width and height move
        // in opposite directions: a positive swing widens and flattens, a negative one narrows and
        // stretches. With the box bottom's bounds, step i = 2 has a swing of about 0.85, giving a
        // width of about 1.13 and a height of about 0.96.
        const float swing = std::sin(t * 6.2831853f * 2) * (1.0f - t);
        const float sx = i == 21 ? 1.0f : 1.0f + swing * (swing > 0 ? highX - 1.0f : 1.0f - lowX);
        const float sy = i == 21 ? 1.0f : 1.0f - swing * (swing > 0 ? 1.0f - lowY : highY - 1.0f);
        steps.push_back(ScaleTo::create(i == 0 ? 0.15f : 0.05f, sx, sy));
    }
    return Sequence::create(steps);
}

// The ribbon's hops: 22 relative moves (the first over 0.15 s) that come back to where they began.
Sequence* hops(double delay) {
    std::vector<FiniteTimeAction*> steps;
    steps.push_back(DelayTime::create(static_cast<float>(delay)));
    static const float kUp[11] = {15.6f, 9.0f, 4.0f, -2.0f, -8.0f, -12.0f, -6.6f, 2.0f, 5.0f, 3.0f, -10.0f};
    for (int i = 0; i < 22; ++i) {
        // The second half replays the first backwards with the sign turned, so the moves cancel
        // out and endless repeats don't make the ribbon drift. The ribbon climbs to 28.6 after
        // three hops, is back at 0 after seven, and never goes below its start.
        const float dy = i < 11 ? kUp[i] : -kUp[21 - i];
        steps.push_back(MoveBy::create(i == 0 ? 0.15f : 0.05f, Vec2(0, dy)));
    }
    return Sequence::create(steps);
}

}  // namespace

// Walks the running sum until it passes r. For r = 0.5 the sums are 0.2, 0.4 and 0.525, so index 2
// is returned. The comparison is strict, so an r equal to a sum belongs to the next prize.
int giftPrizeFor(double r) {
    double sum = 0;
    for (int i = 0; i < kGiftPrizes; ++i) {
        sum += gift_probs[i];
        if (sum > r) return i;
    }
    // Reached when r is not below the total, which includes a total that rounding left slightly
    // under 1.
    return kGiftPrizes - 1;
}

// Both factors become double before the product, so a large bet cannot overflow int. A multiplier
// of 25 on a bet of 200 gives 5000.
double giftAmount(int multiplier, int bet) { return static_cast<double>(multiplier) * static_cast<double>(bet); }

GiftUILayer* GiftUILayer::createGiftUILayer(int type) { return createObject<GiftUILayer>(type); }

GiftUILayer::GiftUILayer() = default;

GiftUILayer::~GiftUILayer() = default;

// The face is built here, so whatever it reads, such as the bet, location and giftMultiplier, must
// be set before creation. The owner is cleared, so it has to be set afterwards. An unknown type
// leaves just the dimmed window.
bool GiftUILayer::init(int t) {
    if (!Layer::init()) return false;
    type = t;
    owner = nullptr;
    winSoundId = -1;
    chosenPrize = -1;
    Sprite* dim = Sprite::create("temno.png", Rect(0, 0, winSize.width, winSize.height));
    dim->setPosition(Vec2(winSize.width / 2, winSize.height / 2));
    addChild(dim);
    switch (type) {
        case kGiftUIHowTo: buildHowTo(); break;
        case kGiftUICongrats: buildCongrats(); break;
        case kGiftUIPick: buildPick(); break;
        case kGiftUIWinner: buildWinner(); break;
        default: break;
    }
    return true;
}

// Leaving the stage by any route ends the win sound, even when no button was tapped.
void GiftUILayer::onExit() {
    stopWinSound();
    Layer::onExit();
}

void GiftUILayer::stopWinSound() {
    // The id is reset after stopping, so collecting and then leaving does not stop the same id
    // twice.
    if (winSoundId == -1) return;
    AudioEngine::getInstance()->stopEffect(static_cast<unsigned int>(winSoundId));
    winSoundId = -1;
}

void GiftUILayer::reportAndLeave(int code) {
    if (leaving) return;
    // Set before the owner is told, so a call that comes back in from onAction does nothing.
    leaving = true;
    // The owner may remove the layer during the report, and the removal below still needs the
    // object.
    RefPtr<GiftUILayer> keep(this);
    if (owner) owner->onAction(this, code, nullptr);
    removeFromParentAndCleanup(true);
}

// ---- the faces ------------------------------------------------------------------------------------

void GiftUILayer::buildHowTo() {
    popup = Sprite::create("mgift/mg_how_to_popup.png");
    popup->setScale(fScaleN);
    popup->setPosition(Vec2(winSize.width / 2, winSize.height / 2));
    addChild(popup);
    const Size p = popup->getContentSize();
    Node* box = createBouncingBox(1.0, false);
    box->setAnchorPoint(Vec2(0.5f, 0.5f));
    box->setScale(0.6f);
    box->setPosition(at(p, 0.5f, 0.67f));
    popup->addChild(box);
    // Both buttons of this face share one handler, so closing the card and pressing the caption
    // button report the same code.
    playButton = captionButton("bonus_common/how_to_btn_normal.png", "bonus_common/how_to_btn_pressed.png", "GET SPINNING",
                               [this](Ref* s) { onGetSpinning(s); });
    playButton->setPosition(at(p, 0.5f, 0.14f));
    closeButton = captionButton("bonus_common/how_to_close_normal.png", "bonus_common/how_to_close_pressed.png", nullptr,
                                [this](Ref* s) { onGetSpinning(s); });
    closeButton->setAnchorPoint(Vec2(1, 1));
    closeButton->setPosition(at(p, 0.99f, 0.989f));
    Menu* menu = Menu::create(playButton, closeButton);
    menu->setPosition(Vec2::ZERO);
    popup->addChild(menu);
}

void GiftUILayer::addLights(const Vec2& lightAt) {
    Sprite* glow = Sprite::create("bonus_common/congrats_light.png");
    glow->setScale(fScaleN);
    glow->setPosition(Vec2(winSize.width / 2, winSize.height / 2));
    addChild(glow);
    glow->runAction(RepeatForever::create(Sequence::create(FadeIn::create(2.0f), FadeOut::create(2.0f))));
    Sprite* light = Sprite::create("bonus_common/light.png");
    light->setScaleX(fScaleN);
    light->setScaleY(1.8f * fScaleN);
    light->setPosition(lightAt);
    addChild(light);
    // A full turn ends at the starting angle, so the repeat shows no jump.
    light->runAction(RepeatForever::create(RotateBy::create(5.0f, 360)));
}

void GiftUILayer::buildCongrats() {
    const Vec2 lightAt(0.5f * winSize.width, 0.4f * winSize.height);
    addLights(lightAt);
    Sprite* text = Sprite::create("mgift/mg_congrats_text.png");
    text->setScale(fScaleN);
    text->setPosition(Vec2(0.5f * winSize.width, 0.8f * winSize.height));
    addChild(text);
    if (CoinRain* rain = CoinRain::initWithRatio(1000.0)) {
        addChild(rain);
        rain->setRunning(true);
    }
    Node* box = createBouncingBox(1.0, false);
    box->setAnchorPoint(Vec2(0.5f, 0.5f));
    box->setScale(fScaleN);
    box->setPosition(lightAt);
    addChild(box);
    playButton = captionButton("bonus_common/congrats_btn_normal.png", "bonus_common/congrats_btn_pressed.png", "PLAY NOW",
                               [this](Ref* s) { onGetPlay(s); });
    playButton->setScale(fScaleN);
    playButton->setPosition(Vec2(0.5f * winSize.width, 0.1f * winSize.height));
    Menu* menu = Menu::create(playButton);
    menu->setPosition(Vec2::ZERO);
    addChild(menu);
}

void GiftUILayer::addMachineBackground() {
    const LocationRecord* row = locationAt(locationIndex);
    char path[96];
    // Folder numbers start at 1 while ids start at 0: id 2 reads from Location_3. With no row for
    // the current location, the first folder is used.
    std::snprintf(path, sizeof path, "Location_%d/%s", row ? row->id + 1 : 1, "Normal_Background_PictureNatural.jpg");
    Sprite* picture = LocationLoadSprite(path);
    // Falls back to loading by plain path when the location loader has no sprite for it.
    if (!picture) picture = Sprite::create(path);
    const Size s = picture->getContentSize();
    // An empty picture would otherwise cause a division by zero. The axes are scaled separately,
    // so the picture fills the window without keeping its proportions.
    if (s.width > 0 && s.height > 0) {
        picture->setScaleX(winSize.width / s.width);
        picture->setScaleY(winSize.height / s.height);
    }
    backgroundButton = MenuItemSprite::create(picture, nullptr);
    // Scaling the picture leaves its own content size unchanged, so the item is given the window's
    // size explicitly.
    backgroundButton->setContentSize(winSize);
    picture->setPosition(Vec2::ZERO);
    picture->setAnchorPoint(Vec2::ZERO);
    backgroundButton->setAnchorPoint(Vec2(0.5f, 0.5f));
    backgroundButton->setPosition(Vec2(winSize.width / 2, winSize.height / 2));
    backgroundButton->setEnabled(false);
    Menu* menu = Menu::create(backgroundButton);
    menu->setPosition(Vec2::ZERO);
    // Below the dimming sprite, which init has already added at z 0, so the machine picture
    // appears darkened.
    addChild(menu, -1);
}

void GiftUILayer::buildPick() {
    // Opened cards look up their name pictures by frame name, so the sheet must be in the cache
    // before a box can be tapped.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("mgift/mg_popup_gift_text.plist", "mgift/mg_popup_gift_text.png");
    addMachineBackground();
    addLights(Vec2(winSize.width / 2, winSize.height / 2));
    popup = Sprite::create("mgift/mg_popup_back.png");
    popup->setScale(fScaleN);
    popup->setPosition(Vec2(0.5f * winSize.width, 0.6f * winSize.height));
    addChild(popup, 2);
    const Size p = popup->getContentSize();
    Sprite* title = Sprite::create("mgift/mg_popup_pick.png");
    title->setPosition(at(p, 0.5f, 0.9f));
    popup->addChild(title);

    Sprite* bar = Sprite::create("mgift/mg_popup_bottom.png");
    bar->setAnchorPoint(Vec2(0.5f, 0));
    bar->setScale(fScaleN);
    bar->setPosition(Vec2(0.5f * winSize.width, 0));
    addChild(bar, 3);
    goldLabel(bar, numberWithCommas(selectedBet()), 20, Vec2(0.15f, 0.65f));
    // Both labels stay empty until finishUI fills them in.
    multiplierLabel = goldLabel(bar, "", 20, Vec2(0.5f, 0.65f));
    winLabel = goldLabel(bar, "", 20, Vec2(0.85f, 0.65f));

    itemMenu = Menu::create();
    itemMenu->setPosition(Vec2::ZERO);
    popup->addChild(itemMenu);
    for (int slot = 0; slot < kGiftBoxes; ++slot) {
        // A prize of -1 asks for a closed box that draws its own prize. The draws are independent,
        // so several boxes can hold the same one.
        boxes[slot] = createItemAtIdx(slot, -1, true);
        itemMenu->addChild(boxes[slot], 10);
    }
}

// Building this face pays the win, so creating it a second time would pay again.
void GiftUILayer::buildWinner() {
    addMachineBackground();
    addLights(Vec2(winSize.width / 2, winSize.height / 2));
    popup = Sprite::create("mgift/mg_winner.png");
    popup->setScale(fScaleN);
    popup->setPosition(Vec2(winSize.width / 2, winSize.height / 2));
    addChild(popup, 2);
    const Size p = popup->getContentSize();
    const double win = giftAmount(giftMultiplier, selectedBet());
    goldLabel(popup, numberWithCommas(selectedBet()), 25, Vec2(0.2f, 0.53f));
    multiplierLabel = goldLabel(popup, std::to_string(giftMultiplier), 25, Vec2(0.8f, 0.53f));
    winLabel = goldLabel(popup, numberWithCommas(win), 25, Vec2(0.5f, 0.21f));
    Node* box = createBouncingBox(1.0, false);
    box->setAnchorPoint(Vec2(0.5f, 0.5f));
    box->setScale(0.5f);
    box->setPosition(at(p, 0.5f, 0.53f));
    popup->addChild(box);

    closeButton = captionButton("bonus_common/how_to_close_normal.png", "bonus_common/how_to_close_pressed.png", nullptr,
                                [this](Ref* s) { closeWinnerAction(s); });
    closeButton->setAnchorPoint(Vec2(1, 1));
    closeButton->setPosition(at(p, 0.993f, 0.989f));
    // A fully transparent sprite gives the collect button its touch area, 42% of the card's width
    // and 10% of its height.
    Sprite* area = Sprite::create("temno.png", Rect(0, 0, 0.42f * p.width, 0.1f * p.height));
    area->setOpacity(0);
    collectButton = MenuItemSprite::create(area, nullptr, [this](Ref* s) { collectAction(s); });
    collectButton->setPosition(at(p, 0.5f, 0.06f));
    itemMenu = Menu::create(closeButton, collectButton);
    itemMenu->setPosition(Vec2::ZERO);
    popup->addChild(itemMenu);

    const unsigned int id = playEffect("mgift/win.mp3", true);
    // The effect id is unsigned and its all-ones value is turned into -1, the mark stopWinSound
    // uses for no sound.
    winSoundId = id == static_cast<unsigned int>(-1) ? -1 : static_cast<int>(id);
    // Credited once, as the face opens; the count-down only shows it.
    addCredit(win, kCreditAddFromGiftGame, 0.0);
    countRemaining = win;
    // The count-down takes five seconds whatever the amount: a win of 5000 runs down at 1000 a
    // second.
    countSpeed = win / 5.0;
}

// ---- boxes ----------------------------------------------------------------------------------------

Node* GiftUILayer::createBouncingBox(double delay, bool) {
    Sprite* box = Sprite::create("temno_blank.png", Rect(0, 0, 300, 300));
    // Lets a fade of the whole box reach the bottom and the ribbon, which are its children.
    box->setCascadeOpacityEnabled(true);
    Sprite* bottom = Sprite::create("mgift/mg_anim_box_bottom.png");
    // Anchored at its lower edge, so squashing and stretching keep the base in place.
    bottom->setAnchorPoint(Vec2(0.5f, 0));
    bottom->setPosition(Vec2(150, 0));
    box->addChild(bottom, 0, kBoxBottomTag);
    Sprite* ribbon = Sprite::create("mgift/mg_anim_box_ribbon.png");
    ribbon->setPosition(Vec2(150, 225));
    box->addChild(ribbon, 1, kBoxRibbonTag);
    bottom->runAction(RepeatForever::create(bounce(delay, 0.95f, 1.15f, 0.95f, 1.2f)));
    // The scaling and the hops have the same delay and the same 22 step times, so they stay in
    // step on every repeat.
    ribbon->runAction(RepeatForever::create(Spawn::create(bounce(delay, 0.8f, 1.05f, 0.87f, 1.5f), hops(delay))));
    return box;
}

void GiftUILayer::stopBouncingBox(Node* box) {
    if (!box) return;
    // The endless actions run on the two tagged parts, not on the box, so stopping the box's own
    // actions would not end the bouncing.
    for (int tag : {kBoxBottomTag, kBoxRibbonTag})
        if (Node* part = box->getChildByTag(tag)) part->stopAllActions();
}

// Makes either side of a box. A negative prize gives a closed box and any other an opened card,
// active for the tapped slot and dimmed for the rest. In both cases the item's tag holds the prize
// index, which onItemTapped reads later. The caller adds the item to the menu; a slot outside the
// boxes gives null.
MenuItem* GiftUILayer::createItemAtIdx(int slot, int prize, bool active) {
    if (slot < 0 || slot >= kGiftBoxes) return nullptr;
    const Size p = popup ? popup->getContentSize() : winSize;
    MenuItemSprite* item = nullptr;
    if (prize < 0) {
        const int drawn = giftPrizeFor(Random::uniform());
        // Each box gets its own pause so that they don't bounce together; a draw of 0.5 gives 2.5
        // seconds. The pause is part of the repeated sequence and comes before every bounce.
        const double delay = 1.0 + 3.0 * Random::uniform();
        Node* box = createBouncingBox(delay, false);
        item = MenuItemSprite::create(box, nullptr, [this](Ref* s) { onItemTapped(s); });
        item->setScale(0.45f);
        item->setTag(drawn);
    } else {
        // Keeps an index that is too large inside the prize tables.
        prize = prize < kGiftPrizes ? prize : kGiftPrizes - 1;
        Sprite* card = Sprite::create(active ? "mgift/mg_popup_gift_open_active.png" : "mgift/mg_popup_gift_open_inactive.png");
        const Size c = card->getContentSize();
        const int kind = static_cast<int>(gift_kinds[prize]);
        if (kind == 0) {
            char text[16];
            // Plain prizes show their multiplier as text: prize 5 reads "22x".
            std::snprintf(text, sizeof text, "%dx", static_cast<int>(gift_rewards[prize]));
            Label* label = Label::createWithBMFont("fonts/magic_x0to9.fnt", text);
            label->setScale(0.4f);
            label->setOpacity(active ? 255 : 150);
            label->setPosition(at(c, 0.5f, 0.8f));
            card->addChild(label);
        } else {
            const bool scratch = kind == 1;
            const std::string frame = std::string(scratch ? "lizard_skratch" : "wheel") + (active ? ".png" : "_un.png");
            const std::string icon =
                std::string(scratch ? "bonus_common/lizard_icon" : "bonus_common/wheel_icon") + (active ? ".png" : "_un.png");
            Sprite* name = Sprite::createWithSpriteFrameName(frame);
            name->setScale(0.5f);
            name->setPosition(at(c, 0.5f, 0.9f));
            card->addChild(name);
            Sprite* picture = Sprite::create(icon);
            picture->setPosition(at(c, 0.5f, 0.45f));
            card->addChild(picture);
        }
        item = MenuItemSprite::create(card, nullptr, [this](Ref* s) { onItemTapped(s); });
        item->setTag(prize);
    }
    // The fractions refer to the card, because the items' menu sits at its origin; without a card
    // they refer to the window.
    item->setPosition(at(p, gift_positions[slot][0], gift_positions[slot][1]));
    return item;
}

// ---- the pick -------------------------------------------------------------------------------------

void GiftUILayer::onItemTapped(Ref* sender) {
    // Only the first tap on a box counts; the flag is never cleared, so this layer allows one
    // pick.
    if (tapped || !itemMenu) return;
    int tappedSlot = -1;
    for (int slot = 0; slot < kGiftBoxes; ++slot)
        if (boxes[slot] && static_cast<Ref*>(boxes[slot]) == sender) tappedSlot = slot;
    if (tappedSlot < 0) return;
    tapped = true;
    for (int slot = 0; slot < kGiftBoxes; ++slot) {
        MenuItem* box = boxes[slot];
        if (!box) continue;
        // The prize was drawn when the box was made, so the tap reveals it and does not draw
        // again.
        const int prize = box->getTag();
        box->setEnabled(false);
        // The normal image is the bouncing box itself; its parts would otherwise keep moving while
        // it fades.
        if (auto* sprite = dynamic_cast<MenuItemSprite*>(box)) stopBouncingBox(sprite->getNormalImage());
        box->runAction(FadeOut::create(0.5f));
        // Every box is opened, not just the chosen one, so the player also sees what the others
        // held.
        MenuItem* opened = createItemAtIdx(slot, prize, slot == tappedSlot);
        opened->setOpacity(0);
        // One level below the closed box at z 10, so the card appears from behind it as it fades
        // out.
        itemMenu->addChild(opened, 9);
        opened->runAction(FadeIn::create(1.0f));
        opened->setEnabled(false);
        openedItems[slot] = opened;
    }
    chosenPrize = boxes[tappedSlot]->getTag();
    // The wait outlasts the one-second fade-in, so the opened cards are fully visible for half a
    // second before the reward starts.
    runAction(Sequence::create(DelayTime::create(1.5f), CallFunc::create([this] { rewardItem(); })));
}

void GiftUILayer::rewardItem() {
    // Ignores the call without a valid pick, while a mini-game is open, or once the face is
    // finishing.
    if (chosenPrize < 0 || chosenPrize >= kGiftPrizes || childGame || finishing) return;
    // Must be set before finishUI, which computes the displayed win from it.
    giftMultiplier = static_cast<int>(gift_rewards[chosenPrize]);
    const double amount = giftAmount(giftMultiplier, selectedBet());
    switch (static_cast<int>(gift_kinds[chosenPrize])) {
        case 1: {
            if (_cData) _cData->scratchCount += 1;
            ScratchLayer* card = ScratchLayer::createScratch(amount);
            card->setOwner(this);
            childGame = card;
            // Drawn above the card at z 2 and the bar at z 3. This layer is both parent and owner
            // of the game, so it has to stay until the game reports.
            addChild(card, 100);
            break;
        }
        case 2: {
            // A direct report that does not remove this layer, because the wheel is about to
            // become its child.
            if (owner) owner->onAction(this, kActionReward, nullptr);
            WheelLayer* wheel = WheelLayer::createWheel(amount);
            wheel->setOwner(this);
            childGame = wheel;
            addChild(wheel, 100);
            break;
        }
        default: finishUI(); break;
    }
}

// Receives the mini-game's report. Only the game currently open is heard, and childGame is cleared
// first, so a second report from it is ignored. Whatever code arrives, the gift then finishes with
// its own prize; the game is removed here only for kActionCollect.
void GiftUILayer::onAction(Ref* sender, int code, void*) {
    if (!sender || !childGame || sender != static_cast<Ref*>(childGame)) return;
    Node* game = childGame;
    childGame = nullptr;
    // The wheel leaves its mini-game's win behind; the gift pays its own amount.
    if (dynamic_cast<WheelLayer*>(game) && _cData) _cData->bonusGameWin = 0;
    if (code == kActionCollect) game->removeFromParentAndCleanup(true);
    finishUI();
}

void GiftUILayer::finishUI() {
    if (finishing || chosenPrize < 0) return;
    // Set before the fade starts, so another call during it cannot start a second report.
    finishing = true;
    const int multiplier = static_cast<int>(gift_rewards[chosenPrize]);
    if (multiplierLabel) multiplierLabel->setString(std::to_string(multiplier));
    if (winLabel) winLabel->setString(numberWithCommas(giftAmount(giftMultiplier, selectedBet())));
    if (!popup) {
        finishUIAction();
        return;
    }
    // Only the card fades. The multiplier and win labels belong to the bottom bar, so they remain
    // readable for the 1.5 seconds before the owner is told.
    popup->runAction(Sequence::create(FadeOut::create(1.5f), CallFunc::create([this] { finishUIAction(); })));
}

void GiftUILayer::finishUIAction() { reportAndLeave(kActionFinish); }

// ---- buttons --------------------------------------------------------------------------------------

void GiftUILayer::onGetSpinning(Ref*) {
    if (leaving || finishing) return;
    // Blocks a second tap while the card closes; leaving is not set until the animation has ended.
    finishing = true;
    offerpopup::closeThen(this, popup, [this] { reportAndLeave(kActionCollect); });
}

void GiftUILayer::onGetPlay(Ref*) { reportAndLeave(kActionPlay); }

// Starts the count-down only. The win was credited when the face was built, so nothing is paid
// here.
void GiftUILayer::collectAction(Ref*) {
    if (countingDown || reported || leaving) return;
    stopWinSound();
    countingDown = true;
    scheduleUpdate();
}

// Also works in the middle of the count-down and cuts it short without losing any credit. After
// the count-down's own report it does nothing, so the owner does not get a second code.
void GiftUILayer::closeWinnerAction(Ref*) {
    if (reported) return;
    unscheduleUpdate();
    countingDown = false;
    reportAndLeave(kActionClose);
}

void GiftUILayer::update(float dt) {
    if (!countingDown || reported) return;
    // A win of 0 skips the counting and is reported on the first update.
    if (countRemaining != 0) {
        playEffect("sound/combo1.mp3");
        // Proportional to the frame time: with a win of 5000, a frame of 0.02 seconds takes off
        // 20.
        countRemaining -= static_cast<double>(dt) * countSpeed;
        // The exact 0 set here is what the tests against 0 rely on to end the count-down.
        if (countRemaining < 0) countRemaining = 0;
        if (winLabel) winLabel->setString(numberWithCommas(countRemaining));
    }
    if (countRemaining != 0) return;
    // Reported once; the owner removes the face.
    unscheduleUpdate();
    countingDown = false;
    reported = true;
    // The owner removes the layer inside onAction, so a reference is held until the call returns.
    RefPtr<GiftUILayer> keep(this);
    // Passes the address of the global multiplier, which stays valid after this layer is gone.
    if (owner) owner->onAction(this, kActionSecondary, &giftMultiplier);
}
