/*
 * Holds the calculations and answer parsing behind the slot panels, with no scene nodes involved.
 * The jackpot functions work on a GameData passed in by the caller, and applyJackpotTarget sets
 * the triggers that jackpotTick later compares against. The frenzy end time is the one value kept
 * here between calls. For photos, photoPathFor turns an id into a path or an empty text, and
 * savePhoto builds on that refusal.
 */
#include "slot/panels/PanelRules.h"

#include <cstdio>

#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "slot/math/BetTables.h"
#include "slot/panels/JsonFields.h"
#include "state/GameData.h"
#include "state/MachineStats.h"

namespace panels {

namespace {

// Guards the per-machine arrays below, which are indexed directly by row.
bool rowInTable(int row) { return row >= 0 && row < GameData::kLocationRows; }

// The byte length of the first n code points of a UTF-8 text.
size_t prefixBytes(std::string_view text, size_t n) {
    // Each step takes one byte and then its continuation bytes (10xxxxxx), so the cut never splits
    // a character. "née" with n = 2 gives 3 bytes; a shorter text gives its full size.
    size_t i = 0, points = 0;
    while (i < text.size() && points < n) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
        ++points;
    }
    return i;
}

}  // namespace

// ---- text helpers ----------------------------------------------------------------------------------

size_t textLength(std::string_view text) {
    size_t n = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// The scale goes by character count, not by drawn width: 22 characters with room for 11 give 0.5.
// Shorter texts are never enlarged.
float fitScale(std::string_view text, size_t maxChars) {
    const size_t n = textLength(text);
    return n > maxChars ? static_cast<float>(maxChars) / static_cast<float>(n) : 1.0f;
}

// Just the letters a to z change; other bytes pass through, which leaves multi-byte characters
// whole.
std::string upperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The dots come on top of the nine characters kept: "Christopher" becomes "Christoph...".
std::string shortenedWinnerName(std::string_view name) {
    if (textLength(name) <= 9) return std::string(name);
    return std::string(name.substr(0, prefixBytes(name, 9))) + "...";
}

// ---- the side-feature panel --------------------------------------------------------------------------

int bonusTopPanelMode(int feature) {
    switch (feature) {
        case kFeatureMysteryGift: return 1;
        case kFeatureJackpotScratch: return 2;
        case kFeatureMoneyMeter: return 3;
        case kFeatureRiver: return 4;
        default: return 0;
    }
}

const char* bonusTopPanelImage(int mode) {
    return mode == 4 ? "river/ror_play_top_panel.png" : "bonus_common/bonus_top_panel.png";
}

double sideFeatureMinimumBet(int row) {
    const int32_t* steps = featureBetIndexesFor(row);
    if (!steps) return 0;
    return static_cast<double>(betLadderStake(steps[2]));
}

int riverAchievementForDoneCount(int done) { return riverChallengeForStep(done); }

std::string riverTitleForDoneCount(int done) {
    const int type = riverAchievementForDoneCount(done);
    // A negative type means there is no challenge for the count, and must not reach the text
    // array.
    return type < 0 ? std::string() : upperCase(riverChallengeTexts[type]);
}

// ---- the progressive jackpot -------------------------------------------------------------------------

double jackpotMinimumBet(const GameData& d, int row) {
    return rowInTable(row) ? d.jackpotBetValues[row][2] : 0.0;
}

bool jackpotBetPlays(const GameData& d, int row) {
    return rowInTable(row) && betPlaysFor(static_cast<double>(d.selectedBet), d.jackpotBetValues[row][2]);
}

// With dt 0.5 and a rate of 2, each tier grows by 1. A value of 99.5 with a trigger of 100 becomes
// 100.5 and drops back to its minimum. The frozen row does not grow but is still checked against
// its triggers, and machines whose status is not positive are passed over.
void jackpotTick(GameData& d, double dt, int frozenRow) {
    for (int m = 0; m < GameData::kLocationRows; ++m) {
        if (d.jackpotStatus[m] <= 0) continue;
        if (m != frozenRow) {
            const double grow = dt * d.jackpotIncrementRate[m];
            for (int t = 0; t < GameData::kJackpotTiers; ++t) d.jackpotValue[t][m] += grow;
        }
        for (int t = 0; t < GameData::kJackpotTiers; ++t)
            if (d.jackpotValue[t][m] > d.jackpotTrigger[t][m]) d.jackpotValue[t][m] = d.jackpotMinimum[t][m];
    }
}

// A target of 300 sets triggers of 100, 300 and 900. The current values stay as they are until the
// next tick compares them.
void applyJackpotTarget(GameData& d, int row, double v) {
    if (!rowInTable(row)) return;
    d.jackpotTrigger[0][row] = v / 3;
    d.jackpotTrigger[1][row] = v;
    d.jackpotTrigger[2][row] = v * 3;
}

double jackpotValueAt(const GameData& d, int tier, int row) {
    if (!rowInTable(row) || tier < 0 || tier >= GameData::kJackpotTiers) return 0;
    return d.jackpotValue[tier][row];
}

// ---- the jackpot-frenzy countdown ---------------------------------------------------------------------

int secondsToMidnight(const struct tm& t) { return 86399 - (t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec); }

std::string clockText(int seconds) {
    if (seconds < 0) seconds = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds % 3600 / 60, seconds % 60);
    return text;
}

namespace {
// In the same clock as the now given to expireJackpotFrenzy; 0 means that no end is set.
double frenzyEnd = 0;
}

void setJackpotFrenzyEnd(double endTime) { frenzyEnd = endTime; }
double jackpotFrenzyEnd() { return frenzyEnd; }

// Returns true once, on the call that ends the frenzy, so the caller can react to the change.
// Without an end time a running frenzy stays on.
bool expireJackpotFrenzy(GameData& d, double now) {
    if (!d.jackpotFrenzyOn || frenzyEnd <= 0 || now < frenzyEnd) return false;
    d.jackpotFrenzyOn = false;
    frenzyEnd = 0;
    return true;
}

// ---- the last-winner answer ---------------------------------------------------------------------------

WinnerAnswer parseWinnerAnswer(std::string_view body) {
    WinnerAnswer a;
    rapidjson::Document doc;
    if (!json::parseObject(body, doc) || !json::flagSet(doc)) return a;
    // The winner's id is the one required field. The others are optional and marked one by one, so
    // a missing one does not spoil the answer.
    if (!json::readString(doc, "winner", a.winnerId)) return a;
    a.accepted = true;

    std::string name;
    if (json::readString(doc, "winner_name", name)) {
        a.hasName = true;
        a.name = shortenedWinnerName(name);
    } else if (json::isNull(doc, "winner_name")) {
        a.hasName = true;
        // A name sent as null differs from an absent one: it yields a guest name from the id,
        // shortened like the others. Id "12345" makes "guest12345", shown as "guest1234...".
        a.name = shortenedWinnerName("guest" + a.winnerId);
    }
    a.hasAmount = json::readNumber(doc, "win_amount", a.amount);
    if (json::readString(doc, "winner_photo", a.photoUrl)) {
        a.photo = PhotoField::Url;
    } else if (json::isNull(doc, "winner_photo")) {
        a.photo = PhotoField::Null;
    }
    a.hasTargetValue = json::readNumber(doc, "targetValue", a.targetValue);
    return a;
}

// ---- photos in the writable path -----------------------------------------------------------------------

bool isSafePhotoName(std::string_view id) {
    // The id becomes a file name, so path separators and control bytes are refused. The limit of
    // 200 counts bytes, and bytes from 0x80 up are allowed.
    if (id.empty() || id.size() > 200) return false;
    for (char c : id) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) return false;
    }
    return true;
}

std::string photoPathFor(std::string_view id) {
    if (!isSafePhotoName(id)) return std::string();
    return engine::FileUtils::getInstance()->getWritablePath() + std::string(id) + ".jpg";
}

bool isPictureBody(const std::vector<char>& body) {
    if (body.empty()) return false;
    const std::string_view text(body.data(), body.size());
    if (text.substr(0, 3) == "GIF") return false;
    // This prefix test also catches an error text that is cut short and would not parse as JSON
    // below.
    if (text.substr(0, 7) == "{\"error") return false;
    rapidjson::Document probe;
    return !parseJson(text, probe);
}

bool savePhoto(const std::vector<char>& body, std::string_view id) {
    const std::string path = photoPathFor(id);
    if (path.empty()) {
        // The id need not end in a zero byte, hence the explicit length, capped at 64 bytes for
        // the log.
        engine::log("photo: refused the file name of id \"%.*s\"", static_cast<int>(id.size() > 64 ? 64 : id.size()),
                    id.data());
        return false;
    }
    auto* image = new engine::Image();
    // The file is written only if the data could be decoded; the image is released on either
    // outcome.
    bool ok = image->initWithImageData(reinterpret_cast<const unsigned char*>(body.data()), body.size()) &&
              image->saveToFile(path, true);
    image->release();
    return ok;
}

}  // namespace panels
