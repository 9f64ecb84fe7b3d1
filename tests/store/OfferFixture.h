#pragma once
// The offer popups' tests: the purchase fixture (StoreFixture.h) with a scene to open the popups
// on, the placeholders at the sizes of the game's manifest (so buttons are tapped where they are),
// an owner that records what it is told, a lobby whose date checks are counted, and the texts a
// popup shows.
#include <string>
#include <vector>

#include "catalogue/ActionDelegate.h"
#include "catalogue/Globals.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/PlaceholderManifest.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "lobby/WorldLayer.h"
#include "store/StoreFixture.h"

namespace storetest {

struct RecordingOwner : ActionDelegate {
    std::vector<int> codes;
    void onAction(engine::Ref*, int code, void*) override { codes.push_back(code); }
};

// A lobby that counts its date checks.
class CountingLobby : public WorldLayer {
public:
    static CountingLobby* create() { return engine::createObject<CountingLobby>(); }
    // Its daily-bonus answer is not waited for: the request is cut loose, so that nothing (the
    // first-run tutorial, the return bonus) opens over the lobby while a test plays an offer.
    void onEnter() override {
        WorldLayer::onEnter();
        cleanNetworkRequests();
    }
    void checkDate() override { ++dateChecks; }
    int dateChecks = 0;
};

class OfferTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        ASSERT_TRUE(engine::PlaceholderManifest::getInstance()->load(std::string(SLOTGAME_RESOURCES_DIR) + "/" +
                                                                    engine::PlaceholderManifest::kFileName));
        winSize = engine::Size(960, 640);
        fScaleN = fScaleX = fScaleY = 1.0f;
        AdsManager::resetRewardVideos();
        scene = engine::Scene::create();
        harness.runScene(scene);
    }

    void TearDown() override {
        AdsManager::resetRewardVideos();
        harness.director()->reset();
        engine::PlaceholderManifest::getInstance()->clear();
        StoreTest::TearDown();
    }

    // Adds the popup to the scene (or the node) at z 100 and lets its open animation end.
    template <typename Popup>
    Popup* show(Popup* popup, engine::Node* on = nullptr) {
        if (popup) (on ? on : scene)->addChild(popup, 100);
        harness.stepSeconds(1.0);
        return popup;
    }

    // A player's tap on the button where it is on the screen; false when it took no touch.
    bool tap(engine::MenuItem* button) {
        if (!button || !engine::TestHarness::isShown(button)) return false;
        harness.tap(button);
        return true;
    }

    // The texts of the labels under the node.
    static std::vector<std::string> texts(const engine::Node* node) {
        std::vector<std::string> out;
        if (!node) return out;
        if (auto* label = dynamic_cast<const engine::Label*>(node)) out.push_back(label->getString());
        for (const engine::Node* child : node->getChildren()) {
            std::vector<std::string> more = texts(child);
            out.insert(out.end(), more.begin(), more.end());
        }
        return out;
    }
    static bool shows(const engine::Node* node, const std::string& text) {
        for (const std::string& t : texts(node))
            if (t == text) return true;
        return false;
    }

    // The children of the scene of a popup class.
    template <typename Popup>
    int open() const {
        int n = 0;
        for (const engine::Node* child : scene->getChildren()) n += dynamic_cast<const Popup*>(child) != nullptr;
        return n;
    }

    engine::Scene* scene = nullptr;
};

}  // namespace storetest
