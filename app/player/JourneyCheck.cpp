/*
 * Keeps a running account of the player's credits over a journey and proves it twice, first
 * against the client's record and then against the server's profile. start() fixes the opening
 * credits and stakes and starts the booking record, which checkAfter() reads after each step. The
 * first failure is kept in _failure and makes later checks return false at once, so the figures
 * stay as they were when it broke. finish() runs the last check and fetches the profile, and
 * lines() formats whatever has been gathered by then.
 */
#include "app/player/JourneyCheck.h"

#include <rapidjson/document.h>

#include <cmath>
#include <cstdint>

#include "app/player/PlayerSession.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/ServerConfig.h"
#include "engine/HttpClient.h"
#include "state/GameData.h"

namespace {

// The sign is written by hand and the amount formatted without it, so a correction of -50 reads
// "-50" and a zero sum reads "+0".
std::string signedAmount(double amount) {
    return std::string(amount < 0 ? "-" : "+") + numberWithCommas(std::fabs(amount));
}

// Credits are whole numbers held in doubles, so a gap under half a credit is rounding: 100 and
// 100.4 match, 100 and 101 do not.
bool same(double a, double b) { return std::fabs(a - b) < 0.5; }

}  // namespace

const char* JourneyCheck::partName(Part part) {
    switch (part) {
        case Part::Slot: return "slot machines";
        case Part::Bonus: return "bonus games";
        case Part::Lucky: return "lucky challenge";
        case Part::Daily: return "daily rewards";
        case Part::Store: return "store";
        case Part::Lobby: return "lobby and social";
    }
    return "?";
}

// A reason not listed here counts for the slot machines, so no booking drops out of the summary
// and the parts' sums still add up to the bookings' total. A new reason that belongs elsewhere
// needs its own case.
JourneyCheck::Part JourneyCheck::partOf(int from) {
    switch (from) {
        case kCreditAddFromBonusGame:
        case kCreditAddFromGiftGame: return Part::Bonus;
        case kCreditAddFromLuckyChallenge:
        case kCreditAddFromJackpotScratch:
        case kCreditAddFromDoubleWin: return Part::Lucky;
        case kCreditAddFromLevelUp:
        case kCreditAddFromPendingAward:
        case kCreditAddFromReturnBonus:
        case kCreditAddFromReturnBonusStreak:
        case kCreditAddFromWheelOfWealth:
        case kCreditAddFromScratchCard:
        case kCreditAddFromBetOfFaith:
        case kCreditAddFromTournament:
        case kCreditAddFromTimeQuestWheel:
        case kCreditAddFromRiver: return Part::Daily;
        case kCreditAddFromPurchase:
        case kCreditAddFromLizardBank:
        case kCreditAddFromVideo:
        case kCreditAddFromOfferGift: return Part::Store;
        case kCreditAddFromFriendGift:
        case kCreditAddFromExternalReward: return Part::Lobby;
        default: return Part::Slot;  // spin wins, free spins, jackpots, corrections
    }
}

void JourneyCheck::start(const GameData& d) {
    _started = true;
    _creditsAtStart = d.credits;
    _wageredAtStart = d.sessionWagered;
    _bookings.start();
}

// With 10,000 credits at the start, 500 staked since and bookings of +300, the record must hold
// 9,800.
bool JourneyCheck::checkAfter(const std::string& step, const GameData& d) {
    if (!_failure.empty()) return false;
    _creditsAtEnd = d.credits;
    _stakes = static_cast<double>(d.sessionWagered) - _wageredAtStart;
    // At its largest value the counter can no longer be relied on to tell the stakes, so the sum
    // below would prove nothing.
    if (d.sessionWagered == INT32_MAX) {
        _failure = step + ": the stakes went past what the record counts";
        return false;
    }
    const double expected = _creditsAtStart - _stakes + _bookings.total();
    if (!same(expected, _creditsAtEnd)) {
        _failure = step + ": the credits " + numberWithCommas(_creditsAtEnd) +
                   " are not the start less the stakes plus the bookings (" + numberWithCommas(expected) + ")";
        return false;
    }
    return true;
}

bool JourneyCheck::finish(PlayerSession& player) {
    _finished = true;
    if (!checkAfter("the end", player.record())) {
        _bookings.stop();
        return false;
    }
    // Both ways out of the last check stop the booking record, here before the profile is asked
    // for.
    _bookings.stop();
    std::string body;
    const std::string why = player.fetch(
        ServerConfig::apiUrl("getUserInfo?Version=1&id=" + engine::HttpClient::urlEncode(facebookId)),
        "the player's profile", body);
    if (!why.empty()) {
        _failure = why;
        return false;
    }
    rapidjson::Document parsed;
    parsed.Parse(body.c_str());
    const rapidjson::Document& user = parsed;
    auto credit = user.IsObject() ? user.FindMember("credit") : user.MemberEnd();
    if (!user.IsObject() || credit == user.MemberEnd() || !credit->value.IsNumber()) {
        _failure = "the game server's answer for the player has no credits";
        return false;
    }
    // Set before the comparison, so that the summary shows the server's figure even when it
    // disagrees.
    _serverKnown = true;
    _serverCredits = credit->value.GetDouble();
    if (!same(_serverCredits, _creditsAtEnd)) {
        _failure = "the game server holds " + numberWithCommas(_serverCredits) + " credits for the player, the client " +
                   numberWithCommas(_creditsAtEnd);
        return false;
    }
    return true;
}

std::vector<std::string> JourneyCheck::lines(const std::map<Part, std::string>& played) const {
    std::vector<std::string> out;
    for (int p = 0; p < kPartCount; ++p) {
        const Part part = static_cast<Part>(p);
        std::string paid;
        double sum = 0;
        // Each reason's total is added to the one part partOf() gives it, and named in the
        // brackets after the part's sum.
        for (const auto& [from, amount] : _bookings.totals()) {
            if (partOf(from) != part) continue;
            sum += amount;
            paid += (paid.empty() ? "" : ", ") + BookingRecord::reasonName(from) + " " + signedAmount(amount);
        }
        auto it = played.find(part);
        std::string line = std::string("journey   ") + partName(part) + ": " +
                           (it != played.end() && !it->second.empty() ? it->second : "nothing played");
        if (part == Part::Slot) line += ", stakes " + numberWithCommas(_stakes);
        line += "; paid " + signedAmount(sum) + (paid.empty() ? "" : " (" + paid + ")");
        out.push_back(line);
    }
    const double expected = _creditsAtStart - _stakes + _bookings.total();
    out.push_back("journey   credits check: start " + numberWithCommas(_creditsAtStart) + " - stakes " +
                  numberWithCommas(_stakes) + " + bookings " + signedAmount(_bookings.total()) + " = " +
                  numberWithCommas(expected) + ", end " + numberWithCommas(_creditsAtEnd) + ", the game server's profile " +
                  (_serverKnown ? numberWithCommas(_serverCredits) : std::string("unknown")) + ": " +
                  (_finished && _failure.empty() ? "ok" : "MISMATCH"));
    return out;
}
