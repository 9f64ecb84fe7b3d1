// Frame time of the director's main loop with a busy scene: 2,000 sprites (300 of them in a
// batch node), 500 running actions and 100 scheduled callbacks, stepped at 60 frames a second.
#include <benchmark/benchmark.h>

#include "engine/Engine.h"

using namespace engine;

namespace {

void buildScene(Scene* scene, int* counter) {
    Texture2D* atlas = TextureCache::getInstance()->addImage("bench/atlas.png");
    auto* batch = SpriteBatchNode::createWithTexture(atlas);
    scene->addChild(batch, 1);
    auto* layer = Layer::create();
    scene->addChild(layer);
    for (int i = 0; i < 2000; ++i) {
        Sprite* s = i < 300 ? Sprite::createWithTexture(atlas, Rect(float(i % 8) * 8, 0, 8, 8))
                            : Sprite::create("bench/sprite_" + std::to_string(i % 40) + ".png");
        s->setPosition(float(i % 60) * 16, float(i / 60) * 18);
        s->setScale(0.5f + float(i % 5) * 0.25f);
        s->setRotation(float(i % 360));
        s->setOpacity(static_cast<uint8_t>(128 + i % 128));
        if (i < 300)
            batch->addChild(s, i % 3);
        else
            layer->addChild(s, i % 7);
        if (i % 4 == 0) {  // 500 actions
            FiniteTimeAction* a;
            switch (i % 16) {
                case 0: a = RepeatForever::create(RotateBy::create(2.0f, 360)); break;
                case 4: a = RepeatForever::create(Sequence::create(MoveBy::create(0.5f, Vec2(10, 0)),
                                                                   MoveBy::create(0.5f, Vec2(-10, 0)), nullptr));
                    break;
                case 8: a = RepeatForever::create(Sequence::create(FadeTo::create(0.7f, 40), FadeTo::create(0.7f, 255),
                                                                   nullptr));
                    break;
                default: a = RepeatForever::create(EaseSineInOut::create(ScaleBy::create(1.0f, 1.0f))); break;
            }
            s->runAction(a);
        }
        if (i % 20 == 0) {  // 100 callbacks: every frame, and on intervals
            float interval = (i % 40 == 0) ? 0.0f : 0.1f;
            s->schedule([counter](float) { ++*counter; }, interval, "bench");
        }
    }
}

void BM_MainLoop(benchmark::State& state) {
    setLogQuiet(true);
    Director* d = Director::getInstance();
    d->reset();
    d->setOpenGLView(GLView::createWithRect("bench", Rect(0, 0, 960, 640)));
    int counter = 0;
    auto* scene = Scene::create();
    buildScene(scene, &counter);
    d->runWithScene(scene);
    d->mainLoop(1.0f / 60);
    if (d->getActionManager()->getNumberOfRunningActions() != 500) state.SkipWithError("expected 500 actions");
    if (d->getScheduler()->timerCount() != 100) state.SkipWithError("expected 100 callbacks");
    for (auto _ : state) {
        d->mainLoop(1.0f / 60);
        benchmark::DoNotOptimize(counter);
    }
    state.counters["draws"] = static_cast<double>(d->getRenderer()->getRecord().drawCount());
    state.counters["actions"] = static_cast<double>(d->getActionManager()->getNumberOfRunningActions());
    d->reset();
    d->setOpenGLView(nullptr);
}
BENCHMARK(BM_MainLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
