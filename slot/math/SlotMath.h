#pragma once
// The slot machine's mathematics, for the slot screen and the pay table: reel rules and field
// generation, payline evaluation, the outcome rules, the bet tables and the payout-rate model.
#include "slot/math/BetTables.h"
#include "slot/math/LineEvaluation.h"
#include "slot/math/PayoutRateModel.h"
#include "slot/math/ReelRuleFile.h"
#include "slot/math/SlotRandom.h"
#include "slot/math/SlotRules.h"
#include "slot/math/SlotSymbols.h"
#include "slot/math/VorskDistribution.h"
