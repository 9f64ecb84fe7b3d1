/*
 * Turns a symbol id into the sprite-frame name of its sharp or blurred picture. The two symbol
 * tables run in parallel, so one range-checked id selects from either.
 */
#include "slot/reels/SymbolFrames.h"

// The position is the SymbolId, so reordering entries would show wrong pictures without a compile
// error. The last entry doubles as the fallback of symbolFrameName.
const char* const textureFileNames[kSymbolFrameCount] = {
    "Normal_Objects_Basic_Symbol1_f1",    "Normal_Objects_Basic_Symbol2_f1",
    "Normal_Objects_Basic_Symbol3_f1",    "Normal_Objects_Basic_Symbol4_f1",
    "Normal_Objects_Advanced_Symbol5_f1", "Normal_Objects_Advanced_Symbol6_f1",
    "Normal_Objects_Advanced_Symbol7_f1", "Normal_Objects_Advanced_Symbol8_f1",
    "Normal_Objects_Advanced_Symbol9_f1", "Normal_Objects_Wild_f1",
    "Normal_Objects_Freespins_Small",     "Normal_Objects_Bonusgame_Pic",
    "Normal_Objects_Jackpot_Pic",         "Normal_Objects_Orb"};

// Must keep the order of textureFileNames, or a symbol would seem to change when the reel swaps
// its sharp copy for the blurred one.
const char* const textureBluredFileNames[kSymbolFrameCount] = {
    "Normal_Objects_Basic_Symbol1_f1_blur",    "Normal_Objects_Basic_Symbol2_f1_blur",
    "Normal_Objects_Basic_Symbol3_f1_blur",    "Normal_Objects_Basic_Symbol4_f1_blur",
    "Normal_Objects_Advanced_Symbol5_f1_blur", "Normal_Objects_Advanced_Symbol6_f1_blur",
    "Normal_Objects_Advanced_Symbol7_f1_blur", "Normal_Objects_Advanced_Symbol8_f1_blur",
    "Normal_Objects_Advanced_Symbol9_f1_blur", "Normal_Objects_Wild_f1_blur",
    "Normal_Objects_Freespins_Small_blur",     "Normal_Objects_Bonusgame_Pic_blur",
    "Normal_Objects_Jackpot_Pic_blur",         "Normal_Objects_Orb_blur"};

// Frames and flashes lie 9 apart: Frame1 at 0 pairs with Flash1 at 9, and the empty frame at 8
// with the white flash at 17.
const char* const framesTextureNames[kWinFrameNameCount] = {
    "Normal_Background_Win_Frame1", "Normal_Background_Win_Frame2", "Normal_Background_Win_Frame3",
    "Normal_Background_Win_Frame4", "Normal_Background_Win_Frame5", "Normal_Background_Win_Frame6",
    "Normal_Background_Win_Frame7", "Normal_Background_Win_Frame8", "Normal_Background_Win_Frame_empty",
    "Normal_Background_Win_Flash1", "Normal_Background_Win_Flash2", "Normal_Background_Win_Flash3",
    "Normal_Background_Win_Flash4", "Normal_Background_Win_Flash5", "Normal_Background_Win_Flash6",
    "Normal_Background_Win_Flash7", "Normal_Background_Win_Flash8", "Normal_Background_Win_Flash_white"};

std::string symbolFrameName(int id, bool blurred) {
    // Both -1 and 14 become 13 here, so neither table is read outside its bounds.
    if (id < 0 || id >= kSymbolFrameCount) id = kSymbolFrameCount - 1;
    return blurred ? textureBluredFileNames[id] : textureFileNames[id];
}
