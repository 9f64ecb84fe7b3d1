#pragma once
// The bonus games of a slot session as the player sees them: from the spin that wins one (game
// state 6) through the overlay, the bonus scene and the rebuilt slot screen until the win has been
// booked and the screen is idle again. The slot session feeds every frame and every booking of the
// ledger to a BonusWatch; the taps themselves are the bonus tapper's (PlayerTaps.h).
#include <string>
#include <vector>

#include "state/CreditLedger.h"

struct GameData;

// One bonus game, played.
struct BonusReport {
    int spin = 0;             // the spin (1-based) that won it
    bool forced = false;      // the player put the bonus symbols on that spin's field
    int machine = 0;          // location row
    std::string sceneClass;   // the bonus scene's class
    double target = 0;        // the win the spin decided (T)
    double composed = 0;      // what the scene composed from it
    std::vector<double> prizes;  // paid in order
    int frogPick = 0;         // the pick (1-based) that showed the frog; 0 when the picks ran out
    bool tutorial = false;    // the scene explained itself first (the player tapped it away)
    struct Booking {
        double amount;
        kCreditAddFromType from;
    };
    std::vector<Booking> bookings;  // the ledger's bookings once the scene had gone
    double credited = 0;            // what was booked as the bonus game's win
    double creditsBefore = 0;       // when the bonus was won (the spin's line win already paid)
    double creditsAfter = 0;        // once the slot screen was idle again
    bool creditsMovedDuringScene = false;
    std::vector<std::string> missingAssets;  // location files the scene could not load
    // The stage and question-mark scenes: what they compose, as one text (each stage's slots, each
    // row's amount, the volcano's steps to its final win); empty for the box scenes.
    std::string details;
    std::vector<std::string> catches;        // the taps of a ring-catch, reveal or gallery scene, a line each
};

class BonusSceneFrame;
// The report of a stage or question-mark scene when it is first seen: its prizes in order, its
// composed win (the volcano's after its multiplier) and the details. False for other scenes.
bool reportStageBonus(const BonusSceneFrame& layer, BonusReport& report);

class BonusWatch {
public:
    static constexpr double kMaxGameSeconds = 120;

    BonusWatch() = default;
    BonusWatch(const BonusWatch&) = delete;
    BonusWatch& operator=(const BonusWatch&) = delete;

    // The spin about to be played (1-based) and whether its field was forced.
    void spinStarts(int spin, bool forced);
    // One frame: starts following a bonus when the run wins one, and follows it. False when the
    // bonus has not come back within kMaxGameSeconds of game time (failure() says where it is).
    bool observe(const GameData& d, double gameSeconds);
    // A booking of the credits ledger, as it is made: kept when it comes once the scene has gone.
    void booked(double amount, kCreditAddFromType from);
    // The slot screen is idle again: true with the report when a bonus was played since.
    bool finish(const GameData& d, BonusReport& report);
    const std::string& failure() const { return _failure; }

    // The report as one line of text, then a line for each tap of a ring-catch scene and for each
    // tap on a target, circle or ring of the reveal scenes.
    static std::string describe(const BonusReport& report);

private:
    BonusReport _report;
    bool _active = false;
    bool _sceneSeen = false;
    bool _sceneGone = false;
    int _spin = 0;
    bool _forced = false;
    double _start = 0;
    std::string _failure;
};
