// The bonus scenes that reveal by taps (the shooting gallery, the fruit circles, the rigs), live,
// opened as the wheel opens them and played as a player taps them: what they pay and when, the
// taps they ignore, where their picks and prizes stand, and the faults they mend (a gallery whose
// every target pays ends, a failed gallery layer gets no records, a missing background keeps the
// targets in place, the rigs' prize points follow each scene's own window).
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "BonusTestSupport.h"
#include "bonus/BonusFruitScenes.h"
#include "bonus/BonusRigScenes.h"
#include "bonus/BonusSmashGeneral.h"
#include "catalogue/Tables.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

using namespace bonustest;

namespace {

using Attempts = std::vector<std::vector<int>>;

int rowOf(int kind) { return locationIndexForId(kind); }

// A node's bounding box in window points.
engine::Rect windowBox(const engine::Node* node) {
    const engine::Rect r = node->getBoundingBox();
    const engine::Node* parent = node->getParent();
    if (!parent) return r;
    const engine::Vec2 a = parent->convertToWorldSpace(r.origin);
    const engine::Vec2 b = parent->convertToWorldSpace(engine::Vec2(r.getMaxX(), r.getMaxY()));
    return engine::Rect(a.x, a.y, b.x - a.x, b.y - a.y);
}

void expectNear(const engine::Vec2& got, const engine::Vec2& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
}

class RevealSceneTest : public BonusSceneTest {
protected:
    double now() const { return harness.director()->getTotalTime(); }
    // Steps until the condition holds; the seconds it took (or -1 after `limit`).
    template <typename F>
    double stepUntil(F done, double limit = 10) {
        const double start = now();
        while (!done()) {
            if (now() - start > limit) return -1;
            harness.step();
        }
        return now() - start;
    }
    double sumOf(const std::vector<double>& prizes) { return std::accumulate(prizes.begin(), prizes.end(), 0.0); }
};

// ---- every scene -------------------------------------------------------------------------------------

// With the server's zips every pick stands inside the window, nothing asked for is missing, and a
// game played to its end pays exactly the win the scene left in GameData::bonusGameWin.
TEST_F(RevealSceneTest, EachScenePlaysToItsEndInsideTheWindowAndPaysItsComposedWin) {
    struct Case {
        int kind;
        const char* scene;
    };
    const Case cases[] = {{kMachineRainforest, "BonusHunterScene"},
                          {kMachineGoldRush, "BonusSmashGeneral"},
                          {kMachinePirates, "BonusHiddenCaveScene"},
                          {kMachineGepetto, "BonusPinnochioScene"},
                          {kMachineRapunzel, "BonusChameleonScene"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        engine::AudioEngine::getInstance()->reset();
        writeServerZip(rowOf(c.kind));
        record.bonusGameWin = 6500;
        engine::PlaceholderMissRecorder misses;
        BonusSceneFrame* scene = open(rowOf(c.kind));
        ASSERT_NE(scene, nullptr);
        EXPECT_NE(std::string(typeid(*scene).name()).find(c.scene), std::string::npos);
        EXPECT_TRUE(scene->missingAssets.empty()) << scene->missingAssets.front();
        const double composed = record.bonusGameWin;
        EXPECT_DOUBLE_EQ(sumOf(scene->composedPrizes()), composed);

        // The picks once they take taps.
        ASSERT_GE(stepUntil([] { return nextBonusTap() != nullptr; }), 0);
        std::vector<const engine::Node*> picks;
        if (auto* g = dynamic_cast<BonusSmashGeneral*>(scene))
            for (const _bg2Box& t : g->items) picks.push_back(t.boxSprite);
        if (auto* f = dynamic_cast<BonusFruitCircleScene*>(scene))
            for (int k = 0; k < BonusFruitCircleScene::kCircleCount; ++k) picks.push_back(f->circleAt(k));
        if (auto* r = dynamic_cast<BonusHiddenCaveScene*>(scene))
            for (const engine::MenuItem* ring : r->rigItems) picks.push_back(ring);
        ASSERT_FALSE(picks.empty());
        harness.stepSeconds(0.5);  // the last ones have grown to their size
        const engine::Rect window(0, 0, winSize.width, winSize.height);
        for (size_t i = 0; i < picks.size(); ++i) {
            ASSERT_NE(picks[i], nullptr) << i;
            const engine::Rect r = windowBox(picks[i]);
            EXPECT_TRUE(window.containsPoint(r.origin) && window.containsPoint(engine::Vec2(r.getMaxX(), r.getMaxY())))
                << "pick " << i << " at " << r.origin.x << ", " << r.origin.y << " size " << r.size.width << " x "
                << r.size.height;
            for (size_t j = 0; j < picks.size(); ++j) {
                if (j != i) {
                    EXPECT_FALSE(windowBox(picks[j]).containsPoint(engine::Vec2(r.getMidX(), r.getMidY())))
                        << i << " under " << j;
                }
            }
        }

        ASSERT_TRUE(playThrough()) << BonusSceneFrame::phaseName(scene->phase);
        EXPECT_DOUBLE_EQ(scene->displayedWin, composed);
        EXPECT_DOUBLE_EQ(record.bonusGameWin, composed);
        EXPECT_EQ(scene->winLabel ? scene->winLabel->getString() : "", numberWithCommas(composed));
        EXPECT_EQ(played("sound/bonus1-revealprize.mp3"), static_cast<int>(scene->composedPrizes().size()));
        EXPECT_TRUE(misses.empty()) << misses.describe();
    }
}

// ---- the shooting gallery ------------------------------------------------------------------------------

TEST_F(RevealSceneTest, TheGalleryPaysItsPicksAndEndsAfterTheLastTargetWhenNoFrogIsLeft) {
    struct Case {
        const char* what;
        double target;
        Attempts attempts;
        std::vector<double> prizes;
        int frogPick;
    };
    const Case cases[] = {
        {"T 650: three prizes, the frog on the fourth target", 650, {{5, 4, 5}}, {275, 175, 275}, 4},
        {"T 650: twelve prizes below T, none left for the frog", 650, {{1}}, std::vector<double>(12, 25), 0},
        {"T 60: unit 0, twelve zero prizes and the end after the twelfth", 60, {{3}}, std::vector<double>(12, 0), 0},
    };
    writeServerZip(rowOf(kMachineGoldRush));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::AudioEngine::getInstance()->reset();
        record.bonusGameWin = c.target;
        script(c.attempts);
        auto* g = open<BonusSmashGeneral>(rowOf(kMachineGoldRush));
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->itemCount, 12);
        if (c.target == 650) {
            const PrizeLadder ladder{0, 25, 75, 100, 175, 275, 450};
            EXPECT_EQ(g->prizeLadder, ladder);
        }
        EXPECT_EQ(g->composedPrizes(), c.prizes);
        EXPECT_EQ(g->frogPick(), c.frogPick);
        ASSERT_TRUE(playThrough(60)) << BonusSceneFrame::phaseName(g->phase);
        EXPECT_DOUBLE_EQ(g->displayedWin, sumOf(c.prizes));
        EXPECT_DOUBLE_EQ(record.bonusGameWin, sumOf(c.prizes));
        EXPECT_EQ(played("sound/lucky-failure.mp3"), c.frogPick > 0 ? 1 : 0);
        int hit = 0;
        for (const _bg2Box& t : g->items) {
            hit += t.opened;
            ASSERT_NE(t.prizeSprite, nullptr);
            if (!t.opened) {
                EXPECT_NE(t.prizeSprite->getSpriteFrameName(), "bg_frog1");
            }
        }
        EXPECT_EQ(hit, static_cast<int>(c.prizes.size()) + (c.frogPick > 0 ? 1 : 0));
    }
}

TEST_F(RevealSceneTest, AGalleryTapBreaksOneTintedTargetAndAHitTargetIgnoresTaps) {
    writeServerZip(rowOf(kMachineGoldRush));
    script({{2, 2, 2, 2, 2}});
    auto* g = open<BonusSmashGeneral>(rowOf(kMachineGoldRush));
    ASSERT_NE(g, nullptr);
    // The targets take taps 0.6 + 3.26 s after the entry transition.
    const double live = stepUntil([&] { return g->items[11].button->isEnabled(); });
    EXPECT_NEAR(live, 3.86, 2.5 / 60);
    EXPECT_EQ(g->items[0].boxSprite->getParent(), g->backgroundSprite);

    // Two taps in one frame: the first disables every button, so one target breaks.
    ASSERT_TRUE(tapMenuItem(g->items[0].button));
    tapMenuItem(g->items[1].button);
    EXPECT_TRUE(g->items[0].opened);
    EXPECT_FALSE(g->items[1].opened);
    EXPECT_EQ(played("sound/lucky-choose.mp3"), 1);
    const engine::Color3B tint = g->items[0].boxSprite->getColor();
    EXPECT_EQ(tint.r, 8);
    EXPECT_EQ(tint.g, 139);
    EXPECT_EQ(tint.b, 44);
    // Break 0.3 s, reveal 0.31 s, payment 1.1 s: the targets take taps again 1.71 s after the tap.
    const double again = stepUntil([&] { return g->items[1].button->isEnabled(); });
    EXPECT_NEAR(again, 1.71, 2.5 / 60);
    // The gun's shot (1 s) ends on its last frame.
    EXPECT_EQ(g->gunSprite->getSpriteFrameName(), "gun_10.png");
    EXPECT_DOUBLE_EQ(g->displayedWin, g->prizeLadder[2]);
    EXPECT_TRUE(g->brokenSprites[0]->isVisible());
    EXPECT_FALSE(g->items[0].boxSprite->isVisible());
    // The prize stands where the target stood, in the background's space, at its anchor.
    ASSERT_NE(g->items[0].prizeSprite, nullptr);
    EXPECT_EQ(g->items[0].prizeSprite->getParent(), g->backgroundSprite);
    expectNear(g->items[0].prizeSprite->getPosition(), g->items[0].boxSprite->getPosition(), "prize 0");

    // The hit target's button is on again, but the target ignores the tap.
    ASSERT_TRUE(g->items[0].button->isEnabled());
    tapMenuItem(g->items[0].button);
    EXPECT_EQ(played("sound/lucky-choose.mp3"), 1);
    EXPECT_TRUE(g->items[1].button->isEnabled());
}

// A layer whose set-up fails gets no records (the scene comes back without it, and the road goes
// on as after a finished game); a missing background is replaced by one of the art's size, so the
// targets keep their places on it.
TEST_F(RevealSceneTest, AFailedGalleryGetsNoRecordsAndAMissingBackgroundKeepsTheTargetsInPlace) {
    struct Failing : BonusSmashGeneral {
        bool init(BonusGameType) override { return false; }
        void setItemPositions(const engine::ValueVector&) override { ++recordsGiven; }
        int recordsGiven = 0;
    };
    auto* failing = new Failing();
    failing->retain();
    engine::RefPtr<engine::Scene> scene(
        BonusSmashGeneral::sceneWith(failing, kBonusGameFromWheel, bonusSmashTargetRecords()));
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(failing->recordsGiven, 0);
    failing->release();

    writeBonusZip(rowOf(kMachineGoldRush), {});  // no zip: no background
    auto* g = open<BonusSmashGeneral>(rowOf(kMachineGoldRush));
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->backgroundSprite, nullptr);
    EXPECT_EQ(g->backgroundSprite->getContentSize(), engine::Size(1136, 768));
    EXPECT_NEAR(g->coverScale, 960.0f / 1136, 1e-5);
    expectNear(g->items[0].boxSprite->getPosition(), engine::Vec2(1136 * 0.34f, 768 * 0.688f), "target 1");
    expectNear(g->items[11].boxSprite->getPosition(), engine::Vec2(1136 * 0.654f, 768 * 0.024f), "target 12");
    const double composed = record.bonusGameWin;
    ASSERT_TRUE(playThrough());
    EXPECT_DOUBLE_EQ(g->displayedWin, composed);
}

// ---- the fruit circles --------------------------------------------------------------------------------------

TEST(FruitCircleRules, TheFruitOfADrawAtItsEdges) {
    const struct {
        double u;
        int fruit;
    } cases[] = {{0, 1}, {0.1249, 1}, {0.125, 2}, {0.5, 3}, {0.8749, 4}, {0.875, 5}, {0.9999, 5}};
    for (const auto& c : cases) EXPECT_EQ(BonusFruitCircleScene::fruitNumber(c.u), c.fruit) << c.u;
}

TEST_F(RevealSceneTest, TheCirclesPayEightFruitsAndShowTheSignOnTheNinthTap) {
    for (int kind : {kMachineRainforest, kMachineRapunzel}) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        engine::AudioEngine::getInstance()->reset();
        writeServerZip(rowOf(kind));
        record.bonusGameWin = 8000;
        script({{1, 1, 1, 1, 1, 1, 1, 1}});  // eight prizes of 500 that never pass T
        auto* f = open<BonusFruitCircleScene>(rowOf(kind));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->frogPick(), 9);
        ASSERT_TRUE(playThrough());
        EXPECT_DOUBLE_EQ(f->displayedWin, 4000);
        EXPECT_DOUBLE_EQ(record.bonusGameWin, 4000);
        EXPECT_EQ(played("sound/bonus1-revealprize.mp3"), 8);
        EXPECT_EQ(played("sound/lucky-failure.mp3"), 1);
        // Nine circles were tapped (faded, off for good); seven never were.
        int tapped = 0;
        for (int k = 0; k < BonusFruitCircleScene::kCircleCount; ++k) {
            EXPECT_FALSE(f->circleAt(k)->isEnabled()) << k;
            tapped += f->circleAt(k)->getOpacity() == 0;
        }
        EXPECT_EQ(tapped, 9);
    }
}

TEST_F(RevealSceneTest, TheToucansTimelineAndTheFirstTurnsLateMarks) {
    writeServerZip(rowOf(kMachineRainforest));
    script({{2, 2, 2, 2}});
    auto* f = open<BonusHunterScene>(rowOf(kMachineRainforest));
    ASSERT_NE(f, nullptr);
    // Curtains 0.6 s, a second's wait, the circles' showing 1.2 s: live 2.8 s after the transition.
    const double live = stepUntil([&] { return f->circleAt(0)->isEnabled(); });
    EXPECT_NEAR(live, 2.8, 2.5 / 60);
    // Circles 14 and 15 were still hidden when the grid went live: their marks do not bob.
    harness.stepSeconds(0.8);
    const engine::Size c = f->circleAt(0)->getContentSize();
    const float centre = c.height / 2;
    EXPECT_GT(std::fabs(f->questionMarkOf(0)->getPositionY() - centre), 0.01f);
    EXPECT_GT(std::fabs(f->questionMarkOf(13)->getPositionY() - centre), 0.01f);
    EXPECT_FLOAT_EQ(f->questionMarkOf(14)->getPositionY(), centre);
    EXPECT_FLOAT_EQ(f->questionMarkOf(15)->getPositionY(), centre);

    // A fruit: paid 0.9 s after the tap, the grid live again about 2.37 s after it.
    ASSERT_TRUE(tapMenuItem(f->circleAt(5)));
    EXPECT_FALSE(f->circleAt(6)->isEnabled());
    const double paid = stepUntil([&] { return f->displayedWin > 0; });
    EXPECT_NEAR(paid, 0.9, 2.5 / 60);
    const double again = stepUntil([&] { return f->circleAt(6)->isEnabled(); });
    EXPECT_NEAR(paid + again, 2.37, 3.0 / 60);
    EXPECT_EQ(f->pickIndex, 1);
    EXPECT_FALSE(f->circleAt(5)->isEnabled());
}

// The chameleon's scene is laid out against 1136 x 640; its fruit flies 0.6 s, then moves to the
// label point in 0.2 s, and its meal takes 1.0 s, so the grid is live again sooner than the toucan's.
TEST_F(RevealSceneTest, TheChameleonsFruitTakesItsLongerPathAndItsShorterMeal) {
    writeServerZip(rowOf(kMachineRapunzel));
    script({{2, 2, 2, 2}});
    auto* f = open<BonusChameleonScene>(rowOf(kMachineRapunzel));
    ASSERT_NE(f, nullptr);
    EXPECT_NEAR(f->sceneScale, 960.0f / 1136, 1e-5);
    ASSERT_NE(f->tukanSitSprite, nullptr);
    expectNear(f->tukanSitSprite->getPosition(), f->perchPoint, "the chameleon at rest");
    const double live = stepUntil([&] { return f->circleAt(0)->isEnabled(); });
    EXPECT_NEAR(live, 2.8, 2.5 / 60);
    expectNear(f->tukanSitSprite->getPosition(), f->perchPoint, "the chameleon after its entry");

    ASSERT_TRUE(tapMenuItem(f->circleAt(5)));
    // Pop-in 0.4 s, flight 0.6 s, to the label point 0.2 s: paid 1.2 s after the tap.
    const double paid = stepUntil([&] { return f->displayedWin > 0; });
    EXPECT_NEAR(paid, 1.2, 2.5 / 60);
    // The meal (18 frames and the first again, 1.0 s for 18), 0.5 s, the marks' 0.3 s fade-in.
    const double again = stepUntil([&] { return f->circleAt(6)->isEnabled(); });
    EXPECT_NEAR(paid + again, 1.0 * 19 / 18 + 0.5 + 0.3, 3.0 / 60);
    EXPECT_DOUBLE_EQ(f->displayedWin, f->prizeLadder[2]);
}

TEST_F(RevealSceneTest, ThePayoutSoundFollowsTheClassWideStepCounterAcrossCountUps) {
    writeServerZip(rowOf(kMachineRainforest));
    auto* f = open<BonusHunterScene>(rowOf(kMachineRainforest));
    ASSERT_NE(f, nullptr);
    const double interval = harness.director()->getAnimationInterval();
    BonusHunterScene::payoutSoundStep = 0;
    engine::AudioEngine::getInstance()->reset();
    // Four steps: the sound on the counter's 0 and 3.
    f->countWinFrom(0, 400, 4 * interval);
    harness.step(8);
    EXPECT_EQ(BonusHunterScene::payoutSoundStep, 4);
    EXPECT_EQ(played("sound/payout-money01.mp3"), 2);
    // Four more: only on 6 (a counter that restarted would play twice again).
    f->countWinFrom(400, 800, 4 * interval);
    harness.step(8);
    EXPECT_EQ(BonusHunterScene::payoutSoundStep, 8);
    EXPECT_EQ(played("sound/payout-money01.mp3"), 3);
    EXPECT_EQ(played("sound/payout-money.mp3"), 0);
    EXPECT_EQ(f->winLabel->getString(), "800");
}

// ---- the rigs ------------------------------------------------------------------------------------------------

TEST_F(RevealSceneTest, TheRigsPaySevenPrizesThenTheSignAndNeverChooseAShortGame) {
    for (int kind : {kMachinePirates, kMachineGepetto}) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        engine::AudioEngine::getInstance()->reset();
        writeServerZip(rowOf(kind));
        record.bonusGameWin = 7000;
        // A first attempt that passes T on its second prize (result 2) is never chosen; seven prizes
        // of 500 that stay below T (result 8) are.
        script({{5, 5}, {1, 1, 1, 1, 1, 1, 1}});
        auto* r = open<BonusHiddenCaveScene>(rowOf(kind));
        ASSERT_NE(r, nullptr);
        const PrizeLadder ladder{0, 500, 1500, 2000, 3500, 5500, 9000};
        EXPECT_EQ(r->prizeLadder, ladder);
        EXPECT_EQ(r->composedPrizes(), std::vector<double>(7, 500));
        EXPECT_EQ(r->frogPick(), 8);
        EXPECT_EQ(r->pickCount, 8);
        ASSERT_TRUE(playThrough());
        EXPECT_DOUBLE_EQ(r->displayedWin, 3500);
        EXPECT_DOUBLE_EQ(record.bonusGameWin, 3500);
        // Every ring was shot once and showed its prize or the sign; the scene let its rings go.
        const std::string sign = kind == kMachinePirates ? "bgame6_endofchapter" : "bg_eoc.png";
        int shown = 0, signs = 0;
        for (const engine::Sprite* prize : r->prizeSprites) {
            shown += prize != nullptr;
            signs += prize && prize->getSpriteFrameName() == sign;
        }
        EXPECT_EQ(shown, 8);
        EXPECT_EQ(signs, 1);
        EXPECT_TRUE(r->rigItems.empty());
    }
}

TEST_F(RevealSceneTest, TheRigsTimelineFromTapToPrizeAndBack) {
    const struct {
        int kind;
        double prize, again;
    } cases[] = {{kMachinePirates, 1.41, 1.81}, {kMachineGepetto, 1.31, 1.71}};
    for (const auto& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        writeServerZip(rowOf(c.kind));
        script({{1, 1, 1, 1, 1, 1, 1}});
        auto* r = open<BonusHiddenCaveScene>(rowOf(c.kind));
        ASSERT_NE(r, nullptr);
        const double live = stepUntil([&] { return nextBonusTap() != nullptr; });
        EXPECT_NEAR(live, 3.1, 2.5 / 60);
        engine::MenuItem* ring = nextBonusTap();
        const int k = r->ringIndexOf(ring);
        ASSERT_TRUE(tapMenuItem(ring));
        EXPECT_EQ(nextBonusTap(), nullptr);
        auto* sling = dynamic_cast<BonusPinnochioScene*>(r);
        const double prize = stepUntil([&] { return r->prizeSprites[k] != nullptr; });
        EXPECT_NEAR(prize, c.prize, 2.5 / 60);
        // The slingshot is back at rest before the prize shows.
        if (sling) expectNear(sling->slingshotSprite->getPosition(), sling->slingshotRestPoint, "slingshot");
        const double again = stepUntil([&] { return nextBonusTap() != nullptr; });
        EXPECT_NEAR(prize + again, c.again, 2.5 / 60);
        EXPECT_FALSE(ring->isEnabled());
        harness.runScene(base = engine::Scene::create());
    }
}

// Each scene computes its prize points from the table with its own window's stretch, so a scene on
// another window size than the first one of the run puts its prizes in the right places.
TEST_F(RevealSceneTest, TheCavesPrizePointsFollowEachScenesWindow) {
    writeServerZip(rowOf(kMachinePirates));
    for (const engine::Size window : {engine::Size(960, 640), engine::Size(1136, 768), engine::Size(960, 640)}) {
        SCOPED_TRACE(std::to_string(window.width) + " x " + std::to_string(window.height));
        winSize = window;
        auto* r = open<BonusHiddenCaveScene>(rowOf(kMachinePirates));
        ASSERT_NE(r, nullptr);
        const float sx = window.width / 1136, sy = window.height / 768;
        for (int k = 0; k < BonusHiddenCaveScene::kRigCount; ++k) {
            const auto& o = BonusHiddenCaveScene::prizeOffsetTable[k];
            expectNear(r->prizePoints[k], engine::Vec2(window.width / 2 + sx * o.x, window.height / 2 + sy * o.y),
                       "prize point " + std::to_string(k));
            const auto& t = BonusHiddenCaveScene::rigLayoutTable[k];
            expectNear(r->rigItems[k]->getPosition(), engine::Vec2(sx * (t.x + 59), sy * (t.y + 72)),
                       "ring " + std::to_string(k));
        }
        harness.runScene(base = engine::Scene::create());
    }
    winSize = engine::Size(960, 640);
}

TEST_F(RevealSceneTest, TheSlingshotsRingsItemsAndPrizesStandOnTheBackgroundsPoints) {
    writeServerZip(rowOf(kMachineGepetto));
    script({{1, 1, 1, 1, 1, 1, 1}});
    auto* p = open<BonusPinnochioScene>(rowOf(kMachineGepetto));
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->backgroundSprite, nullptr);
    EXPECT_NEAR(p->sceneScale, 960.0f / 1136, 1e-5);
    EXPECT_EQ(p->rigItems[0]->getParent()->getParent(), p->backgroundSprite);
    expectNear(p->rigItems[0]->getPosition(), engine::Vec2(117, 277), "ring 0");
    expectNear(p->rigItems[7]->getPosition(), engine::Vec2(1060, 220), "ring 7");
    ASSERT_NE(p->itemThreeSprite, nullptr);
    expectNear(p->itemThreeSprite->getPosition(), engine::Vec2(418, 469), "item three");

    ASSERT_GE(stepUntil([] { return nextBonusTap() != nullptr; }), 0);
    // Ring 7 first: its prize at its ring's point, its item at (1060, 198); item three stays.
    ASSERT_TRUE(tapMenuItem(p->rigItems[7]));
    ASSERT_GE(stepUntil([&] { return nextBonusTap() != nullptr; }), 0);
    ASSERT_NE(p->prizeSprites[7], nullptr);
    EXPECT_EQ(p->prizeSprites[7]->getParent(), p->backgroundSprite);
    expectNear(p->prizeSprites[7]->getPosition(), engine::Vec2(1060, 220), "prize 7");
    ASSERT_NE(p->itemSprites[7], nullptr);
    expectNear(p->itemSprites[7]->getPosition(), engine::Vec2(1060, 198), "item 7");
    EXPECT_TRUE(p->itemThreeSprite->isVisible());
    // Ring 2 hides "bg_item_3_normal.png" and shows the third item at (418, 469).
    ASSERT_TRUE(tapMenuItem(p->rigItems[2]));
    ASSERT_GE(stepUntil([&] { return nextBonusTap() != nullptr; }), 0);
    EXPECT_FALSE(p->itemThreeSprite->isVisible());
    ASSERT_NE(p->itemSprites[2], nullptr);
    EXPECT_EQ(p->itemSprites[2]->getSpriteFrameName(), "bg_item_3.png");
    expectNear(p->itemSprites[2]->getPosition(), engine::Vec2(418, 469), "item 2");
    EXPECT_DOUBLE_EQ(p->displayedWin, 2 * p->prizeLadder[1]);
}

}  // namespace
