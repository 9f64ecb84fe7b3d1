// The oyster scene live, with the local server's zip of the pearl reef: feeding seahorses to the
// oysters by drags, the oysters' and the seahorses' states, the seahorses' tilt and scale, the
// game played through its eight prizes, and the class-wide input lock.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "BonusTestSupport.h"
#include "bonus/BonusOceanReefScene.h"
#include "engine/Animation.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"

using namespace bonustest;

namespace {

constexpr int kPearlReefRow = 8;

using Reef = BonusOceanReefScene;

class BonusOceanReefSceneTest : public BonusSceneTest {
protected:
    bool stepUntil(const std::function<bool()>& done, double seconds) {
        const double start = harness.director()->getTotalTime();
        while (!done()) {
            if (harness.director()->getTotalTime() - start > seconds) return false;
            harness.step();
        }
        return true;
    }
    void stepFor(double seconds) {
        const double start = harness.director()->getTotalTime();
        while (harness.director()->getTotalTime() - start < seconds) harness.step();
    }

    // The reef composed from T with the draws, once its curtains are open; null on failure.
    Reef* openReef(double target, const std::vector<std::vector<int>>& attempts) {
        record.bonusGameWin = target;
        script(attempts);
        writeServerZip(kPearlReefRow);
        Reef* reef = open<Reef>(kPearlReefRow);
        if (!reef || !stepUntil([reef] { return reef->phase == BonusSceneFrame::kPhaseWaiting; }, 5)) return nullptr;
        return reef;
    }

    static engine::Vec2 seahorseAt(Reef* reef, int j) {
        engine::Node* block = reef->orbitMover->getParticleNodeIndex(j);
        return reef->orbitMover->convertToWorldSpace(block->getPosition());
    }
    // A point in oyster i's lower three quarters (the hover box).
    static engine::Vec2 oysterAt(Reef* reef, int i) {
        const BGOyster* oyster = reef->oysters[i];
        const float h = std::fabs(oyster->getBoundingBox().size.height);
        return reef->convertToWorldSpace(oyster->getPosition() - engine::Vec2(0, 0.1f * h));
    }
    // The first swimming seahorse inside the window whose centre picks it up, or -1.
    static int swimmingSeahorse(Reef* reef) {
        for (int j = 0; j < reef->orbitMover->count; ++j) {
            const engine::Vec2 p = seahorseAt(reef, j);
            if (reef->seahorseState(j) != Reef::kSwimming || p.x < 20 || p.y < 20 || p.x > winSize.width - 20 ||
                p.y > winSize.height - 20)
                continue;
            if (reef->oysterAt(reef->convertToNodeSpace(p)) >= 0) continue;
            return j;
        }
        return -1;
    }
    // Steps until a seahorse swims in the window; its index, or -1.
    int waitForSeahorse(Reef* reef) {
        int j = -1;
        stepUntil([&] { return (j = swimmingSeahorse(reef)) >= 0; }, 10);
        return j;
    }
    // Touch down on seahorse j, `moves` moves to oyster i, touch up there, all in one frame.
    void drag(Reef* reef, int j, int i, int moves = 2) {
        harness.touchDown(seahorseAt(reef, j));
        for (int k = 0; k < moves; ++k) harness.touchMove(oysterAt(reef, i));
        harness.touchUp(oysterAt(reef, i));
    }
    // Waits for the payout of the last feeding to end.
    bool waitForPayout(Reef* reef) {
        return stepUntil([reef] { return !Reef::inputLocked || reef->phase == BonusSceneFrame::kPhaseFrog; }, 5);
    }

    static std::string frameOf(BGOyster* oyster) {
        engine::SpriteFrame* frame = oyster->sprite ? oyster->sprite->getSpriteFrame() : nullptr;
        return frame ? frame->getName() : "";
    }
};

TEST_F(BonusOceanReefSceneTest, FeedingsPayThePrizesInOrderUntilTheFrogOrTheEighthPayout) {
    // T = 8000: unit 1000, ladder 250, 500, 1500, 2000, 3500, 5500, 9000.
    struct Case {
        const char* what;
        std::vector<std::vector<int>> attempts;
        std::vector<double> prizes;
        bool frog;
    };
    const Case cases[] = {
        // Eight prizes below T: the frog would be the ninth feeding, but there is no ninth seahorse.
        {"eight prizes", {{1}}, std::vector<double>(8, 500), false},
        {"the third prize passes T", {{4}}, {3500, 3500, 3500}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::AudioEngine::getInstance()->reset();
        Reef* reef = openReef(8000, c.attempts);
        ASSERT_TRUE(reef);
        EXPECT_FALSE(Reef::inputLocked);
        EXPECT_DOUBLE_EQ(reef->prizeLadder[0], 250);
        double total = 0;
        for (double p : c.prizes) total += p;
        EXPECT_DOUBLE_EQ(record.bonusGameWin, total);
        ASSERT_EQ(reef->orbitMover->count, Reef::kSeahorses);

        const int feedings = static_cast<int>(c.prizes.size()) + (c.frog ? 1 : 0);
        std::vector<double> paid;
        for (int feeding = 0; feeding < feedings; ++feeding) {
            SCOPED_TRACE("feeding " + std::to_string(feeding + 1));
            const int j = waitForSeahorse(reef);
            ASSERT_GE(j, 0);
            const double before = reef->displayedWin;
            drag(reef, j, feeding % Reef::kOysters);
            ASSERT_EQ(reef->seahorseState(j), Reef::kBeingEaten);
            ASSERT_TRUE(Reef::inputLocked);
            if (feeding + 1 == feedings) {
                // The last feeding: the scene ends with its payout (or its frog), touches locked.
                ASSERT_TRUE(stepUntil([reef] { return reef->phase == BonusSceneFrame::kPhaseFrog; }, 4));
                EXPECT_TRUE(Reef::inputLocked);
                if (!c.frog) paid.push_back(reef->displayedWin - before);
                break;
            }
            ASSERT_TRUE(waitForPayout(reef));
            EXPECT_EQ(reef->seahorseState(j), Reef::kEaten);
            paid.push_back(reef->displayedWin - before);
            // Every block still names the reef's kind for the mover, whatever its seahorse's state.
            for (int k = 0; k < reef->orbitMover->count; ++k) {
                engine::Node* block = reef->orbitMover->getParticleNodeIndex(k);
                ASSERT_TRUE(block && block->getUserData());
                EXPECT_EQ(*static_cast<const int*>(block->getUserData()), kOrbitOwnerOceanReef);
            }
        }
        EXPECT_EQ(paid, c.prizes);
        EXPECT_EQ(played("sound/bgame7_eat.mp3"), feedings);
        EXPECT_EQ(played("sound/bgame7_clame_burp.mp3"), c.frog ? 1 : 0);
        ASSERT_TRUE(stepUntil([this] { return harness.runningScene() == base && !harness.director()->getNextScene(); }, 10));
        EXPECT_DOUBLE_EQ(record.bonusGameWin, total);
        EXPECT_DOUBLE_EQ(reef->displayedWin, total);
        opened.reset();
    }
}

TEST_F(BonusOceanReefSceneTest, OnlyAnOpenOysterTakesASeahorseAndItFeedsAgainOnceClosed) {
    Reef* reef = openReef(8000, {{2}});
    ASSERT_TRUE(reef);
    BGOyster* first = reef->oysters[0];

    // Dropped over an oyster the finger never hovered over: the oyster stays closed and the
    // seahorse swims back.
    int j = waitForSeahorse(reef);
    ASSERT_GE(j, 0);
    drag(reef, j, 0, 0);
    EXPECT_EQ(first->state, kOysterIdle);
    EXPECT_EQ(reef->seahorseState(j), Reef::kReturning);
    EXPECT_EQ(reef->pickIndex, 0);
    EXPECT_FALSE(Reef::inputLocked);
    EXPECT_EQ(played("sound/bgame7-takehorze.mp3"), 1);
    EXPECT_EQ(played("sound/bgame7_letgohorze.mp3"), 1);
    // It takes its place in the swarm again.
    ASSERT_TRUE(stepUntil([&] { return reef->seahorseState(j) == Reef::kSwimming; }, 5));
    // A touch called off over an oyster lets the seahorse go as well.
    j = waitForSeahorse(reef);
    ASSERT_GE(j, 0);
    harness.touchDown(seahorseAt(reef, j));
    harness.touchMove(oysterAt(reef, 0));
    EXPECT_EQ(first->state, kOysterOpen);
    harness.touchCancel();
    EXPECT_EQ(reef->seahorseState(j), Reef::kReturning);
    EXPECT_EQ(first->state, kOysterIdle);
    EXPECT_EQ(reef->pickIndex, 0);
    ASSERT_TRUE(stepUntil([&] { return reef->seahorseState(j) == Reef::kSwimming; }, 5));

    // Hovered, the oyster opens; dropped there, it eats.
    j = waitForSeahorse(reef);
    ASSERT_GE(j, 0);
    harness.touchDown(seahorseAt(reef, j));
    EXPECT_EQ(reef->seahorseState(j), Reef::kHeld);
    harness.touchMove(oysterAt(reef, 0));
    EXPECT_EQ(first->state, kOysterOpen);
    EXPECT_EQ(reef->oysters[1]->state, kOysterIdle);
    harness.touchUp(oysterAt(reef, 0));
    EXPECT_EQ(first->state, kOysterEat);
    EXPECT_EQ(reef->pickIndex, 1);
    EXPECT_EQ(reef->seahorseState(j), Reef::kBeingEaten);

    // While it eats (the lock lifted here, as no payout would), it neither opens nor takes one.
    stepFor(0.3);
    Reef::inputLocked = false;
    const int other = waitForSeahorse(reef);
    ASSERT_GE(other, 0);
    ASSERT_NE(other, j);
    drag(reef, other, 0);
    EXPECT_EQ(first->state, kOysterEat);
    EXPECT_EQ(reef->pickIndex, 1);
    EXPECT_EQ(reef->seahorseState(other), Reef::kReturning);

    // Paid, the oyster closes; then it takes the next seahorse.
    ASSERT_TRUE(stepUntil([&] { return first->state == kOysterIdle; }, 5));
    EXPECT_DOUBLE_EQ(reef->displayedWin, 1500);
    EXPECT_FALSE(Reef::inputLocked);
    j = waitForSeahorse(reef);
    ASSERT_GE(j, 0);
    drag(reef, j, 0);
    EXPECT_EQ(first->state, kOysterEat);
    EXPECT_EQ(reef->pickIndex, 2);
}

TEST_F(BonusOceanReefSceneTest, TouchesOnOpenWaterOrWhileLockedMoveNothing) {
    Reef* reef = openReef(8000, {{1}});
    ASSERT_TRUE(reef);
    ASSERT_GE(waitForSeahorse(reef), 0);
    reef->orbitMover->stopAnimation();
    std::vector<int> states;
    for (int k = 0; k < reef->orbitMover->count; ++k) states.push_back(reef->seahorseState(k));

    // A point no seahorse covers.
    engine::Vec2 water;
    bool found = false;
    for (float x = 20; x < winSize.width && !found; x += 20)
        for (float y = 20; y < winSize.height && !found; y += 20) {
            bool covered = false;
            for (int k = 0; k < reef->orbitMover->count && !covered; ++k) {
                engine::Node* block = reef->orbitMover->getParticleNodeIndex(k);
                const engine::Vec2 c = seahorseAt(reef, k);
                const engine::Size b = block->getBoundingBox().size;
                covered = std::fabs(x - c.x) < std::fabs(b.width) && std::fabs(y - c.y) < std::fabs(b.height);
            }
            if (!covered) {
                water = engine::Vec2(x, y);
                found = true;
            }
        }
    ASSERT_TRUE(found);
    std::vector<engine::Vec2> positions;
    for (int k = 0; k < reef->orbitMover->count; ++k) positions.push_back(seahorseAt(reef, k));
    harness.touchDown(water);
    harness.touchMove(oysterAt(reef, 1));
    harness.touchMove(oysterAt(reef, 1));
    harness.touchUp(oysterAt(reef, 1));
    for (int k = 0; k < reef->orbitMover->count; ++k) {
        EXPECT_EQ(reef->seahorseState(k), states[k]);
        EXPECT_EQ(seahorseAt(reef, k), positions[k]);
    }
    EXPECT_EQ(reef->oysters[1]->state, kOysterIdle);
    EXPECT_EQ(played("sound/bgame7-takehorze.mp3"), 0);

    // An eaten seahorse, hidden in its oyster's place, cannot be taken and fed again.
    const int eaten = swimmingSeahorse(reef);
    ASSERT_GE(eaten, 0);
    reef->seahorseStates[eaten] = Reef::kEaten;
    drag(reef, eaten, 1);
    EXPECT_EQ(reef->seahorseState(eaten), Reef::kEaten);
    EXPECT_EQ(reef->pickIndex, 0);
    reef->seahorseStates[eaten] = Reef::kSwimming;

    // While locked, a touch on a seahorse takes nothing.
    const int j = swimmingSeahorse(reef);
    ASSERT_GE(j, 0);
    Reef::inputLocked = true;
    drag(reef, j, 1);
    EXPECT_EQ(reef->seahorseState(j), Reef::kSwimming);
    EXPECT_EQ(reef->oysters[1]->state, kOysterIdle);
    EXPECT_EQ(reef->pickIndex, 0);
    Reef::inputLocked = false;
}

TEST_F(BonusOceanReefSceneTest, SeahorsesFollowTheirParticlesTiltLeftwardsAndComeBackOffScreen) {
    Reef* reef = openReef(8000, {{1}});
    ASSERT_TRUE(reef);
    reef->orbitMover->stopAnimation();
    engine::Node* block = reef->orbitMover->getParticleNodeIndex(0);
    engine::Sprite* seahorse = reef->seahorseSprite(0);
    ASSERT_TRUE(block && seahorse);

    // Swimming leftwards: tilt -33 y, scale |y / 3.22| + 0.95, unmirrored.
    reef->seahorseStates[0] = Reef::kSwimming;
    _particle p;
    p.y = -0.5;
    p.screenX = 300;
    p.lastScreenX = 310;
    p.screenY = 200;
    reef->particleUserData(&p, block);
    EXPECT_EQ(block->getPosition(), engine::Vec2(300, 200));
    EXPECT_FLOAT_EQ(seahorse->getRotation(), 16.5f);
    const float f = static_cast<float>(0.5 / 3.22 + 0.95);
    EXPECT_FLOAT_EQ(block->getScaleY(), f);
    EXPECT_FLOAT_EQ(block->getScaleX(), f);
    // Rightwards: the tilt stays, the seahorse is mirrored.
    p.y = 1.0;
    p.lastScreenX = 290;
    reef->particleUserData(&p, block);
    EXPECT_FLOAT_EQ(seahorse->getRotation(), 16.5f);
    EXPECT_FLOAT_EQ(block->getScaleX(), -static_cast<float>(1.0 / 3.22 + 0.95));

    // Held or being eaten: the particle moves it no more.
    for (int state : {Reef::kHeld, Reef::kBeingEaten}) {
        reef->seahorseStates[0] = state;
        p.screenX = 500;
        reef->particleUserData(&p, block);
        EXPECT_EQ(block->getPosition(), engine::Vec2(300, 200));
    }

    // Returning: a quarter of the way each frame, in place once within half its width.
    reef->seahorseStates[0] = Reef::kReturning;
    block->setPosition(100, 200);
    p.screenX = 500;
    reef->particleUserData(&p, block);
    EXPECT_EQ(block->getPosition(), engine::Vec2(200, 200));
    EXPECT_EQ(reef->seahorseState(0), Reef::kReturning);
    block->setPosition(p.screenX - 0.4f * block->getContentSize().width, 200);
    reef->particleUserData(&p, block);
    EXPECT_EQ(reef->seahorseState(0), Reef::kSwimming);
    EXPECT_EQ(block->getPosition(), engine::Vec2(500, 200));

    // Eaten: hidden in its oyster until its particle passes the right edge (plus half its height)
    // or drops below m - w/2, m the orbit box's overhang.
    const float m = (reef->orbitArea.width - winSize.width) / 2;
    const engine::Size b = seahorse->getBoundingBox().size;
    struct Case {
        float x, y;
        bool back;
    };
    const Case cases[] = {
        {reef->orbitArea.width - m + b.height / 2 - 1, 300, false},
        {reef->orbitArea.width - m + b.height / 2 + 1, 300, true},
        {400, m - b.width / 2 + 1, false},
        {400, m - b.width / 2 - 1, true},
    };
    for (const Case& c : cases) {
        reef->seahorseStates[0] = Reef::kEaten;
        seahorse->setOpacity(0);
        block->setPosition(-1, -1);
        p.screenX = c.x;
        p.screenY = c.y;
        reef->particleUserData(&p, block);
        EXPECT_EQ(reef->seahorseState(0), c.back ? Reef::kSwimming : Reef::kEaten) << c.x << ", " << c.y;
        EXPECT_EQ(seahorse->getOpacity(), c.back ? 255 : 0);
        EXPECT_EQ(block->getPosition(), c.back ? engine::Vec2(c.x, c.y) : engine::Vec2(-1, -1));
    }
}

TEST_F(BonusOceanReefSceneTest, OystersAnimateTheirStatesAndANewReefStartsUnlocked) {
    // An earlier reef left the lock set (its frog keeps it).
    Reef::inputLocked = true;
    Reef* reef = openReef(8000, {{1}});
    ASSERT_TRUE(reef);
    EXPECT_FALSE(Reef::inputLocked);

    BGOyster* oyster = reef->oysters[1];
    EXPECT_EQ(oyster->framePattern, "bgame_oyster_2_%d");
    EXPECT_EQ(frameOf(oyster), "bgame_oyster_2_1");
    struct Step {
        _BGOysterState to;
        const char* lastFrame;
    };
    const Step steps[] = {
        {kOysterOpen, "bgame_oyster_2_4"},  {kOysterIdle, "bgame_oyster_2_1"},  {kOysterOpen, "bgame_oyster_2_4"},
        {kOysterEat, "bgame_oyster_2_24"}, {kOysterIdle, "bgame_oyster_2_19"},
    };
    for (const Step& s : steps) {
        oyster->setState(s.to);
        EXPECT_EQ(oyster->state, s.to);
        stepFor(1.1);
        EXPECT_EQ(frameOf(oyster), s.lastFrame);
    }
    EXPECT_EQ(played("sound/bgame7_clam_open.mp3"), 2);
    EXPECT_EQ(played("sound/bgame7_eat.mp3"), 1);
    // The same state again changes nothing.
    oyster->setState(kOysterIdle);
    EXPECT_EQ(played("sound/bgame7_clam_open.mp3"), 2);

    engine::Animation* back = Reef::createOysterAnimation("bgame_oyster_1_%d", 18, 6, 0.2f, true);
    ASSERT_TRUE(back);
    std::vector<std::string> names;
    for (engine::AnimationFrame* frame : back->getFrames()) names.push_back(frame->getSpriteFrame()->getName());
    EXPECT_EQ(names, (std::vector<std::string>{"bgame_oyster_1_24", "bgame_oyster_1_23", "bgame_oyster_1_22",
                                               "bgame_oyster_1_21", "bgame_oyster_1_20", "bgame_oyster_1_19"}));
    EXPECT_NEAR(back->getDelayPerUnit(), 0.2 / 6, 1e-6);
}

}  // namespace
