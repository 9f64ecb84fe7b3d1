#pragma once
// Opening the bonus game of the current machine, how it was entered, and the way back.
#include "engine/Scene.h"
#include "engine/Value.h"

// How a bonus game was entered: from a spin it returns by replacing itself with a new slot
// screen (GameData::gameState still 6, its win in GameData::bonusGameWin); from the wheel or the
// transition scene it returns by popping itself.
enum BonusGameType : int {
    kBonusGameFromSlot = 0,
    kBonusGameFromWheel = 1,
};

// Creates the bonus scene of the current machine's kind (locationTable[locationIndex].id) with the
// type: replace true replaces the running scene at once, false pushes it with a 1 s fade.
//
// When no scene can be made (a kind outside 0..18, a scene whose set-up failed) the game goes on
// as if a bonus scene had just finished: from a spin a new slot screen replaces the running scene
// and credits the win the spin decided; from the wheel the scene that would have been replaced is
// popped (nothing happens for a push, whose opener is still running).
void openBonusGame(bool replace, BonusGameType type);

// openBonusGame's second half: shows the scene (replace or push as above), or, for a null scene or
// one without its bonus layer, carries on as a finished scene would.
void showBonusScene(engine::Scene* scene, bool replace, BonusGameType type);

// The bonus scene of a kind with the type, as the dispatcher makes it; null for a kind outside
// 0..18. The scene may lack its layer when the set-up failed.
engine::Scene* makeBonusScene(int kind, BonusGameType type);

// The return of a finished bonus scene: from a spin the running scene is replaced by a new slot
// screen; from the wheel the scene is popped.
void returnFromBonusGame(BonusGameType type);

// The twelve target records of the gold-rush shooting gallery, in order: value maps with "x" and
// "y" (the target's bottom centre in percent of the background picture) and "color" (red x 65536 +
// green x 256 + blue).
engine::ValueVector bonusSmashTargetRecords();
