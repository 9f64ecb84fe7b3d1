// The application object: one per process, the launch's set-up of the engine and the layout
// globals, the background and foreground trips (one upload each, none before the restore), and
// the intro layer's hand-over to the lobby.
#include <gtest/gtest.h>

#include <algorithm>

#include "bridge/SocialPlugin.h"
#include "bridge/StorePlugin.h"
#include "catalogue/Globals.h"
#include "engine/AudioEngine.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "lobby/GameApplication.h"
#include "lobby/IntroLayer.h"
#include "lobby/StartUpFixture.h"
#include "lobby/WorldLayer.h"
#include "slot/SlotScreenGlobals.h"
#include "state/GameData.h"
#include "state/ProfileSync.h"

namespace lobbytest {
namespace {

// Fixture for tests that run the application object itself. The object and the launch seed outlive
// a test, so both are put back before the base fixture goes; a seed left set would make the draws
// of later launches repeat.
class GameApplicationTest : public StartUpTest {
protected:
    void TearDown() override {
        GameApplication::destroyInstance();
        GameApplication::setLaunchSeed(std::nullopt);
        StartUpTest::TearDown();
    }
    GameApplication* launch() {
        GameApplication* app = GameApplication::create();
        // The context attributes have to be set before the launch, because the launch may create
        // the view that uses them. The step afterwards lets the director bring in the scene that
        // the launch asked for.
        app->initGLContextAttrs();
        EXPECT_TRUE(app->applicationDidFinishLaunching());
        harness->step();
        return app;
    }
};

TEST_F(GameApplicationTest, LaunchSetsUpTheEngineAndRunsTheLoadingScene) {
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    // The interval, the stats display and the premultiplied flag are first set to values the
    // launch must change. Otherwise the checks below could pass on what was there before.
    director->setAnimationInterval(0.5);
    director->setDisplayStats(true);
    engine::Image::setPVRImagesHavePremultipliedAlpha(false);
    auto* social = bridge::LocalSocialPlugin::getInstance();
    auto* store = bridge::LocalStorePlugin::getInstance();
    // The plugins are shared objects that may have been initialised by earlier tests, so the
    // launch is measured by the difference.
    const int socialInits = social->initCount();
    const int storeInits = store->initCount();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // The search order is shared by the whole process. It is kept here and put back at the end;
    // the checks between are EXPECTs, which let the test run on to that line.
    const auto order = files->getSearchResolutionsOrder();
    files->setSearchResolutionsOrder({"hd"});

    launch();
    EXPECT_EQ(director->getOpenGLView(), view);  // the view there was, no second one
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60);
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_EQ(social->initCount(), socialInits + 1);
    EXPECT_EQ(store->initCount(), storeInits + 1);
    EXPECT_EQ(store->lastConfig(), "");
    const engine::GLContextAttrs attrs = engine::Application::getGLContextAttrs();
    EXPECT_EQ(attrs.redBits + attrs.greenBits + attrs.blueBits + attrs.alphaBits, 32);
    EXPECT_EQ(attrs.depthBits, 24);
    EXPECT_EQ(attrs.stencilBits, 8);
    EXPECT_EQ(files->getSearchResolutionsOrder().back(), "fonts/");
    // The entry set as "hd" is still in front, now with its slash, and "fonts/" has been added
    // behind it: the launch extends the order and does not replace it.
    EXPECT_EQ(files->getSearchResolutionsOrder().front(), "hd/");
    EXPECT_TRUE(engine::Image::getPVRImagesHavePremultipliedAlpha());
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("play_time"),
              static_cast<int>(engine::Clock::time()));
    EXPECT_GE(firstBigWinIndex, 0);
    EXPECT_LE(firstBigWinIndex, 9);
    EXPECT_NE(loading(), nullptr);
    files->setSearchResolutionsOrder(order);
}

TEST_F(GameApplicationTest, WithoutAViewTheLaunchMakesOne) {
    // Takes away the view that the harness supplied, so the launch has to create its own under
    // kViewName.
    engine::Director::getInstance()->setOpenGLView(nullptr);
    launch();
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getViewName(), GameApplication::kViewName);
}

TEST_F(GameApplicationTest, LayoutGlobalsFromTheWindow) {
    const struct {
        // The scales are relative to a 960 x 640 window, which gives 1 for all three. For 1024 x
        // 768 the width gives 1024 / 960 = 1.0667 and the height 768 / 640 = 1.2; fScaleN equals
        // the smaller of the two here, and mult is twice fScaleN, 2.1333.
        engine::Size window;
        float fScaleX, fScaleY, fScaleN, mult;
        double realN;
    } cases[] = {
        {{1024, 768}, 1.0667f, 1.2f, 1.0667f, 2.1333f, 0.8889},
        {{960, 640}, 1, 1, 1, 2, 0.8163},
    };
    for (const auto& c : cases) {
        // The globals come from the window at launch, so each size needs a fresh start and a
        // harness of that size before launch() is called.
        restart();
        makeHarness(c.window);
        launch();
        EXPECT_EQ(winSize.width, c.window.width);
        EXPECT_EQ(winSize.height, c.window.height);
        EXPECT_NEAR(fScaleX, c.fScaleX, 1e-4);
        EXPECT_NEAR(fScaleY, c.fScaleY, 1e-4);
        EXPECT_NEAR(fScaleN, c.fScaleN, 1e-4);
        EXPECT_NEAR(mult, c.mult, 1e-4);
        EXPECT_NEAR(realN, c.realN, 1e-4);
        EXPECT_FLOAT_EQ(fScaleRetina, 1);
    }
}

TEST_F(GameApplicationTest, SeededLaunchesRepeatTheirDraws) {
    int index[2] = {};
    double draw[2] = {};
    for (int run = 0; run < 2; ++run) {
        restart();
        // Set before the launch, which makes the first draw itself.
        GameApplication::setLaunchSeed(77);
        launch();
        index[run] = firstBigWinIndex;
        // One more draw after the launch. If it repeats too, both launches have left the generator
        // in the same state, not merely picked the same index.
        draw[run] = engine::Random::uniform();
    }
    EXPECT_EQ(index[0], index[1]);
    EXPECT_EQ(draw[0], draw[1]);
}

TEST_F(GameApplicationTest, OneApplicationObjectPerProcess) {
    GameApplication* first = GameApplication::create();
    // Taken with the first application alive. After gameAppInit() the number must be the same,
    // since one object came and one went.
    const long alive = engine::Ref::liveCount();
    gameAppInit();
    GameApplication* second = GameApplication::getInstance();
    // The first pointer is compared as an address and must not be followed, as its object has been
    // destroyed.
    EXPECT_NE(second, first);
    EXPECT_EQ(engine::Application::getInstance(), second);
    EXPECT_EQ(engine::Ref::liveCount(), alive);  // the first one is gone
    GameApplication::destroyInstance();
    EXPECT_EQ(GameApplication::getInstance(), nullptr);
    EXPECT_EQ(engine::Application::getInstance(), nullptr);
}

TEST_F(GameApplicationTest, BackgroundUploadsOncePerTripAndNothingBeforeTheRestore) {
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    // Music has to be playing before the trip, or its pause and resumption could not be seen.
    audio->playBackgroundMusic("sound/map.mp3", true);
    engine::Director* director = engine::Director::getInstance();
    const unsigned long uploadsBefore = profileUploadsSent;

    // The user answer is held: the record still holds first-run values.
    proxy->hold();
    GameApplication* app = launch();
    // The two requests are the winners' list and the player's, so the launch has got as far as it
    // can while the answers are held.
    ASSERT_TRUE(proxy->waitForRequests(2));
    app->applicationDidEnterBackground();
    EXPECT_FALSE(director->isAnimating());
    EXPECT_TRUE(director->isPaused());
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    // Going to the background stops animation and music but uploads nothing, since an upload now
    // would put first-run values over the player's profile on the server.
    EXPECT_EQ(profileUploadsSent, uploadsBefore);
    app->applicationWillEnterForeground();
    EXPECT_TRUE(director->isAnimating());
    EXPECT_FALSE(director->isPaused());
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());

    proxy->release();
    ASSERT_TRUE(runUntil([&] { return lobbyShown(); }));
    ASSERT_TRUE(profileRestored);
    // The lobby's first quest roll saves the profile, and its machine icons may have begun a river
    // window, which uploads it too.
    ASSERT_TRUE(testsupport::pumpUntilNoRequestPending());
    // Both baselines are taken after the queue has emptied. A lobby upload still on its way would
    // otherwise be counted for the first trip.
    const unsigned long uploadsAtLobby = profileUploadsSent;
    const size_t sentAtLobby = requestsTo("setUserInfo").size();
    EXPECT_GE(uploadsAtLobby - uploadsBefore, 1u);
    EXPECT_LE(uploadsAtLobby - uploadsBefore, 2u);
    for (int trip = 1; trip <= 3; ++trip) {
        app->enterBackground();
        EXPECT_EQ(profileUploadsSent, uploadsAtLobby + trip);
        // The counter rises when the upload is sent, but the proxy's list grows when it arrives.
        // The queue is emptied here so that both can be compared trip by trip.
        ASSERT_TRUE(testsupport::pumpUntilNoRequestPending());
        app->enterForeground();
        harness->step();
        EXPECT_EQ(requestsTo("setUserInfo").size(), sentAtLobby + static_cast<size_t>(trip));
        EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    }
    // Nothing is reloaded from the server on return.
    EXPECT_EQ(requestsTo("getUserInfo").size() + requestsTo("createUser").size(), 1u);
    // The audio engine is shared, so the music is stopped for the tests that follow.
    audio->stopBackgroundMusic();
}

TEST_F(GameApplicationTest, IntroLayerCrossFadesIntoTheLobby) {
    launch();
    // Stops at the loading scene's pause, the last point at which the record can be changed before
    // the intro layer takes over. Mode 3 and the raised flag are put in so that the reset to 0 and
    // false is visible at the end.
    ASSERT_TRUE(runUntil([&] { return loading() && loading()->stage() == Stage::Pausing; }));
    _cData->worldMode = 3;
    _cData->worldSceneFlag = true;
    ASSERT_TRUE(runUntil([&] { return loading() == nullptr; }));
    // The frame the intro layer enters: its picture covers the window, the cross-fade has begun.
    engine::Scene* intro = engine::Director::getInstance()->getRunningScene();
    ASSERT_NE(intro, nullptr);
    ASSERT_EQ(intro->getChildren().size(), 1u);
    ASSERT_NE(dynamic_cast<IntroLayer*>(intro->getChildren()[0]), nullptr);
    // The picture is looked up in the drawn frame, so it must really be drawn, once, and at the
    // size of the window.
    const auto dark = harness->record().withTexture("temno.png");
    ASSERT_EQ(dark.size(), 1u);
    EXPECT_NEAR(dark[0]->bounds.size.width, winSize.width, 0.5);
    EXPECT_NEAR(dark[0]->bounds.size.height, winSize.height, 0.5);
    const double entered = gameTime();
    ASSERT_TRUE(runUntil([&] { return lobbyShown(); }, 5));
    // Measured in game time from the frame the intro layer was first seen. The tolerance of 0.1
    // seconds leaves room for the frames at both ends.
    EXPECT_NEAR(gameTime() - entered, IntroLayer::kCrossFadeSeconds, 0.1);
    EXPECT_EQ(_cData->worldMode, 0);
    EXPECT_FALSE(_cData->worldSceneFlag);
    EXPECT_NE(WorldLayer::getInstance(), nullptr);
}

}  // namespace
}  // namespace lobbytest
