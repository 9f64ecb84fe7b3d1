// Frame time of the director's main loop.
//
//   BM_Frame/N      one Director::mainLoop over a scene of N sprites: 15 % of them draw atlas
//                   frames by name in a batch node, the rest draw 40 image files in a layer, local
//                   z 0 to 6, every fourth one turned by a degree each frame by one scheduled
//                   callback; the frame runs that callback, the transforms and the draw record.
//   BM_Flat/N       the same frame over flat arrays: the same turns, the turned sprites' local
//                   transforms, world transforms, and one command a sprite holding what the
//                   engine's command for a sprite holds (identity, names by handle, corners,
//                   bounds, rectangles, colour, opacity, blend, clip and target state), written
//                   into a flat array in draw order.
//   BM_MainLoop     the busy scene: 2,000 sprites (300 in a batch node), 500 running actions and
//                   100 scheduled callbacks.
//
// Before timing, the engine and the flat loop run the same frames and their commands are compared
// (count, order, node, tag, names, corners, rectangles, colour, opacity, blend, batch, clip and
// target); a difference fails the benchmark and the run exits non-zero. At the end a table gives
// each size's frame, reference, their ratio and the cost per sprite (least times over repetitions;
// add --benchmark_enable_random_interleaving=true on a busy machine), each size marked against the
// target (the frame within 1.5 times the reference), and a line marks the cost per sprite against
// the smallest size's (not rising with the count: at most 10 % above it). A missed target is
// reported, not an error.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/Engine.h"

using namespace engine;

namespace {

bool g_mismatch = false;

constexpr int kTextureFiles = 40;
constexpr int kAtlasCells = 8;

// What sprite i of an N-sprite scene is; the engine scene and the flat arrays are both built from it.
struct SpriteSpec {
    bool batched;       // in the batch node, drawing an atlas frame by name
    int image;          // image file or atlas cell
    int z;
    Vec2 position;
    float scale;
    float rotation;
    uint8_t opacity;
    bool turns;         // turned a degree every frame
};

SpriteSpec specFor(int i, int n) {
    SpriteSpec s;
    s.batched = i < n * 15 / 100;
    s.image = s.batched ? i % kAtlasCells : i % kTextureFiles;
    s.z = s.batched ? i % 3 : i % 7;
    s.position = Vec2(float(i % 60) * 16, float(i / 60 % 36) * 18);
    s.scale = 0.5f + float(i % 5) * 0.25f;
    s.rotation = float(i % 360);
    s.opacity = static_cast<uint8_t>(128 + i % 128);
    s.turns = i % 4 == 0;
    return s;
}

std::string imageFile(int k) { return "bench/sprite_" + std::to_string(k) + ".png"; }
std::string cellName(int k) { return "bench_cell_" + std::to_string(k); }
const char* kAtlas = "bench/atlas.png";

void registerAtlasFrames() {
    Texture2D* atlas = TextureCache::getInstance()->addImage(kAtlas);
    for (int k = 0; k < kAtlasCells; ++k)
        if (!SpriteFrameCache::getInstance()->hasSpriteFrame(cellName(k)))
            SpriteFrameCache::getInstance()->addSpriteFrame(
                SpriteFrame::createWithTexture(atlas, Rect(float(k) * 8, 0, 8, 8)), cellName(k));
}

// ---- the engine scene ----

struct EngineScene {
    Scene* scene = nullptr;
    std::vector<Sprite*> sprites;  // by index in the scene's description
    std::vector<Sprite*> turned;
};

EngineScene buildEngineScene(int n) {
    registerAtlasFrames();
    EngineScene out;
    out.scene = Scene::create();
    auto* batch = SpriteBatchNode::createWithTexture(TextureCache::getInstance()->addImage(kAtlas));
    out.scene->addChild(batch, 1);
    auto* layer = Layer::create();
    out.scene->addChild(layer);
    for (int i = 0; i < n; ++i) {
        SpriteSpec spec = specFor(i, n);
        Sprite* s = spec.batched ? Sprite::createWithSpriteFrameName(cellName(spec.image))
                                 : Sprite::create(imageFile(spec.image));
        s->setPosition(spec.position);
        s->setScale(spec.scale);
        s->setRotation(spec.rotation);
        s->setOpacity(spec.opacity);
        (spec.batched ? static_cast<Node*>(batch) : layer)->addChild(s, spec.z);
        out.sprites.push_back(s);
        if (spec.turns) out.turned.push_back(s);
    }
    out.scene->schedule(
        [turned = out.turned](float) {
            for (Sprite* s : turned) s->setRotation(s->getRotation() + 1);
        },
        "turn");
    return out;
}

// ---- the flat reference ----

// A sprite as the flat loop keeps it: what drawing reads, in draw order.
struct FlatSprite {
    AffineTransform local;
    Vec2 position;
    Vec2 anchorInPoints;
    float scale;
    float rotation;
    bool dirty;
    uint8_t flags;        // kPlaceholder | kRotated | kFlippedX | kFlippedY
    uint8_t opacity;
    uint8_t parent;       // 0 layer, 1 batch node
    Color3B color;
    int tag;
    uint32_t node;        // the sprite's index in the scene's description
    uint32_t name, texture, frame, program;  // handles: indices into FlatFrame::names
    Rect localRect;
    Rect textureRect;
    BlendFunc blend;
};

struct FlatParent {
    AffineTransform local;
    uint8_t opacity;
    Color3B color;
    bool cascadeOpacity, cascadeColor;
    bool batch;
};

// What a sprite's command holds in the engine's record, in a flat layout of its own.
struct FlatCommand {
    uint8_t type;
    uint8_t flags;
    uint8_t opacity;
    Color3B color;
    int tag;
    int index;
    const char* kind;
    uint32_t node;
    int32_t batch;        // the batch node's parent slot, -1 none
    uint32_t name, texture, frame, program;
    Vec2 corners[4];
    Rect localRect;
    Rect bounds;
    Rect textureRect;
    BlendFunc blend;
    float alpha;
    int clipDepth, clipId;
    bool stencil, clipInverted;
    float alphaThreshold;
    int target;
};

constexpr uint8_t kPlaceholder = 1, kRotated = 2, kFlippedX = 4, kFlippedY = 8;

struct FlatFrame {
    std::vector<std::string> names;  // handle -> name, looked up only by the comparison
    std::vector<FlatSprite> sprites; // in draw order
    std::vector<uint32_t> turned;
    FlatParent parents[2];
    std::vector<FlatCommand> commands;
    size_t count = 0;

    uint32_t handle(const std::string& name) {
        for (uint32_t k = 0; k < names.size(); ++k)
            if (names[k] == name) return k;
        names.push_back(name);
        return static_cast<uint32_t>(names.size() - 1);
    }

    void run() {
        for (uint32_t k : turned) {
            sprites[k].rotation += 1;
            sprites[k].dirty = true;
        }
        count = 0;
        AffineTransform parentWorld[2];
        for (int p = 0; p < 2; ++p) parentWorld[p] = parents[p].local.concat(AffineTransform::identity());
        for (uint32_t k = 0; k < sprites.size(); ++k) {
            FlatSprite& s = sprites[k];
            const FlatParent& parent = parents[s.parent];
            if (s.dirty) {
                float cs = 1, sn = 0;
                if (s.rotation != 0) {
                    float r = degreesToRadians(s.rotation);
                    cs = std::cos(r);
                    sn = std::sin(r);
                }
                AffineTransform& t = s.local;
                t.a = cs * s.scale;
                t.b = -sn * s.scale;
                t.c = sn * s.scale;
                t.d = cs * s.scale;
                t.tx = s.position.x - (t.a * s.anchorInPoints.x + t.c * s.anchorInPoints.y);
                t.ty = s.position.y - (t.b * s.anchorInPoints.x + t.d * s.anchorInPoints.y);
                s.dirty = false;
            }
            const AffineTransform world = s.local.concat(parentWorld[s.parent]);
            FlatCommand& c = commands[count];
            c.type = 0;
            c.flags = s.flags;
            const unsigned po = parent.cascadeOpacity ? parent.opacity : 255;
            const Color3B pc = parent.cascadeColor ? parent.color : Color3B::WHITE;
            c.opacity = static_cast<uint8_t>(unsigned(s.opacity) * po / 255);
            c.color = Color3B(static_cast<uint8_t>(unsigned(s.color.r) * pc.r / 255),
                              static_cast<uint8_t>(unsigned(s.color.g) * pc.g / 255),
                              static_cast<uint8_t>(unsigned(s.color.b) * pc.b / 255));
            c.tag = s.tag;
            c.index = static_cast<int>(count);
            c.kind = "Sprite";
            c.node = s.node;
            c.batch = parent.batch ? s.parent : -1;
            c.name = s.name;
            c.texture = s.texture;
            c.frame = s.frame;
            c.program = s.program;
            const Rect& r = s.localRect;
            const Vec2 p0 = world.apply(Vec2(r.getMinX(), r.getMinY()));
            const Vec2 p1 = world.apply(Vec2(r.getMaxX(), r.getMinY()));
            const Vec2 p2 = world.apply(Vec2(r.getMaxX(), r.getMaxY()));
            const Vec2 p3 = world.apply(Vec2(r.getMinX(), r.getMaxY()));
            c.corners[0] = p0;
            c.corners[1] = p1;
            c.corners[2] = p2;
            c.corners[3] = p3;
            const float x0 = std::min(std::min(p0.x, p1.x), std::min(p2.x, p3.x));
            const float x1 = std::max(std::max(p0.x, p1.x), std::max(p2.x, p3.x));
            const float y0 = std::min(std::min(p0.y, p1.y), std::min(p2.y, p3.y));
            const float y1 = std::max(std::max(p0.y, p1.y), std::max(p2.y, p3.y));
            c.bounds = Rect(x0, y0, x1 - x0, y1 - y0);
            c.localRect = r;
            c.textureRect = s.textureRect;
            c.blend = s.blend;
            c.alpha = 1;
            c.clipDepth = c.clipId = 0;
            c.stencil = c.clipInverted = false;
            c.alphaThreshold = 1;
            c.target = 0;
            ++count;
        }
    }
};

FlatFrame buildFlatFrame(int n) {
    registerAtlasFrames();
    FlatFrame f;
    // Draw order: the layer (z 0) before the batch node (z 1); in each, by local z then arrival.
    std::vector<int> order[2];
    for (int i = 0; i < n; ++i) order[specFor(i, n).batched ? 1 : 0].push_back(i);
    for (auto& o : order)
        std::stable_sort(o.begin(), o.end(), [n](int a, int b) { return specFor(a, n).z < specFor(b, n).z; });
    // The layer: anchor ignored, at the origin; the batch node: a plain node at the origin.
    f.parents[0] = {AffineTransform::identity(), 255, Color3B::WHITE, false, false, false};
    f.parents[1] = {AffineTransform::identity(), 255, Color3B::WHITE, false, false, true};
    for (int parent = 0; parent < 2; ++parent)
        for (int i : order[parent]) {
            SpriteSpec spec = specFor(i, n);
            FlatSprite s{};
            Size content;
            Rect rect;
            bool placeholder;
            if (spec.batched) {
                SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(cellName(spec.image));
                rect = frame->getRect();
                content = frame->getOriginalSize();
                s.texture = f.handle(frame->getTexture()->getPath());
                s.frame = f.handle(cellName(spec.image));
                placeholder = frame->isPlaceholder() || frame->getTexture()->isPlaceholder();
            } else {
                Texture2D* t = TextureCache::getInstance()->addImage(imageFile(spec.image));
                content = t->getContentSize();
                rect = Rect(Vec2::ZERO, content);
                s.texture = f.handle(t->getPath());
                s.frame = f.handle("");
                placeholder = t->isPlaceholder();
            }
            s.name = s.program = f.handle("");
            s.tag = Node::INVALID_TAG;
            s.node = static_cast<uint32_t>(i);
            s.position = spec.position;
            s.anchorInPoints = Vec2(content.width / 2, content.height / 2);
            s.scale = spec.scale;
            s.rotation = spec.rotation;
            s.dirty = true;
            s.flags = placeholder ? kPlaceholder : 0;
            s.opacity = spec.opacity;
            s.color = Color3B::WHITE;
            s.parent = static_cast<uint8_t>(parent);
            s.localRect = Rect(Vec2((content.width - rect.size.width) / 2, (content.height - rect.size.height) / 2),
                               rect.size);
            s.textureRect = rect;
            s.blend = BlendFunc::ALPHA_PREMULTIPLIED;
            if (spec.turns) f.turned.push_back(static_cast<uint32_t>(f.sprites.size()));
            f.sprites.push_back(s);
        }
    f.commands.resize(f.sprites.size());
    return f;
}

// ---- the comparison ----

void startDirector() {
    setLogQuiet(true);
    Director* d = Director::getInstance();
    d->reset();
    d->setOpenGLView(GLView::createWithRect("bench", Rect(0, 0, 960, 640)));
}

void stopDirector() {
    Director* d = Director::getInstance();
    d->reset();
    d->setOpenGLView(nullptr);
}

bool near(float a, float b) { return std::fabs(a - b) <= 1e-3f * std::max(1.0f, std::fabs(a)); }

// Runs a few frames of both and compares their commands; "" when they agree.
std::string compareWithFlat(int n) {
    EngineScene scene = buildEngineScene(n);
    Director* d = Director::getInstance();
    d->runWithScene(scene.scene);
    d->mainLoop(1.0f / 60);  // the scene enters; its callback runs from the next frame on
    FlatFrame flat = buildFlatFrame(n);
    for (int frame = 0; frame < 3; ++frame) {
        d->mainLoop(1.0f / 60);
        flat.run();
    }
    const DrawRecord& record = d->getRenderer()->getRecord();
    if (record.size() != flat.count)
        return "engine drew " + std::to_string(record.size()) + " commands, the flat loop " +
               std::to_string(flat.count);
    for (size_t i = 0; i < flat.count; ++i) {
        const DrawCommand& e = record[i];
        const FlatCommand& c = flat.commands[i];
        bool same = e.node == scene.sprites[c.node] && e.index == c.index && e.tag == c.tag &&
                    std::string(e.kind) == c.kind && e.nodeName() == flat.names[c.name] &&
                    e.textureName() == flat.names[c.texture] && e.frameName() == flat.names[c.frame] &&
                    e.programName() == flat.names[c.program] && e.placeholder == ((c.flags & kPlaceholder) != 0) &&
                    e.opacity == c.opacity && e.color == c.color && e.blend == c.blend &&
                    (e.batch != nullptr) == (c.batch >= 0) && e.textureRect.equals(c.textureRect) &&
                    e.localRect.equals(c.localRect) && e.clipDepth == c.clipDepth && e.target == c.target &&
                    near(e.bounds.origin.x, c.bounds.origin.x) && near(e.bounds.origin.y, c.bounds.origin.y) &&
                    near(e.bounds.size.width, c.bounds.size.width) && near(e.bounds.size.height, c.bounds.size.height);
        for (int k = 0; k < 4; ++k)
            same = same && near(e.corners[k].x, c.corners[k].x) && near(e.corners[k].y, c.corners[k].y);
        if (!same) return "command " + std::to_string(i) + " (" + e.textureName() + e.frameName() + ") differs";
    }
    return "";
}

void BM_Frame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    startDirector();
    std::string diff = compareWithFlat(n);
    stopDirector();
    if (!diff.empty()) {
        g_mismatch = true;
        state.SkipWithError(diff.c_str());
        return;
    }
    startDirector();
    EngineScene scene = buildEngineScene(n);
    Director* d = Director::getInstance();
    d->runWithScene(scene.scene);
    d->mainLoop(1.0f / 60);
    for (auto _ : state) {
        d->mainLoop(1.0f / 60);
        benchmark::ClobberMemory();
    }
    state.counters["draws"] = static_cast<double>(d->getRenderer()->getRecord().drawCount());
    stopDirector();
}
double least(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

// Each size is timed nine times; the summary compares the least times.
void sized(benchmark::internal::Benchmark* b) {
    b->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond)->Repetitions(9)->MinTime(0.1)->DisplayAggregatesOnly(true);
    b->ComputeStatistics("min", least);
}

BENCHMARK(BM_Frame)->Apply(sized);

void BM_Flat(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    startDirector();
    FlatFrame flat = buildFlatFrame(n);
    flat.run();
    for (auto _ : state) {
        flat.run();
        benchmark::DoNotOptimize(flat.commands.data());
        benchmark::ClobberMemory();
    }
    state.counters["draws"] = static_cast<double>(flat.count);
    stopDirector();
}
BENCHMARK(BM_Flat)->Apply(sized);

// ---- the busy scene ----

void buildBusyScene(Scene* scene, int* counter) {
    Texture2D* atlas = TextureCache::getInstance()->addImage(kAtlas);
    auto* batch = SpriteBatchNode::createWithTexture(atlas);
    scene->addChild(batch, 1);
    auto* layer = Layer::create();
    scene->addChild(layer);
    for (int i = 0; i < 2000; ++i) {
        Sprite* s = i < 300 ? Sprite::createWithTexture(atlas, Rect(float(i % 8) * 8, 0, 8, 8))
                            : Sprite::create(imageFile(i % kTextureFiles));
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
    startDirector();
    Director* d = Director::getInstance();
    int counter = 0;
    auto* scene = Scene::create();
    buildBusyScene(scene, &counter);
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
    stopDirector();
}
BENCHMARK(BM_MainLoop)->Unit(benchmark::kMicrosecond);

// ---- the summary ----

// Prints as usual and keeps each sized benchmark's least real time per iteration over its
// repetitions, in microseconds: the figure least disturbed by other work on the machine.
class Collector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> micros;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Aggregate || r.aggregate_name != "min") continue;
            micros[r.run_name.function_name + "/" + r.run_name.args] = r.GetAdjustedRealTime();
        }
    }
};

// The engine's frame within this factor of the flat loop's at every size.
constexpr double kRatioTarget = 1.5;
// The cost per sprite does not rise with the count: at no size more than this share above the
// smallest size's (the machine's noise is a few per cent).
constexpr double kRiseTolerance = 0.10;

// The table of the sizes, each marked against the ratio target, then the cost per sprite against
// the smallest size's; false when a target is missed.
bool reportSizes(const Collector& collector) {
    struct Row {
        int n;
        double frame, flat;
    };
    std::vector<Row> rows;
    for (int n : {500, 2000, 8000}) {
        auto engine = collector.micros.find("BM_Frame/" + std::to_string(n));
        auto flat = collector.micros.find("BM_Flat/" + std::to_string(n));
        if (engine != collector.micros.end() && flat != collector.micros.end())
            rows.push_back({n, engine->second, flat->second});
    }
    if (rows.empty()) return true;
    std::printf("\n%8s %12s %12s %7s %14s %14s  %s\n", "sprites", "frame us", "flat us", "ratio", "frame ns/spr",
                "flat ns/spr", "target");
    bool met = true;
    for (const Row& r : rows) {
        const double ratio = r.frame / r.flat;
        const bool ok = ratio <= kRatioTarget;
        met = met && ok;
        std::printf("%8d %12.1f %12.1f %7.2f %14.1f %14.1f  ratio <= %.2f: %s\n", r.n, r.frame, r.flat, ratio,
                    r.frame * 1e3 / r.n, r.flat * 1e3 / r.n, kRatioTarget, ok ? "met" : "MISSED");
    }
    if (rows.size() > 1) {
        const double base = rows[0].frame * 1e3 / rows[0].n;
        double worst = 0;
        std::string others;
        for (size_t i = 1; i < rows.size(); ++i) {
            const double perSprite = rows[i].frame * 1e3 / rows[i].n;
            worst = std::max(worst, perSprite / base - 1);
            char buf[32];
            std::snprintf(buf, sizeof buf, "%s%.1f", others.empty() ? "" : ", ", perSprite);
            others += buf;
        }
        const bool ok = worst <= kRiseTolerance;
        met = met && ok;
        std::printf("cost per sprite not rising with the count (at most %.0f %% above %d sprites' %.1f ns): %s ns, "
                    "+%.0f %% at most: %s\n",
                    kRiseTolerance * 100, rows[0].n, base, others.c_str(), std::max(0.0, worst) * 100,
                    ok ? "met" : "MISSED");
    }
    std::fflush(stdout);
    return met;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    if (!reportSizes(collector)) std::printf("some targets are missed on this machine (the commands agree)\n");
    benchmark::Shutdown();
    if (g_mismatch) {
        std::fprintf(stderr, "the engine's draw record differs from the flat loop's\n");
        return 1;
    }
    return 0;
}
