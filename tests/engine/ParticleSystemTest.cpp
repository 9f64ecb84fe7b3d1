// Particle systems: the particle format from property lists and value maps, deterministic
// emission, stopping, resetting, position types and removal once finished.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ServicesTestSupport.h"
#include "engine/Engine.h"

using namespace engine;

namespace {

class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override { h.runScene(scene); }

    // Ten particles a second for half a second, each living one second.
    static ValueMap burst() {
        ValueMap d;
        d["maxParticles"] = 50;
        d["duration"] = 0.5;
        d["emissionRate"] = 10;
        d["particleLifespan"] = 1.0;
        d["particleLifespanVariance"] = 0.0;
        d["speed"] = 100;
        d["speedVariance"] = 20;
        d["angle"] = 90;
        d["angleVariance"] = 30;
        d["startParticleSize"] = 16;
        d["finishParticleSize"] = 4;
        d["startColorRed"] = 1.0;
        d["startColorGreen"] = 0.5;
        d["startColorBlue"] = 0.0;
        d["startColorAlpha"] = 1.0;
        d["finishColorRed"] = 1.0;
        d["finishColorGreen"] = 0.5;
        d["finishColorBlue"] = 0.0;
        d["finishColorAlpha"] = 0.0;
        d["blendFuncSource"] = 770;
        d["blendFuncDestination"] = 1;
        return d;
    }

    TestHarness h;
    Scene* scene = Scene::create();
};

TEST_F(ParticleSystemTest, EmissionFollowsTheFramesAndRepeatsExactly) {
    auto* a = ParticleSystemQuad::create(burst());
    auto* b = ParticleSystemQuad::create(burst());
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->getDuration(), 0.5f);
    EXPECT_EQ(a->getTotalParticles(), 50);
    EXPECT_FLOAT_EQ(a->getEmissionRate(), 10);
    a->setPosition(200, 100);
    b->setPosition(200, 100);
    scene->addChild(a);
    scene->addChild(b);

    // One particle each 0.1 s: 3 after 0.3 s, 5 when the half second is over, and no more.
    h.step(18);
    EXPECT_EQ(a->getParticleCount(), 3);
    h.step(12);
    EXPECT_EQ(a->getParticleCount(), 5);
    EXPECT_FALSE(a->isActive());
    h.step(10);
    EXPECT_EQ(a->getParticleCount(), 5);

    // Two systems of the same definition draw the same particles.
    ASSERT_EQ(a->getParticles().size(), b->getParticles().size());
    for (size_t i = 0; i < a->getParticles().size(); ++i) {
        EXPECT_EQ(a->getParticles()[i].pos, b->getParticles()[i].pos);
        EXPECT_EQ(a->getParticles()[i].size, b->getParticles()[i].size);
    }
    // They rise (angle 90) and shrink.
    EXPECT_GT(a->getParticles()[0].pos.y, 30);
    EXPECT_LT(a->getParticles()[0].size, 16);

    // Drawn: one quad per particle, with the additive blend of the file and the fading colour.
    auto quads = h.record().ofKind("Particle");
    EXPECT_EQ(quads.size(), 10u);
    EXPECT_EQ(quads[0]->blend, BlendFunc::ADDITIVE);
    EXPECT_EQ(quads[0]->color, Color3B(255, 128, 0));
    EXPECT_LT(quads[0]->opacity, 255);
    EXPECT_GT(quads[0]->bounds.getMinY(), 100);

    // The particles die one after the other, a second after their birth.
    h.stepSeconds(1.0);
    EXPECT_EQ(a->getParticleCount(), 0);
    EXPECT_TRUE(a->isFinished());
    EXPECT_EQ(a->getParent(), scene);  // no auto-remove asked for
}

TEST_F(ParticleSystemTest, AFinishedSystemRemovesItselfWhenAskedTo) {
    auto* ps = ParticleSystemQuad::create(burst());
    ps->setAutoRemoveOnFinish(true);
    ps->retain();  // the caller's reference
    scene->addChild(ps);
    h.stepSeconds(1.0);
    EXPECT_EQ(ps->getParent(), scene);  // still emitting or with live particles
    h.stepSeconds(0.6);
    EXPECT_EQ(ps->getParent(), nullptr);
    EXPECT_FALSE(h.isDrawn(ps));
    EXPECT_EQ(ps->getReferenceCount(), 1u);
    ps->release();

    // An endless system never finishes by itself; stopping it lets it finish.
    ValueMap endless = burst();
    endless["duration"] = -1.0;
    RefPtr<ParticleSystemQuad> waiting(ParticleSystemQuad::create(endless));
    waiting->setAutoRemoveOnFinish(true);
    scene->addChild(waiting.get());
    h.stepSeconds(5);
    EXPECT_EQ(waiting->getParent(), scene);
    EXPECT_EQ(waiting->getParticleCount(), 10);  // ten a second, each living a second
    waiting->stopSystem();
    h.stepSeconds(1.1);
    EXPECT_EQ(waiting->getParent(), nullptr);
}

TEST_F(ParticleSystemTest, StopResetAndTheLimitOfLiveParticles) {
    ValueMap d = burst();
    d["duration"] = -1.0;
    d["maxParticles"] = 4;
    d["particleLifespan"] = 10.0;
    auto* ps = ParticleSystemQuad::create(d);
    scene->addChild(ps);
    h.stepSeconds(2);
    EXPECT_EQ(ps->getParticleCount(), 4);  // full: emission waits
    EXPECT_TRUE(ps->isFull());
    ps->stopSystem();
    h.stepSeconds(0.5);
    EXPECT_EQ(ps->getParticleCount(), 4);  // the live ones live on
    ps->resetSystem();
    EXPECT_EQ(ps->getParticleCount(), 0);
    EXPECT_TRUE(ps->isActive());
    h.stepSeconds(0.25);
    EXPECT_EQ(ps->getParticleCount(), 2);
    // The speed can be changed on the fly (spark effects scale it).
    ps->setSpeed(ps->getSpeed() * 0.5f);
    EXPECT_FLOAT_EQ(ps->getSpeed(), 50);
}

TEST_F(ParticleSystemTest, FreeParticlesStayBehindAMovingEmitterGroupedOnesFollowIt) {
    ValueMap d = burst();
    d["speed"] = 0;
    d["speedVariance"] = 0;
    d["duration"] = 0.1;
    auto make = [&](int positionType) {
        ValueMap m = d;
        m["positionType"] = positionType;
        auto* ps = ParticleSystemQuad::create(m);
        ps->setPosition(100, 100);
        scene->addChild(ps);
        return ps;
    };
    auto* freeOne = make(0);
    auto* grouped = make(2);
    EXPECT_EQ(freeOne->getPositionType(), ParticleSystem::PositionType::FREE);
    EXPECT_EQ(grouped->getPositionType(), ParticleSystem::PositionType::GROUPED);
    h.stepSeconds(0.1);
    ASSERT_EQ(freeOne->getParticleCount(), 1);
    freeOne->setPosition(300, 100);
    grouped->setPosition(300, 100);
    grouped->setScale(2);
    h.step();
    auto quads = h.record().ofKind("Particle");
    ASSERT_EQ(quads.size(), 2u);
    const DrawCommand* f = quads[0]->node == freeOne ? quads[0] : quads[1];
    const DrawCommand* g = quads[0]->node == grouped ? quads[0] : quads[1];
    EXPECT_NEAR(f->bounds.getMidX(), 100, 1e-3);
    EXPECT_NEAR(g->bounds.getMidX(), 300, 1e-3);
    // Scaled with the system.
    EXPECT_NEAR(g->bounds.size.width, 2 * grouped->getParticles()[0].size, 1e-3);
    EXPECT_NEAR(f->bounds.size.width, freeOne->getParticles()[0].size, 1e-3);

    // Taken out with clean-up and put back, a system runs again.
    RefPtr<ParticleSystemQuad> keep(grouped);
    grouped->removeFromParentAndCleanup(true);
    grouped->resetSystem();
    scene->addChild(grouped);
    h.stepSeconds(0.1);
    EXPECT_EQ(grouped->getParticleCount(), 1);
}

TEST_F(ParticleSystemTest, PropertyListsAreReadAndAMissingOneGivesAnEmptySystem) {
    services_test::ScratchDir dir;
    ValueMap d = burst();
    d["textureFileName"] = "fire.png";
    d["positionType"] = 2;
    d["emitterType"] = 1;
    d["maxRadius"] = 50;
    d["minRadius"] = 0;
    d["rotatePerSecond"] = 90;
    d.erase("emissionRate");  // from maxParticles / particleLifespan
    d["sourcePositionx"] = 12;
    d["sourcePositiony"] = 34;
    std::filesystem::create_directories(dir.file("Particles"));
    ASSERT_TRUE(FileUtils::getInstance()->writeValueMapToFile(d, dir.file("Particles/Congrats_Fire.plist")));
    dir.write("Particles/fire.png", "not really a picture");

    auto* ps = ParticleSystemQuad::create(dir.file("Particles/Congrats_Fire.plist"));
    ASSERT_NE(ps, nullptr);
    EXPECT_FLOAT_EQ(ps->getEmissionRate(), 50);
    EXPECT_EQ(ps->getEmitterMode(), ParticleSystem::Mode::RADIUS);
    EXPECT_EQ(ps->getPositionType(), ParticleSystem::PositionType::GROUPED);
    EXPECT_FLOAT_EQ(ps->getStartRadius(), 50);
    EXPECT_EQ(ps->getPosition(), Vec2(12, 34));
    ASSERT_NE(ps->getTexture(), nullptr);
    EXPECT_EQ(ps->getTexture()->getPath(), dir.file("Particles/fire.png"));  // found beside the list
    EXPECT_EQ(ps->getBlendFunc(), BlendFunc::ADDITIVE);
    scene->addChild(ps);
    h.stepSeconds(0.2);
    EXPECT_EQ(ps->getParticleCount(), 10);
    // Radius mode: the particles start on the circle of the start radius and close in on the centre.
    EXPECT_LT(ps->getParticles()[0].radius, 45);
    EXPECT_GT(ps->getParticles()[0].radius, 35);
    EXPECT_NEAR(ps->getParticles()[0].pos.length(), ps->getParticles()[0].radius, 1e-3);

    LogCapture log;
    RefPtr<ParticleSystemQuad> empty(ParticleSystemQuad::create("Particles/missing.plist"));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(log.contains("Particles/missing.plist"));
    EXPECT_TRUE(empty->isFinished());
    empty->setAutoRemoveOnFinish(true);
    scene->addChild(empty.get());
    h.step();
    EXPECT_EQ(empty->getParent(), nullptr);
    EXPECT_EQ(empty->getParticleCount(), 0);
}

}  // namespace
