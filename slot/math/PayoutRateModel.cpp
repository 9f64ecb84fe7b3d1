/*
 * Compares a spin counter with three boundaries and names a reel-rule file when the counter stands
 * exactly on one. countPeriodSpin moves the counter; reaching the last boundary opens the next
 * period, whose mode follows from totals that run on across periods.
 */
#include "slot/math/PayoutRateModel.h"

#include "engine/Log.h"

int mathModeType = kMathModeNormal;
const int rtpTable[kMathModeCount][3] = {
    {30, 60, 10},  // Normal
    {0, 17, 83},   // LowRtp
};
int periodNum = 0;
int playedPeriodNum = 0;
int spinNum1 = 0;
int spinNum2 = 0;
int spinNum3 = 0;
float totalSpinAmountInPeriod = 0.0f;
float totalWinAmountInPeriod = 0.0f;

namespace {
constexpr float kLowRtpBelow = 0.82f;
constexpr int kNormalPeriod = 10;
constexpr int kLowRtpPeriod = 50;
}  // namespace

int generateMathModel() {
    if (totalSpinAmountInPeriod > 0 && totalWinAmountInPeriod / totalSpinAmountInPeriod < kLowRtpBelow) {
        mathModeType = kMathModeLowRtp;
        periodNum = kLowRtpPeriod;
    } else {
        mathModeType = kMathModeNormal;
        periodNum = kNormalPeriod;
    }
    playedPeriodNum = 0;
    const int* row = rtpTable[mathModeType];
    // Normal gives 10 * 10 / 100 = 1, 10 * 70 / 100 = 7 and 10; LowRtp gives 41 (41.5 cut down),
    // 50 and 50.
    spinNum1 = periodNum * row[2] / 100;
    spinNum2 = periodNum * (row[2] + row[1]) / 100;
    spinNum3 = periodNum;
    return detectMathMode();
}

int detectMathMode() {
    // Tested first: after a reset all are 0 and a period must start, and in LowRtp spinNum2 equals
    // spinNum3, so file 0 is passed over.
    if (playedPeriodNum == spinNum3) return generateMathModel();
    if (playedPeriodNum == 0) return 2;
    if (playedPeriodNum == spinNum1) return 1;
    if (playedPeriodNum == spinNum2) return 0;
    return kNoReelRuleSwitch;
}

int countPeriodSpin(double shownWin, double stake) {
    playedPeriodNum += 1;
    totalWinAmountInPeriod += static_cast<float>(shownWin);
    totalSpinAmountInPeriod += static_cast<float>(stake);
    engine::log("playedPeriodNum=%d-%01f-%01f", playedPeriodNum, totalSpinAmountInPeriod, totalWinAmountInPeriod);
    return detectMathMode();
}

void resetPayoutRateModel() {
    mathModeType = kMathModeNormal;
    periodNum = playedPeriodNum = spinNum1 = spinNum2 = spinNum3 = 0;
    totalSpinAmountInPeriod = totalWinAmountInPeriod = 0.0f;
}
