/*
 * Builds the jackpot strip of the slot screen and the frenzy popup, both working on the shared
 * GameData reached through _cData. The panel lays itself out once in init, then a per-frame tick
 * advances the jackpot values and rewrites the amounts, while bet changes recolour the widgets
 * through setActiveStatus. A winner request sent at the end of init comes back through
 * getInfoRequest and applyWinnerAnswer, which may start a photo request answered by save_photo.
 * The popup's button sets the frenzy flag and its end time, then starts a director-level watcher
 * that clears the flag even after the popup is gone.
 */
#include "slot/panels/JackpotPanel.h"

#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/Rules.h"
#include "engine/Actions.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scheduler.h"
#include "slot/GameControllerView.h"
#include "slot/panels/PanelRules.h"
#include "slot/panels/PanelWidgets.h"
#include "state/GameData.h"

using namespace engine;

namespace {

constexpr const char* kFont = "fonts/ebrimabd.ttf";
const Color3B kDarkBlue(15, 29, 92);
const Color3B kGreyText(130, 115, 118);
const Color3B kGreyTitle(175, 163, 163);
const Color3B kStatusColour(57, 10, 21);

using panels::addPanelLabel;

// Guards the write into jackpotStatus: locationIndex is a global that may lie outside the table,
// and valid rows run from 0 to kLocationRows - 1.
bool currentRowInTable() { return locationIndex >= 0 && locationIndex < GameData::kLocationRows; }

}  // namespace

// Three inactive pictures followed by their active twins in the same tier order (mini, jackpot,
// mega), so tier i is at i when inactive and at i + 3 when active. setActiveStatus relies on this
// layout.
const char* const JackpotPanel::tierImages[6] = {
    "jackpot/mini_inactive.png", "jackpot/jackpot_inactive.png", "jackpot/mega_inactive.png",
    "jackpot/mini_active.png",   "jackpot/jackpot_active.png",   "jackpot/mega_active.png",
};

JackpotPanel* JackpotPanel::createPanel() { return createObject<JackpotPanel>(); }

JackpotPanel::~JackpotPanel() = default;

void JackpotPanel::onExit() {
    Sprite::onExit();
    cleanNetworkRequests();
}

bool JackpotPanel::init() {
    // An index without a location row falls back to the single-tier layout. The choice is made
    // once here and decides which labels exist, so the other methods test the layout or the label
    // pointers before using them.
    const LocationRecord* row = locationAt(locationIndex);
    _threeTiers = row && row->hasJackpot;
    // A missing picture gives the engine's placeholder; only a sprite that cannot be made fails.
    if (!(_threeTiers ? initWithFile("jackpot/jackpot_panel.png") : initWithSpriteFrameName("jackpot panel.png")))
        return false;
    jackpotWinActive = false;
    GameData* d = _cData;
    // Ends a frenzy whose time has passed before the flag is read on the next line; otherwise a
    // stale flag would lay the title out for a frenzy and show the badge.
    if (d) panels::expireJackpotFrenzy(*d, static_cast<double>(Clock::time()));
    const bool frenzy = d && d->jackpotFrenzyOn;

    addPanelLabel(this, "JACKPOT MIN BET", 15, Vec2(202, 60));
    const std::string minBet = numberWithCommas(d ? panels::jackpotMinimumBet(*d, locationIndex) : 0.0);
    minBetLabel = addPanelLabel(this, minBet, 30, Vec2(202, 31), kDarkBlue);
    minBetLabel->setScale(panels::fitScale(minBet, 7));

    if (!_threeTiers) {
        // During a frenzy the title shrinks from 30 to 20 and moves left from x 439 to 400,
        // leaving room for the badge at x 495. Visibility of the badge is settled here;
        // setActiveStatus swaps only its picture.
        titleLabel = frenzy ? addPanelLabel(this, "JACKPOT", 20, Vec2(400, 53)) : addPanelLabel(this, "JACKPOT", 30, Vec2(439, 53));
        frenzyBadge = Sprite::create("jackpot/frenzy_active.png");
        frenzyBadge->setPosition(495, 50);
        frenzyBadge->setScale(0.4f);
        frenzyBadge->setVisible(frenzy);
        addChild(frenzyBadge);
    } else {
        // Tiers run from right to left: index 0 (mini) is rightmost and index 2 (mega) leftmost.
        // The markers follow at 736 - 158 * i, giving x 736, 578 and 420, the same x positions as
        // the three amount labels below.
        static const Vec2 badgeAt[3] = {Vec2(736, 50), Vec2(581, 55), Vec2(420, 53)};
        for (int i = 0; i < 3; ++i) {
            Sprite* marker = Sprite::create("jackpot/mm_inactive.png");
            marker->setPosition(736.0f - 158.0f * i, 27);
            addChild(marker);
            tierMarkers.pushBack(marker);
            Sprite* badge = Sprite::create(tierImages[i]);
            badge->setPosition(badgeAt[i]);
            addChild(badge);
            tierBadges.pushBack(badge);
        }
    }

    // Tier 1 is the middle jackpot, and it is also the one the single-tier layout displays, so
    // this label exists in both layouts.
    const std::string jackpotText = numberWithCommas(d ? panels::jackpotValueAt(*d, 1, locationIndex) : 0.0);
    jackpotLabel = _threeTiers ? addPanelLabel(this, jackpotText, 20, Vec2(578, 27)) : addPanelLabel(this, jackpotText, 30, Vec2(676, 53));

    if (!_threeTiers) {
        const bool playing = d && panels::jackpotBetPlays(*d, locationIndex);
        statusLabel = addPanelLabel(this, playing ? "YOU ARE PLAYING FOR THE JACKPOT!" : "INCREASE YOUR BET TO PLAY FOR THE JACKPOT",
                               16, Vec2(583, 17), kStatusColour);
    } else {
        megaLabel = addPanelLabel(this, numberWithCommas(d ? panels::jackpotValueAt(*d, 2, locationIndex) : 0.0), 20, Vec2(420, 27));
        miniLabel = addPanelLabel(this, numberWithCommas(d ? panels::jackpotValueAt(*d, 0, locationIndex) : 0.0), 20, Vec2(736, 27));
    }

    // The winner area.
    Sprite* frame = Sprite::createWithSpriteFrameName("jackpot_winner_panel.png");
    // The frame is added at z-order 1 and the photo at the default order, so the frame stays drawn
    // over the photo although it is added first.
    frame->setPosition(889, 43);
    addChild(frame, 1);
    winnerPhoto = Sprite::create("guest1.png");
    winnerPhoto->setPosition(889, 43);
    addChild(winnerPhoto);
    // Sends the placeholder through the same sizing call as a downloaded photo, so both are shown
    // with the same 58 setting.
    showWinnerPhoto("guest1.png");
    addPanelLabel(this, "RECENT WINNERS", 15, Vec2(1006, 63));
    winnerNameLabel = addPanelLabel(this, "winner", 12, Vec2(1006, 48));
    Sprite* bar = _threeTiers ? Sprite::create("jackpot/mega_bar.png") : Sprite::createWithSpriteFrameName("jackpot_bar.png");
    bar->setPosition(1006, 27);
    addChild(bar);
    // This label is a child of the bar, so its position is measured from the bar's corner and not
    // from the panel's.
    winAmountLabel = addPanelLabel(bar, "250,000", 20, Vec2(96, 12));

    Sprite* info = Sprite::createWithSpriteFrameName("jackpot_info.png");
    auto* item = MenuItemSprite::create(info, nullptr, [this](Ref* sender) { onClickJackpotIntroduction(sender); });
    item->setPosition(51, 43);
    infoButton = item;
    Menu* menu = Menu::create(item, nullptr);
    menu->setPosition(Vec2::ZERO);
    addChild(menu);

    schedule(&JackpotPanel::increaseTimer);
    // Requested last because the answer writes into the winner labels and photo created above.
    getInfo();
    return true;
}

// Safe to call repeatedly, since everything is derived again from the current bet. Without game
// data nothing changes. The status is stored only for a row inside the table, but the widgets are
// still refreshed for an index outside it.
void JackpotPanel::setActiveStatus() {
    GameData* d = _cData;
    if (!d) return;
    const bool playing = panels::jackpotBetPlays(*d, locationIndex);
    if (currentRowInTable()) d->jackpotStatus[locationIndex] = playing ? 2 : 1;
    const Color3B& amountColour = playing ? kDarkBlue : kGreyText;
    if (!_threeTiers) {
        if (statusLabel)
            statusLabel->setString(playing ? "YOU ARE PLAYING FOR THE JACKPOT!" : "INCREASE YOUR BET TO PLAY FOR THE JACKPOT");
        if (titleLabel) titleLabel->setColor(playing ? Color3B::WHITE : kGreyTitle);
        if (jackpotLabel) jackpotLabel->setColor(amountColour);
        if (frenzyBadge) frenzyBadge->setTexture(playing ? "jackpot/frenzy_active.png" : "jackpot/frenzy_non_active.png");
    } else {
        for (Label* label : {jackpotLabel, megaLabel, miniLabel})
            if (label) label->setColor(amountColour);
        for (Sprite* marker : tierMarkers) marker->setTexture(playing ? "jackpot/mm_active.png" : "jackpot/mm_inactive.png");
        // Picks the picture by offset: for tier 1 that is index 4 (jackpot_active) when playing
        // and index 1 (jackpot_inactive) when not. The bound of 3 keeps the index within the six
        // entries.
        for (size_t i = 0; i < tierBadges.size() && i < 3; ++i) tierBadges.at(i)->setTexture(tierImages[i + (playing ? 3 : 0)]);
    }
}

void JackpotPanel::setJackpotStatus(bool active) { jackpotWinActive = active; }

// Advances the shared jackpot values first and reads them afterwards, so the labels and the slot
// screen show the same frame's amounts. The mega and mini labels are null in the single-tier
// layout and are skipped.
void JackpotPanel::increaseTimer(float dt) {
    GameData* d = _cData;
    if (!d) return;
    // The last argument names the machine whose tiers stand still; -1 matches no row, so nothing
    // is held back unless a win is being paid out.
    panels::jackpotTick(*d, dt, jackpotWinActive ? locationIndex : -1);
    const std::string tier[3] = {numberWithCommas(panels::jackpotValueAt(*d, 0, locationIndex)),
                                 numberWithCommas(panels::jackpotValueAt(*d, 1, locationIndex)),
                                 numberWithCommas(panels::jackpotValueAt(*d, 2, locationIndex))};
    if (jackpotLabel) jackpotLabel->setString(tier[1]);
    if (megaLabel) megaLabel->setString(tier[2]);
    if (miniLabel) miniLabel->setString(tier[0]);
    // The slot screen numbers tiers from 1, so tier[0] (mini) is sent as 1 and tier[2] (mega) as
    // 3. All three are sent whatever this panel's own layout is.
    if (GameControllerView* screen = GameControllerView::getInstance())
        for (int t = 0; t < 3; ++t) screen->changeJackpotNumber(tier[t], t + 1);
}

void JackpotPanel::getInfo() {
    panels::sendWinnerRequest(*this, locationIndex, callbackFor(this, &JackpotPanel::getInfoRequest));
}

void JackpotPanel::getInfoRequest(HttpClient*, HttpResponse* response) {
    if (!response) return;
    // The request is finished, so it leaves the pending list before its body is handled; handling
    // the body may start a new photo request.
    removeNetworkRequest(response->getHttpRequest());
    applyWinnerAnswer(response->getResponseDataString());
}

// The helper fills the winner widgets and calls back either to fetch a photo or to show the
// placeholder. The jackpot target is taken over only from an accepted answer that carries one, so
// a rejected body leaves the stored jackpot alone.
void JackpotPanel::applyWinnerAnswer(const std::string& body) {
    const panels::WinnerAnswer answer = panels::applyWinnerArea(
        body, winnerId, winnerNameLabel, winAmountLabel, [this](const std::string& url) { getPhoto(url); },
        [this] { showWinnerPhoto("guest1.png"); });
    if (answer.accepted && answer.hasTargetValue && _cData)
        panels::applyJackpotTarget(*_cData, locationIndex, answer.targetValue);
}

void JackpotPanel::getPhoto(std::string url) { panels::sendPhotoRequest(*this, url); }

// An empty path means no photo was saved, and the picture already on display stays.
void JackpotPanel::save_photo(HttpClient*, HttpResponse* response) {
    const std::string path = panels::saveWinnerPhoto(*this, response, winnerId);
    if (!path.empty()) showWinnerPhoto(path);
}

void JackpotPanel::showWinnerPhoto(const std::string& file) { panels::showPhoto(winnerPhoto, file, 58.0f); }

void JackpotPanel::onClickJackpotIntroduction(Ref*) {
    if (GameControllerView* screen = GameControllerView::getInstance()) screen->addJackpotHelpLayer();
}

// ---- the jackpot-frenzy popup ---------------------------------------------------------------------

namespace {
// The director-level timer that ends a running frenzy at its midnight.
const char kFrenzyWatchKey[] = "jackpotFrenzyEnd";
// Its address, not its value, identifies the watcher to the scheduler. Being a static object
// rather than a node, it stays valid after the popup is destroyed.
const int kFrenzyWatchTarget = 0;
}  // namespace

JackpotFrenzy* JackpotFrenzy::createFrenzy() { return createObject<JackpotFrenzy>(); }

JackpotFrenzy::~JackpotFrenzy() = default;

void JackpotFrenzy::onExit() {
    Layer::onExit();
    cleanNetworkRequests();
}

bool JackpotFrenzy::init() {
    if (!Layer::init()) return false;
    owner = nullptr;
    const Size w = winSize;
    const Vec2 centre(w.width / 2, w.height / 2);

    // A window-sized menu item without a callback, placed behind the popup: pressing it triggers
    // nothing.
    auto* backdrop = MenuItemSprite::create(Sprite::create("temno.png", Rect(0, 0, w.width, w.height)),
                                            Sprite::create("temno.png", Rect(0, 0, w.width, w.height)));
    backdrop->setPosition(centre);
    Menu* backMenu = Menu::create(backdrop, nullptr);
    backMenu->setPosition(Vec2::ZERO);
    addChild(backMenu);

    popup = Sprite::create("jackpot/frenzy_background.png");
    const float pw = popup->getContentSize().width;
    // Scales the popup to the window's width; a 1000-wide picture in a 500-wide window gets 0.5.
    // The width test avoids dividing by zero when the picture has no size.
    if (pw > 0) popup->setScale(w.width / pw);
    popup->setPosition(centre);
    addChild(popup, 1);

    // Children are placed in the popup's unscaled picture coordinates on one shared centre line,
    // so they scale and animate together with it.
    auto place = [this](Node* node, float y) {
        node->setPosition(567, y);
        popup->addChild(node);
    };
    place(Sprite::create("jackpot/jackpot_frenzy.png"), 479);
    place(Sprite::create("jackpot/frenzy_active.png"), 400);
    Sprite* board = Sprite::create("jackpot/frenzy_board.png");
    place(board, 195);
    // This text stands until the first tick, one second after scheduling, writes the real
    // remaining time.
    countdownLabel = Label::createWithTTF("23:00:00", kFont, 25);
    countdownLabel->setColor(Color3B(0, 252, 252));
    countdownLabel->setPosition(board->getContentSize().width / 2, board->getContentSize().height / 2);
    board->addChild(countdownLabel);
    Label* line = Label::createWithTTF("Now more likely to win the Jackpot\n for a limited time!", kFont, 25, Size::ZERO,
                                       TextHAlignment::CENTER);
    place(line, 320);
    place(Label::createWithTTF("ENDS IN:", kFont, 25, Size::ZERO, TextHAlignment::CENTER), 235);

    Sprite* normal = Sprite::create("jackpot/frenzy_btn_normal.png");
    auto* button = MenuItemSprite::create(normal, Sprite::create("jackpot/frenzy_btn_press.png"),
                                          [this](Ref* sender) { onClickFrenzy(sender); });
    button->setPosition(567, 123);
    Label* caption = Label::createWithTTF("PLAY NOW", kFont, 25, Size::ZERO, TextHAlignment::CENTER);
    caption->setPosition(button->getContentSize().width / 2, button->getContentSize().height / 2);
    button->addChild(caption);
    playButton = button;
    Menu* menu = Menu::create(button, nullptr);
    menu->setPosition(Vec2::ZERO);
    popup->addChild(menu);

    secondsLeft = panels::secondsToMidnight(localTimeNow());
    schedule(&JackpotFrenzy::frenzyTimer, 1.0f);
    CommonUtiles::animatePopup(popup, 0);
    return true;
}

// Counts down before testing, so 1 becomes 0 and is still displayed, while the next tick reaches
// -1, stops the timer and leaves the last text in place. secondsLeft then stays at -1, which
// onClickFrenzy reads as expired.
void JackpotFrenzy::frenzyTimer(float) {
    --secondsLeft;
    if (secondsLeft < 0) {
        unschedule(&JackpotFrenzy::frenzyTimer);
        return;
    }
    if (countdownLabel) countdownLabel->setString(panels::clockText(secondsLeft));
}

void JackpotFrenzy::onClickFrenzy(Ref*) {
    // One press: the close runs once.
    if (playButton) playButton->setEnabled(false);
    if (GameData* d = _cData) {
        // A press at 0 or below clears the flag instead of setting it, so a popup left open past
        // its countdown cannot start a frenzy.
        d->jackpotFrenzyOn = secondsLeft > 0;
        if (d->jackpotFrenzyOn) {
            // The frenzy lasts until the midnight of today.
            const double now = static_cast<double>(Clock::time());
            // The end is computed from the clock at the press, not from the counted secondsLeft.
            // With now at 1000 and 10 seconds to midnight it is 1011; the extra second puts the
            // end just past midnight.
            panels::setJackpotFrenzyEnd(now + panels::secondsToMidnight(localTimeNow()) + 1);
            watchFrenzyEnd();
        }
    }
    // Runs once the closing animation is done. The retain keeps the popup alive while the owner
    // reacts and while it is removed from its parent, either of which could drop the last
    // reference; release must come last because nothing may touch the popup after it.
    CommonUtiles::animatePopupClose(popup, 0, CallFunc::create([this] {
                                        retain();
                                        if (owner) owner->onAction(this, kActionPlay, nullptr);
                                        removeFromParentAndCleanup(true);
                                        release();
                                    }));
}

void JackpotFrenzy::watchFrenzyEnd() {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    // One watcher is enough: it reads the stored end afresh on each tick, so a later press that
    // moves the end needs no second timer.
    if (!scheduler || scheduler->isScheduled(kFrenzyWatchKey, &kFrenzyWatchTarget)) return;
    scheduler->schedule(
        [](float) {
            Scheduler* s = Director::getInstance()->getScheduler();
            GameData* d = _cData;
            // Stops watching when the game data is gone, the flag was cleared elsewhere or no end
            // is stored. The lambda captures nothing and fetches the data anew each time, so it
            // does not depend on the popup that started it.
            if (!d || !d->jackpotFrenzyOn || panels::jackpotFrenzyEnd() <= 0) {
                s->unschedule(kFrenzyWatchKey, &kFrenzyWatchTarget);
                return;
            }
            if (panels::expireJackpotFrenzy(*d, static_cast<double>(Clock::time())))
                s->unschedule(kFrenzyWatchKey, &kFrenzyWatchTarget);
        },
        &kFrenzyWatchTarget, 1.0f, false, kFrenzyWatchKey);
}
