#pragma once
// The pick-left-or-right lucky challenge of the current machine. The money meter opens it with the
// selected bet, the player's history, the slot screen and kLuckyMoneyMeter, then sets its prize
// multiplier and round count and labels its progress bar.
//
// Until the challenge itself is built it closes on its first frame without a round and without a
// win, reporting kActionClose to its owner (ClosingPopupLayer).
#include "catalogue/ClosingPopupLayer.h"

struct lrHistoryType;

enum LuckyMode : int {
    kLuckyNormal = 0,
    kLuckyMoneyMeter = 3,
};

class LuckyChallenge : public ClosingPopupLayer {
public:
    // Creates the challenge over the parent (added on top).
    static LuckyChallenge* openLucky(double sum, lrHistoryType* history, engine::Node* parent, int mode);
    using ClosingPopupLayer::init;
    bool init(double sum, lrHistoryType* history, int mode);
    // Labels the progress bar with the four amounts prizeMultiplier x selected bet x i / 4.
    void addProgressBarValues();

    double sum = 0;
    lrHistoryType* history = nullptr;
    int mode = 0;
    int prizeMultiplier = 0;
    int moneyMeterRounds = 0;
};
