#pragma once
// The reel-window geometry and the slot screen's globals that the reels read.
//
// The slot screen chooses the geometry for the machine's row count when it opens (from the
// start-up tables of the loading scene); the defaults are those of a four-row machine in the
// 960 x 640 design window, so that a view built without a slot screen (tests) is laid out.
#include "engine/Geometry.h"

// Size of one reel symbol, in points.
extern engine::Size symbolSize;
// Vertical gap between two rows of symbols, in points.
extern float symbolVerticalSpace;
// Row pitch of the reels: symbol height plus the gap, in points.
extern double symbolVerticalPlace;
// Distance between the centres of two neighbouring reels, in points.
extern double symbolHorizontalPlace;

// Set after a shown win; while set every reel spins 32 extra symbols instead of 16 (the
// anticipation reels 32, 40, ... instead of 64, 72, ...).
extern bool needShowLuckDelta;
// The spin count at the last review prompt (kept by the slot screen under "askReviewSpin").
extern int lastRateCount;
// Read at start-up from the preference boolean "Raviviv"; keeps the buttons enabled after a
// level start on odd levels from 5 on.
extern bool isRich;
