#include "slot/reels/ReelGlobals.h"

// A four-row machine (symbols 85 x 57 design points drawn at 2.05 x 2, rows 8 apart, reels 13
// apart) in the 960 x 640 window: the 1152 x 784 layout scaled by 640 / 784 (rows) and
// 960 / 1152 (reels).
engine::Size symbolSize{static_cast<float>(174.25 * 640.0 / 784.0), static_cast<float>(114.0 * 640.0 / 784.0)};
float symbolVerticalSpace = static_cast<float>(8.0 * 640.0 / 784.0);
double symbolVerticalPlace = 122.0 * 640.0 / 784.0;
double symbolHorizontalPlace = 187.25 * 960.0 / 1152.0;

bool needShowLuckDelta = false;
int lastRateCount = 0;
bool isRich = false;
