#pragma once
// The wheels of a slot session as the player sees them, one line each once it is over:
//
//   wheel: pharaoh, bonus game, credit +1,204,500 wheel of wealth (its location's zip fetched by the transition scene)
//   wheel: coin_3, coin prize, credit +195,000 wheel of wealth
//   multiplier wheel: 250,000 → 500,000 (video), credit +500,000 spin win
//   multiplier wheel: 250,000, bought Multi_Wheel_Pack_3 (credit +409,500 purchase), spin x2.5 → 625,000, credit +625,000 spin win
//
// The prize wheel is followed from its opening over the slot screen to its hand-back (the item it
// drew, the transition scene when the mini-game's assets had to be fetched, what the ledger booked
// under the wheel), the multiplier wheel from the run's win to its close, through its offer and
// bought spin. The slot session feeds it every frame and every booking; the taps are the wheel
// tapper's (PlayerTaps.h).
#include <functional>
#include <string>

#include "engine/Ref.h"
#include "state/CreditLedger.h"

class WheelLayer;

class WheelWatch {
public:
    WheelWatch();
    ~WheelWatch();
    WheelWatch(const WheelWatch&) = delete;
    WheelWatch& operator=(const WheelWatch&) = delete;

    // One frame.
    void observe();
    // Each booking of the ledger.
    void onBooking(double amount, kCreditAddFromType from);
    // Told of each wheel once it is over.
    std::function<void(const std::string&)> onLine;

    int prizeWheels() const { return _prizeWheels; }
    int multiplierWheels() const { return _multiplierWheels; }

private:
    void endPrizeWheel();
    void endMultiplierWheel();

    // The prize wheel.
    engine::RefPtr<WheelLayer> _wheel;
    int _item = -1;
    bool _throughTransition = false;
    double _wheelBooked = 0;
    int _prizeWheels = 0;
    // The multiplier wheel.
    bool _multiplier = false;
    double _runWin = 0;
    double _shownWin = 0;
    bool _video = false;
    double _videoWin = 0;
    std::string _offer;  // the pack the offer showed
    double _packBooked = 0;
    double _spinMultiple = 0;
    double _spinWinBooked = 0;
    int _multiplierWheels = 0;
};
