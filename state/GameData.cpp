/*
 * Defines the shared game-state globals, the bounded luck history, whose append repairs a damaged
 * count before indexing with it, and the mapping from location rows to machine entries.
 */
#include "state/GameData.h"

GameData* _cData = nullptr;
int32_t gameCount = 0;
int32_t tempGameState = 0;
bool needLoad = false;
bool configLoaded = false;

int lrHistoryType::count() const {
    if (num < 0) return 0;
    if (num > kCapacity) return kCapacity;
    return num;
}

void lrHistoryType::clampCount() { num = count(); }

void lrHistoryType::append(int32_t outcome) {
    clampCount();
    if (num < kCapacity) {
        data[num] = outcome;
        ++num;
        return;
    }
    // Front to back, so each entry is read before it is overwritten: 1,0,0,1,1,0 plus 1 becomes
    // 0,0,1,1,0,1.
    for (int i = 1; i < kCapacity; ++i) data[i - 1] = data[i];
    data[kCapacity - 1] = outcome;
}

int machineIndexForRow(int row) {
    constexpr int kFirstHighRollerRow = 20;
    constexpr int kFirstHighRollerEntry = 17;
    if (row >= 0 && row < kFirstHighRollerEntry) return row;
    if (row == kFirstHighRollerRow || row == kFirstHighRollerRow + 1) {
        return kFirstHighRollerEntry + (row - kFirstHighRollerRow);
    }
    return -1;
}
