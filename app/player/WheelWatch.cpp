/*
 * Follows the slot session's two wheels by polling them every frame and turns each finished one
 * into a single text line. observe() notices a wheel appearing, resets that wheel's fields, copies
 * what the wheel shows while it lasts, and calls the matching end method once it is over. Bookings
 * arrive separately through onBooking() and add up in the same fields, so they count only between
 * those two moments. The end methods build the line from the copies, raise the count and hand the
 * line to onLine.
 */
#include "app/player/WheelWatch.h"

#include <cstdio>

#include "app/player/Bookings.h"
#include "catalogue/Helpers.h"
#include "catalogue/Tables.h"
#include "daily/WheelLayer.h"
#include "daily/WheelPopup.h"
#include "daily/WheelRules.h"
#include "engine/Director.h"
#include "engine/Transition.h"
#include "lobby/SplashScene.h"
#include "slot/GameControllerView.h"
#include "state/GameData.h"

using namespace engine;

namespace {

constexpr int kPrizeWheelTag = 32;  // the slot screen's tag of the prize wheel

// While a TransitionScene runs, the splash layer is looked for in the scene coming in, not in the
// transition itself.
bool transitionSceneRuns() {
    Scene* running = Director::getInstance()->getRunningScene();
    if (auto* transition = dynamic_cast<TransitionScene*>(running)) running = transition->getInScene();
    return SplashScene::layerOf(running) != nullptr;
}

std::string credited(double amount, int from) { return BookingRecord::describe(amount, from); }

}  // namespace

WheelWatch::WheelWatch() = default;
WheelWatch::~WheelWatch() = default;

void WheelWatch::onBooking(double amount, kCreditAddFromType from) {
    if (_wheel && from == kCreditAddFromWheelOfWealth) _wheelBooked += amount;
    if (!_multiplier) return;
    if (from == kCreditAddFromSpinWin) _spinWinBooked += amount;
    if (from == kCreditAddFromPurchase) _packBooked += amount;
}

void WheelWatch::observe() {
    // The prize wheel, from its opening over the slot screen to its hand-back.
    if (!_wheel) {
        GameControllerView* screen = GameControllerView::getInstance();
        if (auto* wheel = screen ? dynamic_cast<WheelLayer*>(screen->getChildByTag(kPrizeWheelTag)) : nullptr) {
            _wheel = wheel;
            _item = -1;
            _throughTransition = false;
            _wheelBooked = 0;
        }
    }
    if (_wheel) {
        // Kept once drawn; -1 until then, which endPrizeWheel() reports as closed before a result.
        if (_wheel->chosenIndex >= 0) _item = _wheel->chosenIndex;
        if (_wheel->miniGamePending() && transitionSceneRuns()) _throughTransition = true;
        // A wheel off the screen with its mini-game still pending is followed further; the RefPtr
        // keeps it alive for that.
        if (_wheel->handedBack() || (!_wheel->getParent() && !_wheel->miniGamePending())) endPrizeWheel();
    }

    // The multiplier wheel, from the run's win to its close (through its offer and bought spin).
    WheelPopup* popup = WheelPopup::getInstance();
    if (popup && !_multiplier) {
        _multiplier = true;
        _runWin = popup->targetValue;
        _video = false;
        _videoWin = 0;
        _offer.clear();
        _packBooked = _spinMultiple = _spinWinBooked = 0;
    }
    if (popup) {
        _shownWin = popup->targetValue;
        // Taken once, on the first frame the reward shows, so a later bought spin cannot overwrite
        // the video's win.
        if (popup->videoRewarded() && !_video) {
            _video = true;
            _videoWin = popup->targetValue;
        }
        if (popup->type == kWheelPopupRespin) _offer = multiWheelPacks[popup->packIndex].productId;
        // Read only after the wheel stops. An entry of 1.5 gives x2.5, which takes 250,000 to
        // 625,000.
        if (popup->type == kWheelPopupFromOffer && popup->spinTaken() && !popup->isTurning())
            _spinMultiple = percentValues[popup->targetIndex] + 1.0;
    } else if (_multiplier) {
        endMultiplierWheel();
    }
}

void WheelWatch::endPrizeWheel() {
    std::string line = "wheel: ";
    if (_item < 0) {
        line += "closed before a result, nothing paid";
    } else {
        const WheelItem& item = kWheelItems[_item];
        line += std::string(item.name) + ", " + (item.type == WheelItemType::Coin ? "coin prize" : "bonus game") + ", " +
                credited(_wheelBooked, kCreditAddFromWheelOfWealth);
        if (_throughTransition) line += " (its location's zip fetched by the transition scene)";
    }
    _wheel = nullptr;
    // Released and counted before the callback, so a listener reading prizeWheels() finds this
    // wheel included.
    ++_prizeWheels;
    if (onLine) onLine(line);
}

void WheelWatch::endMultiplierWheel() {
    std::string line = "multiplier wheel: " + numberWithCommas(_runWin);
    if (_video) line += " → " + numberWithCommas(_videoWin) + " (video)";
    if (!_offer.empty()) {
        // Judged by the credits booked, not by the tap: a purchase that booked nothing reads as
        // not bought.
        line += _packBooked > 0 ? ", bought " + _offer + " (" + credited(_packBooked, kCreditAddFromPurchase) + ")"
                                : ", offer " + _offer + " not bought";
        if (_spinMultiple > 0) {
            char multiple[32];
            // %g drops trailing zeros: 2.5 prints as x2.5, 3.0 as x3.
            std::snprintf(multiple, sizeof multiple, ", spin x%g → ", _spinMultiple);
            line += multiple + numberWithCommas(_shownWin);
        }
    }
    line += ", " + credited(_spinWinBooked, kCreditAddFromSpinWin);
    _multiplier = false;
    ++_multiplierWheels;
    if (onLine) onLine(line);
}
