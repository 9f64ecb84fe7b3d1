#pragma once
// App-wide globals that the catalogue's helpers and every screen read.
// The defaults hold until launch (or a test) sets them: the design window of 960 x 640 points.
#include "catalogue/Tables.h"
#include "engine/Geometry.h"

// The location (row of locationTable) being played or entered.
extern int locationIndex;
// Visible reel rows of the machine whose reel rules were loaded last, 3 or 4; 3 before any.
extern int playlinesCount;
// The player's sound-effect and music switches (set: off).
extern bool sfxOff;
extern bool musicOff;
// The window size in points.
extern engine::Size winSize;
// Element scale against the 960 x 640 design size: the smaller ratio, and each ratio.
extern float fScaleN;
extern float fScaleX;
extern float fScaleY;
// The same ratios against 1152 x 784, as doubles.
extern double realN;
extern double realX;
extern double realY;
// The window width in pixels over its width in points, and twice fScaleN.
extern float fScaleRetina;
extern float mult;
// Screen places of the bonus symbols of the last bonus-winning spin, handed from the slot screen
// to the bonus-triggered overlay; the number of valid entries travels with it
// (spinState::bonusSymbolCount). Entries past that count keep what an earlier trigger left.
extern engine::Point pos[kBonusSymbolPlaceCount];
