/*
 * Runs a popup in which tickets are staked on a run of another game and the prize is booked when
 * that run ends. Building the popup grants a due free ticket; onPlay opens the run through
 * openMiniGame and then charges the stake; the static hooks report credit and odds for the stake
 * and move the bar; openHandler settles. g_static_layer links the hooks to the open popup, while
 * playing and challenge together mark a run not yet settled. The global location row is borrowed
 * for the run and handed back by restoreLocation.
 */
#include "lucky/BetOfFaithLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "catalogue/Globals.h"
#include "catalogue/ServerConfig.h"
#include "catalogue/Tables.h"
#include "catalogue/ZVMultiWindow.h"
#include "daily/GameServerCalls.h"
#include "engine/AudioEngine.h"
#include "engine/Clock.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "lobby/WorldLayer.h"
#include "lucky/LuckyChallenge.h"
#include "slot/features/ResultsShow.h"
#include "state/CreditLedger.h"
#include "state/GameData.h"
#include "state/ProfileSync.h"

using namespace engine;

// The order is fixed by betOfFaithRewardRow: four steps per stake, lowest stake first. Silver's
// second step is row 2 * 4 + 1 - 4 = 5, which is 10,000,000 at 69 percent.
const BetOfFaithReward BetOfFaithLayer::rewards[kBetOfFaithRewardRows] = {
    {200000.0f, 85}, {2500000.0f, 70},  {15000000.0f, 55}, {50000000.0f, 38},    // bronze
    {1000000.0f, 71}, {10000000.0f, 69}, {50000000.0f, 60}, {200000000.0f, 38},  // silver
    {5000000.0f, 65}, {40000000.0f, 60}, {150000000.0f, 55}, {500000000.0f, 40}, // gold
};

// Indexed by rounds won, so it needs one entry more than the 16 rounds. Entries 0, 4, 8 and 12 (2,
// 21, 40.3 and 60.1) are the starts of the four steps, where a loss puts the bar back.
const float BetOfFaithLayer::progressBarPercents[kBetOfFaithProgressSteps] = {
    2, 6.6f, 11.4f, 16.2f, 21, 26, 30.7f, 35.5f, 40.3f, 45.7f, 50.5f, 55.3f, 60.1f, 64.9f, 69.9f, 74.7f, 100};

namespace {

// The open ticket game; null while none is open.
BetOfFaithLayer* g_static_layer = nullptr;

constexpr const char* kFreeTicketKey = "LAST_FREE_TICKET_TIME";
constexpr const char* kCountdownKey = "bofCountdown";
constexpr const char* kMusicFadeKey = "bofMusicFade";
constexpr const char* kLadderKey = "bofLadder";
constexpr int kLadderZ = 254;
const Color4B kCaptionColour(124, 254, 252, 255);

// A point inside a node as fractions of its unscaled content size. It suits children of that node,
// whose positions are scaled along with it.
Vec2 at(const Node* node, float fx, float fy) {
    const Size s = node->getContentSize();
    return Vec2(fx * s.width, fy * s.height);
}

float ratio(float a, float b) { return b > 0 ? a / b : 1.0f; }

// The order of the two images matters: index 0 is grey and index 1 is lit, and showStake selects
// by these numbers.
MenuItemToggle* makeToggle(const char* metal, const MenuCallback& callback) {
    const std::string grey = std::string("bof/bof_") + metal + "_grey.png";
    const std::string lit = std::string("bof/bof_") + metal + "_normal.png";
    return MenuItemToggle::createWithCallback(callback, MenuItemImage::create(grey, grey),
                                              MenuItemImage::create(lit, lit));
}

Label* caption(const char* text, float size) {
    Label* label = Label::createWithTTF(text, "fonts/Appetite.otf", size, Size::ZERO, TextHAlignment::CENTER);
    label->setTextColor(kCaptionColour);
    label->setScaleY(0.9f);
    return label;
}

Label* figure(const std::string& text) {
    return Label::createWithTTF(text, "fonts/arial.ttf", 22, Size::ZERO, TextHAlignment::CENTER);
}

}  // namespace

// ---- the ladder's rules -------------------------------------------------------------------------------

int betOfFaithRewardRow(int stakeLevel, int step) {
    if (stakeLevel < 1 || stakeLevel > 3 || step < 0 || step > 3) return -1;
    return stakeLevel * 4 + step - 4;
}

// Each step pays its reward in quarters over four rounds. For bronze, a = 3 is the last round of
// step 0 and gives 200,000 * 4 / 4 = 200,000; a = 4 opens step 1 and gives 2,500,000 * 1 / 4 =
// 625,000.
double betOfFaithCredit(int stakeLevel, int a) {
    if (a < 0 || a > 15) return 0;
    const int row = betOfFaithRewardRow(stakeLevel, a / 4);
    if (row < 0) return 0;
    return std::trunc(static_cast<double>(BetOfFaithLayer::rewards[row].reward) * ((a % 4) + 1) / 4.0);
}

float betOfFaithLoseProbability(int stakeLevel, int a) {
    if (a < 0 || a > 15) return 0;
    const int row = betOfFaithRewardRow(stakeLevel, a / 4);
    if (row < 0) return 0;
    return 1.0f - BetOfFaithLayer::rewards[row].chance / 100.0f;
}

// The unit is chosen before rounding, so a value just under a million stays in thousands: 999,600
// becomes "1000k".
std::string betOfFaithRewardText(double r) {
    char text[32];
    if (r < 1000000.0)
        std::snprintf(text, sizeof text, "%dk", static_cast<int>(r / 1000.0 + 0.5));
    else
        std::snprintf(text, sizeof text, "%dm", static_cast<int>(r / 1000000.0 + 0.5));
    return text;
}

// Fractions of a second are cut off, so the last part of a second reads "00h 00m 00s" before "Now"
// appears. 3725 seconds give 01h 02m 05s.
std::string betOfFaithCountdownText(double seconds) {
    if (seconds <= 0) return "Now";
    const long t = static_cast<long>(seconds);
    char text[48];
    std::snprintf(text, sizeof text, "%02ldh %02ldm %02lds", t / 3600, t / 60 % 60, t % 60);
    return text;
}

// ---- the hooks ------------------------------------------------------------------------------------------

int BetOfFaithLayer::getBetCredit(int a) {
    if (!g_static_layer) return 0;
    // The cast fits an int: the largest reward in the table is 500,000,000, below the 32-bit limit
    // of about 2.1 billion.
    return static_cast<int>(betOfFaithCredit(g_static_layer->stakeLevel, a));
}

float BetOfFaithLayer::getBetProbabily(int a) {
    if (!g_static_layer) return 0;
    return betOfFaithLoseProbability(g_static_layer->stakeLevel, a);
}

void BetOfFaithLayer::onProgressUpdate(LuckyChallenge*, int a, bool won) {
    if (!g_static_layer || a < 0 || a > 15) return;
    // With a = 5, a win moves the bar to entry 6 (30.7) and a loss to entry 4 (21), the start of
    // the second step. The range check above keeps a + 1 within the table.
    g_static_layer->moveLadderTo(won ? progressBarPercents[a + 1] : progressBarPercents[(a / 4) * 4]);
}

void BetOfFaithLayer::betGameResultHandler(double sum) {
    if (g_static_layer) g_static_layer->openHandler(sum);
}

// ---- opening --------------------------------------------------------------------------------------------

BetOfFaithLayer* BetOfFaithLayer::createBOF() {
    auto* layer = new BetOfFaithLayer();
    g_static_layer = layer;
    if (!layer->init()) {
        g_static_layer = nullptr;
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

BetOfFaithLayer::~BetOfFaithLayer() {
    // The comparison matters when a newer popup has already taken the pointer: the old one's end
    // must not cut the new one off from the hooks.
    if (g_static_layer == this) g_static_layer = nullptr;
}

bool BetOfFaithLayer::init() {
    if (!Layer::init()) return false;
    stakeLevel = 0;
    playing = 0;
    runWin = 0;
    if (_cData) _cData->sessionBetOfFaithOpens += 1;
    const float w = winSize.width;
    const float h = winSize.height;

    // The backdrop only swallows touches.
    Sprite* dark = Sprite::create("temno.png", Rect(0, 0, w, h));
    MenuItemSprite* backdrop = MenuItemSprite::create(dark, nullptr, [this](Ref* s) { onBackTouch(s); });
    backdrop->setPosition(w / 2, h / 2);
    Menu* backMenu = Menu::create(backdrop, nullptr);
    backMenu->setPosition(Vec2::ZERO);
    addChild(backMenu, 0);

    panel = Sprite::create("bof/bof_back_normal.png");
    const Size body = panel->getContentSize();
    // Fits the panel inside 95 percent of the window by its tighter side. A window of 1000 x 600
    // and an image of 800 x 600 give ratios 1.25 and 1, so the scale is 0.95.
    const float panelScale = 0.95f * std::min(ratio(w, body.width), ratio(h, body.height));
    panel->setScale(panelScale);
    panel->setPosition(w / 2, h / 2);
    addChild(panel, 2);

    Label* title = Label::createWithBMFont("fonts/Gold_1.fnt", "BET OF FAITH", TextHAlignment::CENTER);
    title->setScale(0.6f);
    title->setPosition(at(panel, 0.5f, 0.92f));
    panel->addChild(title, 1);

    goldToggle = makeToggle("gold", [this](Ref* s) { onGold(s); });
    silverToggle = makeToggle("silver", [this](Ref* s) { onSilver(s); });
    bronzeToggle = makeToggle("bronze", [this](Ref* s) { onBronze(s); });
    goldToggle->setPosition(at(panel, 0.5f, 0.23f));
    silverToggle->setPosition(at(panel, 0.36f, 0.23f));
    bronzeToggle->setPosition(at(panel, 0.22f, 0.23f));
    // Bronze is preselected without looking at the ticket count; onPlay checks whether it can be
    // paid.
    stakeLevel = 1;
    showStake();

    MenuItemImage* play = MenuItemImage::create("bof/bof_play_button_back_normal.png",
                                                "bof/bof_play_button_back_pressed.png", [this](Ref* s) { onPlay(s); });
    play->setPosition(at(panel, 0.36f, 0.1f));

    freeTicketItem = MenuItemImage::create("bof/bof_next_free_ticket_back.png", "bof/bof_next_free_ticket_back.png");
    freeTicketItem->setPosition(at(panel, 0.75f, 0.23f));
    Label* nextCaption = caption("NEXT FREE BET TICKETS:", 20);
    nextCaption->setPosition(at(freeTicketItem, 0.5f, 0.62f));
    freeTicketItem->addChild(nextCaption, 1);
    freeTicketLabel = figure("Now");
    freeTicketLabel->setPosition(at(freeTicketItem, 0.5f, 0.31f));
    freeTicketItem->addChild(freeTicketLabel, 1);

    MenuItemImage* getMore = MenuItemImage::create("bof/bof_button_get_more_back_normal.png",
                                                   "bof/bof_button_get_more_back_pressed.png",
                                                   [this](Ref* s) { onGetMore(s); });
    getMore->setPosition(at(panel, 0.823f, 0.1f));

    ticketBox = Sprite::create("bof/bof_bet_ticket_back.png");
    ticketBox->setPosition(at(panel, 0.673f, 0.1f));
    panel->addChild(ticketBox, 1);
    Label* ticketCaption = caption("BET TICKETS:", 18);
    ticketCaption->setPosition(at(ticketBox, 0.5f, 0.63f));
    ticketBox->addChild(ticketCaption, 1);
    ticketCountLabel = figure("0");
    ticketCountLabel->setPosition(at(ticketBox, 0.5f, 0.31f));
    ticketBox->addChild(ticketCountLabel, 1);

    MenuItemImage* close = MenuItemImage::create("bof/bof_x_button_normal.png", "bof/bof_x_button_pressed.png",
                                                 [this](Ref* s) { onClose(s); });
    close->setAnchorPoint(Vec2::ANCHOR_TOP_RIGHT);
    close->setPosition(body.width, body.height);

    Menu* menu = Menu::create(goldToggle, silverToggle, bronzeToggle, play, freeTicketItem, getMore, close, nullptr);
    menu->setPosition(Vec2::ZERO);
    panel->addChild(menu, 2);

    // The ladder: on the layer over the run, at the panel's scale.
    ladderNode = Node::create();
    ladderNode->setScale(panelScale);
    addChild(ladderNode, kLadderZ);
    // The place is given in the panel's coordinates and carried over world space into the
    // ladder's. Both nodes must already have their scale, position and parent here, or the
    // conversion would give another point.
    const Vec2 barPlace =
        ladderNode->convertToNodeSpace(panel->convertToWorldSpace(Vec2(0.12f * body.width, 0.19f * body.height)));
    Sprite* barBack = Sprite::create("bof/bof_scale_back.png");
    barBack->setScale(0.9f * panelScale);
    barBack->setRotation(270);
    barBack->setAnchorPoint(Vec2::ANCHOR_MIDDLE_LEFT);
    barBack->setPosition(barPlace);
    ladderNode->addChild(barBack, 0);
    Sprite* barImage = Sprite::create("bof/bof_scale_back_bar.png");
    barImage->setColor(Color3B(255, 0, 0));
    ladderBar = ProgressTimer::create(barImage);
    ladderBar->setType(ProgressTimer::Type::BAR);
    // The bar fills along its width from the left end. Turned by 270 degrees about that end, it
    // grows upwards, which is why the label heights below are computed from barWidth.
    ladderBar->setMidpoint(Vec2(0, 0));
    ladderBar->setBarChangeRate(Vec2(1, 0));
    ladderBar->setRotation(270);
    ladderBar->setAnchorPoint(Vec2::ANCHOR_MIDDLE_LEFT);
    ladderBar->setPosition(barPlace);
    ladderBar->setPercentage(0);
    ladderNode->addChild(ladderBar, 1);
    const float barWidth = barImage->getContentSize().width;
    const float labelX =
        ladderNode->convertToNodeSpace(panel->convertToWorldSpace(Vec2(0.06f * body.width, 0))).x;
    const float stepHeight = 0.79f * 0.25f * 0.9f * barWidth;
    const float firstY = barPlace.y + 0.02f * barWidth;
    for (int i = 0; i < 4; ++i) {
        Label* label = Label::createWithBMFont("fonts/Gold_1.fnt", "", TextHAlignment::CENTER);
        label->setScale(0.3f + 0.025f * static_cast<float>(i));
        // Labels rise by equal steps, and the top one gets 0.4 of a step more. With barWidth 400 a
        // step is 71.1, so they sit about 8, 79, 150 and 250 above the bar's foot.
        const float y = firstY + stepHeight * static_cast<float>(i) + (i == 3 ? 0.4f * stepHeight : 0.0f);
        label->setPosition(labelX, y);
        ladderNode->addChild(label, 2);
        // The position in this vector is the ladder step; updateCurrentTicket uses it to find the
        // label's reward row.
        rewardLabels.push_back(label);
    }

    schedule([this](float dt) { updateFreeTicketTime(dt); }, 1.0f, kCountdownKey);
    // The grant comes before the first refresh, so the labels open with the new ticket and the new
    // countdown instead of waiting a second for the timer.
    grantFreeTicketIfDue();
    updateFreeTicketTime(0);
    return true;
}

// Called from init alone, so a countdown that reaches "Now" while the popup is open grants nothing
// until the popup is created again. A stored time of 0 means no ticket was granted yet and counts
// as due.
void BetOfFaithLayer::grantFreeTicketIfDue() {
    UserDefault* prefs = UserDefault::getInstance();
    const double now = static_cast<double>(Clock::time());
    const double due = prefs->getDoubleForKey(kFreeTicketKey, 0.0);
    if (due != 0.0 && due - now > 0) return;
    // The answer is not used: the ticket is granted here whatever the server says.
    gameserver::sendWithoutAnswer(gameserver::updateTicketTimeUrl(facebookId));
    // The next time is counted from now, not from the missed one, so waiting periods do not add
    // up: after 24 hours away there is still one ticket.
    prefs->setDoubleForKey(kFreeTicketKey, now + kBetOfFaithFreeTicketSeconds);
    if (_cData) {
        // Restarts the count of settled runs that openMiniGame checks before it applies the first
        // step's lose probability.
        _cData->bofTimes = 0;
        _cData->bofTickets += 1;
    }
}

void BetOfFaithLayer::onEnter() {
    Layer::onEnter();
    // No run is open on entry, so this call only starts the music fade and returns before any
    // settling.
    openHandler(0);
    updateCurrentTicket();
}

void BetOfFaithLayer::onExit() {
    // The row is put back before the save, so the run's temporary theme is no longer in place when
    // the profile is written.
    restoreLocation();
    saveUserInfo();
    if (g_static_layer == this) g_static_layer = nullptr;
    Layer::onExit();
}

// ---- labels ----------------------------------------------------------------------------------------------

void BetOfFaithLayer::updateCurrentTicket() {
    if (ticketCountLabel) ticketCountLabel->setString(std::to_string(_cData ? _cData->bofTickets : 0));
    for (size_t i = 0; i < rewardLabels.size(); ++i) {
        const int row = betOfFaithRewardRow(stakeLevel, static_cast<int>(i));
        rewardLabels[i]->setVisible(row >= 0);
        if (row >= 0) rewardLabels[i]->setString(betOfFaithRewardText(rewards[row].reward));
    }
}

void BetOfFaithLayer::updateFreeTicketTime(float) {
    const double due = UserDefault::getInstance()->getDoubleForKey(kFreeTicketKey, 0.0);
    const double t = due == 0.0 ? 0.0 : due - static_cast<double>(Clock::time());
    if (freeTicketLabel) freeTicketLabel->setString(betOfFaithCountdownText(t));
    updateCurrentTicket();
}

// ---- the stake ---------------------------------------------------------------------------------------------

void BetOfFaithLayer::showStake() {
    if (goldToggle) goldToggle->setSelectedIndex(stakeLevel == 3 ? 1 : 0);
    if (silverToggle) silverToggle->setSelectedIndex(stakeLevel == 2 ? 1 : 0);
    if (bronzeToggle) bronzeToggle->setSelectedIndex(stakeLevel == 1 ? 1 : 0);
}

void BetOfFaithLayer::chooseStake(int level) {
    // While a run is open the stake stays; the toggles show it again.
    if (!playing) {
        stakeLevel = level;
        setLadderPercent(0);
    }
    // Needed even when the stake did not change: a tap flips the toggle by itself, so pressing the
    // lit one would otherwise leave it grey.
    showStake();
    updateCurrentTicket();
}

void BetOfFaithLayer::onGold(Ref*) { chooseStake(3); }
void BetOfFaithLayer::onSilver(Ref*) { chooseStake(2); }
void BetOfFaithLayer::onBronze(Ref*) { chooseStake(1); }
void BetOfFaithLayer::onGetMore(Ref*) {}
void BetOfFaithLayer::onBackTouch(Ref*) {}

// ---- the run ------------------------------------------------------------------------------------------------

void BetOfFaithLayer::onPlay(Ref*) {
    // The stake of an open run is already charged: a second press is not a refused stake.
    if (playing) return;
    const int tickets = _cData ? _cData->bofTickets : 0;
    if (tickets - stakeLevel < 0) {
        ZVMultiWindow* dialog = ZVMultiWindow::initWithTitle(
            kMultiWindowInfo, "GET MORE TICKETS.",
            "You don't have enough tickets!\n Wait for the next ticket \nor buy one now.", nullptr, "OK", "blue",
            nullptr, nullptr, nullptr);
        dialog->addWithAnimationTo(this);
        dialog->setScale(fScaleN);
        return;
    }
    // Stake 0 passes the ticket check above, since 0 - 0 is not below 0, and is stopped here
    // without a dialog.
    if (stakeLevel < 1 || !_cData) return;
    playing = 1;
    runWin = 0;
    setLadderPercent(progressBarPercents[0]);
    // Charging waits for a successful open. On failure only the flag and the bar are reset and the
    // tickets stay untouched.
    if (!openMiniGame()) {
        playing = 0;
        setLadderPercent(0);
        return;
    }
    // The stake is charged as the run starts and saved at once: leaving the run, or the game
    // stopping, mid-run does not give it back.
    _cData->bofTickets -= stakeLevel;
    _cData->bofTicketsUsed += stakeLevel;
    updateCurrentTicket();
    saveUserInfo();
}

bool BetOfFaithLayer::openMiniGame() {
    // Saved only when nothing is saved yet, so a borrowed row can never be stored as the one to
    // return to.
    if (savedLocationIndex < 0) savedLocationIndex = locationIndex;
    // Draws an id from 0 to 18 and looks up its row, since ids need not match row numbers. The
    // search stops after 25 rows or at the table's end; an id not found there falls back to row 0.
    const int kind = static_cast<int>(lrand48() % 19);
    int row = 0;
    for (int i = 0; i < 25 && i < kLocationCount; ++i) {
        if (locationTable[i].id == kind) {
            row = i;
            break;
        }
    }
    locationIndex = row;
    challenge = LuckyChallenge::openLucky(0, _cData ? &_cData->luckHistory : nullptr, this, kLuckyBetOfFaith);
    if (!challenge) {
        restoreLocation();
        return false;
    }
    // The first three runs after a free ticket cannot lose in the ladder's first step.
    const int first = betOfFaithRewardRow(stakeLevel, 0);
    // For gold this is 1 - 65 / 100 = 0.35 once bofTimes has reached 3. It must follow openLucky,
    // which creates the object it is set on.
    challenge->loseProbability =
        _cData && _cData->bofTimes >= 3 && first >= 0 ? 1.0 - rewards[first].chance / 100.0 : 0.0;
    if (ladderBar) ladderBar->setOpacity(255);
    if (ladderNode && panel) {
        const Size body = panel->getContentSize();
        ladderNode->setVisible(false);
        ladderNode->setPosition(-0.03f * body.width, -0.02f * body.height);
        ladderNode->runAction(Sequence::create(DelayTime::create(1.0f), Show::create(), nullptr));
    }
    return true;
}

// Safe to repeat: -1 means nothing is borrowed, so the later calls from onClose and onExit change
// nothing after a settled run.
void BetOfFaithLayer::restoreLocation() {
    if (savedLocationIndex < 0) return;
    locationIndex = savedLocationIndex;
    savedLocationIndex = -1;
}

void BetOfFaithLayer::openHandler(double win) {
    if (_cData) schedule([this](float dt) { fadeMusic(dt); }, kMusicFadeKey);
    // Guards the settling. The challenge pointer is cleared below before the prize is credited, so
    // a second call for the same run stops here and cannot pay twice.
    if (!challenge || !playing) return;
    if (ladderNode) {
        // Drops a delayed Show still pending from openMiniGame, which could otherwise reveal the
        // ladder before the new one-second delay is over.
        ladderNode->stopAllActions();
        ladderNode->setVisible(false);
        ladderNode->setPosition(Vec2::ZERO);
        ladderNode->runAction(Sequence::create(DelayTime::create(1.0f), Show::create(), nullptr));
    }
    setLadderPercent(0);
    challenge = nullptr;
    restoreLocation();
    // The stake was charged when the run started.
    runWin = std::max(0.0, win);
    if (runWin > 0) {
        addCredit(runWin, kCreditAddFromBetOfFaith, 0);
        ResultsShow::initWithFreeSpinsOrBonusGame(false, runWin, this, 0, kResultsFeatureReward, true);
        if (WorldLayer* lobby = WorldLayer::getInstance()) lobby->updateCreditNotification();
    }
    if (_cData) _cData->bofTimes += 1;
    runWin = 0;
    playing = 0;
    // Lowers the stake to what the player can still pay. After a gold run with one ticket left it
    // becomes 1; with none left it becomes 0, which turns all the toggles grey and hides the
    // reward labels.
    stakeLevel = std::min(stakeLevel, _cData ? _cData->bofTickets : 0);
    showStake();
    updateCurrentTicket();
}

// Takes the frame time off the shared volume, so a fade from 1.0 lasts about one second. Once the
// music has stopped the volume goes back to 1.0, otherwise the stored value would stay at or below
// zero.
void BetOfFaithLayer::fadeMusic(float dt) {
    if (!_cData) {
        unschedule(kMusicFadeKey);
        return;
    }
    GameData& d = *_cData;
    AudioEngine* audio = AudioEngine::getInstance();
    d.musicVolume -= dt;
    if (d.musicVolume > 0) {
        audio->setBackgroundMusicVolume(d.musicVolume);
        return;
    }
    unschedule(kMusicFadeKey);
    audio->stopBackgroundMusic();
    d.musicVolume = 1.0f;
    d.currentMusic = -1;
}

// ---- the bar ------------------------------------------------------------------------------------------------

void BetOfFaithLayer::setLadderPercent(float percent) {
    // Stops a glide in progress, which would otherwise pull the bar away from the value set here.
    unschedule(kLadderKey);
    ladderTarget = percent;
    if (ladderBar) ladderBar->setPercentage(percent);
}

void BetOfFaithLayer::moveLadderTo(float percent) {
    ladderTarget = percent;
    // A glide already running is kept and simply heads for the new target, so quick results do not
    // stack timers.
    if (!isScheduled(kLadderKey)) schedule([this](float dt) { stepLadder(dt); }, kLadderKey);
}

// Covers a share dt of the remaining distance each frame, in either direction, so the bar slows as
// it arrives. From 2 to 6.6 at 1/60 second the first step is about 0.08. The snap below a distance
// of 1 ends the glide, which would otherwise only creep closer.
void BetOfFaithLayer::stepLadder(float dt) {
    if (!ladderBar) {
        unschedule(kLadderKey);
        return;
    }
    const float d = ladderTarget - ladderBar->getPercentage();
    if (std::fabs(d) < 1) {
        ladderBar->setPercentage(ladderTarget);
        unschedule(kLadderKey);
        return;
    }
    ladderBar->setPercentage(ladderBar->getPercentage() + d * dt);
}

// ---- closing ----------------------------------------------------------------------------------------------

void BetOfFaithLayer::onClose(Ref*) {
    // A run is open over the popup: it settles first.
    if (playing) return;
    restoreLocation();
    // Leaving the parent brings onExit, which saves the profile and detaches the hooks. The layer
    // may be destroyed by this call, so it has to stay the last statement.
    removeFromParentAndCleanup(true);
}
