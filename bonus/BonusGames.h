#pragma once
// Opening the bonus game of the current machine, and how it was entered.
#include "engine/Scene.h"

// How a bonus game was entered: from a spin it returns by replacing itself with a new slot
// screen (GameData::gameState still 6, its win in GameData::bonusGameWin); from the wheel or the
// transition scene it returns by popping itself.
enum BonusGameType : int {
    kBonusGameFromSlot = 0,
    kBonusGameFromWheel = 1,
};

// Creates the bonus scene of the current machine's kind (locationTable[locationIndex].id) with the
// type: replace true replaces the running scene at once, false pushes it with a 1 s fade.
void openBonusGame(bool replace, BonusGameType type);

// The bonus scene of a machine kind. Until the bonus scenes are built every kind gets this one:
// it shows nothing and, on its first frame, returns as its type says, leaving the win that the
// spin decided (GameData::bonusGameWin) as it stands.
class BonusGameScene : public engine::Scene {
public:
    static engine::Scene* scene(BonusGameType type);
    using engine::Scene::init;
    bool init(BonusGameType type);
    void onEnterTransitionDidFinish() override;

    BonusGameType type = kBonusGameFromSlot;

private:
    void finish();
    bool _finished = false;
};
