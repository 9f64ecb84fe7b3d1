/*
 * Steps the director's scheduler through whole frames of 1/60 s and checks which callbacks ran, in
 * what order and on which frame. Callbacks are bound to plain addresses or to nodes, and they
 * record into locals of the test by reference. The tests therefore let no callback run after its
 * locals have gone out of scope. The first tests use the scheduler directly with keys and
 * priorities. The last two go through Node, where being in the running scene decides whether
 * callbacks run and cleanup removes them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"

using namespace engine;

namespace {

class SchedulerTest : public ::testing::Test {
protected:
    // Declared before the scheduler pointer because members are initialised in order: the harness
    // is up before the director is asked for its scheduler.
    TestHarness h;
    Scheduler* s = Director::getInstance()->getScheduler();
    int target1 = 0, target2 = 0, target3 = 0;  // addresses used as plain targets
};

// Timer "a" is scheduled first yet runs after the four updates. Among updates the lower priority
// number runs first, and the two with priority 0 keep the order in which they were scheduled.
TEST_F(SchedulerTest, UpdatesRunByPriorityThenKeyedCallbacksInSchedulingOrder) {
    std::vector<std::string> order;
    s->schedule([&](float) { order.push_back("timer-a"); }, &target1, 0, false, "a");
    s->scheduleUpdate([&](float) { order.push_back("update+5"); }, &target1, 5, false);
    s->scheduleUpdate([&](float) { order.push_back("update-5"); }, &target2, -5, false);
    s->scheduleUpdate([&](float) { order.push_back("update0-first"); }, &target3, 0, false);
    int target4 = 0;
    s->scheduleUpdate([&](float) { order.push_back("update0-second"); }, &target4, 0, false);
    s->schedule([&](float) { order.push_back("timer-b"); }, &target2, 0, false, "b");
    h.step(1);
    EXPECT_EQ(order, (std::vector<std::string>{"update-5", "update0-first", "update0-second", "update+5", "timer-a",
                                               "timer-b"}));
}

// At 60 frames a second 0.5 s is 30 frames, 0.1 s is 6 and 0.75 s is 45. The repeat count is the
// number of runs after the first, so repeat 2 gives three.
TEST_F(SchedulerTest, IntervalRepeatAndDelayFireAtTheirFrames) {
    struct Case {
        float interval;
        unsigned repeat;
        float delay;
        std::vector<int> frames;  // frames (1-based) at which the callback runs within 60 frames
    };
    const Case cases[] = {
        {0.5f, Scheduler::kRepeatForever, 0, {30, 60}},
        {0.25f, 1, 0, {15, 30}},                // repeat 1: two runs
        {0.1f, 2, 0.5f, {30, 36, 42}},           // first after the delay, then every interval
        {0.0f, 2, 0, {1, 2, 3}},                 // every frame, three runs
        {0.0f, 0, 0.75f, {45}},                  // once, after the delay
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "interval " << c.interval << " repeat " << c.repeat << " delay " << c.delay);
        std::vector<int> frames;
        int frame = 0;
        // The lambda reads the loop counter by reference, so each entry is the number of the frame
        // being stepped at that moment.
        s->schedule([&](float) { frames.push_back(frame); }, &target1, c.interval, c.repeat, c.delay, false, "k");
        for (frame = 1; frame <= 60; ++frame) h.step(1);
        EXPECT_EQ(frames, c.frames);
        // A timer with a finite repeat count removes itself after its last run; the endless one
        // must still be there, so it is left out of this check.
        EXPECT_FALSE(c.repeat != Scheduler::kRepeatForever && s->isScheduled("k", &target1));
        // Ends the endless case. Its lambda refers to locals of this pass of the loop, and the
        // next case uses the same key.
        s->unschedule("k", &target1);
    }
}

TEST_F(SchedulerTest, ScheduleOnceReplacesAPendingOneOfTheSameKey) {
    std::vector<std::string> fired;
    s->scheduleOnce([&](float) { fired.push_back("first"); }, &target1, 1.0f, false, "once");
    h.stepSeconds(0.5);
    // Scheduled again at 0.5 s, so the new due time is 1.5 s. Nothing has run at 1.25 s, and the
    // second callback has run by 1.55 s.
    s->scheduleOnce([&](float) { fired.push_back("second"); }, &target1, 1.0f, false, "once");
    h.stepSeconds(0.75);
    EXPECT_TRUE(fired.empty());  // 1.25 s in: the first would have run
    h.stepSeconds(0.3);
    EXPECT_EQ(fired, std::vector<std::string>{"second"});
    EXPECT_FALSE(s->isScheduled("once", &target1));
    h.stepSeconds(2);
    EXPECT_EQ(fired.size(), 1u);
    // Other keys of the same target are separate.
    int a = 0, b = 0;
    s->scheduleOnce([&](float) { ++a; }, &target1, 0, false, "x");
    s->scheduleOnce([&](float) { ++b; }, &target1, 0, false, "y");
    h.step(2);
    EXPECT_EQ(a + b, 2);
}

TEST_F(SchedulerTest, CallbacksMayUnscheduleThemselvesOthersOrScheduleNewOnes) {
    int a = 0, b = 0, c = 0, added = 0;
    s->schedule(
        [&](float) {
            ++a;
            s->unschedule("a", &target1);
            s->unschedule("b", &target2);
            s->schedule([&](float) { ++added; }, &target3, 0, false, "added");
        },
        &target1, 0, false, "a");
    s->schedule([&](float) { ++b; }, &target2, 0, false, "b");
    // Updates run before keyed callbacks, so within the first frame this one goes first, then "a",
    // which removes "b" before its turn.
    s->scheduleUpdate(
        [&](float) {
            ++c;
            s->unscheduleUpdate(&target3);
        },
        &target3, 0, false);
    h.step(1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);      // unscheduled before its turn
    EXPECT_EQ(c, 1);
    EXPECT_EQ(added, 0);  // scheduled during the tick: runs from the next one
    h.step(3);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(added, 3);
    // A once-callback may schedule its own key again.
    int again = 0;
    // Kept in a named std::function so that the lambda can pass itself on. Runs 1 and 2 schedule
    // the next one and run 3 does not, so five frames give exactly three runs.
    std::function<void(float)> rearm = [&](float) {
        if (++again < 3) s->scheduleOnce(rearm, &target2, 0, false, "rearm");
    };
    s->scheduleOnce(rearm, &target2, 0, false, "rearm");
    h.step(5);
    EXPECT_EQ(again, 3);
}

// Paused frames are not made up later: after the resume, 30 frames at double speed give 30 ticks
// and 30 x 2/60 = 1 s in total.
TEST_F(SchedulerTest, PausedTargetsAndTimeScale) {
    int ticks = 0;
    float seen = 0;
    s->schedule(
        [&](float dt) {
            ++ticks;
            seen += dt;
        },
        &target1, 0, false, "t");
    s->pauseTarget(&target1);
    h.step(10);
    EXPECT_EQ(ticks, 0);
    s->resumeTarget(&target1);
    s->setTimeScale(2.0f);
    h.step(30);
    EXPECT_EQ(ticks, 30);
    EXPECT_NEAR(seen, 1.0f, 1e-4);  // 30 frames of 1/60 at double speed
    s->setTimeScale(1.0f);
    int fired = 0;
    s->scheduleOnce([&](float) { ++fired; }, &target2, 1.0f, false, "once");
    // Changed after the callback was scheduled, yet it counts: 1.5 s at half speed is only 0.75 s
    // of the 1 s delay, and 2.1 s is 1.05 s.
    s->setTimeScale(0.5f);
    h.stepSeconds(1.5);
    EXPECT_EQ(fired, 0);
    h.stepSeconds(0.6);
    EXPECT_EQ(fired, 1);
}

// Counts the two kinds of node callback separately: the per-frame update and a member function
// scheduled as a selector.
class Ticker : public Node {
public:
    ENGINE_CREATE_FUNC(Ticker)
    int updates = 0, selectorCalls = 0;
    void update(float) override { ++updates; }
    void tick(float) { ++selectorCalls; }
};

TEST_F(SchedulerTest, NodeCallbacksWaitForTheNodeToRunAndStopOnCleanup) {
    auto* scene = Scene::create();
    h.runScene(scene);
    auto* node = Ticker::create();
    node->retain();  // held by the test while outside the scene
    node->scheduleUpdate();
    node->schedule(&Ticker::tick, 0.0f);
    h.step(3);
    EXPECT_EQ(node->updates, 0);  // not in the scene yet
    scene->addChild(node);
    h.step(3);
    EXPECT_EQ(node->updates, 3);
    EXPECT_EQ(node->selectorCalls, 3);
    EXPECT_TRUE(node->isScheduled(&Ticker::tick));
    node->unschedule(&Ticker::tick);
    EXPECT_FALSE(node->isScheduled(&Ticker::tick));
    // The update is still scheduled when the selector is gone, so this frame brings updates to 4,
    // the count expected below while the node is out of the scene.
    h.step(1);
    EXPECT_EQ(node->selectorCalls, 3);
    node->removeFromParentAndCleanup(false);  // paused, not cleaned
    h.step(2);
    EXPECT_EQ(node->updates, 4);
    scene->addChild(node);
    h.step(1);
    EXPECT_EQ(node->updates, 5);
    node->removeFromParent();  // cleaned: the update is gone for good
    scene->addChild(node);
    h.step(2);
    EXPECT_EQ(node->updates, 5);
    // Balances the retain above.
    node->release();
}

TEST_F(SchedulerTest, ANodeRemovingItselfFromItsCallbackStaysValidUntilItReturns) {
    auto* scene = Scene::create();
    h.runScene(scene);
    // Counted once the scene is running, so only the two nodes made below can change the number,
    // and both must be freed by the end.
    long before = Ref::liveCount();
    auto* node = Node::create();
    scene->addChild(node);
    auto* sibling = Node::create();
    scene->addChild(sibling);
    int siblingTicks = 0;
    bool ran = false;
    // The pointers are captured by value. Reading the parent and the tag after the removal shows
    // that the node outlives its own callback even though the scene has let go of it.
    node->schedule(
        [&, node, sibling](float) {
            node->removeFromParent();      // drops the last reference held by the scene
            sibling->removeFromParent();   // and the sibling, whose callback comes later
            ran = node->getParent() == nullptr && node->getTag() == Node::INVALID_TAG;
        },
        "self");
    sibling->schedule([&](float) { ++siblingTicks; }, "sib");
    h.step(2);
    EXPECT_TRUE(ran);
    EXPECT_EQ(siblingTicks, 0);
    EXPECT_EQ(Ref::liveCount(), before);
}

}  // namespace
