// The headless game executable. For now it starts the engine, runs a small scene for a few
// seconds of game time (a moving sprite, a label, a button that is tapped and then held, a
// once-a-second callback and a fade to a second scene) and prints what happened.
//
//   slotgame [--screenshots DIR]
//     --screenshots DIR   a PNG picture of every scene that comes on screen, written into DIR
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/ScreenCapture.h"

using namespace engine;

namespace {

std::vector<std::string> g_events;

void event(const std::string& what) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%6.3f s  ", Director::getInstance()->getTotalTime());
    g_events.push_back(stamp + what);
}

class DemoApp : public Application {
public:
    bool applicationDidFinishLaunching() override {
        Director* d = Director::getInstance();
        if (!d->getOpenGLView()) d->setOpenGLView(GLView::createWithRect("slotgame", Rect(0, 0, 960, 640)));
        d->setAnimationInterval(1.0 / 60);
        d->runWithScene(makeFirstScene());
        return true;
    }

private:
    static Scene* makeFirstScene() {
        Size win = Director::getInstance()->getWinSize();
        auto* scene = Scene::create();
        scene->addChild(LayerColor::create(Color4B(20, 30, 60, 255)), -1);

        auto* title = Label::createWithTTF("Headless engine", "fonts/arial-black.ttf", 30);
        title->setPosition(win.width / 2, win.height - 40);
        scene->addChild(title);

        auto* coin = Sprite::create("coin.png");
        coin->setPosition(100, win.height / 2);
        scene->addChild(coin);
        coin->runAction(Sequence::create(EaseSineInOut::create(MoveTo::create(1.5f, Vec2(win.width - 100, win.height / 2))),
                                         CallFunc::create([] { event("coin arrived"); }),
                                         ScaleTo::create(0.3f, 1.5f), nullptr));
        coin->runAction(RepeatForever::create(RotateBy::create(1.0f, 360)));

        auto* button = MenuItemImage::create("spin_normal.png", "spin_pressed.png",
                                             [](Ref*) { event("button tapped"); });
        button->setHeldPressCallback([](Ref*) { event("button held for more than 1 s"); });
        button->setPosition(win.width / 2, 80);
        auto* menu = Menu::create(button, nullptr);
        menu->setPosition(Vec2::ZERO);
        scene->addChild(menu);

        auto* counter = Label::createWithBMFont("fonts/White.fnt", "0");
        counter->setPosition(win.width / 2, win.height / 2);
        scene->addChild(counter);
        auto seconds = std::make_shared<int>(0);
        counter->schedule(
            [counter, seconds](float) {
                counter->setString(std::to_string(++*seconds));
                event("one second: counter shows " + counter->getString());
            },
            1.0f, "count");

        // Scripted input: a tap at 1 s, a 1.2 s hold from 2 s; then a fade to the second scene.
        auto* dispatcher = Director::getInstance()->getEventDispatcher();
        Vec2 at = TestHarness::centerOf(button);
        scene->scheduleOnce([dispatcher, at](float) {
            dispatcher->touchesBegan({{0, at}});
            dispatcher->touchesEnded({{0, at}});
        }, 1.0f, "tap");
        scene->scheduleOnce([dispatcher, at](float) { dispatcher->touchesBegan({{0, at}}); }, 2.0f, "press");
        scene->scheduleOnce([dispatcher, at](float) { dispatcher->touchesEnded({{0, at}}); }, 3.2f, "release");
        scene->scheduleOnce([](float) {
            event("fading to the second scene");
            Director::getInstance()->replaceScene(TransitionFade::create(0.5f, makeSecondScene()));
        }, 3.5f, "next");
        return scene;
    }

    class SecondScene : public Scene {
    public:
        ENGINE_CREATE_FUNC(SecondScene)
        void onEnterTransitionDidFinish() override {
            Scene::onEnterTransitionDidFinish();
            event("second scene on stage");
        }
    };

    static Scene* makeSecondScene() {
        auto* scene = SecondScene::create();
        auto* label = Label::createWithTTF("Second scene", "fonts/arial-black.ttf", 40);
        Size win = Director::getInstance()->getWinSize();
        label->setPosition(win.width / 2, win.height / 2);
        scene->addChild(label);
        return scene;
    }
};

}  // namespace

static void usage(std::FILE* out) {
    std::fprintf(out,
                 "usage: slotgame [--screenshots DIR]\n"
                 "  --screenshots DIR   write a PNG picture of every new scene into DIR\n");
}

int main(int argc, char** argv) {
    std::string screenshotDir;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        }
        if (arg == "--screenshots" && i + 1 < argc && argv[i + 1][0] != '\0') {
            screenshotDir = argv[++i];
        } else {
            std::fprintf(stderr, "slotgame: %s \"%s\"\n",
                         arg == "--screenshots" ? "a folder must follow" : "unknown option", arg.c_str());
            usage(stderr);
            return 2;
        }
    }

    setLogQuiet(true);
    Clock::setFixed(Clock::now());
    Random::seedFromEntropy();

    // Pictures of every scene that becomes the running scene, while it lives.
    std::unique_ptr<SceneScreenshotter> screenshots;
    if (!screenshotDir.empty()) screenshots = std::make_unique<SceneScreenshotter>(screenshotDir);

    DemoApp app;
    const double seconds = 5.0;
    int rc = app.run(seconds);
    Director* d = Director::getInstance();

    std::printf("slotgame: headless engine run, %.1f s of game time, %llu frames at %.0f fps\n", seconds,
                static_cast<unsigned long long>(d->getTotalFrames()), 1.0 / d->getAnimationInterval());
    for (const auto& e : g_events) std::printf("  %s\n", e.c_str());
    const DrawRecord& r = d->getRenderer()->getRecord();
    std::printf("last frame drew %zu command(s):\n%s", r.drawCount(), r.describe().c_str());
    if (screenshots) {
        std::printf("wrote %zu picture(s) into %s\n", screenshots->getFiles().size(),
                    screenshots->getDirectory().c_str());
        for (const auto& f : screenshots->getFiles()) std::printf("  %s\n", f.c_str());
        if (screenshots->getFailures() > 0) rc = rc ? rc : 1;
        screenshots.reset();
    }
    d->reset();
    return rc;
}
