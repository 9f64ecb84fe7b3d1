/*
 * Follows one bonus game at a time as a small state machine and turns it into a report and a line
 * of text. observe() starts on the frame the game state becomes the bonus one, reads the scene's
 * composed values once when its layer first appears, then waits until the slot controller's scene
 * runs again. booked() keeps bookings only from that moment on, and finish() sums them and hands
 * the report out. spinStarts() has to come before the frame on which the bonus is won, because its
 * two values are copied into the report there.
 */
#include "app/player/BonusPlay.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>
#include <utility>

#include "bonus/BonusBoxScenes.h"
#include "app/player/Bookings.h"
#include "app/player/PlayerTaps.h"
#include "bonus/BonusGameWait.h"
#include "bonus/BonusGames.h"
#include "bonus/BonusSceneFrame.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/Rules.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "slot/GameControllerView.h"
#include "state/GameData.h"

using namespace engine;

namespace {

// The demangler allocates its result with malloc, so it is copied into a string and then released
// with free, which accepts null. If demangling fails, the raw type name is used.
std::string className(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string text = status == 0 && name ? name : type.name();
    std::free(name);
    return text;
}

BonusSceneFrame* bonusLayerOf(Scene* scene) {
    if (!scene) return nullptr;
    for (Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<BonusSceneFrame*>(child)) return layer;
    return nullptr;
}

// Whole credits as the game writes them; a fraction (a rounding booking) with two decimals.
std::string creditsText(double amount) {
    // An amount of 12.5 splits into 12 and 0.5, and the fraction becomes 50, giving "12.50".
    const double whole = std::floor(amount);
    if (amount == whole) return numberWithCommas(amount);
    char cents[8];
    std::snprintf(cents, sizeof cents, "%02d", static_cast<int>(std::lround((amount - whole) * 100)) % 100);
    return numberWithCommas(whole) + "." + cents;
}

// The sign is taken off first because creditsText splits with floor, which would round a negative
// amount away from zero; -12.5 gives "-12.50".
std::string signedAmount(double amount) { return (amount < 0 ? "-" : "+") + creditsText(std::fabs(amount)); }

}  // namespace

void BonusWatch::spinStarts(int spin, bool forced) {
    _spin = spin;
    _forced = forced;
}

bool BonusWatch::observe(const GameData& d, double now) {
    if (!_active) {
        if (d.gameState != kGameStateBonusGame) return true;
        _active = true;
        _sceneSeen = _sceneGone = false;
        _failure.clear();
        _report = BonusReport{};
        takeBonusCatchLines();  // nothing of an earlier scene
        takeBonusDragLines();
        _report.spin = _spin;
        _report.forced = _forced;
        _report.machine = locationIndex;
        _report.target = d.bonusGameWin;
        _report.creditsBefore = d.credits;
        const MachineScenes* scenes = machineScenesFor(locationIdAt(locationIndex));
        // The class from the machine table stands in until the layer itself is seen, so a report
        // without a seen layer still names a scene.
        _report.sceneClass = scenes ? scenes->bonusScene : "";
        _start = now;
        return true;
    }

    Director* director = Director::getInstance();
    Scene* running = director->getRunningScene();
    if (!_sceneGone) {
        if (BonusSceneFrame* layer = bonusLayerOf(running)) {
            if (!_sceneSeen) {
                _sceneSeen = true;
                // These values are read on the first sight of the layer only. The general ones go
                // in before reportStageBonus(), so that it can replace them for the scenes it
                // knows.
                _report.sceneClass = className(typeid(*layer));
                _report.composed = d.bonusGameWin;
                _report.prizes = layer->composedPrizes();
                _report.frogPick = layer->frogPick();
                _report.missingAssets = layer->missingAssets;
                reportStageBonus(*layer, _report);
                auto* greece = dynamic_cast<BonusGreeceScene*>(layer);
                _report.tutorial = greece && greece->tutorialButton;
            }
        } else if (_sceneSeen) {
            // A missing layer alone does not mean the scene is over, since another scene may be
            // running in between. Only the slot controller's own scene counts as the return.
            GameControllerView* screen = GameControllerView::getInstance();
            if (screen && running == screen->getScene()) _sceneGone = true;
        }
        if (_sceneSeen && !_sceneGone && d.credits != _report.creditsBefore) _report.creditsMovedDuringScene = true;
        // The tap lines are drained on each followed frame, which keeps them in the order of the
        // frames they were made in.
        for (std::string& line : takeBonusCatchLines()) _report.catches.push_back(std::move(line));
        for (std::string& line : takeBonusDragLines()) _report.catches.push_back(std::move(line));
    }

    // Both conditions are needed: the slot screen can run again while the game state still says
    // bonus. The time limit applies until both hold.
    const bool back = _sceneGone && d.gameState != kGameStateBonusGame;
    if (!back && now - _start > kMaxGameSeconds) {
        std::string where;
        if (BonusSceneFrame* layer = bonusLayerOf(running)) {
            where = className(typeid(*layer)) + ", state " + BonusSceneFrame::phaseName(layer->phase);
        } else {
            GameControllerView* screen = GameControllerView::getInstance();
            bool overlay = false;
            if (screen)
                for (Node* child : screen->getChildren()) overlay = overlay || dynamic_cast<BonusGameWait*>(child);
            where = std::string(_sceneGone ? "the rebuilt slot screen" : overlay ? "the bonus overlay" : "the slot screen") +
                    ", game state " + std::to_string(d.gameState);
        }
        _failure = "the bonus game of spin " + std::to_string(_report.spin) + " was not back within " +
                   std::to_string(static_cast<int>(kMaxGameSeconds)) + " s of game time (" + where + ")";
        // Following stays active after a timeout, so later calls fail too until the game is back
        // or finish() is called.
        return false;
    }
    return true;
}

void BonusWatch::booked(double amount, kCreditAddFromType from) {
    if (_active && _sceneGone) _report.bookings.push_back({amount, from});
}

bool BonusWatch::finish(const GameData& d, BonusReport& report) {
    if (!_active) return false;
    // Clearing the flag makes a second call return false until another bonus has been followed.
    _active = false;
    _report.creditsAfter = d.credits;
    _report.credited = 0;
    // Only the bonus game's own reason is summed: 500 booked under it and -0.25 under another
    // reason give 500, while both remain in the list.
    for (const BonusReport::Booking& b : _report.bookings)
        if (b.from == kCreditAddFromBonusGame) _report.credited += b.amount;
    report = _report;
    return true;
}

std::string BonusWatch::describe(const BonusReport& r) {
    const LocationRecord* location = locationAt(r.machine);
    std::string line = "bonus     spin " + std::to_string(r.spin) + (r.forced ? " (forced)" : "") + "  machine " +
                       std::to_string(r.machine) + " " + (location ? location->name : "?") + "  ";
    line += r.sceneClass;
    if (r.tutorial) line += " with its tutorial";
    line += "  T " + creditsText(r.target) + "  composed " + creditsText(r.composed);
    // Stage and question-mark scenes bring their own text, which replaces the prize list and the
    // frog.
    if (!r.details.empty()) {
        line += "  " + r.details;
    } else {
        line += "  prizes";
        if (r.prizes.empty()) line += " none";
        for (double p : r.prizes) line += " " + numberWithCommas(p);
        line += r.frogPick > 0 ? "  frog at pick " + std::to_string(r.frogPick) : "  no frog";
    }
    line += "  credited " + creditsText(r.credited) + " (";
    for (size_t i = 0; i < r.bookings.size(); ++i) {
        if (i) line += ", ";
        line += signedAmount(r.bookings[i].amount) + " " + BookingRecord::reasonName(r.bookings[i].from);
    }
    line += ")  credits " + creditsText(r.creditsBefore) + " -> " + creditsText(r.creditsAfter);
    if (!r.missingAssets.empty()) {
        line += "  missing:";
        for (const std::string& f : r.missingAssets) line += " " + f;
    }
    for (const std::string& c : r.catches) line += "\n" + c;
    return line;
}
