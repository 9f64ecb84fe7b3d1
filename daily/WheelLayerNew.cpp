/*
 * Runs a chest-and-wheel prize game as a scene of its own. Pages lead the player on: each diamond
 * found in a chest makes one of eight rim markers visible, and those visibility flags are the one
 * record that the draw and the payout both read. The stop is drawn before the wheel moves; the
 * per-frame update then turns the wheel to it, and once it rests the prize is added up, the wait
 * restarted, the result page opened and the credit booked. Stored preferences carry the wait and a
 * pending respin from one visit to the next, while rewarded videos report back through the single
 * live instance.
 */
#include "daily/WheelLayerNew.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "daily/PopupParts.h"
#include "engine/Actions.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/MessageBox.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "slot/features/CoinRain.h"
#include "state/CreditLedger.h"
#include "state/GameData.h"
#include "state/ProfileSync.h"
#include "store/AdsManager.h"
#include "store/Iap_Manager.h"
#include "store/PendingPurchase.h"

using namespace engine;

// Indexed by segment, in step with wh_rewards_weight, so both tables must keep the same order and
// length. Neighbouring markers are two segments apart, so one stop pays either even or odd
// entries, never a mix.
const int wh_rewards_new[16] = {5000,  10000, 15000, 20000,  25000,  30000,  35000,  40000,
                                50000, 60000, 80000, 100000, 200000, 300000, 500000, 1000000};
// The weights add up to 2216. With a single marker lit, a segment's chance under it is its weight
// over 2216, so 1000000 comes up 10 times in 2216. Each further lit marker adds another 2216 to
// the total of the draw.
const int wh_rewards_weight[16] = {150, 150, 150, 200, 250, 300, 250, 200, 150, 120, 100, 86, 50, 30, 20, 10};

namespace {

constexpr const char* kLastTimeKey = "LAST_WHEEL_NEW_TIME";
constexpr const char* kPurchaseKey = "purchase";
// The value update() looks for under kPurchaseKey once the respin is bought. It differs from
// kRespinProduct, the number handed to buyIAP, so the two must not be swapped.
constexpr int kRespinCode = 38;
constexpr int kRespinProduct = 39;
constexpr const char* kEbrima = "fonts/ebrimabd.ttf";
const Color3B kYellow{253, 237, 54};
constexpr float kDegrees = 3.14159265358979f / 180.0f;

UserDefault* prefs() { return UserDefault::getInstance(); }
// 0 means no respin, 1 a bought one not yet counted in mixTotalWheelPurchase, 2 one that is
// watched for or already counted and waits for its spin to be paid.
int pendingRespin() { return prefs()->getIntegerForKey(kWheelRespinPendingKey, 0); }
void setPendingRespin(int value) { prefs()->setIntegerForKey(kWheelRespinPendingKey, value); }

// A label in the wheel's font centred at fractions of the parent.
Label* addText(Node* parent, const std::string& text, float size, float fx, float fy,
               const Color3B& colour = Color3B::WHITE, bool shadow = false) {
    Label* label = Label::createWithTTF(text, kEbrima, size);
    label->setAlignment(TextHAlignment::CENTER);
    label->setColor(colour);
    if (shadow) label->enableShadow(Color4B(0, 0, 0, 255), Size(2, -2));
    label->setPosition(popupparts::at(parent, fx, fy));
    parent->addChild(label, 5);
    return label;
}

// A point at an angle (degrees clockwise from the right, screen y up) and radius from a centre.
Vec2 onRim(const Vec2& centre, float degrees, float radius) {
    const float a = degrees * kDegrees;
    // The sine is subtracted because y grows upwards while the angle runs clockwise: -90 degrees
    // gives (cx, cy + radius), the top, and 0 gives the right-hand side.
    return Vec2(centre.x + radius * std::cos(a), centre.y - radius * std::sin(a));
}

}  // namespace

// The wheel built last. The video callbacks go through this pointer instead of capturing a wheel,
// so a video that ends after the wheel is gone finds null and does nothing.
WheelLayerNew* WheelLayerNew::mInstance = nullptr;

// ---- rules ------------------------------------------------------------------------------------

int WheelLayerNew::stopWeight(const bool lit[8], int k) {
    int weight = 0;
    for (int i = 0; i < 8; ++i)
        if (lit[i]) weight += wh_rewards_weight[((k + 2 * i) % 16 + 16) % 16];
    return weight;
}

// Walks the stops with a running sum and takes the first one whose sum exceeds c. With only marker
// 0 lit the sums run 150, 300, 450, 650, so c = 449 gives stop 2 and c = 450 gives stop 3.
int WheelLayerNew::stopForDraw(const bool lit[8], long c) {
    long sum = 0;
    for (int k = 0; k < 16; ++k) {
        sum += stopWeight(lit, k);
        if (c < sum) return k;
    }
    return -1;
}

// Uses the same segment rule as stopWeight, so the segments weighed in the draw are the ones paid.
// With all eight markers lit an even stop pays 910000 and an odd one 1560000 before the
// multiplier; even doubled, these whole numbers are small enough for a float to hold exactly.
float WheelLayerNew::prizeForStop(const bool lit[8], int j, float multiplier) {
    float total = 0;
    for (int i = 0; i < 8; ++i)
        if (lit[i]) total += static_cast<float>(wh_rewards_new[((j + 2 * i) % 16 + 16) % 16]) * multiplier;
    return total;
}

std::string WheelLayerNew::segmentText(int prize) {
    char text[32];
    if (prize % 1000000 == 0)
        std::snprintf(text, sizeof text, "%dM", prize / 1000000);
    else if (prize % 1000 == 0)
        std::snprintf(text, sizeof text, "%dK", prize / 1000);
    else
        std::snprintf(text, sizeof text, "%d", prize);
    std::string lines;
    for (const char* c = text; *c; ++c) {
        if (!lines.empty()) lines += '\n';
        lines += *c;
    }
    return lines;
}

BezierConfig WheelLayerNew::bezierPath(const Vec2& a, const Vec2& b, double r) {
    const Vec2 d(b.x - a.x, b.y - a.y);
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // The bulge g runs from 20 % of the distance at r = 0 to just under 55 % as r nears 1. From
    // (0, 0) to (100, 0) with r = 0, g is 20 and the control points are (45, -20) and (55, 20),
    // which bends the path into an S.
    const float g = length * 0.2f + length * static_cast<float>(r) * 0.35f;
    BezierConfig config;
    config.controlPoint_1 = Vec2(a.x + 0.25f * d.x + g, a.y + 0.25f * d.y - g);
    config.controlPoint_2 = Vec2(a.x + 0.75f * d.x - g, a.y + 0.75f * d.y + g);
    config.endPosition = b;
    return config;
}

BezierConfig WheelLayerNew::getBezierPath(const Vec2& a, const Vec2& b) { return bezierPath(a, b, Random::uniform()); }

// With 10000 stored the game is due at 11800, so at 11000 this returns 800 and at 12000 it returns
// 0, never a negative wait. A stored 0 counts as no game yet and falls back to the first-start
// rule.
double WheelLayerNew::getTimeToSpin() {
    const double last = prefs()->getDoubleForKey(kLastTimeKey, 0.0);
    const double due = last != 0 ? last + 1800 : prefs()->getDoubleForKey("game_first_start_time", 0.0) + 900;
    const double left = due - Clock::now();
    return left > 0 ? left : 0;
}

// Clearing does not mean due now by itself: it hands the decision back to the first-start rule in
// getTimeToSpin, whose 900 seconds have normally long passed.
void WheelLayerNew::resetTimer(bool clear) {
    prefs()->setDoubleForKey(kLastTimeKey, clear ? 0.0 : static_cast<double>(Clock::time()));
}

// ---- building -----------------------------------------------------------------------------------

Scene* WheelLayerNew::createWheelScene() {
    Scene* scene = Scene::create();
    // When the layer cannot be created the caller still gets a scene, but an empty one.
    if (WheelLayerNew* layer = create()) scene->addChild(layer);
    return scene;
}

WheelLayerNew* WheelLayerNew::create() { return createObject<WheelLayerNew>(); }

WheelLayerNew::~WheelLayerNew() {
    // A newer wheel may already have taken the pointer over, and it must keep receiving the video
    // callbacks, so only the wheel's own entry is cleared.
    if (mInstance == this) mInstance = nullptr;
    AdsManager::clearRewardVideoTarget(kRewardVideoFreeWheel, this);
    AdsManager::clearRewardVideoTarget(kRewardVideoDoubleWheelWin, this);
}

bool WheelLayerNew::init() {
    if (!Layer::init()) return false;
    mInstance = this;
    AdsManager::setRewardVideoTarget(kRewardVideoFreeWheel, this, [] {
        if (mInstance) mInstance->AfterWatchRewardVideoForFreeWheel();
    });
    AdsManager::setRewardVideoTarget(kRewardVideoDoubleWheelWin, this, [] {
        if (mInstance) mInstance->AfterWatchRewardVideoForDoubleWin();
    });

    char name[64];
    // Without game data the background of world 0 is used.
    const int world = _cData ? _cData->worldMode : 0;
    if (world == 4)
        std::snprintf(name, sizeof name, "lobby_backgrounds/background_hr.jpg");
    else
        std::snprintf(name, sizeof name, "lobby_backgrounds/background%d.jpg", world);
    Sprite* background = Sprite::create(name);
    background->setPosition(Vec2(winSize.width / 2, winSize.height / 2));
    // Width and height are stretched separately to fill the window, whatever the picture's
    // proportions. The lower bound of 1 avoids dividing by a zero size.
    background->setScaleX(winSize.width / std::max(1.0f, background->getContentSize().width));
    background->setScaleY(winSize.height / std::max(1.0f, background->getContentSize().height));
    addChild(background, 0);

    panel = Sprite::create("wheel_new/whn_w_panel_shadow.png");
    const Size f = panel->getContentSize();
    // Takes the smaller of the two ratios, so the panel fits the left half of the window in both
    // directions with 5 % to spare.
    panel->setScale(0.95f * std::min(winSize.width / 2 / f.width, winSize.height / f.height));
    panel->setPosition(Vec2(0.25f * winSize.width, 0.5f * winSize.height));
    addChild(panel, 2);
    const Vec2 centre(f.width / 2, f.height / 2);
    // Only this picture turns. The frame and the markers are children of the panel as well, so
    // they stay still while the wheel's segments pass beneath the markers.
    wheel = popupparts::addPicture(panel, "wheel_new/whn_w_panel_back.png", centre);
    popupparts::addPicture(panel, "wheel_new/whn_w_gold_frame.png", centre);
    // The literal is split because a hex escape takes in every hex digit that follows: joined up,
    // the e of enter would be read as part of the escape.
    popupparts::addPicture(panel, "wheel_new/whn_w_panel_\xd1\x81" "enter.png", centre);

    for (int i = 0; i < 8; ++i) {
        const Vec2 at = markerPosition(i);
        char file[64];
        std::snprintf(file, sizeof file, "wheel_new/diamonds/%02d_back.png", i + 1);
        popupparts::addPicture(panel, file, at);
        std::snprintf(file, sizeof file, "wheel_new/diamonds/%02d_diamond.png", i + 1);
        Sprite* diamond = popupparts::addPicture(panel, file, at);
        // Visibility is the lit state: litCount, openBox, onSpin and settleSpin all read it from
        // here. Hiding or showing a diamond for looks alone would change the odds and the prize.
        diamond->setVisible(false);
        diamonds.push_back(diamond);
        std::snprintf(file, sizeof file, "wheel_new/diamonds/%02d_gold.png", i + 1);
        golds.push_back(popupparts::addPicture(panel, file, at));
    }

    const Size w = wheel->getContentSize();
    for (int s = 0; s < 16; ++s) {
        Label* text = Label::createWithTTF(segmentText(wh_rewards_new[s]), kEbrima, 46);
        text->setLineHeight(46);
        text->setAlignment(TextHAlignment::CENTER);
        text->enableShadow(Color4B(0, 0, 0, 255), Size(2, -2));
        text->setAnchorPoint(Vec2(0.5f, 0));
        // Segment 0 sits at the top and the others follow clockwise, 22.5 degrees each, which is
        // the layout that onSpin and settleSpin count on. The anchor at the bottom edge lets the
        // text grow outwards from 24 % of the radius, and the matching rotation keeps it in line
        // with its spoke.
        text->setPosition(onRim(Vec2(w.width / 2, w.height / 2), s * 22.5f - 90, 0.24f * w.width / 2));
        text->setRotation(s * 22.5f);
        wheel->addChild(text, 1);
    }

    // Must come after the markers are built, since opening the chest page hides them. A pending
    // respin goes before the wait, so a doubled game left unfinished starts again on the next
    // visit.
    if (pendingRespin() != 0)
        startSecondGame();
    else
        openPage(getTimeToSpin() > 0 ? 4 : 0);

    popupparts::addCornerButton(this, "bonus_common/yellow_x_normal.png", "bonus_common/yellow_x_pressed.png",
                                Vec2(0.99f * winSize.width, 0.99f * winSize.height),
                                [this](Ref* sender) { onClose(sender); }, 0.5f * fScaleN);
    scheduleUpdate();
    return true;
}

// Marker 0 is at the top and marker 2 on the right, in the panel's coordinates. The 45 degree step
// equals two segments, which the 2 * i in stopWeight and prizeForStop depends on.
Vec2 WheelLayerNew::markerPosition(int marker) const {
    const Size f = panel->getContentSize();
    return onRim(Vec2(f.width / 2, f.height / 2), marker * 45.0f - 90, 0.83f * f.width / 2);
}

int WheelLayerNew::litCount() const {
    int n = 0;
    for (Sprite* d : diamonds) n += d->isVisible();
    return n;
}

// ---- pages --------------------------------------------------------------------------------------

void WheelLayerNew::openPage(int number) {
    if (!page) {
        page = Sprite::create("temno_blank.png", Rect(0, 0, 568, 640));
        page->setPosition(Vec2(0.75f * winSize.width, 0.5f * winSize.height));
        page->setScale(0.95f * std::min(winSize.width / 2 / 568, winSize.height / 640));
        addChild(page, 2);
    } else {
        page->removeAllChildrenWithCleanup(true);
    }
    // The coin rain is a child of the layer, so emptying the page does not remove it and it has to
    // be stopped and taken off here.
    if (coinRain) {
        coinRain->setRunning(false);
        coinRain->removeFromParentAndCleanup(true);
        coinRain = nullptr;
    }
    // These lists and the two label pointers below refer to children of the page that have just
    // been removed. They must be reset before anything uses them, above all update(), which writes
    // to countdownLabel whenever it is set.
    closedChests.clear();
    chestBacks.clear();
    chestFronts.clear();
    chestAreas.clear();
    countdownLabel = nullptr;
    winLabel = nullptr;
    currentPage = number;

    switch (number) {
        case 0:
            addText(page, "WELCOME TO THE TIME\nQUEST DAILY BONUS.\n\nWIN UP TO 8 AWARDS\nON THE PRIZE WHEEL!", 30, 0.5f,
                    0.6f, Color3B::WHITE, true);
            addNextButton(Vec2(0.5f, 0.1f), kNext);
            break;
        case 1: {
            // Puts out the markers of the game before. This also brings litCount to 0, on which
            // the certain diamond in the first chest depends.
            for (Sprite* d : diamonds) d->setVisible(false);
            animating = false;
            foundEmpty = false;
            addText(page, "SELECT UNTIL YOU FIND\nAN EMPTY CHEST", 30, 0.5f, 0.9f);
            const Size p = page->getContentSize();
            for (int r = 0; r < 3; ++r) {
                const char* side = r % 2 == 0 ? "l" : "r";
                for (int c = 0; c < 4; ++c) {
                    // Chests are numbered row by row, four to a row: row 1, column 2 is chest 6.
                    // The number is the index into all four chest lists and the tag of the tap
                    // area.
                    const int index = r * 4 + c;
                    char file[64];
                    std::snprintf(file, sizeof file, "wheel_new/whn_chest%s_close.png", side);
                    Sprite* closed = Sprite::create(file);
                    closed->setScale(0.5f);
                    const float x = 0.1f * p.width + c * 1.1f * closed->getContentSize().width;
                    const Vec2 at(x, 0.3f * p.height + r * 0.2f * p.height);
                    closed->setPosition(at);
                    page->addChild(closed, 2);
                    std::snprintf(file, sizeof file, "wheel_new/whn_chest%s_open_part1.png", side);
                    Sprite* back = Sprite::create(file);
                    back->setScale(0.5f);
                    back->setPosition(at);
                    back->setVisible(false);
                    // The back lies at depth 1 and the front at 3, so that a diamond placed at 2
                    // appears to sit inside the open chest.
                    page->addChild(back, 1);
                    std::snprintf(file, sizeof file, "wheel_new/whn_chest%s_open_part2.png", side);
                    Sprite* front = Sprite::create(file);
                    front->setScale(0.5f);
                    front->setPosition(at);
                    front->setVisible(false);
                    page->addChild(front, 3);
                    closedChests.push_back(closed);
                    chestBacks.push_back(back);
                    chestFronts.push_back(front);

                    const Size b = back->getContentSize();
                    MenuItemSprite* area =
                        MenuItemSprite::create(Sprite::create("temno_blank.png", Rect(0, 0, b.width, b.height)), nullptr,
                                               [this](Ref* sender) { onChestTap(sender); });
                    area->setScale(0.5f);
                    // Fully transparent: the area above the chest takes the tap while the three
                    // chest pictures show the state.
                    area->setOpacity(0);
                    area->setTag(index);
                    area->setPosition(at);
                    Menu* menu = Menu::create(area, nullptr);
                    menu->setPosition(Vec2::ZERO);
                    page->addChild(menu, 6);
                    chestAreas.push_back(area);
                }
            }
            addNextButton(Vec2(0.5f, 0.1f), kNext);
            break;
        }
        case 2:
            addNextButton(Vec2(0.5f, 0.5f), kStart);
            break;
        case 3: {
            addText(page, "CONGRATULATIONS\nyou have won", 35, 0.5f, 0.7f);
            Sprite* back = popupparts::addPicture(page, "wheel_new/whn_credit_back.png", popupparts::at(page, 0.5f, 0.5f));
            back->setScale(0.5f);
            winLabel = addText(back, numberWithCommas(prize), 90, 0.5f, 0.5f, kYellow, true);
            // The multiplier is still the one the prize was worked out with, as it returns to 1
            // only when the waiting page opens.
            if (multiplier > 1) {
                char text[48];
                std::snprintf(text, sizeof text, "with %dx Multiplier", static_cast<int>(multiplier));
                addText(page, text, 35, 0.5f, 0.4f);
            }
            playEffect("sound/konfetti.mp3");
            const struct { const char* file; float x; } konfetti[2] = {{"Particles/KonfettiLeft.plist", 0.015f},
                                                                       {"Particles/KonfettiRight.plist", 0.985f}};
            for (const auto& k : konfetti) {
                ParticleSystem* p = ParticleSystem::create(k.file);
                p->setPosition(Vec2(k.x * winSize.width, 0.98f * winSize.height));
                p->setScale(fScaleN);
                addChild(p, 100);
            }
            coinRain = CoinRain::initWithRatio(300);
            coinRain->setScale(fScaleN);
            // Depth 1 puts the coins in front of the background but behind the wheel panel and the
            // page, which are both at 2.
            addChild(coinRain, 1);
            coinRain->setRunning(true);
            addNextButton(Vec2(0.5f, 0.1f), kCollect);
            addNextButton(Vec2(0.5f, 0.26f), kDoubleWin);
            break;
        }
        case 4:
            // The doubled prizes hold for one game. Each game leads through this page, so the next
            // free one starts at single prizes again.
            multiplier = 1.0f;
            addText(page, "COME BACK IN", 35, 0.5f, 0.82f);
            countdownLabel = addText(page, formatCountdown(getTimeToSpin(), ":"), 40, 0.5f, 0.75f, kYellow);
            addText(page, "for another chance at\nthe quest daily pick bonus", 30, 0.5f, 0.65f);
            addText(page, "OR", 44, 0.5f, 0.51f, kYellow);
            addText(page, "YOU CAN PLAY AGAIN FOR ONLY", 33, 0.5f, 0.42f);
            addText(page, "$1.99", 40, 0.5f, 0.35f, kYellow);
            addText(page, "with a", 30, 0.5f, 0.29f);
            addText(page, "2x MULTIPLIER!", 40, 0.5f, 0.23f, kYellow);
            addNextButton(Vec2(0.75f, 0.1f), kToLobby);
            addNextButton(Vec2(0.25f, 0.1f), kRespin);
            addNextButton(Vec2(0.5f, -0.03f), kFreeRespin);
            break;
        default:
            break;
    }
}

// The kind does three jobs: it picks the caption, it picks the picture, and as the button's tag it
// tells onNext what to do. The captions must therefore stay in the order of ButtonKind. An unknown
// kind adds nothing and returns null.
MenuItem* WheelLayerNew::addNextButton(const Vec2& point, int kind) {
    static const char* const kCaptions[7] = {"NEXT",        "PRESS\nTO\nSTART",   "COLLECT",
                                             "RESPIN",      "TO LOBBY",           "FREE RESPIN      ",
                                             "DOUBLE WIN      "};
    if (kind < 0 || kind > 6) return nullptr;
    const char* picture = kind == kStart                          ? "wheel_new/whn_btn_spin.png"
                          : kind == kFreeRespin || kind == kDoubleWin ? "wheel_new/whn_btn_next_video.png"
                                                                    : "wheel_new/whn_btn_next.png";
    MenuItemSprite* button = popupparts::addButton(page, Sprite::create(picture), nullptr,
                                                   popupparts::at(page, point.x, point.y),
                                                   [this](Ref* sender) { onNext(sender); }, kCaptions[kind], 25);
    button->setScale(0.5f);
    button->setTag(kind);
    return button;
}

MenuItem* WheelLayerNew::buttonOf(int kind) const {
    if (!page) return nullptr;
    for (Node* child : page->getChildren()) {
        if (!dynamic_cast<Menu*>(child)) continue;
        for (Node* item : child->getChildren()) {
            MenuItem* button = dynamic_cast<MenuItem*>(item);
            if (button && button->getTag() == kind &&
                std::find(chestAreas.begin(), chestAreas.end(), button) == chestAreas.end())
                return button;
        }
    }
    return nullptr;
}

void WheelLayerNew::onNext(Ref* sender) {
    Node* button = dynamic_cast<Node*>(sender);
    if (!button || _left) return;
    switch (button->getTag()) {
        case kNext:
            if (currentPage == 0) openPage(1);
            else if (currentPage == 1 && foundEmpty && !animating) openPage(2);
            break;
        case kStart:
            if (currentPage == 2) onSpin();
            break;
        case kCollect:
            openPage(4);
            break;
        case kRespin:
            CommonUtiles::clearIAPNotification();
            AdsManager::buyIAP(kRespinProduct, PurchaseScreen::DailyWheel);
            break;
        case kToLobby:
            // The page does not change by itself when the countdown reaches 0. From then on this
            // button opens the welcome page for a new game instead of leaving.
            if (getTimeToSpin() > 0) onClose(nullptr);
            else openPage(0);
            break;
        case kFreeRespin:
            AdsManager::showRewardVideo(kRewardVideoFreeWheel);
            break;
        case kDoubleWin:
            if (!doubled) AdsManager::showRewardVideo(kRewardVideoDoubleWheelWin);
            break;
        default:
            break;
    }
}

void WheelLayerNew::onClose(Ref*) {
    // A second call would pop the scene below as well, so the flag lets only the first one
    // through. It also makes onNext and update do nothing from here on.
    if (_left) return;
    _left = true;
    unscheduleUpdate();
    Director::getInstance()->popScene();
}

// ---- chests -------------------------------------------------------------------------------------

void WheelLayerNew::onChestTap(Ref* sender) {
    MenuItem* area = dynamic_cast<MenuItem*>(sender);
    // One chest at a time: taps are ignored while a diamond flies, after the empty chest, and on
    // any other page.
    if (!area || animating || foundEmpty || currentPage != 1) return;
    const int index = area->getTag();
    if (index < 0 || static_cast<size_t>(index) >= closedChests.size() || !closedChests[index]->isVisible()) return;
    area->setVisible(false);
    area->setEnabled(false);
    if (openBox(index, true)) {
        animating = true;
        playEffect("wheel_new/have_diamond.mp3");
    } else {
        // Shows what the remaining chests hold. These calls pass false, so their diamonds are only
        // displayed and light no marker; the chests already open are skipped inside openBox.
        for (size_t i = 0; i < closedChests.size(); ++i) openBox(static_cast<int>(i), false);
        foundEmpty = true;
        playEffect("wheel_new/no_diamond.mp3");
    }
}

bool WheelLayerNew::openBox(int index, bool animate) {
    if (index < 0 || static_cast<size_t>(index) >= closedChests.size()) return false;
    if (!closedChests[index]->isVisible()) return true;
    closedChests[index]->setVisible(false);
    chestBacks[index]->setVisible(true);
    chestFronts[index]->setVisible(true);

    long d = 0;
    // Draws 0 to 49, where 0 to 7 name a marker and the rest mean empty, and draws again when the
    // marker is already lit. With one marker lit that leaves 7 diamonds in 49 outcomes, with two 6
    // in 48. The loop can end even with all eight lit, because 8 to 49 are accepted at once.
    do {
        d = lrand48() % 50;
    } while (d <= 7 && diamonds[d]->isVisible());
    // With no marker lit any draw is folded into 0 to 7, for example 43 to 3, so the first chest
    // cannot be empty and the spin has at least one marker to pay.
    if (litCount() == 0) d %= 8;
    if (d > 7) return false;

    const int marker = static_cast<int>(d);
    char file[48];
    std::snprintf(file, sizeof file, "wheel_new/whn_d_%02d.png", marker + 1);
    Sprite* gem = Sprite::create(file);
    gem->setAnchorPoint(Vec2(0.5f, 0.41f));
    gem->setPosition(chestBacks[index]->getPosition());
    gem->setScale(0.5f);
    gem->setTag(marker);
    page->addChild(gem, 2);
    if (!animate) return true;

    // Lit at once, so that a further draw cannot pick the marker while the diamond flies.
    diamonds[marker]->setVisible(true);
    // Visible but transparent: the marker counts as lit from now on, yet the player sees it only
    // when the diamond lands.
    diamonds[marker]->setOpacity(0);
    const Vec2 above(gem->getPositionX(), gem->getPositionY() + 0.4f * gem->getContentSize().height);
    // The marker is placed in the panel's coordinates while the diamond is a child of the page.
    // Both nodes have their own position and scale, so the point has to pass through world
    // coordinates.
    const Vec2 target = page->convertToNodeSpace(panel->convertToWorldSpace(markerPosition(marker)));
    // One second of rising out of the chest, then one second of flight. Depth 4 is set between the
    // two so that the diamond passes in front of the chest's front part. The turn by marker * 45
    // matches the marker's place on the rim, 90 degrees for marker 2.
    gem->runAction(Sequence::create(
        MoveTo::create(1.0f, above), CallFunc::create([gem] { gem->setLocalZOrder(4); }),
        Spawn::create(BezierTo::create(1.0f, getBezierPath(above, target)), RotateTo::create(1.0f, marker * 45.0f),
                      ScaleBy::create(1.0f, 1.6f)),
        CallFunc::create([this, marker] {
            diamonds[marker]->setOpacity(255);
            // The factors multiply back to 1 (1.3, 0.9, 1.1, 1.0), so the frame ends at its old
            // size and does not grow or shrink over several games. The diamond's own factors below
            // do the same.
            golds[marker]->runAction(Sequence::create(DelayTime::create(0.2f), ScaleBy::create(0.3f, 1.3f),
                                                      ScaleBy::create(0.16f, 0.6923077f),
                                                      ScaleBy::create(0.13f, 1.2222222f),
                                                      ScaleBy::create(0.15f, 0.90909094f)));
            diamonds[marker]->runAction(Sequence::create(ScaleBy::create(0.32f, 1.4f), ScaleBy::create(0.25f, 0.71428573f),
                                                         ScaleBy::create(0.11f, 1.1f), ScaleBy::create(0.11f, 0.90909094f)));
            // Lets the next chest be tapped and NEXT work again. It runs only when the flight has
            // ended.
            animating = false;
        }),
        RemoveSelf::create()));

    ParticleSystem* trail = ParticleSystem::create("Particles/lucky_win_raketa_za_monetoy.plist");
    trail->setPosition(gem->getPosition());
    page->addChild(trail, 1);
    // Keeps the diamond's timing and end points but draws a bend of its own, so the trail may take
    // a different curve on the way.
    trail->runAction(Sequence::create(MoveTo::create(1.0f, above), BezierTo::create(1.0f, getBezierPath(above, target)),
                                      RemoveSelf::create()));
    trail->runAction(ScaleTo::create(2.0f, -0.01f, 0.01f));
    return true;
}

// ---- the spin ------------------------------------------------------------------------------------

void WheelLayerNew::onSpin() {
    if (turn.turning()) return;
    bool lit[8];
    long total = 0;
    for (int i = 0; i < 8; ++i) lit[i] = diamonds[i]->isVisible();
    for (int k = 0; k < 16; ++k) total += stopWeight(lit, k);
    // The total is 0 when no marker is lit; leaving here avoids a modulo by zero just below.
    if (total <= 0) return;
    const int k = stopForDraw(lit, lrand48() % total);
    // Turning the wheel clockwise by (16 - k) segments brings segment k to the top under marker 0.
    // Stop 3 gives 13 * 22.5 = 292.5 degrees and stop 0 gives 0. The result is settled here; the
    // turning only shows it.
    targetRotation = static_cast<float>((16 - k) % 16) * 22.5f;
    turn.start(wheel->getRotation(), targetRotation);
    playEffect("sound/wheel_spin.mp3");
}

void WheelLayerNew::startSecondGame() {
    resetTimer(true);
    // Only a bought respin, state 1, is counted. Moving on to 2 straight away keeps a later visit
    // that starts the same respin again from counting it twice.
    if (pendingRespin() == 1 && _cData) _cData->mixTotalWheelPurchase += 1.0;
    setPendingRespin(2);
    openPage(1);
    multiplier = 2.0f;
}

void WheelLayerNew::update(float dt) {
    if (_left) return;
    if (currentPage == 4) {
        // The purchase is noticed by polling on the waiting page. Its code is cleared and turned
        // into the stored pending state, which lasts until the doubled spin has been paid.
        if (prefs()->getIntegerForKey(kPurchaseKey, 0) == kRespinCode) {
            CommonUtiles::clearIAPNotification();
            if (pendingRespin() == 0) setPendingRespin(1);
        }
        // Also picks up a watched respin, which the video callback merely marks as pending; the
        // game starts here on the next frame of the waiting page.
        if (pendingRespin() != 0) {
            startSecondGame();
            return;
        }
    }
    if (!turn.turning()) {
        if (countdownLabel) countdownLabel->setString(formatCountdown(getTimeToSpin(), ":"));
        return;
    }
    const WheelTurnStep step = stepWheelTurn(turn, kTimedWheelTurn, dt);
    wheel->setRotation(turn.rotation);
    // Settles when the turn reports that it has stopped, so the prize is paid at rest and not
    // while the wheel moves.
    if (step == WheelTurnStep::Stopped) settleSpin();
}

void WheelLayerNew::settleSpin() {
    bool lit[8];
    for (int i = 0; i < 8; ++i) lit[i] = diamonds[i]->isVisible();
    // Reverses the formula of onSpin: 292.5 degrees is 13 segments, and 16 - 13 gives stop 3. For
    // 0 degrees the modulo turns 16 into 0. It reads the drawn target and not the wheel's
    // displayed rotation.
    const int j = static_cast<int>(16 - targetRotation / 22.5f) % 16;
    prize = prizeForStop(lit, j, multiplier);
    // The wait starts when the spin is settled. A free game left before this point does not touch
    // the stored time, so it stays due.
    resetTimer(false);
    doubled = false;
    const float paidMultiplier = multiplier;
    // The doubled spin has come to rest, so its respin is used up. Until here the pending state
    // survives, and closing the wheel does not lose it.
    if (multiplier > 1) setPendingRespin(0);
    // Leads from the spin page to the result page. The prize must be set by now, because the page
    // prints it as it is built.
    openPage(currentPage + 1);
    addCredit(prize, kCreditAddFromTimeQuestWheel, paidMultiplier);
    saveUserInfo();
}

// ---- videos ---------------------------------------------------------------------------------------

void WheelLayerNew::AfterWatchRewardVideoForFreeWheel() {
    MessageBox("You got new wheel respin successfully.", "Reward");
    // A watched respin is no purchase: nothing is booked, the respin is simply pending.
    if (pendingRespin() == 0) setPendingRespin(2);
}

void WheelLayerNew::AfterWatchRewardVideoForDoubleWin() {
    // Pays at most once per result: the flag stays set until settleSpin clears it for the next
    // one. A prize of 0 means there is nothing to double.
    if (doubled || prize <= 0) return;
    doubled = true;
    MessageBox("You got double win successfully.", "Reward");
    // The player may have moved on while the video ran, so the label is rewritten only if the
    // result page is still shown; the credit is booked either way.
    if (winLabel && currentPage == 3) winLabel->setString(numberWithCommas(2.0 * prize));
    // The prize already contains the multiplier, and the first half was booked by settleSpin.
    // Adding it once more gives the doubled sum that the label shows.
    addCredit(prize, kCreditAddFromTimeQuestWheel, multiplier);
    saveUserInfo();
    if (MenuItem* button = buttonOf(kDoubleWin)) {
        // Each button sits in a menu of its own, so the menu is removed along with it and the
        // video cannot be asked for again on this result.
        if (Node* menu = button->getParent()) menu->removeFromParentAndCleanup(true);
    }
}
