#pragma once
// The credits of the whole journey, from the lobby after the start-up to the end: the start less
// the stakes plus every booking of the ledger, by its reason, must come to the end credits, and
// those to the credits of the profile the game server holds.
//
//   JourneyCheck check;
//   check.start(record);                       // the lobby is up
//   ...                                        // the journey
//   if (!check.finish(player)) fprintf(stderr, "%s\n", check.failure().c_str());
//   for (const std::string& line : check.lines(played)) puts(line.c_str());
#include <map>
#include <string>
#include <vector>

#include "app/player/Bookings.h"

class PlayerSession;
struct GameData;

class JourneyCheck {
public:
    // The parts of the game the bookings are grouped by, in the order the summary lists them.
    enum class Part { Slot, Bonus, Lucky, Daily, Store, Lobby };
    static constexpr int kPartCount = 6;
    static const char* partName(Part part);
    // The part a ledger reason books for.
    static Part partOf(int from);

    void start(const GameData& d);
    bool started() const { return _started; }
    // After a step of the journey: the credits are the start less the stakes plus the bookings so
    // far; the first step where they are not is kept (failure()). False from then on.
    bool checkAfter(const std::string& step, const GameData& d);
    // The end credits and the server's copy (asked for through the session); false when they do
    // not add up, the copy cannot be read or an earlier step did not add up (failure() names
    // which).
    bool finish(PlayerSession& player);

    double creditsAtStart() const { return _creditsAtStart; }
    double creditsAtEnd() const { return _creditsAtEnd; }
    double stakes() const { return _stakes; }
    double bookings() const { return _bookings.total(); }
    double serverCredits() const { return _serverCredits; }
    const std::map<int, double>& bookedByReason() const { return _bookings.totals(); }
    const std::string& failure() const { return _failure; }

    // The summary's lines: one per part (what was played there, as `played` says, and what it
    // paid by reason), then the credits check.
    std::vector<std::string> lines(const std::map<Part, std::string>& played) const;

private:
    bool _started = false;
    BookingRecord _bookings;
    double _creditsAtStart = 0;
    double _wageredAtStart = 0;
    double _creditsAtEnd = 0;
    double _stakes = 0;
    double _serverCredits = 0;
    bool _serverKnown = false;
    bool _finished = false;
    std::string _failure;
};
