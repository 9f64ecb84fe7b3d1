/*
 * Runs the engine's actions on nodes in a live scene, with time moved on by hand, and checks the
 * easing curves as plain functions. The fixture makes an empty scene the running one; a test then
 * adds nodes, gives them actions, calls h.step with a number of frames and reads the nodes' state.
 * The expected counts rest on 60 frames a second until a test calls setDt, which then holds for
 * the rest of that test. Nodes have to be in the running scene for their actions to advance.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"

using namespace engine;

namespace {

class ActionTest : public ::testing::Test {
protected:
    void SetUp() override { h.runScene(scene); }
    // The scene keeps the sprite alive, so the returned pointer is good only until the sprite is
    // removed, unless the caller retains it.
    Sprite* addSprite() {
        auto* s = Sprite::create("a.png");
        scene->addChild(s);
        return s;
    }
    TestHarness h;
    // Declared after the harness because members are built in that order, so the harness exists
    // before the first node is created.
    Scene* scene = Scene::create();
};

TEST_F(ActionTest, IntervalActionsReachTheirEndValuesExactlyOnTheLastFrame) {
    struct Case {
        const char* name;
        std::function<void(Sprite*)> setup;
        // A factory and not a ready action: each case runs for 30 frames, and an action that
        // nobody holds is not meant to be kept across frames.
        std::function<FiniteTimeAction*()> make;
        std::function<void(Sprite*)> check;
    };
    auto pos = [](float x, float y) {
        return [x, y](Sprite* s) {
            EXPECT_FLOAT_EQ(s->getPositionX(), x);
            EXPECT_FLOAT_EQ(s->getPositionY(), y);
        };
    };
    auto none = [](Sprite*) {};
    // The By forms add to the start value: MoveBy goes from (1, 1) to (6, -4), BezierBy from (1,
    // 2) to (41, 2), and ScaleBy multiplies 1.5 by 2. TintBy starts at white and stays within a
    // byte, so 255 - 300 ends at 0. RotateTo picks the shorter turn and ends at -90 for 270, while
    // RotateBy keeps whole turns and ends at 460. Curves that overshoot on the way must still land
    // on the end value.
    const std::vector<Case> cases = {
        {"MoveTo", none, [] { return MoveTo::create(0.5f, Vec2(10, 20)); }, pos(10, 20)},
        {"MoveBy", [](Sprite* s) { s->setPosition(1, 1); }, [] { return MoveBy::create(0.5f, Vec2(5, -5)); },
         pos(6, -4)},
        {"JumpBy", none, [] { return JumpBy::create(0.5f, Vec2(30, 0), 50, 2); }, pos(30, 0)},
        {"JumpTo", [](Sprite* s) { s->setPosition(3, 3); }, [] { return JumpTo::create(0.5f, Vec2(7, 8), 10, 3); },
         pos(7, 8)},
        {"BezierBy", [](Sprite* s) { s->setPosition(1, 2); },
         [] { return BezierBy::create(0.5f, BezierConfig{Vec2(40, 0), Vec2(10, 30), Vec2(30, 30)}); }, pos(41, 2)},
        {"BezierTo", [](Sprite* s) { s->setPosition(1, 2); },
         [] { return BezierTo::create(0.5f, BezierConfig{Vec2(40, 0), Vec2(10, 30), Vec2(30, 30)}); }, pos(40, 0)},
        {"ScaleTo", none, [] { return ScaleTo::create(0.5f, 2, 3); },
         [](Sprite* s) {
             EXPECT_FLOAT_EQ(s->getScaleX(), 2);
             EXPECT_FLOAT_EQ(s->getScaleY(), 3);
         }},
        {"ScaleBy", [](Sprite* s) { s->setScale(1.5f); }, [] { return ScaleBy::create(0.5f, 2); },
         [](Sprite* s) { EXPECT_FLOAT_EQ(s->getScale(), 3); }},
        {"RotateTo takes the short way", none, [] { return RotateTo::create(0.5f, 270); },
         [](Sprite* s) { EXPECT_FLOAT_EQ(s->getRotation(), -90); }},
        {"RotateBy", [](Sprite* s) { s->setRotation(10); }, [] { return RotateBy::create(0.5f, 450); },
         [](Sprite* s) { EXPECT_FLOAT_EQ(s->getRotation(), 460); }},
        {"FadeTo", none, [] { return FadeTo::create(0.5f, 100); },
         [](Sprite* s) { EXPECT_EQ(s->getOpacity(), 100); }},
        {"FadeOut", none, [] { return FadeOut::create(0.5f); }, [](Sprite* s) { EXPECT_EQ(s->getOpacity(), 0); }},
        {"FadeIn", [](Sprite* s) { s->setOpacity(0); }, [] { return FadeIn::create(0.5f); },
         [](Sprite* s) { EXPECT_EQ(s->getOpacity(), 255); }},
        {"TintTo", none, [] { return TintTo::create(0.5f, 10, 20, 30); },
         [](Sprite* s) { EXPECT_EQ(s->getColor(), Color3B(10, 20, 30)); }},
        {"TintBy", none, [] { return TintBy::create(0.5f, -55, 0, -300); },
         [](Sprite* s) { EXPECT_EQ(s->getColor(), Color3B(200, 255, 0)); }},
        {"Blink restores visibility", none, [] { return Blink::create(0.5f, 3); },
         [](Sprite* s) { EXPECT_TRUE(s->isVisible()); }},
        {"EaseElasticOut", none, [] { return EaseElasticOut::create(MoveTo::create(0.5f, Vec2(100, 0))); },
         pos(100, 0)},
        {"EaseBackIn", none, [] { return EaseBackIn::create(MoveTo::create(0.5f, Vec2(-50, 5))); }, pos(-50, 5)},
        {"EaseBounceInOut", none, [] { return EaseBounceInOut::create(ScaleTo::create(0.5f, 4)); },
         [](Sprite* s) { EXPECT_FLOAT_EQ(s->getScale(), 4); }},
        {"EaseExponentialOut", none, [] { return EaseExponentialOut::create(MoveBy::create(0.5f, Vec2(0, 9))); },
         pos(0, 9)},
        {"EaseIn rate 3", none, [] { return EaseIn::create(MoveBy::create(0.5f, Vec2(0, 9)), 3.0f); }, pos(0, 9)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite* s = addSprite();
        c.setup(s);
        FiniteTimeAction* a = c.make();
        EXPECT_FLOAT_EQ(a->getDuration(), 0.5f);
        s->runAction(a);
        // 29 frames are about 0.483 s, so the action must still be running; frame 30 reaches 0.5 s
        // and must both set the end value and remove the action.
        h.step(29);
        EXPECT_EQ(s->getNumberOfRunningActions(), 1u);
        h.step(1);
        EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
        c.check(s);
        s->removeFromParent();
    }
}

TEST_F(ActionTest, MoveProgressesWithTheTimeRunAndByMovesAddUp) {
    Sprite* s = addSprite();
    s->runAction(MoveTo::create(1.0f, Vec2(100, 0)));
    // 15 frames are a quarter of the second, hence 25 of the 100 units.
    h.step(15);
    EXPECT_NEAR(s->getPositionX(), 25, 1e-3);
    h.step(15);
    EXPECT_NEAR(s->getPositionX(), 50, 1e-3);

    Sprite* t = addSprite();
    // The three actions change one position at the same time. Each must add its own change to
    // where the node is now; if one wrote a position worked out from its own start, it would wipe
    // out what the others did. The jump comes back to height 0, so the sum is (100, 50).
    t->runAction(MoveBy::create(1.0f, Vec2(100, 0)));
    t->runAction(MoveBy::create(0.5f, Vec2(0, 50)));
    t->runAction(JumpBy::create(1.0f, Vec2(0, 0), 20, 1));
    h.step(60);
    EXPECT_NEAR(t->getPositionX(), 100, 1e-3);
    EXPECT_NEAR(t->getPositionY(), 50, 1e-3);
}

TEST(Ease, CurvesMapEndsToEndsAndHaveTheirShapes) {
    using F = std::function<float(float)>;
    const std::vector<std::pair<const char*, F>> curves = {
        {"in", [](float t) { return ease::in(t, 2); }},
        {"out", [](float t) { return ease::out(t, 2); }},
        {"inOut", [](float t) { return ease::inOut(t, 3); }},
        {"sineIn", ease::sineIn},
        {"sineOut", ease::sineOut},
        {"sineInOut", ease::sineInOut},
        {"expoIn", ease::exponentialIn},
        {"expoOut", ease::exponentialOut},
        {"expoInOut", ease::exponentialInOut},
        {"backIn", ease::backIn},
        {"backOut", ease::backOut},
        {"backInOut", ease::backInOut},
        {"elasticIn", [](float t) { return ease::elasticIn(t, 0.3f); }},
        {"elasticOut", [](float t) { return ease::elasticOut(t, 0.3f); }},
        {"elasticInOut", [](float t) { return ease::elasticInOut(t, 0.45f); }},
        {"bounceIn", ease::bounceIn},
        {"bounceOut", ease::bounceOut},
        {"bounceInOut", ease::bounceInOut},
    };
    // Every curve has to start at 0 and finish at 1, or an eased action would jump at its start or
    // miss its target. The exponential ones need care at 0: the plain formula 2^(10(t - 1)) gives
    // about 0.001 there, outside the tolerance.
    for (const auto& [name, f] : curves) {
        SCOPED_TRACE(name);
        EXPECT_NEAR(f(0), 0, 1e-6);
        EXPECT_FLOAT_EQ(f(1), 1);
    }
    // The rate is an exponent: 0.5 squared is 0.25. The out form takes the root instead, so 0.25
    // gives 0.5.
    EXPECT_FLOAT_EQ(ease::in(0.5f, 2), 0.25f);
    EXPECT_FLOAT_EQ(ease::out(0.25f, 2), 0.5f);
    EXPECT_FLOAT_EQ(ease::inOut(0.5f, 3), 0.5f);
    EXPECT_NEAR(ease::sineInOut(0.5f), 0.5f, 1e-6);
    EXPECT_NEAR(ease::sineOut(0.5f), std::sqrt(0.5f), 1e-6);
    // 2^(10 * (0.5 - 1)) is 2^-5, or 0.03125.
    EXPECT_FLOAT_EQ(ease::exponentialIn(0.5f), 0.03125f);
    EXPECT_LT(ease::backIn(0.3f), 0.0f);   // pulls back first
    EXPECT_GT(ease::backOut(0.7f), 1.0f);  // overshoots
    EXPECT_GT(ease::elasticOut(0.1f, 0.3f), 1.0f);
    EXPECT_FLOAT_EQ(ease::bounceOut(1 / 2.75f), 1.0f);  // first landing
    EXPECT_NEAR(ease::bounceInOut(0.5f), 0.5f, 1e-6);
}

TEST_F(ActionTest, SequencesInsideRepeatsRunTheirStepsAtTheBoundaries) {
    Sprite* s = addSprite();
    int calls = 0;
    std::vector<float> xAtCall;
    // The call takes no time, so each round lasts 0.25 s, or 15 frames. The first call must come
    // on frame 15, not 14, and the fourth on frame 60, when the repeat itself ends.
    auto* seq = Sequence::create(MoveBy::create(0.25f, Vec2(10, 0)), CallFunc::create([&] {
                                     ++calls;
                                     xAtCall.push_back(s->getPositionX());
                                 }),
                                 nullptr);
    auto* rep = Repeat::create(seq, 4);
    EXPECT_FLOAT_EQ(rep->getDuration(), 1.0f);
    s->runAction(rep);
    h.step(14);
    EXPECT_EQ(calls, 0);
    h.step(1);
    EXPECT_EQ(calls, 1);
    h.step(45);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(s->getPositionX(), 40, 1e-3);
    // The move must have reached its end before the call after it runs, so the calls see 10, 20,
    // 30 and 40.
    for (size_t i = 0; i < xAtCall.size(); ++i) EXPECT_NEAR(xAtCall[i], 10.0f * (i + 1), 1e-3);

    // Forever: the time past each end carries into the next run.
    h.setDt(0.1f);
    int ticks = 0;
    Sprite* f = addSprite();
    // Ten steps of 0.1 s make 1 s, enough for four rounds of 0.25 s. If the time left over at each
    // end were dropped, a round would take three steps and only three ticks would fit.
    f->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.25f), CallFunc::create([&] { ++ticks; }))));
    h.step(10);
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(f->getNumberOfRunningActions(), 1u);

    // Nested: a repeat inside a sequence inside a repeat.
    std::string trace;
    Sprite* n = addSprite();
    // Each outer round runs the inner repeat twice and then adds "b", taking 0.2 s. Four steps of
    // 0.1 s cover both rounds, and the fifth is one to spare.
    n->runAction(Repeat::create(
        Sequence::create(Repeat::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { trace += "a"; })), 2),
                         CallFunc::create([&] { trace += "b"; })),
        2));
    h.step(5);
    EXPECT_EQ(trace, "aabaab");
}

TEST_F(ActionTest, CompositeDurationsAndSpeed) {
    // A sequence adds its parts and a spawn takes its longest: 1 + max(0.5, 2) = 3.
    auto* seq = Sequence::create(MoveBy::create(1, Vec2()), Spawn::create(MoveBy::create(0.5f, Vec2()),
                                                                         RotateBy::create(2, 0)));
    EXPECT_FLOAT_EQ(seq->getDuration(), 3.0f);
    EXPECT_FLOAT_EQ(Repeat::create(seq->clone(), 3)->getDuration(), 9.0f);
    // A call without a function is accepted and takes no time.
    EXPECT_FLOAT_EQ(Sequence::create(CallFunc::create(nullptr), nullptr)->getDuration(), 0.0f);

    Sprite* s = addSprite();
    // Speed scales the time passed on to the inner move. 15 frames at double speed count as 0.5 s,
    // giving 30; 30 frames at half speed add 0.25 s, giving 45. Changing the speed keeps the
    // progress already made.
    auto* speed = Speed::create(MoveBy::create(1.0f, Vec2(60, 0)), 2.0f);
    s->runAction(speed);
    h.step(15);
    EXPECT_NEAR(s->getPositionX(), 30, 1e-3);
    speed->setSpeed(0.5f);
    h.step(30);
    EXPECT_NEAR(s->getPositionX(), 45, 1e-3);
    speed->setSpeed(4.0f);
    // 0.25 s at speed 4 counts as a full second where only a quarter is left. The move must stop
    // at 60 and end, not run past it.
    h.step(15);
    EXPECT_NEAR(s->getPositionX(), 60, 1e-3);
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);

    // A spawn ends with its longest action; the shorter ones end on their own time.
    Sprite* p = addSprite();
    p->runAction(Spawn::create(MoveTo::create(0.25f, Vec2(5, 0)), FadeOut::create(0.5f), nullptr));
    h.step(15);
    EXPECT_FLOAT_EQ(p->getPositionX(), 5);
    EXPECT_GT(p->getOpacity(), 0);
    h.step(15);
    EXPECT_EQ(p->getOpacity(), 0);
    EXPECT_EQ(p->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, TagsFindAndStopActions) {
    Sprite* s = addSprite();
    auto* a = s->runAction(MoveBy::create(1, Vec2(1, 0)));
    // The tag is set after the action has started, so lookups must use its current value.
    a->setTag(7);
    auto* b = RotateBy::create(1, 10);
    b->setTag(8);
    s->runAction(b);
    auto* c = FadeTo::create(1, 0);
    c->setTag(8);
    s->runAction(c);
    EXPECT_EQ(s->getNumberOfRunningActions(), 3u);
    EXPECT_EQ(s->getActionByTag(7), a);
    // Two actions share tag 8; the one added first is found.
    EXPECT_EQ(s->getActionByTag(8), b);
    EXPECT_EQ(s->getActionByTag(9), nullptr);
    s->stopActionByTag(8);  // the first one only
    EXPECT_EQ(s->getNumberOfRunningActions(), 2u);
    EXPECT_EQ(s->getActionByTag(8), c);
    s->stopAllActionsByTag(8);
    EXPECT_EQ(s->getNumberOfRunningActions(), 1u);
    s->stopAction(a);
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
    // All actions were stopped before any frame ran, so a whole second later the sprite must still
    // be where it began.
    h.step(60);
    EXPECT_EQ(s->getPositionX(), 0);
}

TEST_F(ActionTest, ActionsMayRemoveTheirNodeOrASiblingMidStep) {
    TextureCache::getInstance()->addImage("a.png");  // cached textures stay
    // Taken after the texture is cached, since an image loaded later would stay in the cache and
    // raise the final count.
    long before = Ref::liveCount();
    Sprite* a = addSprite();
    Sprite* b = addSprite();
    Sprite* c = addSprite();
    bool after = false;
    Node* seenByN = nullptr;
    // a's sequence removes its sibling b (whose actions come later in the frame), then itself,
    // then still finishes the step it is in.
    a->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { b->removeFromParent(); }),
                                  CallFuncN::create([&](Node* n) { seenByN = n; }), RemoveSelf::create(),
                                  CallFunc::create([&] { after = true; }), nullptr));
    // This action never ends by itself, so removing its node has to let go of it for the count at
    // the end to balance.
    b->runAction(RepeatForever::create(MoveBy::create(0.5f, Vec2(1, 0))));
    c->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    h.step(6);
    h.step(6);
    EXPECT_TRUE(after);
    // Compares addresses only; the sprite has been removed by now and must not be read through
    // this pointer.
    EXPECT_EQ(seenByN, a);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_EQ(c->getNumberOfRunningActions(), 1u);
    // Together with the 12 frames before, this makes 60, so the sibling's move reaches 60 only if
    // it lost no frame when the other nodes went away in the middle of one.
    h.step(48);
    EXPECT_NEAR(c->getPositionX(), 60, 1e-3);
    c->removeFromParent();
    // Back at the starting count: the sprites and their actions are freed, also those removed
    // while one of them was being stepped.
    EXPECT_EQ(Ref::liveCount(), before);

    // An action stopping every action of its own node, then starting a new one.
    Sprite* d = addSprite();
    int runs = 0;
    // The callback stops the very repeat that is calling it. If that did not take hold, the repeat
    // would fire about every 0.05 s through the half second stepped below, and runs would pass 1.
    // The move started after the stop must survive it and finish.
    d->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.05f), CallFunc::create([&] {
        ++runs;
        d->stopAllActions();
        d->runAction(MoveTo::create(0.1f, Vec2(9, 9)));
    }))));
    h.step(30);
    EXPECT_EQ(runs, 1);
    EXPECT_FLOAT_EQ(d->getPositionX(), 9);
}

TEST_F(ActionTest, ActionsOfANodeNotYetRunningWaitForItsEntry) {
    auto* s = Sprite::create("late.png");
    s->retain();  // a node outside the scene lives only as long as someone holds it
    s->runAction(MoveTo::create(0.5f, Vec2(10, 0)));
    // Twice the action's duration, yet nothing moves while the sprite is outside the scene.
    h.step(60);
    EXPECT_EQ(s->getPositionX(), 0);
    scene->addChild(s);
    // Only after addChild, when the scene holds the sprite; released earlier, it would lose its
    // last holder.
    s->release();
    h.step(30);
    EXPECT_FLOAT_EQ(s->getPositionX(), 10);
}

TEST_F(ActionTest, TargetedActionAndInstants) {
    Sprite* a = addSprite();
    Sprite* b = addSprite();
    std::vector<std::string> steps;
    // The sequence runs on a, but its first step moves b, and the later steps wait for that move.
    // The call, hide, place and toggle take no time, so all of them finish on frame 30 together
    // with the move.
    a->runAction(Sequence::create(TargetedAction::create(b, MoveTo::create(0.5f, Vec2(5, 5))),
                                  CallFunc::create([&] { steps.push_back("moved"); }), Hide::create(),
                                  Place::create(Vec2(3, 4)), ToggleVisibility::create(), nullptr));
    h.step(30);
    EXPECT_EQ(b->getPosition(), Vec2(5, 5));
    EXPECT_EQ(a->getPosition(), Vec2(3, 4));
    EXPECT_TRUE(a->isVisible());  // hidden, then toggled back
    EXPECT_EQ(steps, std::vector<std::string>{"moved"});
    a->runAction(Sequence::create(Hide::create(), DelayTime::create(0.1f), Show::create(), nullptr));
    // Hide takes effect on the first frame. The delay of 0.1 s needs six frames, so after the six
    // that follow Show has run as well.
    h.step(1);
    EXPECT_FALSE(a->isVisible());
    h.step(6);
    EXPECT_TRUE(a->isVisible());
}

TEST_F(ActionTest, AnimateShowsFramesByDelayUnitsLoopsAndRestoresTheOriginal) {
    Texture2D* sheet = TextureCache::getInstance()->addImage("sheet.png");
    for (int i = 1; i <= 3; ++i)
        SpriteFrameCache::getInstance()->addSpriteFrame(
            SpriteFrame::createWithTexture(sheet, Rect(10.0f * i, 0, 10, 10)), "f" + std::to_string(i) + ".png");
    SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::createWithTexture(sheet, Rect(0, 0, 10, 10)),
                                                    "orig.png");
    auto* s = Sprite::createWithSpriteFrameName("orig.png");
    scene->addChild(s);
    std::vector<SpriteFrame*> frames;
    for (int i = 1; i <= 3; ++i) frames.push_back(SpriteFrameCache::getInstance()->getSpriteFrameByName("f" + std::to_string(i) + ".png"));
    // Three frames of 0.1 s, shown twice, make the 0.6 s checked below.
    auto* anim = Animation::createWithSpriteFrames(frames, 0.1f, 2);
    anim->setRestoreOriginalFrame(true);
    auto* animate = Animate::create(anim);
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.6f);
    s->runAction(animate);
    h.setDt(0.05f);
    // The pairs hold the count of 0.05 s steps since the start and the frame then due. All but the
    // last fall in the middle of a frame's 0.1 s, away from the switches: step 3 is 0.15 s, inside
    // f2, and step 7 is 0.35 s, inside the second loop's f1. Step 12 is 0.6 s, where the original
    // comes back.
    const std::vector<std::pair<int, std::string>> expected = {
        {1, "f1.png"}, {3, "f2.png"}, {5, "f3.png"}, {7, "f1.png"}, {9, "f2.png"}, {11, "f3.png"}, {12, "orig.png"}};
    int frame = 0;
    for (const auto& [at, name] : expected) {
        // The table counts from the start, so only the difference to the last entry is stepped.
        h.step(at - frame);
        frame = at;
        EXPECT_EQ(s->getSpriteFrameName(), name) << "frame " << at;
    }
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(h.record().hasFrame("orig.png"));

    // Without restoring, the last frame stays; a non-sprite target is left alone.
    RefPtr<Animation> keep = Animation::createWithSpriteFrames(frames, 0.1f);  // used across frames
    s->runAction(Animate::create(keep.get()));
    h.step(10);
    EXPECT_EQ(s->getSpriteFrameName(), "f3.png");
    auto* plain = Node::create();
    scene->addChild(plain);
    // A plain node has no frame to change, but the action must still run out its 0.3 s and be
    // removed.
    plain->runAction(Animate::create(keep.get()));
    h.step(10);
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ClonesRunIndependently) {
    auto* move = MoveBy::create(0.5f, Vec2(10, 0));
    Sprite* a = addSprite();
    Sprite* b = addSprite();
    a->runAction(move);
    // The copy works on its own target, although the action it was copied from already belongs to
    // another sprite.
    b->runAction(move->clone());
    Sprite* c = addSprite();
    c->runAction(move);  // already running on a: ignored rather than stepped twice
    h.step(30);
    // Exactly 10 shows that the second runAction neither moved the action away from its first
    // sprite nor made it advance twice a frame.
    EXPECT_FLOAT_EQ(a->getPositionX(), 10);
    EXPECT_FLOAT_EQ(b->getPositionX(), 10);
    EXPECT_FLOAT_EQ(c->getPositionX(), 0);
}

}  // namespace
