// The ring-catch scenes live, with the local server's zips of their locations: their composition,
// the rings' appearance, the catch and the highlight (one circle for both), empty taps and used
// rings, the flap rates, the frog's end, the reach of the orbits, and a mover outliving its scene.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "BonusTestSupport.h"
#include "bonus/BonusRingScenes.h"
#include "bonus/PrizeComposition.h"
#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Sprite.h"

using namespace bonustest;

namespace {

using Attempts = std::vector<std::vector<int>>;

// These are location rows. The lake scene at row 6 has six rings, the other two have four each,
// which is why the loops below run to 6 or to 4.
constexpr int kEmeraldCityRow = 3;   // BonusDuvudivScene
constexpr int kWishingHallsRow = 6;  // BonusEnchantedLakeScene
constexpr int kNeverlandRow = 21;    // BonusPeterScene

// Fixture for the tests that run a live ring scene. Its helpers open a scene, step it in simulated
// time, and arrange the pieces so that the result of a tap is known beforehand.
class BonusRingSceneTest : public BonusSceneTest {
protected:
    // The zip is written before the scene opens, because the scene takes its assets from it. The
    // target and the draws also have to be set by then: the prizes are already composed when this
    // returns.
    BonusRingScene* openRings(int row) {
        writeServerZip(row);
        return open<BonusRingScene>(row);
    }

    // Steps frames until done() holds, or returns false once more than the given seconds have
    // passed. Time is the director's, so the limit counts simulated seconds and not the speed of
    // the machine.
    bool stepUntil(const std::function<bool()>& done, double seconds) {
        const double start = harness.director()->getTotalTime();
        while (!done()) {
            // The limit is checked only after done() has failed, so a condition that comes true on
            // the last frame still counts, and one that holds at the start costs no frame.
            if (harness.director()->getTotalTime() - start > seconds) return false;
            harness.step();
        }
        return true;
    }

    // The scene until its rings take taps.
    bool waitForRings(BonusRingScene* scene) {
        return stepUntil([scene] { return scene->phase == BonusSceneFrame::kPhaseWaiting; }, 5);
    }

    // The row's scene composed from T with the draws, once its rings take taps; null on failure.
    BonusRingScene* openWaiting(int row, double target, const Attempts& attempts) {
        // Target and draws go in before the opening, since the scene composes its game from them
        // as it is made.
        record.bonusGameWin = target;
        script(attempts);
        BonusRingScene* scene = openRings(row);
        return scene && waitForRings(scene) ? scene : nullptr;
    }

    // Taps as the headless player does, in every frame, until the base scene is back.
    bool playThrough(double seconds = 120) {
        // The tap's result is ignored, because in many frames there is nothing to catch. A game
        // that never ends shows up as false after the time limit.
        return stepUntil(
            [this] {
                tapBonusCatch(nullptr);
                // The base scene must be running with no scene change pending. Otherwise a
                // following case could open its scene in the middle of the switch.
                return harness.runningScene() == base && !harness.director()->getNextScene();
            },
            seconds);
    }

    // The mover stopped and every piece put far outside the rings, but the ones given, each at a
    // scene point.
    static void placePieces(BonusRingScene* scene, const std::vector<std::pair<int, engine::Vec2>>& pieces) {
        // The mover is stopped first, or its next update would put the blocks back on their
        // orbits. Each call clears the earlier arrangement, so a piece left out of the list is out
        // of every ring, and an empty list leaves all rings empty.
        ZVOribitsMovement* mover = scene->orbitMover;
        mover->stopAnimation();
        for (int j = 0; j < mover->count; ++j) mover->getParticleNodeIndex(j)->setPosition(-5000, -5000);
        // The blocks are children of the mover, so the scene point goes through world space into
        // the mover's own space before it is set.
        for (const auto& [j, at] : pieces)
            mover->getParticleNodeIndex(j)->setPosition(mover->convertToNodeSpace(scene->convertToWorldSpace(at)));
    }

    // The radius of the catch circle, half a ring's width. Ring 0 stands for all the rings of a
    // scene.
    static float reach(const BonusRingScene* scene) { return scene->rings[0]->getContentSize().width / 2; }
};

TEST(RingCompositionTest, TheLaddersAndTheSelectionWindows) {
    // A ladder holds seven prizes in rising order, and the scripted attempts are indexes into it:
    // for T = 5000 on the lake, index 1 is 500 and index 4 is 3500.
    const PrizeLadder lake = makePrizeLadder(5000, kLakePrizeRules);
    EXPECT_EQ(std::vector<double>(lake.begin(), lake.end()), (std::vector<double>{250, 500, 1500, 2000, 3500, 5500, 9000}));
    EXPECT_DOUBLE_EQ(makePrizeLadder(3000, kFourRingPrizeRules)[1], 500);

    // One composition: the attempts in the order they are tried, and the count and total of the
    // one expected to win.
    struct Case {
        const char* what;
        const PrizeRules* rules;
        double target;
        Attempts attempts;
        int count;
        double total;
    };
    // The error is the distance from T divided by T: {4, 4} gives 7000, so 2000 / 5000 = 0.4. The
    // count is the number of prizes when the total passes T, but one more when the draws stay
    // below it: {5} counts 1, {1, 1, 1} counts 4.
    const Case cases[] = {
        // Two prizes past T (error 0.4) lose to five below it (error 0.5): count 2 is outside 3..6.
        {"lake, count 2 against count 6", &kLakePrizeRules, 5000, {{4, 4}, {1, 1, 1, 1, 1}}, 6, 2500},
        {"lake, the nearer of two in the window", &kLakePrizeRules, 5000, {{1, 1, 1, 1, 1}, {2, 2, 1, 1, 1}}, 6, 4500},
        // One prize past T is never chosen while three below it qualify.
        {"four rings, count 1 against count 4", &kFourRingPrizeRules, 3000, {{5}, {1, 1, 1}}, 4, 1500},
        {"four rings, nothing qualifies: the last attempt", &kFourRingPrizeRules, 3000, {{5}}, 1, 5500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh draws for each case, so that no case starts from what another left unread.
        ScriptedDraws draws(c.attempts);
        const ComposedGame game = composeBestGame(c.target, makePrizeLadder(c.target, *c.rules), *c.rules, draws.source());
        EXPECT_EQ(game.count, c.count);
        EXPECT_DOUBLE_EQ(game.total, c.total);
    }
    // Below 25 (lake) or 15 (four rings) the unit is 0.
    EXPECT_EQ(prizeUnit(24, kLakePrizeRules), 0);
    // 24 and 25, like 14 and 15 below, are the two sides of the threshold: the unit goes from 0
    // straight to 10. With a unit of 0 the prizes are 0 too, which the Peter case with T = 14
    // plays through.
    EXPECT_EQ(prizeUnit(25, kLakePrizeRules), 10);
    EXPECT_EQ(prizeUnit(14, kFourRingPrizeRules), 0);
    EXPECT_EQ(prizeUnit(15, kFourRingPrizeRules), 10);
}

TEST_F(BonusRingSceneTest, EachScenePlayedThroughPaysItsPrizesAndEndsAtTheFrog) {
    struct Case {
        const char* what;
        int row;
        const char* sceneClass;
        double target;
        Attempts attempts;
        std::vector<double> prizes;
    };
    // The prizes are the ladder steps named by the draws. For T = 3000, {2, 1, 1} gives 1500 + 500
    // + 500 = 2500, and {3, 5} gives 2000 + 5500 = 7500, which passes T with the second prize and
    // ends there.
    const Case cases[] = {
        {"lake, five prizes, the frog sixth", kWishingHallsRow, "BonusEnchantedLakeScene", 5000, {{1, 1, 1, 1, 1}},
         {500, 500, 500, 500, 500}},
        {"Duvudiv, three prizes, the frog fourth", kEmeraldCityRow, "BonusDuvudivScene", 3000, {{2, 1, 1}},
         {1500, 500, 500}},
        {"Peter, the second prize passes T", kNeverlandRow, "BonusPeterScene", 3000, {{3, 5}}, {2000, 5500}},
        {"Peter, T below 15: prizes of 0", kNeverlandRow, "BonusPeterScene", 14, {{4, 2, 3}}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The sounds and catch lines are compared with exact counts below, so whatever the case
        // before left is dropped first.
        engine::AudioEngine::getInstance()->reset();
        takeBonusCatchLines();
        record.bonusGameWin = c.target;
        script(c.attempts);
        BonusRingScene* scene = openRings(c.row);
        ASSERT_NE(scene, nullptr);
        EXPECT_NE(std::string(typeid(*scene).name()).find(c.sceneClass), std::string::npos);
        EXPECT_TRUE(scene->missingAssets.empty()) << scene->missingAssets.front();
        const double paid = std::accumulate(c.prizes.begin(), c.prizes.end(), 0.0);
        EXPECT_EQ(scene->composedPrizes(), c.prizes);
        // The frog's pick counts from 1 and follows the last prize, so five prizes put it at 6.
        EXPECT_EQ(scene->frogPick(), static_cast<int>(c.prizes.size()) + 1);
        // Composing replaces the target in the record by what the prizes really add up to: 3000
        // becomes 2500 in the Duvudiv case.
        EXPECT_DOUBLE_EQ(record.bonusGameWin, paid);

        // This reference keeps the mover alive after its scene has gone, so that its state can be
        // checked at the end of the case.
        engine::RefPtr<ZVOribitsMovement> mover(scene->orbitMover);
        ASSERT_TRUE(playThrough()) << BonusSceneFrame::phaseName(scene->phase);
        EXPECT_DOUBLE_EQ(scene->displayedWin, paid);
        EXPECT_DOUBLE_EQ(record.bonusGameWin, paid);
        EXPECT_EQ(scene->winLabel->getString(), numberWithCommas(paid));
        const int catches = static_cast<int>(c.prizes.size()) + 1;
        // The frog's catch plays the tap sound as well, but no prize reveal, hence one tap sound
        // more than reveals.
        EXPECT_EQ(played("sound/bonus3-tapcircle.mp3"), catches);
        EXPECT_EQ(played("sound/bonus1-revealprize.mp3"), static_cast<int>(c.prizes.size()));
        // The frog has neither its animation nor its sound, the count-up no sound of its steps.
        EXPECT_EQ(played("sound/lucky-failure.mp3"), 0);
        EXPECT_EQ(played("sound/payout-money.mp3"), 0);
        const std::vector<std::string> lines = takeBonusCatchLines();
        ASSERT_EQ(lines.size(), static_cast<size_t>(catches));
        for (size_t k = 0; k < c.prizes.size(); ++k)
            EXPECT_NE(lines[k].find("prize " + numberWithCommas(c.prizes[k])), std::string::npos) << lines[k];
        EXPECT_NE(lines.back().find("the frog, the end"), std::string::npos) << lines.back();
        // A caught ring is hidden, and the frog's ring counts as well. On the lake five prizes and
        // the frog use up all six.
        int used = 0;
        for (int i = 0; i < scene->ringCount(); ++i) used += !scene->rings[i]->isVisible();
        EXPECT_EQ(used, catches);
        // Gone with its scene: the mover has no owner, no blocks, and its scene is not reachable.
        EXPECT_EQ(mover->kind, kOrbitOwnerNone);
        EXPECT_EQ(mover->getChildrenCount(), 0u);
        for (int kind = 1; kind <= 4; ++kind) EXPECT_EQ(ZVOribitsMovement::sceneOfKind(kind), nullptr) << kind;
        // One more update after the scene's end checks that the mover copes with having neither
        // owner nor blocks.
        mover->update(1.0f / 60);
    }
}

TEST_F(BonusRingSceneTest, TheLowerPieceInARingIsCaughtAndItsRingIsUsedUp) {
    BonusRingScene* scene = openWaiting(kWishingHallsRow, 5000, {{2, 3, 1}});
    ASSERT_NE(scene, nullptr);
    const engine::Vec2 ring0 = scene->rings[0]->getPosition();
    // Piece 5 sits in the centre and piece 2 half a radius away, both inside the circle. The lower
    // index wins, not the nearer piece.
    placePieces(scene, {{5, ring0}, {2, ring0 + engine::Vec2(0.5f * reach(scene), 0)}});
    EXPECT_EQ(scene->pieceInRing(0), 2);
    ASSERT_TRUE(tapMenuItem(scene->rings[0]));
    // All rings are locked at once, not only the tapped one, so a second catch can't begin while
    // this one is still playing.
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(scene->rings[i]->isEnabled()) << i;
    EXPECT_NE(scene->rings[0]->getChildByTag(BonusRingScene::kPushTag), nullptr);
    // By now the caught piece has grown to three times its size and vanished, while piece 5 in the
    // same ring is untouched.
    harness.stepSeconds(0.55);
    EXPECT_FALSE(scene->orbitMover->getParticleNodeIndex(2)->isVisible());
    EXPECT_TRUE(scene->orbitMover->getParticleNodeIndex(5)->isVisible());
    EXPECT_FLOAT_EQ(scene->orbitMover->getParticleNodeIndex(2)->getScale(), 3);
    EXPECT_FALSE(scene->rings[0]->isVisible());
    // The first draw is 2, and step 2 of the ladder for 5000 is 1500.
    EXPECT_DOUBLE_EQ(scene->displayedWin, 1500);
    harness.stepSeconds(0.3);
    // About 0.85 s after the tap the pick has moved on and the other rings take taps again. The
    // used ring stays locked for good.
    EXPECT_EQ(scene->pickIndex, 1);
    EXPECT_FALSE(scene->rings[0]->isEnabled());
    for (int i = 1; i < 6; ++i) EXPECT_TRUE(scene->rings[i]->isEnabled()) << i;

    // Piece 5 still sits in the used ring: neither lit nor catchable, and the player has nothing
    // to tap there.
    harness.step();
    EXPECT_EQ(scene->checkOutRindsAt(ring0), -1);
    EXPECT_EQ(scene->ringHighlights[0]->getOpacity(), 0);
    EXPECT_FALSE(tapMenuItem(scene->rings[0]));
    EXPECT_FALSE(tapBonusCatch(nullptr));
    EXPECT_EQ(scene->pickIndex, 1);
}

TEST_F(BonusRingSceneTest, TheHighlightLightsTheRingsThatACatchWouldTake) {
    BonusRingScene* scene = openWaiting(kWishingHallsRow, 5000, {{2, 3, 1}});
    ASSERT_NE(scene, nullptr);
    const float r = reach(scene);
    const engine::Vec2 ring3 = scene->rings[3]->getPosition();
    const engine::Vec2 ring4 = scene->rings[4]->getPosition();
    // Inside ring 3 off its centre; half a ring right of and above ring 4's centre: outside it.
    placePieces(scene, {{0, ring3 + engine::Vec2(0, -0.9f * r)}, {1, ring4 + engine::Vec2(r, r)}});
    // The highlights are set as a frame runs, so one has to pass after the pieces are moved.
    harness.step();
    for (int i = 0; i < 6; ++i) {
        const bool lit = scene->ringHighlights[i]->getOpacity() == 255;
        EXPECT_EQ(lit, i == 3) << i;
        // Piece 1 is r to the right and r up, about 1.41 r from the centre of ring 4. A test
        // against the ring's square would touch it there, the circle does not. Highlight and catch
        // must give the same answer, or a lit ring could refuse a tap.
        EXPECT_EQ(lit, scene->pieceInRing(i) >= 0) << i;
        EXPECT_EQ(scene->ringHighlights[i]->getPosition(), scene->rings[i]->getPosition()) << i;
    }
    // Piece 0 isn't listed this time, so it goes far out and ring 3 has to go dark again.
    placePieces(scene, {{1, ring4}});
    harness.step();
    EXPECT_EQ(scene->ringHighlights[3]->getOpacity(), 0);
    EXPECT_EQ(scene->ringHighlights[4]->getOpacity(), 255);
}

TEST_F(BonusRingSceneTest, AnEmptyTapPlaysItsEffectsFadesTheCallToActionAndCatchesNothing) {
    BonusRingScene* scene = openWaiting(kEmeraldCityRow, 3000, {{2, 1, 1}});
    ASSERT_NE(scene, nullptr);
    // The call to action gets time to appear first. Without that, its opacity of 0 after the tap
    // would prove nothing.
    harness.stepSeconds(0.3);
    EXPECT_GT(scene->ctaSprite->getOpacity(), 0);
    placePieces(scene, {});
    ASSERT_TRUE(tapMenuItem(scene->rings[1]));
    EXPECT_EQ(played("sound/bonus3-tapcircle.mp3"), 1);
    EXPECT_NE(dynamic_cast<engine::ParticleSystemQuad*>(scene->rings[1]->getChildByTag(BonusRingScene::kPushTag)), nullptr);
    harness.stepSeconds(0.6);
    EXPECT_EQ(scene->ctaSprite->getOpacity(), 0);
    // An empty tap uses up no ring and no pick, so the composed prizes stay as they were.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(scene->rings[i]->isEnabled() && scene->rings[i]->isVisible()) << i;
    EXPECT_EQ(scene->pickIndex, 0);
    EXPECT_EQ(scene->displayedWin, 0);
    EXPECT_EQ(scene->phase, BonusSceneFrame::kPhaseWaiting);
}

TEST_F(BonusRingSceneTest, TheFrogClosesTheGameAfterEightTenthsOfASecondWithoutAnEndReveal) {
    BonusRingScene* scene = openWaiting(kNeverlandRow, 3000, {{5}});
    ASSERT_NE(scene, nullptr);
    const engine::Vec2 ring2 = scene->rings[2]->getPosition();
    placePieces(scene, {{4, ring2}});
    ASSERT_TRUE(tapMenuItem(scene->rings[2]));
    // The prize follows the pick number in the draws, not the piece or the ring: piece 4 in ring 2
    // pays step 5 of the ladder, 5500. That passes T = 3000 alone, so the next catch is the frog.
    EXPECT_DOUBLE_EQ(scene->displayedWin, 5500);
    harness.stepSeconds(0.9);
    ASSERT_EQ(scene->phase, BonusSceneFrame::kPhaseWaiting);

    const engine::Vec2 ring1 = scene->rings[1]->getPosition();
    placePieces(scene, {{6, ring1}});
    ASSERT_TRUE(tapMenuItem(scene->rings[1]));
    EXPECT_EQ(scene->phase, BonusSceneFrame::kPhaseFrog);
    // Still the frog at 0.75 s and closing at 0.85 s: the two checks enclose the 0.8 s wait.
    harness.stepSeconds(0.75);
    EXPECT_EQ(scene->phase, BonusSceneFrame::kPhaseFrog);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(scene->rings[i]->isEnabled()) << i;
    harness.stepSeconds(0.1);
    EXPECT_EQ(scene->phase, BonusSceneFrame::kPhaseClosing);
    EXPECT_EQ(scene->magicParticle, nullptr);
    EXPECT_EQ(played("sound/lucky-failure.mp3"), 0);
    EXPECT_EQ(record.bonusGameWin, 5500);
}

TEST_F(BonusRingSceneTest, SlowPiecesFlapFasterAndAStillOneKeepsItsRate) {
    BonusRingScene* scene = openRings(kWishingHallsRow);
    ASSERT_NE(scene, nullptr);
    // With the mover stopped, only the direct calls to particleUserData below change the block and
    // its flap rate.
    scene->orbitMover->stopAnimation();
    engine::Node* block = scene->orbitMover->getParticleNodeIndex(0);
    ASSERT_NE(block, nullptr);
    // One int per kind behind every block, none allocated.
    EXPECT_EQ(block->getUserData(), ZVOribitsMovement::kindUserData(kOrbitOwnerEnchantedLake));
    EXPECT_EQ(scene->orbitMover->getParticleNodeIndex(9)->getUserData(), block->getUserData());
    auto* piece = block->getChildByTag(BonusRingScene::kPieceBatchTag)->getChildByTag(BonusRingScene::kPieceSpriteTag);
    auto* flap = dynamic_cast<engine::Speed*>(piece->getActionByTag(BonusRingScene::kPieceSpeedTag));
    ASSERT_NE(flap, nullptr);
    // Every other block's own control stays as it was.
    auto* other = dynamic_cast<engine::Speed*>(scene->orbitMover->getParticleNodeIndex(1)
                                                   ->getChildByTag(BonusRingScene::kPieceBatchTag)
                                                   ->getChildByTag(BonusRingScene::kPieceSpriteTag)
                                                   ->getActionByTag(BonusRingScene::kPieceSpeedTag));
    ASSERT_NE(other, nullptr);
    const float otherRate = other->getSpeed();

    struct Case {
        double speed;
        float rate;
    };
    // The rate falls in a straight line from 1.9 at speed 0.22 to 1.0 at speed 1 and is held at
    // those ends. Speed 0.61 is halfway, 0.39 of 0.78, so 1.9 - 0.45 = 1.45. Speed 0 keeps the
    // rate it finds, here the 1.9 of the case before.
    const Case cases[] = {{0.1, 1.9f}, {2.0, 1.0f}, {0.61, 1.9f - 0.9f * 0.39f / 0.78f}, {0.22, 1.9f}, {0, 1.9f}};
    _particle p;
    p.screenX = 12;
    p.screenY = 34;
    for (const Case& c : cases) {
        p.speed = c.speed;
        scene->particleUserData(&p, block);
        EXPECT_NEAR(flap->getSpeed(), c.rate, 1e-6) << c.speed;
    }
    // Going from fast to still tells keeping from computing: a rate worked out for speed 0 would
    // be 1.9, but the 1.0 stays. The block is still placed at the particle's screen point.
    p.speed = 2.0;
    scene->particleUserData(&p, block);
    p.speed = 0;
    scene->particleUserData(&p, block);
    EXPECT_FLOAT_EQ(flap->getSpeed(), 1.0f);
    EXPECT_EQ(block->getPosition(), engine::Vec2(12, 34));
    EXPECT_EQ(other->getSpeed(), otherRate);
}

TEST_F(BonusRingSceneTest, TheEntryDrawChoosesTheOrderTheRingsAppearIn) {
    // Each set holds the rings that start to appear at one step, with 0.2 s between steps.
    struct Case {
        const char* what;
        int row;
        bool orderA;
        std::vector<std::set<int>> steps;
    };
    // The four-ring scenes use the lake's schedule without rings 4 and 5. Lake B's {2, 5} becomes
    // {2}, and its {4} becomes an empty step that still takes its time.
    const Case cases[] = {
        {"lake, A", kWishingHallsRow, true, {{2}, {1}, {0, 3}, {4}, {5}}},
        {"lake, B", kWishingHallsRow, false, {{0}, {1}, {2, 5}, {4}, {3}}},
        {"Duvudiv, A", kEmeraldCityRow, true, {{2}, {1}, {0, 3}, {}, {}}},
        {"Peter, B", kNeverlandRow, false, {{0}, {1}, {2}, {}, {3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BonusRingScene* scene = openRings(c.row);
        ASSERT_NE(scene, nullptr);
        // The entry's draw is the effects' generator's next one.
        uint32_t seed = 1;
        // Tries seeds until the first draw falls on the wanted side of 0.5: above it is order A,
        // otherwise order B.
        for (;; ++seed) {
            engine::Random::seed(seed);
            if ((engine::Random::effectUniform() > 0.5) == c.orderA) break;
        }
        // The trial used up the draw, so the same seed is set again for the entry to get that very
        // number.
        engine::Random::seed(seed);
        ASSERT_TRUE(stepUntil([scene] { return scene->phase == BonusSceneFrame::kPhaseAppearing; }, 2));
        const double start = harness.director()->getTotalTime();
        std::set<int> shown;
        for (const std::set<int>& step : c.steps) {
            std::set<int> now;
            // A ring that has just started is still transparent but has an action running, and one
            // that has finished has no action but is opaque. Either sign counts as shown, so the
            // set only grows from step to step.
            for (int i = 0; i < scene->ringCount(); ++i)
                if (scene->rings[i]->getNumberOfRunningActions() > 0 || scene->rings[i]->getOpacity() > 0) now.insert(i);
            std::set<int> expected = shown;
            expected.insert(step.begin(), step.end());
            EXPECT_EQ(now, expected);
            shown = expected;
            EXPECT_FALSE(scene->rings[0]->isEnabled());
            harness.stepSeconds(0.2);
        }
        ASSERT_TRUE(stepUntil([scene] { return scene->rings[1]->isEnabled(); }, 0.5));
        // Five steps of 0.2 s make 1.0 s before the rings take taps, with two and a half frames
        // allowed for rounding to whole frames.
        EXPECT_NEAR(harness.director()->getTotalTime() - start, 1.0, 2.5 / 60);
        EXPECT_EQ(scene->phase, BonusSceneFrame::kPhaseWaiting);
        // A new base scene takes over from the ring scene, so the next case starts without it.
        harness.runScene(base = engine::Scene::create());
    }
}

TEST_F(BonusRingSceneTest, EveryRingIsWithinAPiecesReachInOneCycle) {
    for (int row : {kWishingHallsRow, kEmeraldCityRow, kNeverlandRow}) {
        SCOPED_TRACE(row);
        BonusRingScene* scene = openRings(row);
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(waitForRings(scene));
        const float r = reach(scene);
        EXPECT_NEAR(r, 128 * scene->sceneScale / 2, 0.01);
        ZVOribitsMovement* mover = scene->orbitMover;
        mover->stopAnimation();
        // The number of updates for one full turn, rounded up so that the last part of the orbit
        // is included. A tInc of 0.01 would give 629.
        const int cycle = static_cast<int>(std::ceil(6.283185307179586 / mover->tInc));
        std::vector<bool> reached(scene->ringCount(), false);
        for (int frame = 0; frame < cycle; ++frame) {
            // The stopped mover is updated by hand, one call per frame of the cycle, without
            // running the rest of the scene.
            mover->update(1.0f / 60);
            // Once reached, a ring stays marked. It is enough that some piece passes through it
            // once in the cycle, so that a player who waits can catch something in it.
            for (int i = 0; i < scene->ringCount(); ++i) reached[i] = reached[i] || scene->pieceInRing(i) >= 0;
        }
        for (int i = 0; i < scene->ringCount(); ++i) {
            EXPECT_TRUE(reached[i]) << "ring " << i;
            const engine::Vec2 at = scene->rings[i]->getPosition();
            // The whole catch circle has to be on the screen, not only its centre.
            EXPECT_TRUE(at.x - r >= 0 && at.x + r <= winSize.width && at.y - r >= 0 && at.y + r <= winSize.height)
                << "ring " << i << " at " << at.x << ", " << at.y;
        }
        harness.runScene(base = engine::Scene::create());
    }
}

TEST_F(BonusRingSceneTest, AMoverOutlivingItsSceneCallsNoScene) {
    writeServerZip(kWishingHallsRow);
    // The scene is made directly here and not through openRings, so the test sets its location
    // itself.
    locationIndex = kWishingHallsRow;
    engine::RefPtr<ZVOribitsMovement> mover;
    {
        // Made and dropped without ever running: nothing but its destructor tells the mover.
        engine::RefPtr<engine::Scene> made(BonusEnchantedLakeScene::scene(kBonusGameFromWheel));
        BonusSceneFrame* layer = layerOf(made.get());
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(BonusEnchantedLakeScene::sharedScene(), layer);
        // The reference outlives the block below, and so the scene that owns the mover.
        mover = static_cast<BonusRingScene*>(layer)->orbitMover;
    }
    harness.step();
    EXPECT_EQ(BonusEnchantedLakeScene::sharedScene(), nullptr);
    ASSERT_EQ(mover->count, 10);
    engine::Node* block = mover->getParticleNodeIndex(0);
    ASSERT_NE(block, nullptr);
    // The block still carries its owner's kind although the scene is gone. The update therefore
    // has to find out that no scene of that kind exists.
    EXPECT_NE(block->getUserData(), nullptr);
    const engine::Vec2 before = block->getPosition();
    // The mover works out the particle's new position itself, but it is the scene's
    // particleUserData that places the block. A changed screenX with an unmoved block shows that
    // this call was not made.
    mover->update(1.0f / 60);
    // Moved, but its block was not placed: no scene was called.
    EXPECT_NE(mover->getParticeIndex(0)->screenX, before.x);
    EXPECT_EQ(block->getPosition(), before);
}

}  // namespace
