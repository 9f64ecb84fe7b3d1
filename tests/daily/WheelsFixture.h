#pragma once
// What the wheel and event-popup tests share: the popup tests' opener (a recording owner layer in
// a running scene, a record of the test's own behind _cData, rewarded videos forgotten), a fresh
// writable directory, the placeholders at the sizes of the game's manifest (a test fails naming
// each picture the manifest lacks), seeded generators, and the clock on a day of the test's
// choosing.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <string>

#include "engine/Clock.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/MenuItem.h"
#include "engine/PlaceholderManifest.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "slot/PopupTestFixture.h"
#include "state/WeekdayEvents.h"
#include "support/ScopedWritablePath.h"

namespace wheeltest {

// The picture a sprite shows: its frame's name, else its texture's file.
inline std::string pictureOf(const engine::Node* node) {
    auto* sprite = dynamic_cast<const engine::Sprite*>(node);
    if (!sprite) return {};
    if (!sprite->getSpriteFrameName().empty()) return sprite->getSpriteFrameName();
    return sprite->getTexture() ? sprite->getTexture()->getPath() : std::string();
}

inline bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The first node of the subtree (depth first, the node itself included) that passes the test.
inline engine::Node* findNode(engine::Node* root, const std::function<bool(engine::Node*)>& test) {
    if (!root) return nullptr;
    if (test(root)) return root;
    for (engine::Node* child : root->getChildren())
        if (engine::Node* found = findNode(child, test)) return found;
    return nullptr;
}

// A sprite showing the picture.
inline engine::Node* findPicture(engine::Node* root, const std::string& picture) {
    return findNode(root, [&](engine::Node* n) {
        return dynamic_cast<engine::Sprite*>(n) && endsWith(pictureOf(n), picture);
    });
}

// A button whose normal picture is the picture.
inline engine::MenuItemSprite* findButton(engine::Node* root, const std::string& picture) {
    return dynamic_cast<engine::MenuItemSprite*>(findNode(root, [&](engine::Node* n) {
        auto* item = dynamic_cast<engine::MenuItemSprite*>(n);
        return item && endsWith(pictureOf(item->getNormalImage()), picture);
    }));
}

// A label with the text.
inline engine::Label* findLabel(engine::Node* root, const std::string& text) {
    return dynamic_cast<engine::Label*>(findNode(root, [&](engine::Node* n) {
        auto* label = dynamic_cast<engine::Label*>(n);
        return label && label->getString() == text;
    }));
}

class WheelsTest : public popuptest::PopupTest {
protected:
    WheelsTest() : PopupTest(1000000) {}

    void SetUp() override {
        engine::setLogQuiet(true);
        ASSERT_TRUE(engine::PlaceholderManifest::getInstance()->load(std::string(SLOTGAME_RESOURCES_DIR) + "/" +
                                                                    engine::PlaceholderManifest::kFileName));
        engine::Random::seed(4242);
        PopupTest::SetUp();
        record.whTier = 1;
        record.musicVolume = 1.0f;
        locationIndex = 0;
        // The harness's clock stands on a Tuesday: no event day unless a test makes one.
        updateLocalTime();
        record.mondaySlot = record.sundaySlot = (record.localTime.tm_wday + 3) % 7;
    }
    void TearDown() override {
        // Every picture the screens asked for has its size in the manifest.
        EXPECT_TRUE(misses.empty()) << "names that resources/placeholders.txt lacks:\n" << misses.describe();
        PopupTest::TearDown();
        engine::PlaceholderManifest::getInstance()->clear();
    }

    // Today is the wheel day (and the lightening day).
    void makeEventDay() {
        updateLocalTime();
        record.mondaySlot = record.sundaySlot = record.localTime.tm_wday;
    }
    // Seconds to the end of today on the harness's clock.
    static double secondsToMidnight() {
        const std::time_t now = static_cast<std::time_t>(engine::Clock::time());
        std::tm local{};
        localtime_r(&now, &local);
        return 86399 - local.tm_hour * 3600 - local.tm_min * 60 - local.tm_sec;
    }

    // A tap at a button's centre through the engine's touch dispatch; false when it is not shown.
    bool tap(engine::Node* button) { return harness.tap(button); }

    testsupport::ScopedWritablePath dir;
    engine::PlaceholderMissRecorder misses;
};

}  // namespace wheeltest
