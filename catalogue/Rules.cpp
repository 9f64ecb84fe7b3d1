/*
 * Looks up and evaluates the catalogue's constant tables. Row, kind and product lookups refuse an
 * index outside their table, while VIP lookups clamp it through clampVipLevel, which lets them
 * return references. The location functions build on locationAt, whose null result each caller
 * turns into its own empty answer.
 */
#include "catalogue/Rules.h"

const LocationRecord* locationAt(int row) {
    if (row < 0 || row >= kLocationCount) return nullptr;
    return &locationTable[row];
}

int locationIdAt(int row) {
    const LocationRecord* record = locationAt(row);
    return record ? record->id : kMachineNone;
}

int locationIndexForId(int kind) {
    // Only machine kinds are looked for: the empty slots' -1 is no machine and gives row 0 too.
    if (kind < 0 || kind >= kMachineKindCount) return 0;
    for (int row = 0; row < kLocationCount; ++row) {
        if (locationTable[row].id == kind) return row;
    }
    return 0;
}

int getCharacterCount(int world) {
    if (world < 0 || world >= kWorldCount) return 0;
    int count = 0;
    // The count is tested first: in world 4 a sixth step would read row 25, past the table's end.
    while (count < kSlotsPerWorld && locationTable[world * kSlotsPerWorld + count].id != kMachineNone) {
        ++count;
    }
    return count;
}

std::string locationZipUrl(int row, std::string_view serverAddress) {
    const LocationRecord* record = locationAt(row);
    if (!record || record->zipUrl[0] == '\0') return {};
    std::string url(serverAddress);
    url += record->zipUrl;
    return url;
}

bool locationUnlockRuleMet(int row, int playerLevel, int vipLevel, bool previousRowAchievementsDone) {
    const LocationRecord* record = locationAt(row);
    if (!record || record->id == kMachineNone) return false;
    if (row == 0) return true;
    switch (record->unlockType) {
    case kUnlockByLevel:
        // The -1 test is needed because every level from 1 up would pass a comparison with -1.
        return record->unlockLevel != -1 && playerLevel >= record->unlockLevel;
    case kUnlockByAchievements:
        // Rows 20 and 21 both hold -1, but only row 20 opens here; row 21 waits for row 20's
        // achievements.
        if (record->unlockLevel == -1 && row == kHrRoomFirstRow) return true;
        return previousRowAchievementsDone;
    case kUnlockByVipLevel:
        return vipLevel >= record->unlockLevel;
    }
    return false;
}

int luckySceneKind(int kind) {
    if (kind < 0 || kind >= kMachineKindCount) return kMachineSandDollar;
    return kind;
}

const MachineScenes* machineScenesFor(int kind) {
    if (kind < 0 || kind >= kMachineKindCount) return nullptr;
    return &machineScenes[kind];
}

int shopPayerFlag(double totalMoneySpent) { return totalMoneySpent > 0.0 ? 1 : 0; }

int trioOfferTier(double totalMoneySpent) { return totalMoneySpent >= 10.0 ? 1 : 0; }

int offerPackRow(double totalMoneySpent) {
    // Only exactly zero selects row 0; a total of 0.99 already gives row 1.
    if (totalMoneySpent == 0.0) return 0;
    if (totalMoneySpent < 30.0) return 1;
    return 2;
}

int clampVipLevel(int vipLevel) {
    if (vipLevel < 0) return 0;
    if (vipLevel > kVipTopLevel) return kVipTopLevel;
    return vipLevel;
}

const VipTier& vipTierFor(int vipLevel) { return vipTiers[clampVipLevel(vipLevel)]; }

const VipBenefit& vipBenefitFor(int vipLevel) { return vipBenefits[clampVipLevel(vipLevel)]; }

const engine::Color3B& vipTierColorFor(int vipLevel) { return vipTierColors[clampVipLevel(vipLevel)]; }

const VipTier* nextVipTier(int vipLevel) {
    int level = clampVipLevel(vipLevel);
    // Tests the raw level, which agrees with the clamped one at the top; level + 1 would otherwise
    // index row 10 of a ten-row table.
    if (vipLevel >= kVipTopLevel) return nullptr;
    return &vipTiers[level + 1];
}

// From level 0 with 12500 points, the first pass takes 2000 (level 1, 10500 left), the second
// takes 10000 (level 2, 500 left), and the climb stops short of 50000.
VipStanding vipLadderStep(int level, int points) {
    VipStanding standing{clampVipLevel(level), points};
    while (standing.level < kVipTopLevel && standing.points >= vipTiers[standing.level + 1].points) {
        standing.points -= vipTiers[standing.level + 1].points;
        ++standing.level;
    }
    return standing;
}

float vipStoreFactor(int vipLevel) {
    return 1.0f + static_cast<float>(vipBenefitFor(vipLevel).storeBonusPercent) / 100.0f;
}

double vipStoreCredits(double credits, int vipLevel) {
    // The factor is widened only after its single-precision rounding, so the product carries the
    // same factor as vipStoreFactor returns.
    return credits * static_cast<double>(vipStoreFactor(vipLevel));
}

const char* iapProductIdForNumber(int number) {
    if (number < 1 || number > kIapProductCount) return nullptr;
    return iapProductIds[number - 1];
}
