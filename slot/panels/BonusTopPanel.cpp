/*
 * Builds the strip above the reels for one of five modes, picked in init from the location's river
 * state, and refreshes it as the bet or the day changes. Modes 0 to 3 show a status that depends
 * on the bet, a badge or icon, and the last winner; mode 4 shows the river title, progress and
 * popups instead. init lays out the fixed widgets, while setActiveStatus can run repeatedly
 * because it replaces its sprites instead of adding more. The winner arrives later: getInfo sends
 * a request, getInfoRequest hands the body to applyWinnerAnswer, and a photo address in it leads
 * to getPhoto.
 */
#include "slot/panels/BonusTopPanel.h"

#include <cstdio>

#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "daily/GiftUILayer.h"
#include "daily/RiverUILayer.h"
#include "daily/WheelUILayer.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "slot/GameControllerView.h"
#include "slot/panels/PanelRules.h"
#include "slot/panels/PanelWidgets.h"
#include "state/GameData.h"
#include "state/MachineStats.h"
#include "state/WeekdayEvents.h"

using namespace engine;

namespace {

constexpr const char* kFont = "fonts/ebrimabd.ttf";
const Color3B kDarkBlue(15, 29, 92);
// Title colour while the bet does not play for the feature; setStatusText switches between this
// and white.
const Color3B kGreyTitle(175, 163, 163);
const Color3B kStatusColour(57, 10, 21);

using panels::addPanelLabel;

// Worked out again on each call, so a refresh after the day has run out drops the badge.
bool wheelDay() { return wheelDaySecondsLeft() > 0; }
// The multiplier must be exactly 3; a different value, even a larger one, counts as an ordinary
// day.
bool frenzyDay() { return jackpotFrenzyMultiplier() == 3; }

}  // namespace

BonusTopPanel* BonusTopPanel::createPanel() { return createObject<BonusTopPanel>(); }

// The popup is a child of the panel's parent, so it can outlive the panel. Clearing its delegate
// keeps it from calling onAction on a destroyed object.
BonusTopPanel::~BonusTopPanel() {
    if (riverPopup) riverPopup->delegate = nullptr;
}

// The winner request's callback is bound to this panel, so pending requests are cleaned up when
// the panel leaves the scene.
void BonusTopPanel::onExit() {
    Sprite::onExit();
    cleanNetworkRequests();
}

// Without game data the answer is false, and the panel shows its greyed, "increase your bet"
// state.
bool BonusTopPanel::isPlaying() const {
    const GameData* d = _cData;
    return d && panels::betPlaysFor(static_cast<double>(d->selectedBet), panels::sideFeatureMinimumBet(locationIndex));
}

bool BonusTopPanel::init() {
    // Chosen once: the background, the widgets that exist and the later switches depend on it, so
    // a river that starts or ends afterwards does not turn this panel into the other kind.
    mode = panels::bonusTopPanelMode(checkRiverState(locationIndex));
    // A missing picture gives the engine's placeholder; only a sprite that cannot be made fails.
    if (!initWithFile(panels::bonusTopPanelImage(mode))) return false;
    riverPopup.reset();
    const float imageWidth = getContentSize().width;
    // Stretches the picture to the window's width, so the child positions below are in the
    // picture's own units. With a 1024-wide picture in a 2048-wide window the scale is 2, and a
    // label at x 190 appears 380 from the panel's left edge. The test avoids a division by zero.
    if (imageWidth > 0) setScale(winSize.width / imageWidth);
    const bool river = mode == 4;

    const std::string minBet = numberWithCommas(panels::sideFeatureMinimumBet(locationIndex));
    minBetLabel = addPanelLabel(this, minBet, 30, Vec2(190, 30), kDarkBlue);
    minBetLabel->setScale(panels::fitScale(minBet, 7));

    static const char* const captions[4] = {"ZURID UZ IRIZER BET", "MYSTERY GIFT BET", "JACKPOT SCRATCHER BET",
                                            "MONEY METER BET"};
    // The table has four entries, so the river test has to come before the index: captions[4]
    // would read past the end.
    captionLabel = addPanelLabel(this, river ? "" : captions[mode], 16, Vec2(190, 55));
    if (mode == 2) captionLabel->setScaleX(0.9f);
    captionLabel->setVisible(!river);

    // On a wheel day the title stands at x 480 instead of 544, and on a frenzy day the scratcher
    // title at 460 instead of 510 and narrowed, which leaves room for the badge to its right. The
    // place is settled here; setActiveStatus changes the badge and colour but does not move the
    // title.
    switch (mode) {
        case 0: titleLabel = addPanelLabel(this, "ZURID UZ IRIZER", 30, wheelDay() ? Vec2(480, 48) : Vec2(544, 48)); break;
        case 1: titleLabel = addPanelLabel(this, "MYSTERY GIFT", 33, Vec2(510, 48)); break;
        case 2:
            if (frenzyDay()) {
                titleLabel = addPanelLabel(this, "JACKPOT SCRATCHER", 33, Vec2(460, 48));
                titleLabel->setScaleX(0.75f);
            } else {
                titleLabel = addPanelLabel(this, "JACKPOT SCRATCHER", 33, Vec2(510, 48));
            }
            break;
        case 3: titleLabel = addPanelLabel(this, "MONEY METER", 33, Vec2(510, 48)); break;
        default: {
            const int done = RiverUILayer::getRiverAchievementDoneCount(locationIndex);
            titleLabel = addPanelLabel(this, panels::riverTitleForDoneCount(done), 35, Vec2(566, 52));
            break;
        }
    }

    if (river) {
        auto* info = MenuItemImage::create("river/ror_play_top_i_normal.png", "river/ror_play_top_i_pressed.png",
                                           [this](Ref* sender) { onClickWheelIntroduction(sender); });
        info->setPosition(52, 38);
        infoButton = info;
        auto* achievements =
            MenuItemImage::create("river/ror_play_top_achievements_normal.png", "river/ror_play_top_achievements_presses.png",
                                  [this](Ref* sender) { onClickRiverAchievement(sender); });
        achievements->setAnchorPoint(Vec2(0.5f, 0.0f));
        achievements->setPosition(978, 13);
        Label* caption = Label::createWithTTF("ACHIEVEMENTS", kFont, 15);
        caption->setColor(Color3B(52, 9, 0));
        caption->setAnchorPoint(Vec2(0.5f, 0.0f));
        caption->setPosition(achievements->getContentSize().width / 2, 3);
        achievements->addChild(caption);
        achievementsButton = achievements;
        // Placeholder text: setActiveStatus, called further down for river mode, writes the real
        // count before init returns.
        progressLabel = addPanelLabel(this, "0 of 10", 35, Vec2(979, 58));
        Menu* menu = Menu::create(info, achievements, nullptr);
        menu->setPosition(Vec2::ZERO);
        addChild(menu);
    } else {
        statusLabel = addPanelLabel(this, "", 16, Vec2(544, 15), kStatusColour);
        // The wheel text stands for mode 0. In modes 1 to 3 the setActiveStatus call below
        // overwrites it with the feature's own wording.
        setStatusText("YOU ARE PLAYING FOR THE WHEEL BONUS!", "INCREASE YOUR BET TO PLAY FOR THE WHEEL BONUS", isPlaying());
    }

    // Both must be null or valid before setActiveStatus runs, because replaceBadge and replaceIcon
    // remove whatever sprite they point to.
    frenzyBadge = nullptr;
    featureIcon = nullptr;
    if (mode == 0 && wheelDay()) {
        frenzyBadge = Sprite::create("bonus_common/frenzy.png");
        frenzyBadge->setScale(0.8f);
        frenzyBadge->setPosition(700, 48);
        addChild(frenzyBadge);
    } else if (mode >= 1 && mode <= 3) {
        setActiveStatus();
    }

    if (river) {
        setActiveStatus();
    } else {
        // The guest picture, the name "winner" and the amount 250,000 are shown until a winner
        // answer replaces them.
        winnerPhoto = Sprite::create("guest1.png");
        winnerPhoto->setPosition(844, 43);
        addChild(winnerPhoto);
        showWinnerPhoto("guest1.png");
        addPanelLabel(this, "RECENT WINNERS", 15, Vec2(950, 60));
        winnerNameLabel = addPanelLabel(this, "winner", 12, Vec2(950, 45));
        winAmountLabel = addPanelLabel(this, "250,000", 20, Vec2(970, 25));
        auto* info = MenuItemSprite::create(Sprite::createWithSpriteFrameName("jackpot_info.png"), nullptr,
                                            [this](Ref* sender) { onClickWheelIntroduction(sender); });
        info->setPosition(43, 41);
        infoButton = info;
        Menu* menu = Menu::create(info, nullptr);
        menu->setPosition(Vec2::ZERO);
        addChild(menu);
        // Sent last, when the labels and the photo that the answer fills in exist. River mode
        // creates none of them and sends no request.
        getInfo();
    }
    return true;
}

void BonusTopPanel::setStatusText(const char* playingText, const char* notPlayingText, bool playing) {
    if (statusLabel) statusLabel->setString(playing ? playingText : notPlayingText);
    if (titleLabel) titleLabel->setColor(playing ? Color3B::WHITE : kGreyTitle);
}

// Removes the old badge first, so at most one is on the panel, and clears the raw pointer so it
// cannot dangle. A null file means "no badge", and the position is then ignored.
void BonusTopPanel::replaceBadge(const char* file, const Vec2& at) {
    if (frenzyBadge) frenzyBadge->removeFromParentAndCleanup(true);
    frenzyBadge = nullptr;
    if (!file) return;
    frenzyBadge = Sprite::create(file);
    frenzyBadge->setScale(0.8f);
    frenzyBadge->setPosition(at);
    addChild(frenzyBadge);
}

// Unlike replaceBadge this needs a file, as there is no way to ask for no icon. The old sprite has
// to go before the pointer is overwritten, or it would stay on the panel with nothing left to
// remove it by.
void BonusTopPanel::replaceIcon(const char* file, const Vec2& at, float scale) {
    if (featureIcon) featureIcon->removeFromParentAndCleanup(true);
    featureIcon = Sprite::create(file);
    featureIcon->setScale(scale);
    featureIcon->setPosition(at);
    addChild(featureIcon);
}

void BonusTopPanel::setActiveStatus() {
    const bool playing = isPlaying();
    switch (mode) {
        case 0:
            setStatusText("YOU ARE PLAYING FOR THE WHEEL BONUS!", "INCREASE YOUR BET TO PLAY FOR THE WHEEL BONUS", playing);
            // Two questions in one: the day decides whether there is a badge, the bet which
            // picture it has. On a wheel day with too low a bet it is the inactive picture; on
            // other days null removes the badge.
            replaceBadge(wheelDay() ? (playing ? "bonus_common/frenzy.png" : "bonus_common/frenzy_unactive.png") : nullptr,
                         Vec2(690, 48));
            break;
        case 1:
            setStatusText("YOU ARE PLAYING FOR THE MISTERY GIFT!", "INCREASE YOUR BET TO PLAY FOR THE MISTERY GIFT", playing);
            replaceBadge(nullptr, Vec2::ZERO);
            replaceIcon(playing ? "mgift/mg_gameplay_active.png" : "mgift/mg_gameplay_inactive.png", Vec2(680, 48), 1.0f);
            break;
        case 2: {
            setStatusText("YOU ARE PLAYING FOR THE JACKPOT SCRATCHER!", "INCREASE YOUR BET TO PLAY FOR THE JACKPOT SCRATCHER",
                          playing);
            // Read once, so that the badge and the icon's place agree: with the badge the icon
            // stands at x 750, without it at 740.
            const bool frenzy = frenzyDay();
            replaceBadge(frenzy ? (playing ? "bonus_common/frenzy.png" : "bonus_common/frenzy_unactive.png") : nullptr,
                         Vec2(660, 48));
            replaceIcon(playing ? "jackpot_scratch/jackpot_icon_active.png" : "jackpot_scratch/jackpot_icon_inactive.png",
                        frenzy ? Vec2(750, 48) : Vec2(740, 48), 1.0f);
            break;
        }
        case 3:
            setStatusText("YOU ARE PLAYING FOR THE MONEY METER!", "INCREASE YOUR BET TO PLAY FOR THE MONEY METER", playing);
            replaceBadge(nullptr, Vec2::ZERO);
            replaceIcon(playing ? "money_meter/money_meter_icon.png" : "money_meter/money_meter_icon_inactive.png",
                        Vec2(680, 48), 0.5f);
            break;
        default: {
            // River mode goes by finished achievements and not by the bet: with three of ten done
            // the label reads "3 of 10". The title's scale is worked out again with each new text,
            // since the lengths differ.
            const int done = RiverUILayer::getRiverAchievementDoneCount(locationIndex);
            if (progressLabel) {
                char text[32];
                std::snprintf(text, sizeof text, "%d of %d", done, panels::kRiverAchievementCount);
                progressLabel->setString(text);
            }
            const std::string title = panels::riverTitleForDoneCount(done);
            if (titleLabel) {
                titleLabel->setString(title);
                titleLabel->setScale(panels::fitScale(title, 18));
            }
            // All ten steps done: there is no current achievement to complete.
            const int type = panels::riverAchievementForDoneCount(done);
            if (type < 0) break;
            int progress = 0;
            const bool reached =
                RiverUILayer::isRiverAchivementDone(locationIndex, static_cast<RiverAchivementType>(type), &progress);
            // An achievement can stay reached over many refreshes, so the held popup keeps a
            // second one from being stacked on it. During init the panel has no parent yet, and
            // the popup then waits for a refresh after the panel has been added.
            if (reached && !riverPopup && getParent()) openRiverPopup(kRiverChallengeComplete, true);
            break;
        }
    }
}

// The popup goes into the panel's parent, so it does not take on the panel's scale. With `keep`
// the panel also holds a reference and becomes the delegate, so that closing it comes back through
// onAction; without it the parent alone holds the popup.
void BonusTopPanel::openRiverPopup(int kind, bool keep) {
    Node* parent = getParent();
    if (!parent) return;
    RiverUILayer* popup = RiverUILayer::createRiverUILayer(static_cast<RiverType>(kind));
    if (!popup) return;
    if (keep) {
        riverPopup = popup;
        popup->delegate = this;
    }
    parent->addChild(popup, 100);
}

// The wheel, gift and river help are added to the panel's parent and need one; modes 2 and 3 ask
// the slot screen to show its own help layer. The river introduction is not kept, so the panel
// does not react when it closes.
void BonusTopPanel::onClickWheelIntroduction(Ref*) {
    Node* parent = getParent();
    switch (mode) {
        case 0:
            if (parent)
                if (WheelUILayer* popup = WheelUILayer::createWheelUILayer(0)) parent->addChild(popup, 100);
            break;
        case 1:
            if (parent)
                if (GiftUILayer* popup = GiftUILayer::createGiftUILayer(0)) parent->addChild(popup, 100);
            break;
        case 2:
        case 3:
            if (GameControllerView* screen = GameControllerView::getInstance()) screen->addJackpotHelpLayer();
            break;
        default: openRiverPopup(kRiverIntro, false); break;
    }
}

void BonusTopPanel::onClickRiverAchievement(Ref*) {
    if (mode != 4) return;
    openRiverPopup(kRiverMap, true);
}

// Reacts to the held popup alone, whatever the action code. The refresh runs while riverPopup is
// still set, so setActiveStatus cannot open a new popup in the middle of closing this one; a later
// refresh can. The local reference keeps the popup alive until its delegate is cleared and the
// member reset.
void BonusTopPanel::onAction(Ref* sender, int, void*) {
    if (mode != 4 || !riverPopup || sender != static_cast<Ref*>(riverPopup.get())) return;
    RefPtr<RiverUILayer> keep = riverPopup;
    setActiveStatus();
    keep->delegate = nullptr;
    riverPopup.reset();
}

// ---- the last winner ----------------------------------------------------------------------------------

void BonusTopPanel::getInfo() {
    panels::sendWinnerRequest(*this, locationIndex, callbackFor(this, &BonusTopPanel::getInfoRequest));
}

void BonusTopPanel::getInfoRequest(HttpClient*, HttpResponse* response) {
    if (!response) return;
    // The finished request leaves the panel's list before its body is used, so the cleanup in
    // onExit no longer has to deal with it.
    removeNetworkRequest(response->getHttpRequest());
    applyWinnerAnswer(response->getResponseDataString());
}

void BonusTopPanel::applyWinnerAnswer(const std::string& body) {
    // The shared winner code gets the id and labels to fill, plus two callbacks: one fetches the
    // photo from an address, the other falls back to the guest picture.
    panels::applyWinnerArea(body, winnerId, winnerNameLabel, winAmountLabel,
                            [this](const std::string& url) { getPhoto(url); }, [this] { showWinnerPhoto("guest1.png"); });
}

void BonusTopPanel::getPhoto(std::string url) { panels::sendPhotoRequest(*this, url); }

void BonusTopPanel::save_photo(HttpClient*, HttpResponse* response) {
    const std::string path = panels::saveWinnerPhoto(*this, response, winnerId);
    // An empty path means there is no picture to show, and the photo already on the panel stays.
    if (!path.empty()) showWinnerPhoto(path);
}

void BonusTopPanel::showWinnerPhoto(const std::string& file) { panels::showPhoto(winnerPhoto, file, 40.0f); }
