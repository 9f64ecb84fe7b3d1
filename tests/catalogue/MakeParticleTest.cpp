// makeParticle: the quad particle system of a property list, removing itself when finished and
// carrying a reference for its caller.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "catalogue/Helpers.h"
#include "engine/Engine.h"
#include "engine/FileUtils.h"

namespace {

// Runs makeParticle on an effect file that exists and on one that doesn't, following the system's
// life through its reference count and its parent. The fixture gives each test a running scene and
// a private temporary directory, where writeEffect puts the plist whose path goes to makeParticle.
// Time passes only as the harness is stepped, and each test ends by releasing the reference it was
// handed.
class MakeParticleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so the path has to be a writable
        // string of the test's own.
        std::string templ = (std::filesystem::temp_directory_path() / "make_particle_XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        dir = templ + "/";
        h.runScene(scene);
    }
    void TearDown() override {
        // With an error code passed in, a failed removal is not thrown out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // A short effect: twenty particles a second for 0.2 s, each living 0.3 s.
    std::string writeEffect() {
        engine::ValueMap d;
        d["maxParticles"] = 20;
        d["duration"] = 0.2;
        d["emissionRate"] = 20;
        d["particleLifespan"] = 0.3;
        d["startParticleSize"] = 8;
        d["startColorAlpha"] = 1.0;
        d["finishColorAlpha"] = 1.0;
        std::string path = dir + "Congrats_Fire.plist";
        EXPECT_TRUE(engine::FileUtils::getInstance()->writeValueMapToFile(d, path));
        return path;
    }

    engine::TestHarness h;
    // Members are initialised in declaration order, so the harness exists before the scene is
    // created.
    engine::Scene* scene = engine::Scene::create();
    std::string dir;
};

TEST_F(MakeParticleTest, TheSystemRemovesItselfWhenFinishedAndOutlivesThatUntilReleased) {
    engine::ParticleSystemQuad* ps = makeParticle(writeEffect());
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(ps->isAutoRemoveOnFinish());
    EXPECT_EQ(ps->getReferenceCount(), 2u);  // the autorelease one and the caller's
    ps->setPosition(100, 100);
    scene->addChild(ps);
    // 0.25 s is past the 0.2 s of emission, but a particle born near its end lives until about 0.5
    // s: the system is inactive yet not empty, and must still be in the scene.
    h.stepSeconds(0.25);
    EXPECT_GT(ps->getParticleCount(), 0);
    EXPECT_FALSE(ps->isActive());
    EXPECT_EQ(ps->getParent(), scene);

    // 0.65 s in all, beyond the roughly 0.5 s at which the last particle dies.
    h.stepSeconds(0.4);
    EXPECT_EQ(ps->getParent(), nullptr);
    EXPECT_EQ(ps->getReferenceCount(), 1u);  // only the caller's is left
    EXPECT_TRUE(ps->isFinished());
    // The count covers all live objects, so only its change across the release says that this
    // system was destroyed.
    long live = engine::Ref::liveCount();
    ps->release();
    EXPECT_EQ(engine::Ref::liveCount(), live - 1);
}

TEST_F(MakeParticleTest, AMissingFileGivesAnEmptySystemThatGoesAtOnce) {
    // The capture has to be in place before makeParticle runs, since the message is logged during
    // that call.
    engine::LogCapture log;
    engine::ParticleSystemQuad* ps = makeParticle("Particles/NoSuchEffect.plist");
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(log.contains("Particles/NoSuchEffect.plist"));
    scene->addChild(ps);
    h.step();
    EXPECT_EQ(ps->getParent(), nullptr);
    EXPECT_EQ(ps->getParticleCount(), 0);
    ps->release();
}

}  // namespace
