/*
 * Turns a machine's payline patterns, mode numbers and payout table into the page counts, wording
 * and grid rows that a pay table shows. The functions keep no state and work from their arguments,
 * so they can be called in any order. Pages run rules, symbol payouts, then paylines, and the
 * title and page-count functions share that order. For the payouts page, symbolPayoutOrder ranks
 * symbols by the score from symbolPayoutScore, and symbolPayoutText then writes one symbol's
 * lines.
 */
#include "slot/panels/PayTableRules.h"

#include <cstdio>
#include <utility>

#include "engine/Numbers.h"
#include "slot/math/VorskDistribution.h"

namespace panels {

std::vector<std::string> allLinePatterns(const std::vector<std::vector<std::string>>& linePatterns) {
    std::vector<std::string> all;
    for (const auto& step : linePatterns) all.insert(all.end(), step.begin(), step.end());
    return all;
}

int paylinePageCount(const std::vector<std::vector<std::string>>& linePatterns) {
    size_t n = 0;
    for (const auto& step : linePatterns) n += step.size();
    // Adding 15 before dividing rounds up: 16 patterns give 31 / 16 = 1 page, 17 give 32 / 16 = 2,
    // and none give 0.
    return static_cast<int>((n + kPaylinesPerPage - 1) / kPaylinesPerPage);
}

int wrapPage(int current, int delta, int pageCount) {
    // Without this, stepping back from page 0 of an empty set would return -1.
    if (pageCount <= 0) return 0;
    int page = current + delta;
    // An overshoot lands on the far end page whatever its size: with 5 pages, 1 - 3 gives 4 and 4
    // + 3 gives 0.
    if (page < 0) page = pageCount - 1;
    if (page >= pageCount) page = 0;
    return page;
}

std::string payTableTitle(int page, int payLinesMode) {
    if (page == 0) {
        if (payLinesMode == 1) return "GAME RULES: All WINS MUST BE LEFT OR RIGHT ALIGNED";
        if (payLinesMode == 2) return "GAME RULES: SYMBOLS ANYWHERE ON PAYLINE WIN";
        return "GAME RULES: All WINS MUST BE LEFT ALIGNED";
    }
    return page == 1 ? "SYMBOL PAYOUTS" : "PAYLINES";
}

std::string freeSpinsRuleText(int specialSymbolMode) {
    if (specialSymbolMode == 1)
        return "GETTING THREE OR MORE SYMBOLS ANYWHERE ON THE REELS AT MAX BET WILL ACTIVATE 10/20/30 FREE SPINS "
               "WITH A BET EQUAL TO THE ONE YOU WERE USING.";
    // Mode 1 has already returned, so this takes any other nonzero mode, negative ones included.
    if (specialSymbolMode != 0)
        return "GETTING THREE OR MORE SYMBOLS ANYWHERE ON THE REELS WILL ACTIVATE 10/20/30 FREE SPINS WITH A BET "
               "EQUAL TO THE ONE YOU WERE USING.";
    return "GETTING THREE OR MORE SYMBOLS ANYWHERE ON A PAYLINE WILL ACTIVATE 10/20/30 FREE SPINS WITH A BET EQUAL "
           "TO THE ONE YOU WERE USING.";
}

std::string wildRuleText(int payType) {
    if (payType == 1)
        return "THE WILD SYMBOL SUBSTITUTES ANY OTHER SYMBOL, EXCEPT FOR THE STATUE, FEATURE AND JACKPOT ONES, SO THAT "
               "A PAYLINE WIN IS MAXIMIZED. IN THIS GAME ALL POSSIBLE WILD WIN COMBINATIONS ARE PAID.";
    return "THE WILD SYMBOL SUBSTITUTES ANY OTHER SYMBOL, EXCEPT FOR THE STATUE, FEATURE AND JACKPOT ONES, SO THAT A "
           "PAYLINE WIN IS MAXIMIZED. IN THIS GAME ONLY THE HIGHEST WIN ON A PAYLINE IS PAID.";
}

std::string bonusRuleText(int specialSymbolMode) {
    if (specialSymbolMode == 1)
        return "ROLLING THREE OR MORE SYMBOLS ANYWHERE ON THE REELS AT MAX BET WILL ACTIVATE AN EPIC BONUS GAME WHERE "
               "THE SKY IS THE LIMIT.";
    if (specialSymbolMode != 0)
        return "ROLLING THREE OR MORE SYMBOLS ANYWHERE ON THE REELS WILL ACTIVATE AN EPIC BONUS GAME WHERE THE SKY IS "
               "THE LIMIT.";
    return "ROLLING THREE OR MORE SYMBOLS ANYWHERE ON A PAYLINE WILL ACTIVATE AN EPIC BONUS GAME WHERE THE SKY IS THE "
           "LIMIT.";
}

const char* const kJackpotRuleText =
    "SECURING THREE OR MORE SYMBOLS ON A PAYLINE WILL GIVE YOU A LOT OF CREDITS AND THE MONEY WILL START RAINING.";

double symbolPayoutScore(const PayoutTable& payouts, int symbol) {
    double score = 0;
    // The weights fall from 5 to 1 as the count rises. Payouts of 0, 0, 5, 20 and 100 score 5*3 +
    // 20*2 + 100*1 = 155.
    for (int count = 1; count <= 5; ++count) score += payouts.value(symbol, count) * (6 - count);
    return score;
}

std::vector<int> symbolPayoutOrder(const PayoutTable& payouts) {
    std::vector<int> ids;
    std::vector<double> scores;
    for (int s = 0; s <= 8; ++s) {
        ids.push_back(s);
        scores.push_back(symbolPayoutScore(payouts, s));
    }
    // Scores and ids are swapped together so that a score stays at the index of its symbol.
    for (size_t i = 0; i < ids.size(); ++i)
        for (size_t p = i + 1; p < ids.size(); ++p)
            if (scores[i] < scores[p]) {
                std::swap(scores[i], scores[p]);
                std::swap(ids[i], ids[p]);
            }
    return ids;
}

std::string symbolPayoutText(const PayoutTable& payouts, int symbol) {
    std::string text;
    for (int count = 1; count <= 5; ++count) {
        const double value = payouts.value(symbol, count);
        // Truncated as an integer (the loader keeps multipliers far inside the int range).
        const int whole = engine::clampToInt32(value);
        // A payout of 0.5 becomes 0 and gets no line, while 12.9 shows as 12.
        if (whole == 0) continue;
        char line[48];
        std::snprintf(line, sizeof line, "%d - %dx\n", count, whole);
        text += line;
    }
    return text;
}

std::vector<int> patternRows(const std::string& pattern) {
    std::vector<int> rows(5, 0);
    for (int r = 0; r < 5; ++r) {
        // Digits sit at even positions with a separator between them. A short pattern is allowed:
        // "1-2" gives 1, 2, 0, 0, 0.
        const size_t at = static_cast<size_t>(2 * r);
        if (at < pattern.size() && pattern[at] >= '1' && pattern[at] <= '4') rows[r] = pattern[at] - '0';
    }
    return rows;
}

}  // namespace panels
