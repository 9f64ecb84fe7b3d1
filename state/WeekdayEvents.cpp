/*
 * Stores the current local time in the record, then passes it with the record's weekday slots to
 * rule functions that work out the answer.
 */
#include "state/WeekdayEvents.h"

#include "catalogue/Helpers.h"
#include "state/GameData.h"

void updateLocalTime() {
    if (_cData == nullptr) return;
    _cData->localTime = localTimeNow();
}

double wheelDaySecondsLeft() {
    // Tested here as well because updateLocalTime returns silently without a record, and the slot
    // is read from it next.
    if (_cData == nullptr) return -1.0;
    updateLocalTime();
    return wheelDaySecondsLeftAt(_cData->localTime, _cData->mondaySlot);
}

double lighteningSecondsLeft() {
    if (_cData == nullptr) return -1.0;
    updateLocalTime();
    return lighteningSecondsLeftAt(_cData->localTime, _cData->sundaySlot);
}

int jackpotFrenzyMultiplier() {
    if (_cData == nullptr) return -1;
    updateLocalTime();
    return jackpotFrenzyMultiplierAt(_cData->localTime, _cData->tuesdaySlot, _cData->fridaySlot);
}
