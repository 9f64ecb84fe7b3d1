/*
 * Shares the ledger's single booking listener among several records, each with totals of its own.
 * start() puts a record on the common list, stop() takes it off, and the destructor calls stop()
 * so that the list keeps no pointer to a dead record.
 */
#include "app/player/Bookings.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "catalogue/Helpers.h"

namespace {

// By kCreditAddFromType; null where the value is not used.
const char* const kReasonNames[] = {
    "purchase",      "lizard bank",   "spin win",       "free spins",          "bonus game",
    "jackpot",       "lucky challenge", "level up",     "pending award",       "return bonus",
    "jackpot collect", "return bonus streak", "wheel of wealth", "jackpot scratch", "gift game",
    nullptr,         "scratch card",  nullptr,          "bet of faith",        nullptr,
    "friend gift",   "tournament",    "video",          "external reward",     "time quest wheel",
    "river",         "double win",    "correction",     "offer gift",
};

}  // namespace

namespace {

// The records listening: the ledger has one listener, which tells each of them.
std::vector<BookingRecord*>& listening() {
    static std::vector<BookingRecord*> records;
    return records;
}

}  // namespace

BookingRecord::~BookingRecord() { stop(); }

void BookingRecord::start() {
    _totals.clear();
    _total = 0;
    // A restart of a listening record only clears its totals; a second entry in the list would
    // count each booking twice.
    if (_listening) return;
    _listening = true;
    listening().push_back(this);
    setCreditBookingListener([](double amount, kCreditAddFromType from, double) {
        const std::vector<BookingRecord*> records = listening();  // one may stop while told
        for (BookingRecord* r : records) r->book(amount, from);
    });
}

void BookingRecord::book(double amount, kCreditAddFromType from) {
    // The totals are updated before the callback, so a callback that reads them finds this booking
    // included.
    _totals[from] += amount;
    _total += amount;
    if (onBooking) onBooking(amount, from);
}

void BookingRecord::stop() {
    if (!_listening) return;
    _listening = false;
    auto& records = listening();
    records.erase(std::remove(records.begin(), records.end(), this), records.end());
    // The ledger's listener goes only with the last record; the others would otherwise stop being
    // told.
    if (records.empty()) setCreditBookingListener(nullptr);
}

std::string BookingRecord::reasonName(int from) {
    constexpr int count = static_cast<int>(sizeof kReasonNames / sizeof kReasonNames[0]);
    // The table has null gaps, so an index within range still needs the second test; 15 gives
    // "reason 15".
    if (from >= 0 && from < count && kReasonNames[from]) return kReasonNames[from];
    return "reason " + std::to_string(from);
}

std::string BookingRecord::describe(double amount, int from) {
    return std::string("credit ") + (amount < 0 ? "-" : "+") + numberWithCommas(std::fabs(amount)) + " " +
           reasonName(from);
}
