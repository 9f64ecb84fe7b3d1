#pragma once
// The sprite-frame names of the reel window: the sharp and the blurred picture of each SymbolId
// (from the location's reel-symbol sheet), and the win frames and flashes ("WinFrames.plist").
#include <string>

constexpr int kSymbolFrameCount = 14;  // SymbolIds 0..13
constexpr int kWinFrameNameCount = 18;

// By SymbolId: 0-3 "Normal_Objects_Basic_Symbol1_f1".."Symbol4_f1", 4-8
// "Normal_Objects_Advanced_Symbol5_f1".."Symbol9_f1", 9 the wild, 10 the free-spin scatter, 11 the
// bonus scatter, 12 the jackpot symbol, 13 the orb.
extern const char* const textureFileNames[kSymbolFrameCount];
// The same names with "_blur" appended.
extern const char* const textureBluredFileNames[kSymbolFrameCount];
// 0-7 "Normal_Background_Win_Frame1".."Frame8", 8 "Normal_Background_Win_Frame_empty",
// 9-16 "Normal_Background_Win_Flash1".."Flash8", 17 "Normal_Background_Win_Flash_white".
extern const char* const framesTextureNames[kWinFrameNameCount];

// The frame name of a symbol id; an id outside 0..13 shows the orb (which never pays).
std::string symbolFrameName(int id, bool blurred = false);
