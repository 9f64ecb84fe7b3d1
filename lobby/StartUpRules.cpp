/*
 * Turns launch inputs into values for the lobby: window scales, stored promotion and sale windows,
 * a guest id, frame names and the server's user answer. Apart from applyLayoutScale, which writes
 * the layout globals, the functions work only on their arguments, and clock times and random draws
 * are passed in. A user answer takes two steps: startUpMemberProblem checks kinds and ranges, then
 * applyStartUpMembers copies the members into GameData. The second step relies on the first for
 * ranges, since it tests only the kind of a member. Both build the numbered jackpot keys with the
 * same helpers, so a changed key stays in step.
 */
#include "lobby/StartUpRules.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "catalogue/Globals.h"
#include "engine/HttpClient.h"
#include "state/GameData.h"
#include "state/JsonText.h"
#include "state/NetworkLayer.h"

// ---- layout ---------------------------------------------------------------------------------------

LayoutScale layoutScaleFor(const engine::Size& winSize, float pixelWidth) {
    // For a 1136 x 640 window fScaleX is about 1.183 and fScaleY is 1, so fScaleN is 1 and mult is
    // 2.
    LayoutScale s;
    s.fScaleX = winSize.width / 960.0f;
    s.fScaleY = winSize.height / 640.0f;
    s.fScaleN = s.fScaleY < s.fScaleX ? s.fScaleY : s.fScaleX;
    // A window without width gets one pixel per point instead of a division by zero.
    s.fScaleRetina = winSize.width > 0 ? pixelWidth / winSize.width : 1.0f;
    s.mult = s.fScaleN + s.fScaleN;
    s.realX = static_cast<double>(winSize.width) / 1152.0;
    s.realY = static_cast<double>(winSize.height) / 784.0;
    s.realN = s.realY < s.realX ? s.realY : s.realX;
    return s;
}

void applyLayoutScale(const engine::Size& size, const LayoutScale& s) {
    winSize = size;
    fScaleX = s.fScaleX;
    fScaleY = s.fScaleY;
    fScaleN = s.fScaleN;
    fScaleRetina = s.fScaleRetina;
    mult = s.mult;
    realX = s.realX;
    realY = s.realY;
    realN = s.realN;
}

// ---- loading scene --------------------------------------------------------------------------------

const char* loadingBackgroundFor(const engine::Size& size) {
    // A window without height gives 0 and so falls through to "ipad.png". For example, 1136 x 640
    // gives 1.775, 960 x 640 gives 1.5 and 1024 x 768 gives 1.33, one for each result in order.
    const float r = size.height > 0 ? size.width / size.height : 0.0f;
    if (r > 1.6f) return "iphone_hd.png";
    if (r > 1.4f) return "iphone_2x.png";
    return "ipad.png";
}

PromoRecord promoFromPreference(const engine::ValueMap& stored, double now, bool keepCount) {
    PromoRecord p;
    if (stored.empty()) return p;
    p.start = engine::valueForKey(stored, "start").asDouble();
    p.end = engine::valueForKey(stored, "end").asDouble();
    p.count = engine::valueForKey(stored, "count").asInt();
    p.active = p.start <= now && now <= p.end;
    if (!p.active) {
        p.start = 0;
        p.end = 0;
        if (!keepCount) p.count = 0;
    }
    return p;
}

SaleSchedule scheduleSale(double storedStart, double now, const std::function<double()>& draw) {
    SaleSchedule s;
    s.started = storedStart;
    s.duration = kSaleSeconds;
    // There is no lower bound on now, so a start that still lies ahead is kept as well; otherwise
    // each call would move a waiting sale further away. On this path current stays 0.
    if (storedStart != 0 && now < storedStart + kSaleSeconds) return s;
    s.rescheduled = true;
    // The rounded draw is 0 to 900, so the new start lies 600 to 1500 seconds ahead. Either branch
    // below takes one more draw after the group draw, so a reschedule uses three in a fixed order:
    // delay, group, sale.
    s.started = now + kSaleSeconds + static_cast<int>(900 * draw() + 0.5);
    if (draw() > 0.66) {
        s.current = draw() > 0.5 ? 3 : 4;
    } else {
        // Draws below 0.25 give 0, those from 0.25 up to 0.75 give 1 and the rest give 2, so sale
        // 1 comes up twice as often as 0 or 2.
        s.current = static_cast<int>(2 * draw() + 0.5);
    }
    return s;
}

std::string makeGuestId(const std::function<uint32_t()>& draw) {
    const int length = static_cast<int>(draw() % 5 + 11);
    std::string id;
    // The first draw sets the length and each digit takes one more. A first draw of 7 gives length
    // 13 and so 12 digits; a digit draw of 17 gives 17 % 9 + 1, the character '9'.
    for (int i = 0; i < length - 1; ++i) id += static_cast<char>('0' + draw() % 9 + 1);
    return id;
}

std::vector<std::string> coinAnimationFrames(int i) {
    std::vector<std::string> names;
    for (int k = 1; k <= kCoinAnimationFrames; ++k) {
        // Counting from 23 + 1 - k turns the order round: for i = 3 the first name is "c3_23" and
        // the last is "c3_01".
        const int frame = i % 2 == 1 ? kCoinAnimationFrames + 1 - k : k;
        char name[32];
        std::snprintf(name, sizeof name, "c%d_%02d", i, frame);
        names.emplace_back(name);
    }
    return names;
}

// ---- the user answer ------------------------------------------------------------------------------

namespace {

constexpr double kInt32Max = std::numeric_limits<int32_t>::max();

// The float limit on tournamentTime keeps the later cast to float in range. "name" and "photo" are
// only checked here; applyStartUpMembers does not read them.
constexpr JsonMemberRule kStartUpMembers[] = {
    {"vipLevel", JsonKind::Integer, 0, 9},
    {"vipPoint", JsonKind::Integer, 0, kInt32Max},
    {"bucketId", JsonKind::Integer, -kInt32Max, kInt32Max},
    {"myOrder", JsonKind::Integer, 0, kInt32Max},
    {"tournamentTime", JsonKind::Number, 0, std::numeric_limits<float>::max()},
    {"tournamentPayout", JsonKind::Number, 0, NetworkLayer::kMaxCredits},
    {"sunday", JsonKind::Integer, -kInt32Max, kInt32Max},
    {"monday", JsonKind::Integer, -kInt32Max, kInt32Max},
    {"tuesday", JsonKind::Integer, -kInt32Max, kInt32Max},
    {"wednesday", JsonKind::Integer, -kInt32Max, kInt32Max},
    {"friday", JsonKind::Integer, -kInt32Max, kInt32Max},
    {"saturday", JsonKind::Integer, -kInt32Max, kInt32Max},
    {"dailyStatus", JsonKind::Text},
    {"dailyIndex", JsonKind::Integer, -kInt32Max, kInt32Max},
    {"dailyTime", JsonKind::Integer, -kInt32Max, kInt32Max},
    {"rune_level", JsonKind::Integer, -kInt32Max, kInt32Max},
    {"name", JsonKind::TextOrNull},
    {"photo", JsonKind::TextOrNull},
};

std::string locationKey(const char* prefix, int n) { return prefix + std::to_string(n); }
std::string betValueKey(int k, int n) { return "bet_value_" + std::to_string(k) + "_" + std::to_string(n); }

// FindMember needs an object, so callers must have checked IsObject first.
const rapidjson::Value* memberOf(const rapidjson::Value& doc, const char* name) {
    auto it = doc.FindMember(name);
    return it == doc.MemberEnd() ? nullptr : &it->value;
}

void readInt(const rapidjson::Value& doc, const char* name, int32_t& out) {
    // IsInt also refuses 5.0 and values beyond 32 bits; out then keeps what it held before.
    if (const rapidjson::Value* v = memberOf(doc, name); v && v->IsInt()) out = v->GetInt();
}

bool readNumber(const rapidjson::Value& doc, const std::string& name, double& out) {
    const rapidjson::Value* v = memberOf(doc, name.c_str());
    if (!v || !v->IsNumber()) return false;
    out = v->GetDouble();
    return true;
}

// The answer carries only the middle tier. A value of 300 is stored as 100, 300 and 900 for the
// machine, and a missing member leaves the three old values alone.
void readTiers(const rapidjson::Value& doc, const std::string& name, double (&tiers)[GameData::kJackpotTiers][GameData::kLocationRows],
               int machine) {
    double v = 0;
    if (!readNumber(doc, name, v)) return;
    tiers[0][machine] = v / 3;
    tiers[1][machine] = v;
    tiers[2][machine] = v * 3;
}

}  // namespace

// The checks stop at the first misfit, so the name returned depends on their order: the fixed
// table, then the numbered members location by location, then the restore's own rules.
std::string startUpMemberProblem(const rapidjson::Value& doc) {
    if (!doc.IsObject()) return "(not an object)";
    if (const char* name = firstMisfittingMember(doc, kStartUpMembers)) return name;
    for (int n = 1; n <= GameData::kLocationRows; ++n) {
        std::vector<std::string> names = {locationKey("increment_rate_", n), locationKey("min_trigger_", n),
                                          locationKey("trigger_value_", n)};
        for (int k = 1; k <= GameData::kJackpotBetLevels; ++k) names.push_back(betValueKey(k, n));
        for (const std::string& name : names)
            if (!jsonMemberFits(doc, name.c_str(), JsonKind::Number, 0, NetworkLayer::kMaxCredits)) return name;
    }
    if (const char* name = NetworkLayer::userDocumentProblem(doc)) return name;
    return std::string();
}

int dailyStatusFromText(std::string_view text, int32_t* out, int capacity) {
    // The capacity is raised to at least 0 before the cast, because a negative one would become a
    // huge size_t and lift the limit.
    const int n = static_cast<int>(std::min<size_t>(text.size(), static_cast<size_t>(std::max(0, capacity))));
    for (int i = 0; i < n; ++i) {
        const char c = text[static_cast<size_t>(i)];
        // With room for seven, "10x2" gives 1, 0, 0, 2 and a result of 4; entries past the result
        // are not touched.
        out[i] = c >= '0' && c <= '9' ? c - '0' : 0;
    }
    return n;
}

// Run startUpMemberProblem on the answer first: members are written one after another, so a misfit
// found midway would leave the record half updated.
bool applyStartUpMembers(const rapidjson::Value& doc, GameData& d) {
    if (!doc.IsObject()) return false;
    double v = 0;
    if (readNumber(doc, "tournamentCredit", v)) d.tournamentCredit = v;
    readInt(doc, "tournamentWinCount", d.tournamentWinCount);
    readInt(doc, "vipLevel", d.vipLevel);
    readInt(doc, "vipPoint", d.vipPoint);
    const rapidjson::Value* bucket = memberOf(doc, "bucketId");
    // Presence counts, not the value: a bucketId of 0 still makes the result true.
    const bool hasBucket = bucket && bucket->IsInt();
    readInt(doc, "bucketId", d.bucketId);
    readInt(doc, "myOrder", d.myOrder);
    if (readNumber(doc, "tournamentTime", v)) d.tournamentTime = static_cast<float>(v);
    if (readNumber(doc, "tournamentPayout", v)) d.tournamentPayout = v;
    const struct {
        const char* key;
        int32_t GameData::*slot;
    } weekdays[] = {{"sunday", &GameData::sundaySlot},     {"monday", &GameData::mondaySlot},
                    {"tuesday", &GameData::tuesdaySlot},   {"wednesday", &GameData::wednesdaySlot},
                    {"friday", &GameData::fridaySlot},     {"saturday", &GameData::saturdaySlot}};
    for (const auto& w : weekdays) readInt(doc, w.key, d.*(w.slot));
    // A text shorter than kDailyDays leaves the later days at their earlier values.
    if (const rapidjson::Value* s = memberOf(doc, "dailyStatus"); s && s->IsString())
        dailyStatusFromText(std::string_view(s->GetString(), s->GetStringLength()), d.dailyStatus, GameData::kDailyDays);
    readInt(doc, "dailyIndex", d.dailyIndex);
    readInt(doc, "dailyTime", d.dailyTime);
    readInt(doc, "rune_level", d.runeLevel);
    for (int n = 1; n <= GameData::kLocationRows; ++n) {
        // Keys count locations and bet levels from 1 and the arrays from 0, so "bet_value_2_5"
        // lands in jackpotBetValues[4][1].
        const int m = n - 1;
        if (readNumber(doc, locationKey("increment_rate_", n), v)) d.jackpotIncrementRate[m] = v;
        readTiers(doc, locationKey("min_trigger_", n), d.jackpotMinimum, m);
        readTiers(doc, locationKey("trigger_value_", n), d.jackpotTrigger, m);
        for (int k = 1; k <= GameData::kJackpotBetLevels; ++k)
            if (readNumber(doc, betValueKey(k, n), v)) d.jackpotBetValues[m][k - 1] = v;
    }
    return hasBucket;
}

std::string createUserCall(const std::string& name, const std::string& id, int level, double credits, int xpPercent,
                           bool socialLogin, const std::string& country) {
    using engine::HttpClient;
    char numbers[160];
    // The text ends with "country=", so the encoded country must follow it directly. %f writes six
    // decimals, so 1500 credits go out as 1500.000000.
    std::snprintf(numbers, sizeof numbers, "&level=%d&credit=%f&xp=%d&fb_status=%d&score=0&country=", level, credits,
                  xpPercent, socialLogin ? 1 : 0);
    // Encoding keeps a '&' or '=' inside a name from being read as a further query member.
    return "createUser?Version=1&name=" + HttpClient::urlEncode(name) + "&username=" + HttpClient::urlEncode(id) +
           numbers + HttpClient::urlEncode(country);
}

int xpPercentOf(const GameData& d) {
    const double needed = xpNeededForLevel(d.level);
    // Written as a negation so that NaN, which fails every comparison, also gives 0; the percent
    // test below does the same.
    if (!(needed > 0)) return 0;
    const double percent = d.XP * 100 / needed;
    if (!(percent > 0)) return 0;
    // Casting a double beyond the int range is undefined, so large values stop at the int32
    // maximum. The cast drops the fraction: 999 of 1000 XP gives 99.
    return percent >= kInt32Max ? std::numeric_limits<int32_t>::max() : static_cast<int>(percent);
}
