/*
 * Plays the lobby's daily features by tapping their buttons: the return bonus, the quests, the
 * goals and the timed wheel. Each play method taps, runs frames through _step until the expected
 * state appears, and sends what happened to _report as text. Credits are read from the ledger's
 * bookings through a LedgerWatch, scratch cards from the change of the stored count around a tap.
 * A failed check goes through fail() and ends the method at once, leaving the popup or scene as it
 * is at that point.
 */
#include "app/player/DailyPlay.h"

#include <utility>
#include <vector>

#include "app/player/Bookings.h"
#include "app/player/PlayerTaps.h"
#include "catalogue/Helpers.h"
#include "catalogue/Rules.h"
#include "daily/GoalList.h"
#include "daily/GoalsLayer.h"
#include "daily/QuestLayer.h"
#include "daily/ReturnBonusLayer.h"
#include "daily/WheelLayerNew.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/MenuItem.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/TestHarness.h"
#include "lobby/WorldLayer.h"
#include "state/CreditLedger.h"
#include "state/GameData.h"

using namespace engine;

namespace {

struct Booked {
    double amount;
    kCreditAddFromType from;
};

// Listens to the credits ledger while it lives (beside the other records listening).
class LedgerWatch {
public:
    // The callback holds this object's address, which is why the watch can be neither copied nor
    // assigned.
    LedgerWatch() {
        _record.onBooking = [this](double amount, kCreditAddFromType from) { booked.push_back({amount, from}); };
        _record.start();
    }
    LedgerWatch(const LedgerWatch&) = delete;
    LedgerWatch& operator=(const LedgerWatch&) = delete;
    // Declared before the record so that it is destroyed after it: the record has stopped
    // listening by the time the vector goes.
    std::vector<Booked> booked;

private:
    BookingRecord _record;  // stops listening with the watch
};

// Null counts as not shown, so a wait can ask for a button that does not exist yet.
bool shown(const MenuItem* item) { return item && item->isEnabled() && TestHarness::isShown(item); }

// The panel has come to rest (its open animation over).
bool atRest(const Node* panel) { return panel && panel->getNumberOfRunningActions() == 0; }

}  // namespace

// Keeps the first reason, the one nearest the cause, and returns false so that callers can write
// "return fail(...)".
bool DailyPlay::fail(const std::string& why) {
    if (_why.empty()) _why = why;
    return false;
}

// The condition is tested before the first step, so one that already holds costs no frame. The
// limit is measured on the director's total time, and the text passed in becomes the failure
// reason when it runs out.
bool DailyPlay::stepUntil(const std::function<bool()>& done, double seconds, const std::string& what) {
    const double start = Director::getInstance()->getTotalTime();
    while (!done()) {
        if (Director::getInstance()->getTotalTime() - start > seconds) return fail(what);
        if (!_step()) return fail("the session stopped");
    }
    return true;
}

// ---- the return bonus ----------------------------------------------------------------------------

bool DailyPlay::playReturnBonus(ReturnBonusLayer* popup) {
    if (!popup) return fail("no return bonus is open");
    // The loop asks for the popup's parent after the popup may have been removed from the lobby;
    // this reference keeps the object alive until then.
    RefPtr<ReturnBonusLayer> keep(popup);
    LedgerWatch ledger;
    int day = -1;
    bool reported = false;
    const double start = Director::getInstance()->getTotalTime();
    while (popup->getParent()) {
        if (Director::getInstance()->getTotalTime() - start > 90) return fail("the return bonus did not close");
        // The day is noted only in the idle phase. It stays -1 if that phase is never met, which
        // the closing report uses to tell the two cases apart.
        if (popup->phase == ReturnBonusLayer::Phase::Idle) day = popup->dayIndex;
        std::string miss;
        // No tap and an empty text means that nothing waits for a tap in this frame. Only a text
        // makes it a failure.
        if (!tapReturnBonus(popup, &miss) && !miss.empty()) return fail("the return bonus could not be tapped: " + miss);
        for (const Booked& b : ledger.booked) {
            // The bookings are gone through from the start on each frame, so the flag keeps the
            // first return bonus booking from being reported again. Bookings with other reasons
            // are passed over.
            if (reported || (b.from != kCreditAddFromReturnBonus && b.from != kCreditAddFromReturnBonusStreak)) continue;
            reported = true;
            // The index counts from 0, so index 0 is reported as day 1.
            _report("return bonus day " + std::to_string(day + 1) + ": " + BookingRecord::describe(b.amount, b.from));
        }
        if (!_step()) return fail("the session stopped");
    }
    if (!reported)
        _report(day >= 0 ? "return bonus: day " + std::to_string(day + 1) + " not ready, closed"
                         : std::string("return bonus: closed without the calendar"));
    return true;
}

// ---- the quests ----------------------------------------------------------------------------------

bool DailyPlay::reportQuests() {
    int count = 0;
    for (int slot = 0; slot < kQuestSlots; ++slot) {
        const ValueMap* quest = QuestLayer::questAt(slot);
        if (!quest) continue;
        ++count;
        const int machine = valueForKey(*quest, "param1").asInt();
        std::string line = "quest " + std::to_string(slot + 1) + ": \"" + valueForKey(*quest, "description").asString() +
                           "\"";
        // A negative param1 stands for no machine, and an unknown row gives no record; in both
        // cases the line goes without a machine name.
        if (const LocationRecord* location = machine >= 0 ? locationAt(machine) : nullptr)
            line += " (machine " + std::to_string(machine) + ", " + location->name + ")";
        line += ", " + std::to_string(QuestLayer::getQuestPercent(slot)) + " %, reward " +
                numberWithCommas(valueForKey(*quest, "reward").asDouble()) + " scratch cards";
        _report(line);
    }
    // Checked after the loop, so the quests that were drawn are reported even when the roll falls
    // short.
    if (count != kQuestSlots) return fail("the lobby's quest roll drew " + std::to_string(count) + " quests, not 4");
    return true;
}

bool DailyPlay::playQuestList(WorldLayer* lobby) {
    if (!lobby) return fail("the lobby is not shown");
    QuestLayer* popup = QuestLayer::createQuestLayer(0);
    if (!popup) return fail("the quest list could not be built");
    lobby->addChild(popup, 400);
    // Tapping begins only once the panel's opening actions have ended.
    if (!stepUntil([popup] { return atRest(popup->panel); }, 3, "the quest list did not open")) return false;
    _report("the quest list: " + std::to_string(popup->rows.size()) + " quests");
    int collected = 0;
    // Each pass collects at most one quest and then starts over, because the rebuild can change
    // the rows and their slots. With two finished quests there are three passes: two that collect
    // and a last one that finds nothing and ends the loop.
    for (bool again = true; again;) {
        again = false;
        for (size_t i = 0; i < popup->rows.size(); ++i) {
            const int slot = popup->rowSlots[i];
            // Skipping claimed quests is also what lets the loop end, since a collected quest
            // still stands at 100 %.
            if (QuestLayer::isQuestClaimed(slot) || QuestLayer::getQuestPercent(slot) < 100) continue;
            // Taken before the tap, so that the difference afterwards is what this quest paid: 3
            // before and 8 after are reported as +5.
            const double cards = _cData ? _cData->scratchCount : 0;
            std::string miss;
            if (!tapMenuItem(daily::goalRowButton(popup->rows[i]), &miss))
                return fail("the quest's collect button could not be tapped: " + miss);
            // No frame runs between the tap and this check, so the claim has to be recorded by the
            // tap itself.
            if (!QuestLayer::isQuestClaimed(slot)) return fail("the quest's collect button collected nothing");
            ++collected;
            _report("quest " + std::to_string(slot + 1) + " collected: +" +
                    numberWithCommas((_cData ? _cData->scratchCount : 0) - cards) + " scratch cards");
            // The rows may be used again only when the scheduled rebuild has run.
            if (!stepUntil([popup] { return !popup->isScheduled("rebuild"); }, 2, "the list was not rebuilt")) return false;
            again = true;
            break;
        }
    }
    if (collected == 0) _report("the quest list: nothing finished to collect");
    std::string miss;
    if (!tapMenuItem(popup->closeButton, &miss)) return fail("the quest list's close button could not be tapped: " + miss);
    // The wait asks the class for its instance and leaves the popup pointer alone, as the popup
    // may be destroyed while it closes.
    if (!stepUntil([] { return QuestLayer::getInstance() == nullptr; }, 3, "the quest list did not close")) return false;
    _report("the quest list closed");
    return true;
}

// ---- the goals -----------------------------------------------------------------------------------

bool DailyPlay::playGoals(WorldLayer* lobby, int row) {
    if (!lobby) return fail("the lobby is not shown");
    GoalsLayer* popup = GoalsLayer::createGoalsLayerForLocationAndSymbol(row);
    if (!popup) return fail("the goals could not be built");
    lobby->addChild(popup, 400);
    if (!stepUntil([popup] { return atRest(popup->panel); }, 3, "the goals did not open")) return false;
    _report("the goals of machine " + std::to_string(row) + ": " + std::to_string(popup->items.size()) + " rows");
    int collected = 0;
    for (bool again = true; again;) {
        again = false;
        // The items and the rows are walked by one index, so the loop stops at the end of the
        // shorter list.
        for (size_t i = 0; i < popup->items.size() && i < popup->rows.size(); ++i) {
            const ValueMap& item = popup->items[i].asValueMap();
            if (valueForKey(item, "claimed").asBool() || valueForKey(item, "progress").asInt() != 100) continue;
            // Kind and level are copied out before the tap. Afterwards the claim is looked up by
            // machine, level and kind, without going back to the list entry.
            const int kind = valueForKey(item, "achieveId").asInt();
            const int level = valueForKey(item, "level").asInt();
            const double cards = _cData ? _cData->scratchCount : 0;
            std::string miss;
            if (!tapMenuItem(daily::goalRowButton(popup->rows[i]), &miss))
                return fail("the goal's collect button could not be tapped: " + miss);
            if (!GoalsLayer::isClaimed(row, level, kind)) return fail("the goal's collect button collected nothing");
            ++collected;
            // Levels count from 0 in the data and from 1 in the report, so level 0 reads "level
            // 1".
            _report("goal of kind " + std::to_string(kind) + ", level " + std::to_string(level + 1) + " collected: +" +
                    numberWithCommas((_cData ? _cData->scratchCount : 0) - cards) + " scratch cards");
            // As in the quest list, the scan starts over after the rebuild, and the claimed flag
            // keeps this goal from being picked again.
            if (!stepUntil([popup] { return !popup->isScheduled("rebuild"); }, 2, "the list was not rebuilt")) return false;
            again = true;
            break;
        }
    }
    if (collected == 0) _report("the goals: nothing reached to collect");
    std::string miss;
    if (!tapMenuItem(popup->closeButton, &miss)) return fail("the goals' close button could not be tapped: " + miss);
    if (!stepUntil([] { return GoalsLayer::getInstance() == nullptr; }, 3, "the goals did not close")) return false;
    _report("the goals closed");
    return true;
}

// ---- the timed wheel -----------------------------------------------------------------------------

bool DailyPlay::playTimedWheel(WorldLayer* lobby) {
    if (!lobby) return fail("the lobby is not shown");
    Director* director = Director::getInstance();
    // The first game is due 900 s after the first start.
    Clock::advance(900);
    _report("the game clock moved on 900 s: the timed wheel " +
            (WheelLayerNew::getTimeToSpin() > 0 ? "due in " + formatCountdown(WheelLayerNew::getTimeToSpin(), ":")
                                                : std::string("is due")));
    std::string miss;
    if (!tapMenuItem(lobby->wheelButton, &miss)) return fail("the fountain could not be tapped: " + miss);
    // The wheel must exist, its scene must be the running one and no further scene may be pending;
    // only then is the change of scene complete.
    if (!stepUntil([director] {
            WheelLayerNew* w = WheelLayerNew::mInstance;
            return w && director->getRunningScene() == w->getScene() && !director->getNextScene();
        }, 5, "the fountain did not open the timed wheel"))
        return false;
    WheelLayerNew* wheel = WheelLayerNew::mInstance;
    // The waits below read the wheel frame after frame, so it is held here even if its scene is
    // replaced meanwhile.
    RefPtr<WheelLayerNew> keep(wheel);
    _report("the fountain: the timed wheel");
    // Listening starts once the wheel is open, so the first entry can be taken as the spin's
    // credit.
    LedgerWatch ledger;
    // Waits until the wheel is still and the button of that kind is shown, then taps it. The name
    // serves only the failure texts.
    auto tapKind = [&](int kind, const std::string& name) {
        if (!stepUntil([&] { return !wheel->animating && shown(wheel->buttonOf(kind)); }, 10,
                       "the timed wheel shows no " + name))
            return false;
        std::string missed;
        if (!tapMenuItem(wheel->buttonOf(kind), &missed)) return fail(name + " could not be tapped: " + missed);
        return true;
    };
    // The pages come in a fixed order, each checked before going on: 0 the welcome, 1 the chests,
    // 2 the spin, 3 the result, 4 the waiting page.
    if (wheel->currentPage != 0) return fail("the timed wheel opened on page " + std::to_string(wheel->currentPage) + ", not its welcome");
    if (!tapKind(WheelLayerNew::kNext, "NEXT")) return false;
    if (!stepUntil([&] { return wheel->currentPage == 1; }, 3, "NEXT did not open the chests")) return false;
    // The chests in turn, each diamond let fly, until an empty one.
    for (size_t i = 0; i < wheel->chestAreas.size() && !wheel->foundEmpty; ++i) {
        // A chest is tapped only after the diamond of the one before has come to rest.
        if (!stepUntil([&] { return !wheel->animating; }, 5, "a diamond did not come to rest")) return false;
        if (!TestHarness::isShown(wheel->chestAreas[i])) continue;
        if (!tapMenuItem(wheel->chestAreas[i], &miss)) return fail("a chest could not be tapped: " + miss);
    }
    if (!wheel->foundEmpty) return fail("every chest held a diamond");
    // Read before NEXT leaves the chests, for the report after the spin.
    const int markers = wheel->litCount();
    if (!tapKind(WheelLayerNew::kNext, "NEXT")) return false;
    if (!stepUntil([&] { return wheel->currentPage == 2; }, 3, "NEXT did not open the spin")) return false;
    if (!tapKind(WheelLayerNew::kStart, "START")) return false;
    if (!stepUntil([&] { return wheel->currentPage == 3; }, 40, "the wheel did not come to rest")) return false;
    if (ledger.booked.empty()) return fail("the timed wheel's spin booked nothing");
    const double credit = ledger.booked.front().amount;
    std::string line = "timed wheel: " + std::to_string(markers) + " marker" + (markers == 1 ? "" : "s") + ", credit +" +
                       numberWithCommas(credit);
    // The button is optional; without it the run goes on and the line says so.
    if (shown(wheel->buttonOf(WheelLayerNew::kDoubleWin))) {
        if (!tapKind(WheelLayerNew::kDoubleWin, "DOUBLE WIN")) return false;
        // The double win is recognised by its place as the second booking, so entry 1 may be read
        // only after this wait.
        if (!stepUntil([&] { return ledger.booked.size() >= 2; }, 10, "DOUBLE WIN's video paid nothing")) return false;
        line += ", double win +" + numberWithCommas(ledger.booked[1].amount);
    } else {
        line += ", no DOUBLE WIN (no video)";
    }
    if (!tapKind(WheelLayerNew::kCollect, "COLLECT")) return false;
    if (!stepUntil([&] { return wheel->currentPage == 4; }, 5, "COLLECT did not open the waiting page")) return false;
    if (!tapKind(WheelLayerNew::kToLobby, "TO LOBBY")) return false;
    // The lobby counts as reached when its scene is running and no other is pending, so the caller
    // can tap there straight away.
    if (!stepUntil([director, lobby] { return director->getRunningScene() == lobby->getScene() && !director->getNextScene(); },
                   5, "TO LOBBY did not go back to the lobby"))
        return false;
    // Entries 0 and 1 have their own wording above; those from the third on are added with their
    // reasons.
    for (size_t i = 2; i < ledger.booked.size(); ++i)
        line += ", " + BookingRecord::describe(ledger.booked[i].amount, ledger.booked[i].from);
    _report(line);
    return true;
}
