/*
 * Keeps the play-time and session bookkeeping, and builds the review prompt, the curtains and the
 * popup motions that screens ask for. Two time bases sit side by side in the preference store:
 * total_time feeds the accumulated day, hour, minute and second counters, while sessionTime
 * measures the current stretch of a session. A session start resets the counters in the game
 * record and then reports; a session end reports first and resets afterwards. Prompts and
 * analytics events go through optional hooks from screenHooks(), which are tested before they are
 * called.
 */
#include "catalogue/CommonUtiles.h"

#include <cmath>
#include <cstdio>

#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/PlayerSnapshot.h"
#include "catalogue/ScreenHooks.h"
#include "catalogue/ServerConfig.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Clock.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/Numbers.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "state/GameData.h"

using engine::clampToInt32;

namespace {

constexpr const char* kPurchaseKey = "purchase";
constexpr const char* kTotalTimeKey = "total_time";
constexpr const char* kTotalDayKey = "total_day";
constexpr const char* kTotalHourKey = "total_hour";
constexpr const char* kTotalMinKey = "total_min";
constexpr const char* kTotalSecKey = "total_sec";
constexpr const char* kAskReviewCountKey = "session_AFR";
constexpr const char* kSessionTimeKey = "sessionTime";
constexpr const char* kFacebookIdKey = "facebookId";
constexpr const char* kFacebookNameKey = "facebookName";

// In a shared parent both curtains cover a review prompt, and the top curtain lies one step above
// the bottom one.
constexpr int kAskReviewZOrder = 1000;
constexpr int kTopCurtainZOrder = 1210;
constexpr int kBottomCurtainZOrder = 1209;

engine::UserDefault* prefs() { return engine::UserDefault::getInstance(); }

int nowSeconds() { return static_cast<int>(engine::Clock::time()); }

// The session's credits against its start. With no start credits the ratio is undefined; the
// event then carries 0 rather than an infinity or a NaN.
float sessionCreditsRatio(const GameData& g) {
    if (g.sessionStartCredits == 0) return 0.0f;
    float ratio = static_cast<float>(g.credits) / static_cast<float>(g.sessionStartCredits);
    return std::isfinite(ratio) ? ratio : 0.0f;
}

// The array size is deduced from the argument, so a counter table that changes its length is still
// cleared completely.
template <typename T, size_t N>
void zero(T (&values)[N]) {
    for (T& v : values) v = T{};
}
// Chosen for two-dimensional arrays because it is the more specialised overload; each row then
// goes to the one-dimensional form, which could not assign a whole row.
template <typename T, size_t N, size_t M>
void zero(T (&values)[N][M]) {
    for (auto& row : values) zero(row);
}

enum class SessionEdge { Start, End };

// The session's counters as a session starts or ends, from the credits the next one starts with.
// Most are cleared at both edges; the return-bonus history, the scratch, wheel and bet-of-faith
// opening counts and the fountain and scratch figures are cleared only at a start, the wheel bets
// only at an end, and sessionSpinsByEvent runs on across sessions.
void resetSessionCounters(GameData& g, SessionEdge edge) {
    // The current credits become the base of the next ratio, so sessionEnd has to compute its own
    // ratio before it calls this.
    g.sessionStartCredits = clampToInt32(g.credits);

    g.sessionSpinCount = 0;
    g.sessionStatueWinCount = 0;
    g.sessionFeatureWinCount = 0;
    g.sessionJackpotWinCount = 0;
    g.sessionStatueCredit = 0;
    g.sessionFeatureCredit = 0;
    g.sessionJackpotCredit = 0;
    g.sessionWagered = 0;
    g.sessionCreditsTotal = 0;
    g.sessionReservedCountA = 0;
    g.session345Credit = 0;
    g.sessionWildCredit = 0;
    g.sessionLevelUpCredit = 0;
    g.sessionCardCredit = 0;
    g.sessionReturnBonusCredit = 0;
    g.sessionReservedCountB = 0;
    g.sessionBiggestWin = 0;
    g.sessionBigWinCount = 0;
    g.sessionIapCredit = 0;
    g.sessionSource18Credit = 0;
    zero(g.sessionCreditBySource);
    zero(g.sessionCountBySource);
    zero(g.sessionWagerByEvent);
    zero(g.sessionOffEventSpins);
    g.sessionLevelUpPurchases = 0;
    g.sessionLevelUpPurchaseCredit = 0;
    g.sessionScratchPurchases = 0;
    g.sessionVideoCredit = 0;
    g.sessionNotificationCredit = 0;
    g.sessionLizardCredit = 0;
    g.sessionWheelPurchaseSpins = 0;
    g.sessionWheelPurchaseCredit = 0;
    g.sessionDoubleGameCredit = 0;
    g.sessionDoubleGameCount = 0;

    if (edge == SessionEdge::Start) {
        g.returnBonusHistory = 0;
        g.sessionScratchOpens = 0;
        g.sessionWheelOpens = 0;
        g.sessionBetOfFaithOpens = 0;
        g.sessionFountainCredit = 0;
        g.sessionScratchCredit = 0;
        g.sessionScratchCount = 0;
        g.sessionScratchWinCount = 0;
    } else {
        g.sessionWheelBets = 0;
    }
}

}  // namespace

// ---- purchase-result code -------------------------------------------------------------------

void CommonUtiles::checkNotification(int code, engine::Node*) { prefs()->setIntegerForKey(kPurchaseKey, code); }

void CommonUtiles::clearIAPNotification() { prefs()->setIntegerForKey(kPurchaseKey, 0); }

// ---- play time ------------------------------------------------------------------------------

// Without a stored base (the launch stores one) nothing has elapsed: reading the base as 0 would add
// every second since the epoch to the stored play time.
int CommonUtiles::getTotalTimeInSeconds() {
    // The clock is read once, so that a missing base defaults to the very same value and the
    // difference is exactly 0.
    const int now = nowSeconds();
    return now - prefs()->getIntegerForKey(kTotalTimeKey, now);
}

// Not a plain getter: each call folds the elapsed time into the stored counters and moves the
// base. A stored 0d 23h 59m 50s with 15 seconds elapsed gives 65 seconds, which carry through 60
// minutes and 24 hours to "1d:0h:0m:5s".
std::string CommonUtiles::getTotalTime() {
    engine::UserDefault* ud = prefs();
    int d = ud->getIntegerForKey(kTotalDayKey, 0);
    int h = ud->getIntegerForKey(kTotalHourKey, 0);
    int m = ud->getIntegerForKey(kTotalMinKey, 0);
    int s = ud->getIntegerForKey(kTotalSecKey, 0);

    const int t = getTotalTimeInSeconds();
    // Each remainder drops the larger units first: 90061 elapsed seconds add 1 day, 1 hour, 1
    // minute and 1 second.
    d += t / 86400;
    h += (t % 86400) / 3600;
    m += (t % 86400 % 3600) / 60;
    s += t % 86400 % 3600 % 60;

    // The carries run from seconds upwards, because each one can push the next field over its own
    // limit.
    if (s > 59) {
        m += s / 60;
        s %= 60;
    }
    if (m > 59) {
        h += m / 60;
        m %= 60;
    }
    if (h > 23) {
        d += h / 24;
        h %= 24;
    }

    ud->setIntegerForKey(kTotalDayKey, d);
    ud->setIntegerForKey(kTotalHourKey, h);
    ud->setIntegerForKey(kTotalMinKey, m);
    ud->setIntegerForKey(kTotalSecKey, s);
    // The base moves once the elapsed time is in the counters; left where it was, the next call
    // would add the same time again.
    ud->setIntegerForKey(kTotalTimeKey, nowSeconds());

    // Four ints take at most 11 characters each, and with seven letters and colons and the
    // terminator that makes 52 bytes.
    char text[64];
    std::snprintf(text, sizeof text, "%dd:%dh:%dm:%ds", d, h, m, s);
    return text;
}

// ---- ask-for-review prompt ------------------------------------------------------------------

bool CommonUtiles::showAskReview(int kind, engine::Node* node, bool force) {
    // The prompt is added as a sibling of the node, so a node without a parent offers no place for
    // it.
    engine::Node* parent = node ? node->getParent() : nullptr;
    if (parent == nullptr) {
        engine::log("showAskReview: the node is not in a scene; no prompt");
        return false;
    }
    const int shown = prefs()->getIntegerForKey(kAskReviewCountKey, 0);
    if (!force && shown > 0) return false;

    const auto create = screenHooks().createReviewPrompt;
    engine::Node* prompt = create ? create(kind) : nullptr;
    // The hook may be unset or return null. Leaving before the counter is touched means a failed
    // attempt does not use up the one unforced prompt of this launch.
    if (prompt == nullptr) return false;
    parent->addChild(prompt, kAskReviewZOrder);
    // Comparing with 0 also covers negative odd kinds, whose remainder is -1.
    playEffect(kind % 2 != 0 ? "sound/please1.mp3" : "sound/please0.mp3");
    // A forced prompt is not counted, so it does not stop an unforced one later in the same
    // launch.
    if (!force) prefs()->setIntegerForKey(kAskReviewCountKey, shown + 1);
    return true;
}

// ---- play session ---------------------------------------------------------------------------

void CommonUtiles::sessionStart() {
    // Stored ahead of the record check, so the stretch is timed from here even when there is no
    // game record.
    prefs()->setDoubleForKey(kSessionTimeKey, static_cast<double>(engine::Clock::time()));
    if (_cData == nullptr) {
        engine::log("sessionStart: no game record");
        return;
    }
    GameData& g = *_cData;
    resetSessionCounters(g, SessionEdge::Start);

    // The event follows the reset and carries playCount as it stands; sessionEnd is what raises
    // it.
    const PlayerSnapshot p = takePlayerSnapshot();
    if (const auto log = screenHooks().logSessionStartEvent)
        log(p.credits, p.level, p.xp, p.purchaseTimes, p.totalMoneySpent, p.killStreakCount, p.lastKillStreak,
            p.biggestWinX, p.playTime, g.playCount);
}

void CommonUtiles::sessionEnd() {
    const double now = static_cast<double>(engine::Clock::time());
    // With no stored start the default is the present time, which makes the stretch 0 seconds
    // long.
    const double start = prefs()->getDoubleForKey(kSessionTimeKey, now);
    engine::log("session time %0.0f/%ld", start, static_cast<long>(now));
    const int length = clampToInt32(now - start);
    engine::log("session time %ld", static_cast<long>(length));

    // The next stretch (after the app comes back) is measured from this end, so no second counts
    // twice in GameData::totalTime.
    prefs()->setDoubleForKey(kSessionTimeKey, now);

    if (_cData == nullptr) {
        engine::log("sessionEnd: no game record");
        return;
    }
    GameData& g = *_cData;
    g.totalTime += length;

    const PlayerSnapshot p = takePlayerSnapshot();
    // The arguments are matched to the hook by position alone, and many are neighbouring counters,
    // so a swapped pair could compile unnoticed. Keep this order in step with the hook's
    // parameters.
    if (const auto log = screenHooks().logSessionEndEvent)
        log(p.credits, p.level, p.xp, p.purchaseTimes, p.totalMoneySpent, p.killStreakCount, p.lastKillStreak,
            p.biggestWinX, p.playTime, sessionCreditsRatio(g), g.sessionSpinCount, g.sessionStatueWinCount,
            g.sessionFeatureWinCount, g.sessionJackpotWinCount, g.sessionWagered, clampToInt32(g.sessionCreditsTotal),
            g.sessionReservedCountA, g.session345Credit, g.sessionWildCredit, g.sessionLevelUpCredit,
            g.sessionCardCredit, clampToInt32(g.sessionReturnBonusCredit), g.sessionReservedCountB,
            clampToInt32(g.sessionBigWinCount), clampToInt32(g.sessionIapCredit), length);

    // Must come after the event: an earlier reset would report zeros and a ratio against the new
    // start credits. It also prepares the counters for a stretch that continues without another
    // sessionStart.
    resetSessionCounters(g, SessionEdge::End);
    g.playCount += 1;
}

// ---- player ---------------------------------------------------------------------------------

void CommonUtiles::registerUser(const std::string& id, const std::string& name) {
    facebookId = id;
    facebookName = name;
    // Only the figures are taken from this snapshot; the play time is sent as a fixed zero text.
    const PlayerSnapshot p = playerSnapshotFigures();
    if (const auto log = screenHooks().logRegistrationEvent)
        log(p.credits, p.level, p.xp, p.purchaseTimes, p.totalMoneySpent, p.killStreakCount, p.lastKillStreak,
            p.biggestWinX, "0d:0h:0m:0s");
    prefs()->setStringForKey(kFacebookIdKey, facebookId);
    prefs()->setStringForKey(kFacebookNameKey, name);
}

void CommonUtiles::insertInvertFriend(const char* friendId) {
    if (friendId == nullptr || *friendId == '\0') return;
    auto* request = new engine::HttpRequest();
    request->setRequestType(engine::HttpRequest::Type::GET);
    // Encoding keeps a character such as "&" inside an id from splitting the query. The sender's
    // id is the facebookId global, so it has to be set before this call.
    request->setUrl(ServerConfig::apiUrl("inviteFriend?userId=" + engine::HttpClient::urlEncode(facebookId) +
                                         "&friendId=" + engine::HttpClient::urlEncode(friendId)));
    engine::HttpClient::getInstance()->send(request);
    // Gives up the reference that came with new; the request is not touched here afterwards.
    request->release();
}

// ---- curtains -------------------------------------------------------------------------------

void CommonUtiles::makeUp(engine::Sprite*& top, engine::Sprite*& bottom, bool closed, engine::Node* parent) {
    top = engine::Sprite::create("quenara_perexod_top.png");
    bottom = engine::Sprite::create("quenara_perexod_bottom.png");

    const float w = winSize.width;
    const float h = winSize.height;
    for (engine::Sprite* curtain : {top, bottom}) {
        const engine::Size size = curtain->getContentSize();
        // Width and height are scaled separately, so the picture's proportions are not kept: in a
        // 960 by 640 window a 480 by 640 picture gets scales 2 and 0.5. An empty picture keeps
        // scale 1, which avoids a division by zero.
        curtain->setScaleX(size.width > 0 ? w / size.width : 1.0f);
        curtain->setScaleY(size.height > 0 ? h * 0.5f / size.height : 1.0f);
    }
    // The anchors lie on the edges that meet, so the top curtain extends upwards from its position
    // and the bottom one downwards. One shared middle point therefore closes them, and the
    // window's upper and lower edges put them just out of view.
    top->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    bottom->setAnchorPoint(engine::Vec2(0.5f, 1.0f));

    if (closed) {
        // Rounds the seam to a whole point, so both curtains meet on the same coordinate: a height
        // of 641 gives 321.
        const float middle = static_cast<float>(static_cast<int>(h * 0.5f + 0.5f));
        top->setPosition(engine::Vec2(w * 0.5f, middle));
        bottom->setPosition(engine::Vec2(w * 0.5f, middle));
    } else {
        top->setPosition(engine::Vec2(w * 0.5f, h));
        bottom->setPosition(engine::Vec2(w * 0.5f, 0.0f));
    }

    if (parent != nullptr) {
        parent->addChild(top, kTopCurtainZOrder);
        parent->addChild(bottom, kBottomCurtainZOrder);
    }
}

// ---- popup animations -----------------------------------------------------------------------

void CommonUtiles::animatePopup(engine::Node* popup, int) {
    if (popup == nullptr || popup->getParent() == nullptr) return;
    // The present scale is the target of the growth, so it has to be read before the node is set
    // to 0, and the popup must have its full size when this is called.
    const float scaleX = popup->getScaleX();
    const float scaleY = popup->getScaleY();
    popup->setScale(0.0f);
    engine::Action* action = popup->runAction(
        engine::EaseBackOut::create(engine::ScaleTo::create(kPopupAnimationSeconds, scaleX, scaleY)));
    if (action) action->setTag(kPopupActionTag);
}

void CommonUtiles::animatePopupClose(engine::Node* popup, int mode, engine::FiniteTimeAction* callFunc) {
    if (popup == nullptr || popup->getParent() == nullptr) return;
    // Any mode other than 1 shrinks. The casts give both arms of the conditional one common
    // pointer type.
    engine::ActionInterval* motion = mode == 1
        ? static_cast<engine::ActionInterval*>(engine::FadeOut::create(kPopupAnimationSeconds))
        : static_cast<engine::ActionInterval*>(engine::ScaleTo::create(kPopupAnimationSeconds, 0.0f));
    engine::ActionInterval* eased = engine::EaseBackIn::create(motion);
    // Only the motion is eased; callFunc follows it in the sequence and so starts after the motion
    // has finished.
    engine::Action* action = callFunc ? popup->runAction(engine::Sequence::create(eased, callFunc))
                                      : popup->runAction(eased);
    // With a callFunc the tag sits on the whole sequence, so stopping the tagged action also
    // cancels a call that is still to come.
    if (action) action->setTag(kPopupActionTag);
}
