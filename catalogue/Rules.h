#pragma once
// Pure rules over the catalogue's tables, shared by the lobby, the profile restore, the store,
// the offers and the VIP screens. Each takes its inputs; none reads a global or the game state.
//
// Values that come from outside (the profile, the server) and index a table are checked here:
// a VIP level is clamped to 0..9, a location row or world outside the table is refused
// (answered as an empty slot / no locations).
#include <string>
#include <string_view>

#include "catalogue/Tables.h"

// ---- Locations ------------------------------------------------------------------------------

// The row of locationTable, or null when the row is outside 0..24.
const LocationRecord* locationAt(int row);

// The MachineKind of a row; kMachineNone for an empty row and for a row outside 0..24.
int locationIdAt(int row);

// The first row whose id is the kind; 0 for any value that is not a machine kind 0..18
// (so -1, the empty slots' id, and 19 give row 0, the same answer as kind 1).
int locationIndexForId(int kind);

// The number of locations of a lobby world: its rows up to the first empty one, at most five
// (5 for worlds 0..2, 2 for worlds 3 and 4). A world outside 0..4 has none (0).
int getCharacterCount(int world);

// The full URL of a row's asset zip: the server's address followed by the row's zip path;
// empty when the location's assets come with the app (or the row is outside the table).
std::string locationZipUrl(int row, std::string_view serverAddress);

// Whether a row's own unlock rule is met.
//   playerLevel: the player's level counted from 1 (GameData::level + 1).
//   vipLevel: GameData::vipLevel.
//   previousRowAchievementsDone: all achievements of the machine in row - 1 are done
//     (read only for the achievement rule).
// Row 0 is always unlocked; an empty row or a row outside the table never is.
bool locationUnlockRuleMet(int row, int playerLevel, int vipLevel, bool previousRowAchievementsDone);

// The kind whose lucky-challenge scene a kind plays: the kind itself for 0..18; every value
// outside 0..18 plays kind 9's (kMachineSandDollar).
int luckySceneKind(int kind);

// The scene class names of a kind; null for a kind outside 0..18 (an empty slot has no scenes).
const MachineScenes* machineScenesFor(int kind);

// ---- Spending selectors ---------------------------------------------------------------------

// The store popup's payer flag: 1 once the player has paid anything (total above 0), else 0.
// shopCoinPacks row = flag * 6 + position; shopThemedPacks row = flag * 3 + position.
int shopPayerFlag(double totalMoneySpent);

// The trio offer's tier: 1 from a total of 10.0 up, else 0. trioOfferPacks row = tier * 3 + tag - 1.
int trioOfferTier(double totalMoneySpent);

// The row of the happy-hour and purchase-cancel offer groups of offerPacks: exactly 0.0 gives 0,
// below 30.0 gives 1, anything else (30.0 included) gives 2.
int offerPackRow(double totalMoneySpent);

// ---- VIP ------------------------------------------------------------------------------------

// A VIP level as a row of the VIP tables: below 0 is 0, from 9 up is 9.
int clampVipLevel(int vipLevel);

// The rows of a VIP level, clamped as above.
const VipTier& vipTierFor(int vipLevel);
const VipBenefit& vipBenefitFor(int vipLevel);
const engine::Color3B& vipTierColorFor(int vipLevel);

// The tier after a level (whose points are the target of the progress bar); null at the top
// level (9 and above).
const VipTier* nextVipTier(int vipLevel);

struct VipStanding {
    int level;   // 0..9
    int points;  // points gathered since entering the tier
};

// One climb of the VIP ladder, as addVipPoints does it once the gain has been added to the
// counter: while the level is below 9 and the counter reaches the next tier's points, the
// counter loses them and the level rises; one gain can pass several tiers. At level 9 the
// counter only keeps growing. A level from outside below 0 starts from 0; above 9 is 9.
VipStanding vipLadderStep(int level, int points);

// The VIP store factor 1 + p / 100 of a level, p its storeBonusPercent, formed in single
// precision as the store screens form it.
float vipStoreFactor(int vipLevel);

// Credits raised by the VIP store bonus: the double times the single-precision factor.
double vipStoreCredits(double credits, int vipLevel);

// ---- Store products -------------------------------------------------------------------------

// The product id of a 1-based product number (AdsManager::buyIAP); null outside 1..39.
const char* iapProductIdForNumber(int number);
