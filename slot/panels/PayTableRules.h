#pragma once
// The pay-table window's pages as functions of the machine's reel rules: how many pages there are,
// their titles and rule texts, the order and texts of the symbol payouts, and where a payline's
// cells sit in its grid.
#include <string>
#include <vector>

class PayoutTable;

namespace panels {

constexpr int kPaylinesPerPage = 16;

// Every pattern string of every bet step, in order.
std::vector<std::string> allLinePatterns(const std::vector<std::vector<std::string>>& linePatterns);
// Pages of paylines: the pattern count divided by 16, rounded up.
int paylinePageCount(const std::vector<std::vector<std::string>>& linePatterns);
// All pages: the rules page, the symbol payouts page and the payline pages.
inline int payTablePageCount(const std::vector<std::vector<std::string>>& linePatterns) {
    return paylinePageCount(linePatterns) + 2;
}
// The page after moving by delta from current, wrapping round at both ends.
int wrapPage(int current, int delta, int pageCount);

// The title of a page: page 0 by the play mode of the paylines, page 1 "SYMBOL PAYOUTS", the
// others "PAYLINES".
std::string payTableTitle(int page, int payLinesMode);
// The rule texts of the rules page.
std::string freeSpinsRuleText(int specialSymbolMode);
std::string wildRuleText(int payType);
std::string bonusRuleText(int specialSymbolMode);
extern const char* const kJackpotRuleText;

// The symbol payouts page: the score of an ordinary symbol (the sum over counts 1..5 of its payout
// times 6 - count), the nine ordinary symbols 0..8 ordered by descending score (a later symbol
// passes an earlier one only with a strictly higher score), and the payout text of a symbol: a
// line "count - payoutx" for each count 1..5 whose payout, truncated, is not 0.
double symbolPayoutScore(const PayoutTable& payouts, int symbol);
std::vector<int> symbolPayoutOrder(const PayoutTable& payouts);
std::string symbolPayoutText(const PayoutTable& payouts, int symbol);

// The 1-based row of each reel 0..4 in a pattern string ("1-2-3-2-1": the digit at position 2r);
// 0 for a reel whose place holds no digit 1..4.
std::vector<int> patternRows(const std::string& pattern);

}  // namespace panels
