/*
 * Works out a daily reward and runs the popup that pays it, with the phase deciding what taps,
 * ticks and answers may do. Opening only sends a request; its answer triggers build, which fixes
 * the three bonus amounts and starts the per-frame count-up in update. When that ends the buttons
 * come on, and a tap leads through collect and onCollectAnswer, where the credit is booked, to a
 * total that runs down until finishDrain. A separate one-second tick works on the countdown in the
 * shared GameData record and can make the next day collectable while the popup is open. The
 * tutorial lies over the panel and goes through the same collect and closePopup.
 */
#include "daily/ReturnBonusLayer.h"

#include <algorithm>
#include <cstdio>

#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/ServerConfig.h"
#include "catalogue/Tables.h"
#include "daily/GameServerCalls.h"
#include "engine/Actions.h"
#include "engine/Clock.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "lobby/LobbyFlowRules.h"
#include "lobby/LobbyRules.h"
#include "lobby/WorldLayer.h"
#include "slot/features/CoinRain.h"
#include "state/GameData.h"
#include "state/JsonText.h"
#include "state/ProfileSync.h"

using namespace engine;

// Indexed from 0, so the last entry is day 29; both amount rules go through clampDay before they
// read it.
const int returnBonusDayBase[kReturnBonusDays] = {
    27500, 30000, 32500, 35000, 37500, 40000, 42500, 45000, 47500, 50000, 52500, 55000, 57500, 60000,  62500,
    65000, 67500, 70000, 72500, 75000, 77500, 80000, 82500, 85000, 87500, 90000, 92500, 95000, 97500, 100000};

namespace {

constexpr const char* kArial = "fonts/arial-black.ttf";
// The collect button's tag decides what a tap on it does: with this value it pays, with anything
// else it closes the popup.
constexpr int kTagCollect = 1;
constexpr int kTagWaiting = 2;
constexpr int kTagClose = 3;

// Read afresh from the stored defaults at each use, so a step written by one method is seen by the
// next call.
int tutorStep() { return UserDefault::getInstance()->getIntegerForKey(kTutorKey, 0); }

Label* addLabel(Node* parent, const std::string& text, float size, const Vec2& at,
                const Color3B& colour = Color3B::WHITE) {
    Label* label = Label::createWithTTF(text, kArial, size);
    label->setAlignment(TextHAlignment::CENTER);
    label->setColor(colour);
    label->setPosition(at);
    parent->addChild(label, 2);
    return label;
}

// Keeps a day usable as an index into the 30-entry tables: -1 becomes 0 and 30 becomes 29.
int clampDay(int day) { return std::clamp(day, 0, kReturnBonusDays - 1); }

}  // namespace

// ---- rules --------------------------------------------------------------------------------------

double ReturnBonusLayer::levelBonusFor(int day, int level) {
    const float levelProduct = static_cast<float>(level) * 0.04f;
    return returnBonusDayBase[clampDay(day)] * (static_cast<double>(levelProduct) + 1.1);
}

// The share is 10 percent plus 2 percent a friend, but without friends the flat 10 percent is
// dropped too. With a level bonus of 41,250, five friends add 20 percent, 8,250.
double ReturnBonusLayer::friendsBonusFor(double levelBonus, int friendCount) {
    return friendCount != 0 ? levelBonus * (friendCount * 0.02 + 0.1) : 0.0;
}

// The level is clamped to the benefits table before the lookup, so a level past the last row earns
// that row's percentage.
double ReturnBonusLayer::vipBonusFor(double levelBonus, int vipLevel) {
    return levelBonus * (vipBenefits[std::clamp(vipLevel, 0, kVipLevelCount - 1)].dailyBonusPercent / 100.0);
}

// Gives in one formula what the three panels add up to: the friends factor starts at 1.1 rather
// than 0.1 because it includes the level bonus itself. Day 0, level 10 and five friends give
// 41,250 x 1.2 = 49,500, plus the VIP amount, which the caller passes in ready-made. Change this
// together with levelBonusFor and friendsBonusFor, or the week row and the total will disagree.
double ReturnBonusLayer::dayAmount(int day, int level, int friendCount, double vip) {
    const double friends = friendCount != 0 ? friendCount * 0.02 + 1.1 : 1.0;
    return returnBonusDayBase[clampDay(day)] * (level * 0.04 + 1.1) * friends + vip;
}

int ReturnBonusLayer::nextDay(int day) { return day + 1 >= kReturnBonusDays ? 0 : day + 1; }

// Wrapping to day 0 also clears the marks of all 30 days, so a mark meant for the new day has to
// be set after this call, as onSecond does.
void ReturnBonusLayer::moveToNextDay(GameData& d) {
    d.dailyIndex = nextDay(d.dailyIndex);
    // A new calendar, as the server starts one.
    if (d.dailyIndex == 0) std::fill(std::begin(d.dailyStatus), std::end(d.dailyStatus), 0);
}

// Changes the record as well as answering, so call it once for each collection. A card started on
// day 100 counts through day 129; on day 130 the difference is 30, the start is cleared and the
// ordinary reason is returned. The last-day test lets the card's reason be given once a day: a
// second call on the same day gets the ordinary one.
kCreditAddFromType ReturnBonusLayer::creditReason(GameData& d, int today) {
    if (d.monthlyCardStartDay != 0 && d.monthlyCardLastDay < today) {
        if (today - d.monthlyCardStartDay <= 29) {
            d.monthlyCardLastDay = today;
            return kCreditAddFromReturnBonusStreak;
        }
        d.monthlyCardStartDay = 0;  // the card has run out
    }
    return kCreditAddFromReturnBonus;
}

// Splits the remaining seconds into hours, minutes and seconds: 3725 reads 01:02:05. Without a
// record it shows zeros.
std::string ReturnBonusLayer::getTimeText() {
    const int t = _cData ? _cData->dailyTime : 0;
    char text[48];
    std::snprintf(text, sizeof text, "Collect in %02d:%02d:%02d", (t / 3600) % 24, (t / 60) % 60, t % 60);
    return text;
}

// ---- the popup ----------------------------------------------------------------------------------

ReturnBonusLayer* ReturnBonusLayer::create() { return createObject<ReturnBonusLayer>(); }

// Builds no nodes yet; panel and the buttons stay null until the answer arrives and build runs.
bool ReturnBonusLayer::init() {
    if (!Layer::init()) return false;
    auto* request = new HttpRequest();
    request->setRequestType(HttpRequest::Type::GET);
    request->setUrl(gameserver::dailyBonusStatusUrl(facebookId));
    request->setResponseCallback(callbackFor(this, &ReturnBonusLayer::getDailyBonusResponse));
    sendNetworkRequest(request);
    // Balances the new above, once the request has been handed over.
    request->release();
    return true;
}

// Copies the server's calendar into the record, then builds the popup whether or not the answer
// was usable; after a failure it shows what the record already held.
void ReturnBonusLayer::getDailyBonusResponse(HttpClient*, HttpResponse* response) {
    // Comes before the early return so that an ignored answer is taken off the list as well.
    removeNetworkRequest(response->getHttpRequest());
    // Only the first answer may build; a second run would add another set of nodes and timers.
    if (!_cData || phase != Phase::Waiting) return;
    GameData& d = *_cData;
    // Only an answer with "flag" 1 counts; a day outside the calendar is ignored.
    if (const auto status = gameserver::readDailyBonusStatus(response->isSucceed() ? response->getResponseDataString() : "")) {
        // Each of the three fields is optional, and one that is missing leaves the record's value
        // alone.
        if (status->dailyStatus) applyDailyStatusText(*status->dailyStatus, d.dailyStatus, kReturnBonusDays);
        if (status->dailyIndex && *status->dailyIndex >= 0 && *status->dailyIndex < kReturnBonusDays)
            d.dailyIndex = *status->dailyIndex;
        // A negative time becomes 0, which onSecond treats as already run out.
        if (status->dailyTime) d.dailyTime = std::max(0, *status->dailyTime);
    }
    build();
}

// Creates the nodes, fixes the amounts and starts both timers. It needs the record to be there and
// must run once, while the phase is still Waiting.
void ReturnBonusLayer::build() {
    GameData& d = *_cData;
    d.dailyIndex = clampDay(d.dailyIndex);
    // With the current day already collected, the popup presents the one after it. onSecond later
    // moves dailyIndex to that same day, so the amounts worked out here still fit when it becomes
    // collectable. dayIndex itself is not changed again.
    dayIndex = d.dailyStatus[d.dailyIndex] == 2 ? nextDay(d.dailyIndex) : d.dailyIndex;

    Sprite* shade = Sprite::create("temno.png", Rect(0, 0, winSize.width, winSize.height));
    // The item has no action, so a tap beside the panel does not close the popup.
    MenuItemSprite* backdrop = MenuItemSprite::create(shade, nullptr, nullptr);
    backdrop->setPosition(Vec2(winSize.width / 2, winSize.height / 2));
    Menu* backMenu = Menu::create(backdrop, nullptr);
    backMenu->setPosition(Vec2::ZERO);
    addChild(backMenu, 0);

    panel = Sprite::create("return_bonus/return_bonus_back.png");
    // Fits the picture to the window's width; the lower bound of 1 prevents a division by zero for
    // a picture without width. Positions of the panel's children below are in its own unscaled
    // units.
    panel->setScale(winSize.width / std::max(1.0f, panel->getContentSize().width));
    panel->setPosition(Vec2(winSize.width / 2, winSize.height / 2));
    addChild(panel, 1);
    CommonUtiles::animatePopup(panel);
    for (const char* file : {"return_bonus/Particles_1.plist", "return_bonus/Particles_2.plist"}) {
        ParticleSystem* p = ParticleSystem::create(file);
        p->setPosition(Vec2(568, 580));
        p->setScale(0.6f);
        panel->addChild(p, 1);
    }
    Sprite* title = Sprite::create("return_bonus/return_bonus_title.png");
    title->setPosition(Vec2(568, 540));
    panel->addChild(title, 1);
    Sprite* title2 = Sprite::create("return_bonus/return_bonus_title2.png");
    title2->setPosition(Vec2(568, 494));
    panel->addChild(title2, 1);

    // The level bonus comes first because the other two are computed from it.
    levelBonus = levelBonusFor(dayIndex, d.level);
    friendsBonus = friendsBonusFor(levelBonus, d.friendCount);
    vipBonus = vipBonusFor(levelBonus, d.vipLevel);
    totalBonus = 0;

    // The order friends, level, VIP must match the one update uses for countStep, since both index
    // bonusLabels.
    static const char* const kLines[3][2] = {{"FRIENDS", "MULTIPLIER:"}, {"LEVEL", "BONUS:"}, {"VIP", "BONUS:"}};
    for (int i = 0; i < 3; ++i) {
        Sprite* box = Sprite::create("return_bonus/return_bonus_panel1.png");
        box->setAnchorPoint(Vec2(0.5f, 0));
        box->setPosition(Vec2(295 + 173.0f * i, 297));
        panel->addChild(box, 1);
        const float cx = box->getContentSize().width / 2;
        addLabel(box, kLines[i][0], 20, Vec2(cx, 95));
        Label* second = addLabel(box, kLines[i][1], 20, Vec2(cx, 70));
        const int length = static_cast<int>(std::string(kLines[i][1]).size());
        // Shrinks a long caption to about the width of eight characters: "MULTIPLIER:" has 11, so
        // its scale is 8/11, about 0.73.
        if (length > 8) second->setScale(8.0f / static_cast<float>(length));
        bonusLabels[i] = addLabel(box, "0", 25, Vec2(cx, 30));
        Sprite* icon = Sprite::create(i == 2 ? "return_bonus/return_bonus_e.png" : "return_bonus/return_bonus_p.png");
        icon->setPosition(Vec2(381.5f + 173.0f * i, 357));
        panel->addChild(icon, 2);
    }
    glow = ParticleSystem::create("return_bonus/Square_glowing.plist");
    glow->setPosition(Vec2(295, 357));
    glow->setScale(0.7f);
    panel->addChild(glow, 3);
    Sprite* totalBox = Sprite::create("return_bonus/return_bonus_panel3.png");
    totalBox->setAnchorPoint(Vec2(0.5f, 0));
    totalBox->setPosition(Vec2(825, 297));
    panel->addChild(totalBox, 1);
    const float tx = totalBox->getContentSize().width / 2;
    addLabel(totalBox, "TOTAL", 20, Vec2(tx, 95), Color3B(255, 216, 0));
    addLabel(totalBox, "BONUS:", 20, Vec2(tx, 70), Color3B(255, 216, 0));
    totalLabel = addLabel(totalBox, "0", 25, Vec2(tx, 30));

    // Shows the block of seven days that holds dayIndex: day 10 gives indexes 7 to 13, labelled
    // DAY8 to DAY14. The last block starts at 28 and has only two days, so the row ends at index
    // 29.
    const int weekStart = 7 * (dayIndex / 7);
    const int weekEnd = weekStart + (dayIndex >= 28 ? 2 : 7);
    for (int k = weekStart; k < weekEnd; ++k) {
        const bool later = k > dayIndex;
        Sprite* day = Sprite::create(later ? "return_bonus/return_bonus_day_panel_inactive.png"
                                           : "return_bonus/return_bonus_day_panel_active.png");
        const Vec2 at(281 + 96.0f * (k - weekStart), 219);
        day->setPosition(at);
        panel->addChild(day, 1);
        const Size s = day->getContentSize();
        char text[16];
        std::snprintf(text, sizeof text, "DAY%d", k + 1);
        addLabel(day, text, 20, Vec2(s.width / 2, 0.75f * s.height), later ? Color3B(127, 67, 129) : Color3B(30, 0, 28));
        // Passes the VIP bonus of dayIndex for the whole row, while base, level and friends are
        // worked out for day k.
        addLabel(day, numberWithCommas(dayAmount(k, d.level, d.friendCount, vipBonus)), 18,
                 Vec2(s.width / 2, 0.3f * s.height), later ? Color3B(149, 149, 145) : Color3B::WHITE);
        if (k == dayIndex) {
            Sprite* today = Sprite::create("return_bonus/return_bonus_panel_glow.png");
            today->setPosition(at);
            today->setScale(0.72f);
            panel->addChild(today, 2);
        }
    }

    MenuItemImage* collect = MenuItemImage::create("return_bonus/return_bonus_btn_normal.png",
                                                   "retutn_bonus/return_bonus_btn_press.png",
                                                   [this](Ref* sender) { onBonusCollect(sender); });
    collect->setPosition(Vec2(568, 92));
    // Both buttons start disabled; update turns them on when the count-up is over and totalBonus
    // holds the full sum that collect will pay.
    collect->setEnabled(false);
    collectButton = collect;
    MenuItemImage* close = MenuItemImage::create("bonus_common/yellow_x_normal.png", "bonus_common/yellow_x_press.png",
                                                 [this](Ref* sender) { onBonusCollect(sender); });
    close->setPosition(Vec2(920, 600));
    close->setTag(kTagClose);
    close->setEnabled(false);
    closeButton = close;
    Menu* buttons = Menu::create(collect, close, nullptr);
    buttons->setPosition(Vec2::ZERO);
    panel->addChild(buttons, 5);
    const Vec2 centre(collect->getContentSize().width / 2, collect->getContentSize().height / 2);
    // Reads the status of dailyIndex, not dayIndex: 1 is ready to collect and 2 is collected. For
    // another status the button gets neither label nor tag, so onSecond does nothing and a tap
    // closes the popup.
    const int today = d.dailyStatus[d.dailyIndex];
    if (today == 1) {
        buttonLabel = addLabel(collect, "COLLECT", 35, centre);
        collect->setTag(kTagCollect);
    } else if (today == 2) {
        buttonLabel = addLabel(collect, getTimeText(), 25, centre);
        collect->setTag(kTagWaiting);
    }

    phase = Phase::Counting;
    // The key is what closePopup uses to stop this timer.
    schedule([this](float dt) { onSecond(dt); }, 1.0f, "second");
    scheduleUpdate();
    // Comes last, since it adds its nodes to the finished panel.
    showTutorial();
}

// Drives the two number animations, the count-up and the run-down; in the other phases it does
// nothing.
void ReturnBonusLayer::update(float dt) {
    if (phase == Phase::Counting) {
        if (countStep >= 3) {
            phase = Phase::Idle;
            collectButton->setEnabled(true);
            closeButton->setEnabled(true);
            // Replaces the sum gathered frame by frame, which overshoots or falls short by a
            // fraction of a frame, with the exact amount. This is the value that gets booked.
            totalBonus = friendsBonus + levelBonus + vipBonus;
            totalLabel->setString(numberWithCommas(totalBonus));
            glow->setVisible(false);
            return;
        }
        playEffect("sound/combo1.mp3");
        const double amount = countStep == 0 ? friendsBonus : countStep == 1 ? levelBonus : vipBonus;
        // Half the amount per second, so each panel takes about two seconds whatever its size. An
        // amount of 0 is finished on its first frame.
        rate = amount * 0.5;
        if (shownValue >= amount) {
            // Starts the next panel from zero and writes the exact amount over the last animated
            // value.
            shownValue = 0;
            bonusLabels[countStep]->setString(numberWithCommas(amount));
            ++countStep;
        } else {
            shownValue += rate * dt;
            bonusLabels[countStep]->setString(numberWithCommas(shownValue));
            totalBonus += rate * dt;
            totalLabel->setString(numberWithCommas(totalBonus));
            // Moves the glow to the panel being counted, at x 295, 468 or 641.
            glow->setPositionX(295 + 173.0f * countStep);
        }
    } else if (phase == Phase::Draining) {
        if (shownValue > 0) {
            // rate holds the full total here, so a fifth of it goes each second and the run-down
            // lasts about five seconds, whether the total is 50,000 or 5,000,000.
            shownValue = std::max(0.0, shownValue - dt * rate * 0.2);
            totalLabel->setString(numberWithCommas(shownValue));
            if (shownValue > 0) return;
        }
        finishDrain();
    }
}

// Counts the record's dailyTime down and, when it has run out on a waiting button, turns that
// button into a collecting one without reopening the popup.
void ReturnBonusLayer::onSecond(float) {
    if (!buttonLabel || !_cData || phase == Phase::Closing) return;
    GameData& d = *_cData;
    if (d.dailyTime >= 1) {
        --d.dailyTime;
    } else if (collectButton->getTag() != kTagCollect) {
        // The next day is ready.
        d.dailyTime = 86400;
        moveToNextDay(d);
        d.dailyStatus[d.dailyIndex] = 1;
        buttonLabel->setString("COLLECT");
        collectButton->setTag(kTagCollect);
        // The request counts days from 1, so index 0 is sent as 1.
        gameserver::sendWithoutAnswer(gameserver::readyDailyBonusUrl(facebookId, d.dailyIndex + 1));
    }
    // The caption serves as the sign that the countdown is over; only a waiting button has its
    // text rewritten.
    if (buttonLabel->getString() != "COLLECT") buttonLabel->setString(getTimeText());
}

// Serves both buttons: it pays only for the collect button with the collecting tag in the Idle
// phase, and any other accepted tap closes the popup.
void ReturnBonusLayer::onBonusCollect(Ref* sender) {
    MenuItem* button = dynamic_cast<MenuItem*>(sender);
    if (!button || phase == Phase::Collecting || phase == Phase::Closing) return;
    button->setEnabled(false);
    if (button == collectButton && button->getTag() == kTagCollect && phase == Phase::Idle) {
        collect();
        return;
    }
    closePopup();
}

// Called from the button and from the tutorial's cover. It sends the request and locks both
// buttons; nothing in the record changes until onCollectAnswer.
void ReturnBonusLayer::collect() {
    phase = Phase::Collecting;
    collectButton->setEnabled(false);
    closeButton->setEnabled(false);
    auto* request = new HttpRequest();
    request->setRequestType(HttpRequest::Type::GET);
    request->setUrl(gameserver::getDailyBonusUrl(facebookId, _cData->dailyIndex + 1));
    request->setResponseCallback(callbackFor(this, &ReturnBonusLayer::onCollectAnswer));
    sendNetworkRequest(request);
    request->release();
    playEffect("sound/free-bonus-take.mp3");
    playEffect("sound/bonus.mp3");
}

// Handles the answer to collect. The phase test makes sure that one request pays at most once,
// since the phase leaves Collecting on either outcome.
void ReturnBonusLayer::onCollectAnswer(HttpClient*, HttpResponse* response) {
    removeNetworkRequest(response->getHttpRequest());
    if (phase != Phase::Collecting || !_cData) return;
    GameData& d = *_cData;
    rapidjson::Document doc;
    bool agreed = response->isSucceed() && parseJsonObject(response->getResponseDataString(), doc);
    if (agreed) {
        const rapidjson::Document& answer = doc;
        // Looks the member up and checks its type first, because RapidJSON asserts when a missing
        // member is indexed or a value is read as the wrong type.
        const auto flag = answer.FindMember("flag");
        agreed = flag != answer.MemberEnd() && flag->value.IsInt64() && flag->value.GetInt64() == 1;
    }
    if (!agreed) {
        // Refused or failed: nothing is paid, the buttons come back.
        phase = Phase::Idle;
        collectButton->setEnabled(true);
        closeButton->setEnabled(true);
        return;
    }
    // Must come before moveToNextDay, which changes dailyIndex; the other way round the next day
    // would be marked as collected.
    d.dailyStatus[d.dailyIndex] = 2;
    moveToNextDay(d);
    // Whole days since 1970, the unit in which the card's start and last day are compared.
    const int today = static_cast<int>(Clock::time() / 86400);
    const kCreditAddFromType reason = creditReason(d, today);
    collected = totalBonus;
    addCredit(totalBonus, reason, reason == kCreditAddFromReturnBonusStreak ? 0.0 : d.dailyIndex);
    saveUserInfo();
    if (WorldLayer* lobby = WorldLayer::getInstance()) lobby->updateAllLabels();

    // The drain only shows the amount running down.
    phase = Phase::Draining;
    rate = shownValue = totalBonus;
    // One coin per 1,000 credits, at most 50: 41,250 gives 41 coins, and 50,000 or more gives 50.
    const int coins = static_cast<int>(std::min(totalBonus / 1000, 50.0));
    if (CoinStream* stream = CoinStream::streamWithNum(coins, Vec2(825, 297), Vec2(568, 640), 1.0, true))
        panel->addChild(stream, 10);
    // In the tutorial's first step the close button stays off, so that finishDrain can lead on to
    // the second step.
    if (tutorStep() != kTutorStep1Done) closeButton->setEnabled(true);
}

// Ends the run-down: normally the popup closes by itself, but in the tutorial's first step it
// stays open and shows the next one.
void ReturnBonusLayer::finishDrain() {
    phase = Phase::Done;
    totalLabel->setString("0");
    if (tutorStep() != kTutorStep1Done) {
        closePopup();
        return;
    }
    removeTutorialNodes();
    // The step has to be stored before showTutorial, which reads it back to choose what to show.
    UserDefault::getInstance()->setIntegerForKey(kTutorKey, kTutorStep1Done + 1);
    showTutorial();
}

// The phase is set first, so repeated calls return at once and answers still to come are ignored.
// Stopping update and both timers keeps them from touching the panel during the closing animation,
// whose end removes the popup.
void ReturnBonusLayer::closePopup() {
    if (phase == Phase::Closing) return;
    phase = Phase::Closing;
    if (collectButton) collectButton->setEnabled(false);
    if (closeButton) closeButton->setEnabled(false);
    unscheduleUpdate();
    unschedule("second");
    unschedule("tutorial");
    if (panel && panel->getParent()) {
        CommonUtiles::animatePopupClose(panel, 0, CallFunc::create([this] { removeFromParentAndCleanup(true); }));
    } else {
        removeFromParentAndCleanup(true);
    }
}

// ---- the tutorial -------------------------------------------------------------------------------

void ReturnBonusLayer::showTutorial() {
    const int step = tutorStep();
    if (step != 1 && step != 2) return;
    const Size p = panel->getContentSize();
    Sprite* cover = Sprite::create("temno.png", Rect(0, 0, p.width, p.height));
    MenuItemSprite* item = MenuItemSprite::create(cover, nullptr, [this](Ref* sender) { tutorAction(sender); });
    // Invisible but still there to take taps: it covers the whole panel above the buttons and
    // sends them to tutorAction.
    item->setOpacity(0);
    item->setPosition(Vec2(p.width / 2, p.height / 2));
    Menu* menu = Menu::create(item, nullptr);
    menu->setPosition(Vec2::ZERO);
    panel->addChild(menu, 100);
    tutorialItem = item;
    tutorialMenu = menu;

    Sprite* glowSprite = Sprite::create("tutor/Tutorial_glow.png");
    glowSprite->setScale(fScaleN);
    glowSprite->setFlippedX(true);
    const Size g = glowSprite->getBoundingBox().size;
    glowSprite->setPosition(Vec2(winSize.width - 0.3f * g.width, winSize.height - 0.5f * g.height));
    addChild(glowSprite, 100);
    tutorialGlow = glowSprite;

    Sprite* character = Sprite::create("tutor/loading_pers.png");
    const Size c = character->getBoundingBox().size;
    character->setPosition(Vec2(step == 1 ? 0.45f * c.width : winSize.width - 0.45f * c.width, 0.1f * c.height));
    addChild(character, 100);
    tutorialCharacter = character;

    Sprite* frame = Sprite::create(step == 1 ? "tutor/Frame_Tutorial_02.png" : "tutor/Frame_Tutorial_03.png");
    frame->setPosition(Vec2((step == 1 ? 0.2f : 0.8f) * winSize.width, 0.2f * winSize.height));
    addChild(frame, 100);
    tutorialFrame = frame;

    tutorialCountdown = 10;
    schedule([this](float dt) { onTutorialSecond(dt); }, 1.0f, "tutorial");
}

void ReturnBonusLayer::onTutorialSecond(float) {
    // Starting from 10, ten ticks pass and the eleventh brings the count to -1, so the prompt
    // appears after about eleven seconds. The timer then stops itself, which keeps it to one
    // prompt.
    if (--tutorialCountdown >= 0) return;
    unschedule("tutorial");
    Label* prompt = Label::createWithBMFont("fonts/Gold_1.fnt", "TAP ANYWHERE TO CONTINUE!");
    prompt->setScale(0.4f);
    // The prompt is a child of the scaled panel, so the middle of the window is converted to the
    // panel's coordinates.
    prompt->setPosition(panel->convertToNodeSpace(Vec2(winSize.width / 2, winSize.height / 2)));
    panel->addChild(prompt, 111);
    prompt->runAction(RepeatForever::create(Sequence::create(FadeTo::create(0.5f, 100), FadeTo::create(0.5f, 255))));
    tutorialPrompt = prompt;
}

void ReturnBonusLayer::tutorAction(Ref*) {
    const int step = tutorStep();
    if (step == 1) {
        // Taps are ignored until the count-up has ended, just as the real button is disabled until
        // then.
        if (!collectButton || !collectButton->isEnabled() || phase != Phase::Idle) return;
        unschedule("tutorial");
        if (collectButton->getTag() == kTagCollect) {
            collect();
        } else {
            // Nothing to collect today: the tutorial goes on to its second step.
            removeTutorialNodes();
            UserDefault::getInstance()->setIntegerForKey(kTutorKey, kTutorStep1Done + 1);
            showTutorial();
        }
    } else if (step == 2) {
        // Waits while a collection is under way or its total is still running down.
        if (phase == Phase::Collecting || phase == Phase::Draining || phase == Phase::Closing) return;
        unschedule("tutorial");
        removeTutorialNodes();
        UserDefault::getInstance()->setIntegerForKey(kTutorKey, kTutorReturnBonusDone);
        // The parent is read before closePopup, which may take the popup out of the lobby at once.
        WorldLayer* lobby = dynamic_cast<WorldLayer*>(getParent());
        closePopup();
        if (lobby && lobby == WorldLayer::getInstance()) lobby->showWorld();
    }
}

// Safe to call with some nodes never created, such as the late prompt, because null entries are
// skipped. tutorialItem is only forgotten, as it belongs to the menu removed in the loop.
void ReturnBonusLayer::removeTutorialNodes() {
    for (Node** node : {&tutorialMenu, &tutorialGlow, &tutorialCharacter, &tutorialFrame, &tutorialPrompt}) {
        if (*node) (*node)->removeFromParentAndCleanup(true);
        *node = nullptr;
    }
    tutorialItem = nullptr;
}

void ReturnBonusLayer::onExit() {
    cleanNetworkRequests();
    // Only the live lobby that opened the popup: a lobby leaving the stage takes the popup with it
    // and has nothing more to offer.
    auto* lobby = dynamic_cast<WorldLayer*>(getParent());
    // Decided before the base class's exit, while the parent can still be read; offerScheduled
    // keeps a repeated exit from asking the lobby twice.
    const bool schedule = fromLobby && !offerScheduled && lobby && lobby == WorldLayer::getInstance();
    Layer::onExit();
    if (schedule) {
        offerScheduled = true;
        lobby->checkFBStatus(0);
    }
}
