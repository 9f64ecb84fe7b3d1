/*
 * Defines the shared globals with their defaults for a 960 by 640 window.
 */
#include "catalogue/Globals.h"

int locationIndex = 0;
int playlinesCount = 3;
bool sfxOff = false;
bool musicOff = false;
engine::Size winSize{960.0f, 640.0f};
float fScaleN = 1.0f;
float fScaleX = 1.0f;
float fScaleY = 1.0f;
double realX = 960.0 / 1152.0;
double realY = 640.0 / 784.0;
// The smaller ratio wins: about 0.816 for the height against 0.833.
double realN = 960.0 / 1152.0 < 640.0 / 784.0 ? 960.0 / 1152.0 : 640.0 / 784.0;
float fScaleRetina = 1.0f;
float mult = 2.0f;
engine::Point pos[kBonusSymbolPlaceCount] = {};
