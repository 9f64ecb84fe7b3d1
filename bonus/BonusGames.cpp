/*
 * Chooses the bonus scene for a machine kind, puts it on the director and later leads back from
 * it. openBonusGame takes the current machine's kind, makeBonusScene builds the scene and
 * showBonusScene replaces the running scene or pushes over it; with no usable scene it may go
 * straight to returnFromBonusGame. Entry is governed by the replace flag but the return by the
 * type, so callers must pass a matching pair.
 */
#include "bonus/BonusGames.h"

#include "bonus/BonusBoxScenes.h"
#include "bonus/BonusOceanReefScene.h"
#include "bonus/BonusPalmScenes.h"
#include "bonus/BonusQuestionMarkScenes.h"
#include "bonus/BonusRingScenes.h"
#include "bonus/BonusFruitScenes.h"
#include "bonus/BonusRigScenes.h"
#include "bonus/BonusSmashGeneral.h"
#include "bonus/BonusWaveScenes.h"
#include "catalogue/Globals.h"
#include "catalogue/Rules.h"
#include "engine/Director.h"
#include "engine/Transition.h"
#include "slot/GameControllerView.h"

using namespace engine;

// Returns null for a kind out of range or without a case; showBonusScene handles that result.
Scene* makeBonusScene(int kind, BonusGameType type) {
    if (kind < 0 || kind >= kMachineKindCount) return nullptr;
    switch (kind) {
        case kMachineOlympus: return BonusGreeceScene::scene(type);
        case kMachineTemple: return BonusMysticTempleScene::scene(type);
        case kMachinePharaohs: return BonusEgyptScene::scene(type);
        case kMachineLasVegas: return BonusVelvaroScene::scene(type);
        case kMachineTreasureMountain: return BonusAncientVolcanoScene::scene(type);
        case kMachineRubies: return BonusJungleVillageScene::scene(type);
        case kMachinePearlReef: return BonusOceanReefScene::scene(type);
        case kMachineSandDollar: return BonusBlueLagoonScene::scene(type);
        case kMachineBeauty: return BonusBeautyScene::scene(type);
        case kMachineArabianNight: return BonusAladdinCaveScene::scene(type);
        case kMachineAlice: return BonusAliceScene::scene(type);
        case kMachineWishingHalls: return BonusEnchantedLakeScene::scene(type);
        case kMachineEmeraldCity: return BonusDuvudivScene::scene(type);
        case kMachineNeverland: return BonusPeterScene::scene(type);
        case kMachineRainforest: return BonusHunterScene::scene(type);
        // The one scene here that also takes data: its targets are passed in as records.
        case kMachineGoldRush: return BonusSmashGeneral::scene(type, bonusSmashTargetRecords());
        case kMachinePirates: return BonusHiddenCaveScene::scene(type);
        case kMachineGepetto: return BonusPinnochioScene::scene(type);
        case kMachineRapunzel: return BonusChameleonScene::scene(type);
        default: return nullptr;
    }
}

void openBonusGame(bool replace, BonusGameType type) {
    showBonusScene(makeBonusScene(locationIdAt(locationIndex), type), replace, type);
}

void showBonusScene(Scene* scene, bool replace, BonusGameType type) {
    // A scene holds its bonus layer as its only child.
    const bool usable = scene && scene->getChildrenCount() > 0;
    // When a scene was to be pushed and the type is not from the slot, nothing has changed yet, so
    // returning leaves the caller's scene in place; a pop would remove it.
    if (!usable) {
        // Nothing to show: carry on as a finished scene would, so the win is not lost and the
        // player is not left before closed curtains.
        if (type == kBonusGameFromSlot || replace) returnFromBonusGame(type);
        return;
    }
    Director* director = Director::getInstance();
    if (replace) {
        director->replaceScene(scene);
    } else {
        // Pushing keeps the current scene underneath, which is what popScene later uncovers.
        director->pushScene(TransitionFade::create(1.0f, scene));
    }
}

void returnFromBonusGame(BonusGameType type) {
    Director* director = Director::getInstance();
    if (type == kBonusGameFromSlot) {
        // The slot screen is built anew here rather than popped back to.
        director->replaceScene(GameControllerView::scene());
    } else {
        director->popScene();
    }
}

ValueVector bonusSmashTargetRecords() {
    struct Target {
        double x, y;
        int color;
    };
    // Four rows of three, left to right, with y falling from 68.8 to 2.4 from row to row.
    static const Target targets[12] = {
        {34, 68.8, 559916},   {49.8, 68.8, 16203129}, {65.4, 68.8, 561148},  {34, 47.6, 5978288},
        {49.8, 47.6, 14995969}, {65.4, 47.6, 8726707}, {34, 25, 15882241},    {49.8, 25, 10239745},
        {65.4, 25, 5222148},  {34, 2.4, 10866438},   {49.8, 2.4, 13701914}, {65.4, 2.4, 4177598},
    };
    // Built afresh from the constant table on each call, so a caller may change its copy freely.
    ValueVector records;
    for (const Target& t : targets) {
        ValueMap record;
        record["x"] = Value(t.x);
        record["y"] = Value(t.y);
        record["color"] = Value(t.color);
        records.emplace_back(std::move(record));
    }
    return records;
}
