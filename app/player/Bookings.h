#pragma once
// The credits ledger's bookings while a machine is played (or the whole journey), as the player
// reports them: each one as it is made ("credit +1,140,000 lucky challenge") and the totals per
// reason. Several records may listen at once.
#include <functional>
#include <map>
#include <string>

#include "state/CreditLedger.h"

class BookingRecord {
public:
    BookingRecord() = default;
    ~BookingRecord();
    BookingRecord(const BookingRecord&) = delete;
    BookingRecord& operator=(const BookingRecord&) = delete;

    // Listens to the ledger from now on (the totals start again) / no longer.
    void start();
    void stop();

    // Told of each booking as it is made.
    std::function<void(double amount, kCreditAddFromType from)> onBooking;

    // Reason to the sum booked under it, and the sum of all.
    const std::map<int, double>& totals() const { return _totals; }
    double total() const { return _total; }

    // The reason as the player's lines name it ("lucky challenge"); "reason N" for one without a name.
    static std::string reasonName(int from);
    // "credit +1,140,000 lucky challenge" (a negative amount with "-").
    static std::string describe(double amount, int from);

private:
    void book(double amount, kCreditAddFromType from);

    std::map<int, double> _totals;
    double _total = 0;
    bool _listening = false;
};
