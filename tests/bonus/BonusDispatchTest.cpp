// The dispatcher: the scene of each machine kind, and what happens when no scene can be made.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "BonusTestSupport.h"
#include "bonus/BonusOceanReefScene.h"
#include "bonus/BonusPalmScenes.h"
#include "bonus/BonusQuestionMarkScenes.h"
#include "bonus/BonusRingScenes.h"
#include "bonus/BonusFruitScenes.h"
#include "bonus/BonusRigScenes.h"
#include "bonus/BonusSmashGeneral.h"
#include "bonus/BonusWaveScenes.h"

using namespace bonustest;

namespace {

// Makes a scene for each table row directly, without running it in the director, and compares the
// class of its layer with the expected one. The last two rows, kMachineNone and kMachineKindCount,
// are values that must give no scene.
TEST_F(BonusSceneTest, EveryKindGetsItsOwnScene) {
    struct Case {
        int kind;
        const char* layer;  // the bonus layer's class; null for no scene
    };
    const Case cases[] = {
        {kMachineOlympus, typeid(BonusGreeceScene).name()},
        {kMachineTemple, typeid(BonusMysticTempleScene).name()},
        {kMachinePharaohs, typeid(BonusEgyptScene).name()},
        {kMachineLasVegas, typeid(BonusVelvaroScene).name()},
        {kMachineRainforest, typeid(BonusHunterScene).name()},
        {kMachineGoldRush, typeid(BonusSmashGeneral).name()},
        {kMachinePirates, typeid(BonusHiddenCaveScene).name()},
        {kMachineGepetto, typeid(BonusPinnochioScene).name()},
        {kMachineRapunzel, typeid(BonusChameleonScene).name()},
        {kMachineRubies, typeid(BonusJungleVillageScene).name()},
        {kMachineTreasureMountain, typeid(BonusAncientVolcanoScene).name()},
        {kMachinePearlReef, typeid(BonusOceanReefScene).name()},
        {kMachineSandDollar, typeid(BonusBlueLagoonScene).name()},
        {kMachineBeauty, typeid(BonusBeautyScene).name()},
        {kMachineArabianNight, typeid(BonusAladdinCaveScene).name()},
        {kMachineAlice, typeid(BonusAliceScene).name()},
        {kMachineWishingHalls, typeid(BonusEnchantedLakeScene).name()},
        {kMachineEmeraldCity, typeid(BonusDuvudivScene).name()},
        {kMachineNeverland, typeid(BonusPeterScene).name()},
        {kMachineNone, nullptr},
        {kMachineKindCount, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        // The current location follows the kind under test, so the scene is made with the matching
        // row selected and not the one left by the previous case.
        locationIndex = locationIndexForId(c.kind);
        engine::RefPtr<engine::Scene> scene(makeBonusScene(c.kind, kBonusGameFromWheel));
        if (!c.layer) {
            EXPECT_EQ(scene.get(), nullptr);
            // A null scene has no layer to look at, so the checks below are skipped for these
            // rows.
            continue;
        }
        ASSERT_TRUE(scene);
        BonusSceneFrame* layer = layerOf(scene.get());
        ASSERT_NE(layer, nullptr);
        // Dereferencing the layer makes typeid report its dynamic class, not BonusSceneFrame, so a
        // class derived from the expected one would fail too. The names are compared as text, not
        // by pointer.
        EXPECT_STREQ(typeid(*layer).name(), c.layer);
        EXPECT_EQ(layer->gameType, kBonusGameFromWheel);
    }
    // All nineteen kinds are in the table.
    int kinds = 0;
    // Each row with a layer adds 1 and each null row adds 0: 21 rows less 2 give 19. A kind added
    // to the enumeration without a row here raises kMachineKindCount and fails the check.
    for (const Case& c : cases) kinds += c.layer != nullptr;
    EXPECT_EQ(kinds, kMachineKindCount);
}

// No scene (an empty row, a scene without its layer): the game goes on as after a finished scene.
TEST_F(BonusSceneTest, WithoutASceneTheWheelGetsItsSceneBack) {
    engine::Director* director = harness.director();
    {
        SCOPED_TRACE("an empty row pushed from the wheel: its opener stays");
        locationIndex = 17;
        // The case rests on row 17 being empty; if the catalogue fills that row, this stops the
        // test before a real bonus scene opens.
        ASSERT_EQ(locationIdAt(locationIndex), kMachineNone);
        openBonusGame(false, kBonusGameFromWheel);
        harness.step(3);
        EXPECT_EQ(harness.runningScene(), base);
        EXPECT_EQ(director->getSceneStackSize(), 1u);
    }
    {
        SCOPED_TRACE("a scene without its layer in place of the transition scene: popped back to the wheel");
        engine::Scene* splash = engine::Scene::create();
        director->pushScene(splash);
        // The pushed scene needs a frame to become the running one; the stack now holds base and
        // splash.
        harness.step(2);
        ASSERT_EQ(harness.runningScene(), splash);
        // A bare Scene has no bonus layer, which stands for a scene that could not be completed.
        showBonusScene(engine::Scene::create(), true, kBonusGameFromWheel);
        harness.step(2);
        EXPECT_EQ(harness.runningScene(), base);
        // Size 1 shows that splash has left the stack as well and is not waiting underneath or
        // above the wheel.
        EXPECT_EQ(director->getSceneStackSize(), 1u);
    }
}

}  // namespace
