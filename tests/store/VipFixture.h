#pragma once
// The VIP screens' tests: the purchase tests' world (StoreFixture.h) with placeholders of the
// sizes of the game's manifest, a running scene holding a host layer that opens the popups as
// their openers do, hears their reports as an owner and keeps what is added to it, and taps made
// where the buttons are on the screen. Every picture the screens ask for must be in the manifest.
#include <string>
#include <vector>

#include "app/player/PlayerTaps.h"
#include "catalogue/ActionDelegate.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/PlaceholderManifest.h"
#include "engine/Scene.h"
#include "store/SpecialOfferLayer.h"
#include "store/StoreFixture.h"
#include "store/VipBenefitLayer.h"
#include "store/VipOfferLayer.h"
#include "store/VipOverviewLayer.h"
#include "store/VipPopLayer.h"

namespace viptest {

// The layer the popups are opened on: an owner that keeps the codes it hears, and a parent that
// keeps the popups added to it ("VipOfferLayer 100", "SpecialOfferLayer 3 100", ...).
class Host : public engine::Layer, public ActionDelegate {
public:
    static Host* create() { return engine::createObject<Host>(); }
    using engine::Layer::addChild;
    void addChild(engine::Node* child, int z) override {
        std::string what;
        if (auto* offer = dynamic_cast<SpecialOfferLayer*>(child)) what = "SpecialOfferLayer " + std::to_string(offer->kind);
        else if (dynamic_cast<VipOfferLayer*>(child)) what = "VipOfferLayer";
        else if (dynamic_cast<VipOverviewLayer*>(child)) what = "VipOverviewLayer";
        else if (dynamic_cast<VipBenefitLayer*>(child)) what = "VipBenefitLayer";
        else if (dynamic_cast<VipPopLayer*>(child)) what = "VipPopLayer";
        if (!what.empty()) added.push_back(what + " " + std::to_string(z));
        engine::Layer::addChild(child, z);
    }
    void onAction(engine::Ref*, int code, void*) override { heard.push_back(code); }

    // The child of a class, or null.
    template <typename T>
    T* child() const {
        for (engine::Node* c : getChildren())
            if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }

    std::vector<std::string> added;
    std::vector<int> heard;
};

class VipTest : public storetest::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        ASSERT_TRUE(engine::PlaceholderManifest::getInstance()->load(std::string(SLOTGAME_RESOURCES_DIR) + "/" +
                                                                    engine::PlaceholderManifest::kFileName));
        engine::Scene* scene = engine::Scene::create();
        host = Host::create();
        scene->addChild(host);
        harness.runScene(scene);
    }

    void TearDown() override {
        EXPECT_TRUE(misses.empty()) << "names that resources/placeholders.txt lacks:\n" << misses.describe();
        harness.director()->reset();
        engine::PlaceholderManifest::getInstance()->clear();
        StoreTest::TearDown();
    }

    // The popup added to the host as its opener adds it, and its opening animation played.
    template <typename T>
    T* open(T* popup, int z = 100) {
        if (!popup) return nullptr;
        host->addChild(popup, z);
        harness.stepSeconds(0.8);
        return popup;
    }

    // A player's tap on a button; fails the test naming what took the tap instead.
    void tap(engine::MenuItem* item) {
        std::string miss;
        EXPECT_TRUE(tapMenuItem(item, &miss)) << miss;
    }

    // A pack row of an open store, and its total as shown.
    static engine::MenuItem* row(VipOfferLayer* store, int i) {
        return dynamic_cast<engine::MenuItem*>(store->packMenu->getChildByTag(i + 1));
    }
    static std::string total(VipOfferLayer* store, int i) {
        auto* label = dynamic_cast<engine::Label*>(row(store, i)->getChildByName("total"));
        return label ? label->getString() : "";
    }

    // The labels drawn in the last frame with the text.
    std::vector<const engine::DrawCommand*> drawn(const std::string& text) const { return harness.record().withText(text); }

    Host* host = nullptr;
    engine::PlaceholderMissRecorder misses;
};

}  // namespace viptest
