// The pictures of the journey's screens (what `make run --screenshots` writes): on the lobby, the
// VIP store over it, the slot screen, a bonus scene and the level-up view, the placeholders that
// stand whole and uncovered at the manifest's size show their fill just inside their top edge and
// their outline on it, where the draw record puts them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "LocalSessionOptions.h"
#include "app/player/SlotSession.h"
#include "app/player/StorePlay.h"
#include "bonus/BonusSceneFrame.h"
#include "daily/LevelUpView.h"
#include "engine/Director.h"
#include "engine/PlaceholderManifest.h"
#include "engine/Scene.h"
#include "engine/SoftwareRenderer.h"
#include "engine/TestHarness.h"
#include "lobby/WorldLayer.h"
#include "slot/GameControllerView.h"
#include "support/DevServerFixture.h"

using engine::Canvas;
using engine::Color3B;
using engine::Color4B;
using engine::DrawCommand;
using engine::Vec2;

namespace {

// Alpha is not compared, and each channel may be off by 3 steps either way: 140 matches 143 but
// not 144.
bool near(const Color4B& a, const Color3B& b) {
    return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
}

// Walks up the parent chain from the node itself, so root counts as within itself and a null node
// gives false.
bool within(const engine::Node* node, const engine::Node* root) {
    for (; node; node = node->getParent())
        if (node == root) return true;
    return false;
}

// The placeholders drawn under root in the last frame that are whole (the manifest's size, upright,
// opaque, untinted, not clipped) and at least 40 x 40: each one not covered by a later command at
// the points looked at. Returns how many were checked; every mismatch is a failure naming it.
int checkPlaceholders(engine::TestHarness& harness, const engine::Node* root, const std::string& screen) {
    // Pixels and geometry come from the same draw record: it is rendered here into a canvas of its
    // own, so each command can be compared with what it painted.
    const engine::DrawRecord& record = harness.record();
    Canvas canvas;
    engine::SoftwareRenderer::getInstance()->render(record, canvas);
    const engine::PlaceholderManifest* manifest = engine::PlaceholderManifest::getInstance();
    int checked = 0;
    for (size_t i = 0; i < record.size(); ++i) {
        const DrawCommand& c = record[i];
        if (c.type != DrawCommand::Type::Quad || !c.placeholder || c.opacity != 255 || c.clipDepth != 0 || c.target != 0 ||
            c.textureRotated || c.color != Color3B::WHITE || std::string(c.kind) != "Sprite" || !within(c.node, root))
            continue;
        // Entries that are clear, translucent or labelled are passed over, which leaves those
        // whose plain fill colour can be predicted.
        const auto* known = manifest->findDrawn(c.frameName(), c.textureName());
        if (!known || known->clear || known->alpha != 255 || !known->label.empty()) continue;
        if (std::fabs(c.localRect.size.width - known->size.width) > 0.01f ||
            std::fabs(c.localRect.size.height - known->size.height) > 0.01f)
            continue;
        const engine::Rect& r = c.bounds;
        // Signed corner distances must equal the bounding box, which holds for an upright quad
        // alone. A 100 x 50 picture turned by 90 degrees has a width of 0 here against bounds of
        // 50, and a mirrored one has a negative width; both are skipped.
        const float width = c.corners[1].x - c.corners[0].x, height = c.corners[3].y - c.corners[0].y;
        if (r.size.width < 40 || r.size.height < 40 || std::fabs(width - r.size.width) > 0.01f ||
            std::fabs(height - r.size.height) > 0.01f)
            continue;
        // Y grows upwards, so getMaxY() is the top. With a left edge at 100 and a top at 300,
        // inside is (104.5, 295.5) and edge is (104.5, 299.5), the middle of the topmost pixel
        // row.
        const Vec2 inside(r.getMinX() + 4.5f, r.getMaxY() - 4.5f), edge(r.getMinX() + 4.5f, r.getMaxY() - 0.5f);
        const engine::Size window = record.windowSize();
        // Both sample points must lie in the window; the right and bottom parts of the picture may
        // hang outside it.
        if (r.getMinX() < 0 || r.getMaxY() > window.height || r.getMinX() + 5 > window.width || r.getMaxY() < 5) continue;
        bool covered = false;
        // Later commands paint over earlier ones. Their bounding boxes are tested, not their
        // pixels, so a picture under a partly transparent one is skipped rather than reported as a
        // mismatch.
        for (size_t j = i + 1; j < record.size() && !covered; ++j) {
            const DrawCommand& later = record[j];
            if ((later.type != DrawCommand::Type::Quad && later.type != DrawCommand::Type::Custom) || later.opacity == 0)
                continue;
            covered = later.bounds.containsPoint(inside) || later.bounds.containsPoint(edge);
        }
        if (covered) continue;
        const std::string name = !c.frame.empty() ? c.frameName() : c.textureName();
        const Color3B fill = known->hasColor ? known->color : engine::SoftwareRenderer::placeholderColor(name);
        // The outline is the fill at 55 percent, truncated: 255 becomes 140. The tolerance in
        // near() absorbs a rounding difference.
        const Color3B outline(static_cast<uint8_t>(fill.r * 0.55f), static_cast<uint8_t>(fill.g * 0.55f),
                              static_cast<uint8_t>(fill.b * 0.55f));
        const Color4B in = canvas.colorAt(inside), on = canvas.colorAt(edge);
        EXPECT_TRUE(near(in, fill)) << screen << ": the fill of " << name << " at (" << inside.x << ", " << inside.y
                                    << "): " << int(in.r) << "," << int(in.g) << "," << int(in.b) << " for "
                                    << int(fill.r) << "," << int(fill.g) << "," << int(fill.b);
        EXPECT_TRUE(near(on, outline)) << screen << ": the outline of " << name;
        // Counts comparisons made, including failed ones, since EXPECT_TRUE does not stop the
        // loop.
        ++checked;
    }
    return checked;
}

class JourneyPicturesTest : public testsupport::DevServerSuite {};

TEST_F(JourneyPicturesTest, TheLobbyTheStoreTheSlotScreenABonusSceneAndTheLevelUpViewShowTheirPartsAtTheirPlaces) {
    slottest::LocalSessionOptions o(server().baseUrl(), 0, 40, 7);
    o.options.forceFirstSpin = true;
    SlotSession session(o.options);
    StorePlay store(bridge::PluginOutcome::Succeed);
    store.installActivity();
    std::map<std::string, int> checked;  // screen -> placeholders checked
    // Each screen is checked once, at its first call with a root; a null root leaves it
    // unrecorded, so a later call can still check it.
    auto check = [&](const engine::Node* root, const std::string& screen) {
        if (checked.count(screen) || !root) return;
        session.harness().stepSeconds(1);  // the screen at rest
        checked[screen] = checkPlaceholders(session.harness(), root, screen);
    };
    session.beforeMachine = [&] {
        // Checked before the store play starts acting on the lobby.
        check(WorldLayer::getInstance(), "the lobby");
        return store.playLobbyBeforeMachine(session, true);
    };
    session.onStage = [&](double, const std::string& stage) {
        // The VIP store, the last popup put over the lobby.
        if (stage.find("the shop button") == std::string::npos || !WorldLayer::getInstance()) return;
        const engine::Node* popup = nullptr;
        // With >=, the later of two children of equal order wins: orders 0, 100, 100 select the
        // third. Without children popup stays null and check() ignores it.
        for (const engine::Node* child : WorldLayer::getInstance()->getChildren())
            if (!popup || child->getLocalZOrder() >= popup->getLocalZOrder()) popup = child;
        check(popup, "the VIP store");
    };
    session.onSpin = [&](const SlotSpinReport& r) {
        if (r.index == 1) check(session.screen(), "the slot screen");
    };
    // These counters run over the whole session and are never reset, so the check falls on the
    // second sighting, not on the first, when the view may have only just appeared.
    int bonusSeen = 0, levelUpSeen = 0;
    session.onWaitingPopup = [&] {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        // Gives the loop an empty list to range over when no scene is running.
        static const std::vector<engine::Node*> none;
        for (engine::Node* child : scene ? scene->getChildren() : none)
            if (dynamic_cast<BonusSceneFrame*>(child) && ++bonusSeen == 2) check(child, "a bonus scene");
        if (GameControllerView* s = session.screen())
            for (engine::Node* child : s->getChildren())
                if (dynamic_cast<LevelUpView*>(child) && ++levelUpSeen == 2) check(child, "the level-up view");
        // The checks only look; the store play still decides the answer for the waiting popup.
        return store.onWaitingPopup();
    };
    ASSERT_TRUE(session.run()) << session.error();
    for (const char* screen : {"the lobby", "the VIP store", "the slot screen", "a bonus scene", "the level-up view"}) {
        // Must come before checked[screen], which would insert a 0 for a screen that was never
        // met.
        ASSERT_TRUE(checked.count(screen)) << screen << " was not met";
        // checkPlaceholders() passes without comparing anything when every command is skipped, so
        // a minimum count is required too.
        EXPECT_GE(checked[screen], 2) << "too few whole placeholders on " << screen;
    }
}

}  // namespace
