#pragma once
// The weekday-event tests against the weekdays kept in GameData. Each refreshes
// GameData::localTime itself first; callers need not call updateLocalTime before.
// Without a record (_cData null) nothing is stored and every test says "not today".

// Stores the local time of now in GameData::localTime.
void updateLocalTime();

// Seconds left of the wheel day (GameData::mondaySlot) until 23:59:59, or -1.0 on other days.
double wheelDaySecondsLeft();

// Seconds left of the lightening day (GameData::sundaySlot), or -1.0 on other days.
double lighteningSecondsLeft();

// 3 (kFeatureJackpotScratch) on a jackpot-frenzy day (GameData::tuesdaySlot or
// GameData::fridaySlot), else -1.
int jackpotFrenzyMultiplier();
