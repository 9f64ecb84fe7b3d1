#include "daily/RiverUILayer.h"

#include "engine/Numbers.h"
#include "state/GameData.h"
#include "state/MachineStats.h"

namespace {
constexpr int kRiverTargets[10] = {100, 1000, 5, 4, 3, 4, 4, 10, 20, 1};
}

RiverUILayer* RiverUILayer::createRiverUILayer(RiverType kind) { return engine::createObject<RiverUILayer>(kind); }

bool RiverUILayer::init(RiverType k) {
    if (!ClosingPopupLayer::init()) return false;
    kind = k;
    return true;
}

void RiverUILayer::closeAtOnce() {
    retain();
    if (delegate) delegate->onAction(this, kActionClose, nullptr);
    reportToOwner(kActionClose);
    removeFromParentAndCleanup(true);
    release();
}

int RiverUILayer::getRiverAchievementDoneCount(int location) {
    const int m = machineIndexForRow(location);
    if (!_cData || m < 0) return 0;
    const int done = _cData->riverAchievementsDone[m];
    return done < 0 ? 0 : (done > 10 ? 10 : done);
}

bool RiverUILayer::isRiverAchivementDone(int location, RiverAchivementType type, int* progress) {
    double value = 0;
    switch (type) {
        case kRiverAchivementTotalA:
        case kRiverAchivementTotalB: value = getMachineWinTimes(location, -1, kMachineStatInvestTimes); break;
        case kRiverAchivementTotalC:
        case kRiverAchivementTotalD: value = getMachineWinTimes(location, -1, kMachineStatMaxRatio); break;
        case kRiverAchivementFreeSpinWins: value = getMachineWinTimes(location, 10, kMachineStatWinsAll); break;
        case kRiverAchivementBonusGameWins: value = getMachineWinTimes(location, 11, kMachineStatWinsAll); break;
        case kRiverAchivementJackpotWins: value = getMachineWinTimes(location, 12, kMachineStatWinsAll); break;
        case kRiverAchivementWildWinsA: value = getMachineWinTimes(location, 9, kMachineStatWins3); break;
        case kRiverAchivementWildWinsB:
            value = getMachineWinTimes(location, 9, kMachineStatWins4) + getMachineWinTimes(location, 9, kMachineStatWins5);
            break;
        default: value = 0; break;
    }
    const int p = engine::clampToInt32(value);
    if (progress) *progress = p;
    if (type < 0 || type >= 10 || type == kRiverAchivementTotalE) return false;
    return p >= kRiverTargets[type];
}
