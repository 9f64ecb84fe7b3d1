/*
 * Owns the one application object and carries out its launch, its pause and its return.
 * gameAppInit creates the object, and the launch then prepares view, plug-ins, layout scale and
 * random numbers before it runs the first scene, so that the scene is built with these in place.
 * The owner pointer and the launch seed live outside the object, so a seed set before create still
 * counts.
 */
#include "lobby/GameApplication.h"

#include <stdlib.h>

#include "bridge/SocialPlugin.h"
#include "bridge/StorePlugin.h"
#include "engine/AudioEngine.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/UserDefault.h"
#include "lobby/LoadingScene.h"
#include "lobby/StartUpRules.h"
#include "slot/GameControllerView.h"
#include "slot/SlotScreenGlobals.h"
#include "state/ProfileSync.h"
#include "store/LStoreManager.h"

using namespace engine;

namespace {

GameApplication* owned = nullptr;
std::optional<uint32_t> launchSeed;

}  // namespace

// The new object takes the pointer before the old one is released. The old one's destructor then
// finds another owner and leaves the pointer alone.
GameApplication* GameApplication::create() {
    auto* app = new GameApplication();
    GameApplication* previous = owned;
    owned = app;
    if (previous) previous->release();
    return app;
}

GameApplication* GameApplication::getInstance() { return owned; }

void GameApplication::destroyInstance() {
    GameApplication* app = owned;
    // Cleared before the release, so getInstance already gives null while the object is being
    // destroyed.
    owned = nullptr;
    if (app) app->release();
}

GameApplication::~GameApplication() {
    if (owned == this) owned = nullptr;
}

// The seed stays set for later launches too, until it is replaced or cleared with an empty
// optional.
void GameApplication::setLaunchSeed(std::optional<uint32_t> seed) { launchSeed = seed; }

void GameApplication::initGLContextAttrs() {
    GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    setGLContextAttrs(attrs);
}

bool GameApplication::applicationDidFinishLaunching() {
    Director* director = Director::getInstance();
    // A view that was set up earlier is kept. The sizes read further down come from the director,
    // so the view has to be in place first.
    if (!director->getOpenGLView()) {
        director->setOpenGLView(GLView::create(kViewName));
    }
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);

    bridge::SocialPlugin::getInstance()->init();
    bridge::StorePlugin::getInstance()->init(nullptr);
    // The purchase handling listens from here on: a success the store redelivers at its init
    // (or any later one) is never unheard.
    LStoreManager::registerAtLaunch();

    const Size size = director->getVisibleSize();
    applyLayoutScale(size, layoutScaleFor(size, director->getWinSizeInPixels().width));

    // The generators are seeded once, here; nothing seeds them again from the clock.
    if (launchSeed) {
        Random::seed(*launchSeed);
        // The branch without a seed passes 0 here, so a launch seed of 0 is handed on as 1 to stay
        // distinct from it. Random receives the 0 unchanged.
        GameControllerView::setFieldGeneratorSeed(*launchSeed == 0 ? 1 : *launchSeed);
    } else {
        Random::seedFromEntropy();
        GameControllerView::setFieldGeneratorSeed(0);
    }
    // lrand48 is never negative, so the index lies between 0 and 9. It is drawn after the seeding
    // above, not before.
    firstBigWinIndex = static_cast<int>(lrand48() % 10);

    FileUtils::getInstance()->addSearchResolutionsOrder("fonts");
    Image::setPVRImagesHavePremultipliedAlpha(true);
    UserDefault::getInstance()->setIntegerForKey("play_time", static_cast<int>(Clock::time()));

    director->runWithScene(LoadingScene::scene());
    return true;
}

// Frames stop and the director pauses before the profile is saved.
void GameApplication::applicationDidEnterBackground() {
    Director* director = Director::getInstance();
    director->stopAnimation();
    director->pause();
    saveUserInfo();
    AudioEngine::getInstance()->pauseBackgroundMusic();
}

// Undoes the pause in reverse: the director resumes first, then the frames start again.
void GameApplication::applicationWillEnterForeground() {
    Director* director = Director::getInstance();
    director->resume();
    director->startAnimation();
    AudioEngine::getInstance()->resumeBackgroundMusic();
}

// The returned pointer can be ignored because create has stored it as the owned object. A second
// call replaces that object with a new one.
void gameAppInit() {
    log("main: the game library starts");
    GameApplication::create();
}
