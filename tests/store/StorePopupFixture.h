#pragma once
// What the tests of the store's popups share, over the offer tests' fixture (the placeholder
// manifest, so that a player's tap lands where the art would be, and a running scene): an opener
// on the scene that records what its popups tell it, the sound switches on, and frames by the
// second.
#include <string>
#include <vector>

#include "app/player/PlayerTaps.h"
#include "catalogue/ActionDelegate.h"
#include "catalogue/Globals.h"
#include "engine/AudioEngine.h"
#include "store/OfferFixture.h"

namespace storetest {

// The screen that opens a popup and hears from it.
class Opener : public engine::Node, public ActionDelegate {
public:
    ENGINE_CREATE_FUNC(Opener)
    void onAction(engine::Ref*, int code, void*) override { codes.push_back(code); }
    // Every child added at a z-order, kept (a popup that closes at once is seen all the same).
    using engine::Node::addChild;
    void addChild(engine::Node* child, int localZOrder) override {
        added.emplace_back(child);
        engine::Node::addChild(child, localZOrder);
    }
    template <typename T>
    int addedOf() const {
        int n = 0;
        for (const auto& child : added) n += dynamic_cast<T*>(child.get()) ? 1 : 0;
        return n;
    }
    std::vector<int> codes;
    std::vector<engine::RefPtr<engine::Node>> added;
};

class StorePopupTest : public OfferTest {
protected:
    void SetUp() override {
        OfferTest::SetUp();
        sfxOff = musicOff = false;
        engine::AudioEngine::getInstance()->reset();
        opener = Opener::create();
        scene->addChild(opener);
    }
    void TearDown() override {
        sfxOff = musicOff = false;
        OfferTest::TearDown();
    }

    // Adds the popup to the opener and lets its opening animation end.
    template <typename Popup>
    Popup* open(Popup* popup, int z = 100) {
        if (!popup) return nullptr;
        opener->addChild(popup, z);
        seconds(1);
        return popup;
    }

    void seconds(double s) { harness.stepSeconds(s); }

    // A player's tap on a button; fails the test naming what took the tap instead.
    void tap(engine::MenuItem* button) {
        std::string miss;
        EXPECT_TRUE(tapMenuItem(button, &miss)) << miss;
    }

    static int played(const std::string& file) { return engine::AudioEngine::getInstance()->countEffectsPlayed(file); }

    // The opener's children of a class.
    template <typename T>
    int childrenOf() const {
        int n = 0;
        for (engine::Node* child : opener->getChildren()) n += dynamic_cast<T*>(child) ? 1 : 0;
        return n;
    }

    Opener* opener = nullptr;
};

}  // namespace storetest
