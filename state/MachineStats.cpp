#include "state/MachineStats.h"

#include "catalogue/Rules.h"
#include "catalogue/Tables.h"

namespace {

// The row whose feature a machine shows: three machines borrow the feature of another machine,
// and the high-roller rows that of the ordinary machine they repeat.
int effectiveFeatureRow(int row) {
    int e = row;
    switch (locationIdAt(row)) {
        case kMachineRapunzel: e = locationIndexForId(kMachineArabianNight); break;
        case kMachineBeauty: e = 6; break;
        case kMachineAlice: e = 2; break;
        default: break;
    }
    const LocationRecord* record = locationAt(e);
    if (record != nullptr && record->isHrRow) e = record->id - 12;
    return e;
}

}  // namespace

// The machine's own feature by its effective row. The river event is not run here yet: the
// machine statistics and the river window take over this function with it.
int checkRiverState(int row) {
    int e = effectiveFeatureRow(row);
    if (e < 0) return kFeatureNone;
    switch (e % 7) {
        case 0: return kFeatureWheel;
        case 2: return kFeatureMysteryGift;
        case 4: return kFeatureJackpotScratch;
        case 6: return kFeatureMoneyMeter;
        default: return kFeatureNone;
    }
}
