// Time to draw one full 960x640 frame in software from its draw record: a background and 500
// sprites (textures of 48 to 128 pixels with soft alpha; a fifth turned, a fifth scaled, a quarter
// half transparent, some additive) and a few labels. Once with the textures' image files present,
// once with every image missing (placeholders). One core; the target is under 20 ms a frame.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/SoftwareRenderer.h"

using namespace engine;

namespace {

constexpr int kTextures = 8;

std::string makeTextures() {
    std::string templ = (std::filesystem::temp_directory_path() / "software_renderer_bench_XXXXXX").string();
    char* made = ::mkdtemp(templ.data());
    std::string dir = made ? made : "/tmp";
    for (int t = 0; t < kTextures; ++t) {
        int size = 48 + (t % 4) * 26;  // 48, 74, 100, 126
        std::vector<uint8_t> rgba;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // A disc with a soft edge over a dim square: opaque, clear and partial texels.
                float dx = x - size / 2.0f, dy = y - size / 2.0f;
                float d = std::sqrt(dx * dx + dy * dy) / (size / 2.0f);
                auto a = static_cast<uint8_t>(d < 0.8f ? 255 : d < 1.0f ? (1.0f - d) * 5 * 255 : 60);
                rgba.insert(rgba.end(), {static_cast<uint8_t>(40 * t), static_cast<uint8_t>(x * 255 / size),
                                         static_cast<uint8_t>(y * 255 / size), a});
            }
        Image img;
        img.initWithRawData(rgba.data(), rgba.size(), size, size, true);
        img.saveToFile(dir + "/bench_tex_" + std::to_string(t) + ".png", false);
    }
    return dir;
}

void buildScene(Scene* scene, const std::string& prefix) {
    scene->addChild(LayerColor::create(Color4B(30, 20, 60, 255)), -1);
    for (int i = 0; i < 500; ++i) {
        auto* s = Sprite::create(prefix + std::to_string(i % kTextures) + ".png");
        s->setPosition(static_cast<float>((i * 97) % 960), static_cast<float>((i * 61) % 640));
        if (i % 5 == 1) s->setRotation(static_cast<float>((i * 37) % 360));
        if (i % 5 == 2) s->setScale(0.6f + static_cast<float>(i % 7) * 0.15f);
        if (i % 4 == 3) s->setOpacity(128);
        if (i % 25 == 0) s->setBlendFunc(BlendFunc::ADDITIVE);
        if (i % 9 == 0) s->setColor(Color3B(255, 200, 120));
        scene->addChild(s);
    }
    for (int i = 0; i < 8; ++i) {
        auto* l = Label::createWithTTF("WIN " + std::to_string(1000 * (i + 1)), "fonts/missing.ttf", 28);
        l->setPosition(120.0f + static_cast<float>(i) * 100, 600);
        scene->addChild(l);
    }
}

void renderFrame(benchmark::State& state, bool withFiles) {
    std::string dir = makeTextures();
    FileUtils* fu = FileUtils::getInstance();
    std::vector<std::string> searchPaths = fu->getSearchPaths();
    fu->addSearchPath(dir, true);
    SoftwareRenderer* renderer = SoftwareRenderer::getInstance();
    renderer->clearCaches();
    {
        TestHarness h;
        auto* scene = Scene::create();
        buildScene(scene, withFiles ? "bench_tex_" : "missing/bench_tex_");
        h.runScene(scene);
        Canvas canvas;
        renderer->render(h.record(), canvas);  // textures decoded and text laid out once
        for (auto _ : state) {
            renderer->render(h.record(), canvas);
            benchmark::DoNotOptimize(canvas.data());
        }
        state.counters["commands"] = static_cast<double>(h.record().size());
    }
    fu->setSearchPaths(searchPaths);
    renderer->clearCaches();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

void BM_Frame500Sprites(benchmark::State& state) { renderFrame(state, true); }
void BM_Frame500Placeholders(benchmark::State& state) { renderFrame(state, false); }

}  // namespace

BENCHMARK(BM_Frame500Sprites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame500Placeholders)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
