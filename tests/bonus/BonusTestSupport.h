#pragma once
// Shared pieces of the bonus tests:
// - ScriptedDraws: a draw source that gives chosen ladder indexes (attempt after attempt, cycled),
//   for the composition functions and, through BonusSceneFrame::compositionDraws, the live scenes.
// - BonusSceneTest: the engine under the test harness with a game record of the test's own, a
//   fresh writable directory, a base scene, and helpers that open the bonus scene of a location
//   row as the wheel opens it (pushed over the base scene) and play it as a player would.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bonus/BonusBoxScenes.h"
#include "bonus/BonusGames.h"
#include "bonus/BonusSceneFrame.h"
#include "bonus/PrizeComposition.h"
#include "catalogue/AssetAccess.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/Rules.h"
#include "devserver/src/Content.h"
#include "devserver/src/Images.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/MenuItem.h"
#include "engine/PlaceholderManifest.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/TestHarness.h"
#include "engine/UserDefault.h"
#include "app/player/PlayerTaps.h"
#include "state/GameData.h"
#include "support/ScopedWritablePath.h"

namespace bonustest {

// Draws that make composeOneGame pick the given ladder indexes 1..5, attempt after attempt.
class ScriptedDraws {
public:
    explicit ScriptedDraws(const std::vector<std::vector<int>>& attempts) {
        for (const auto& attempt : attempts)
            for (int k : attempt) _draws.push_back((k - 1) / 5.0 + 0.1);
    }
    PrizeDrawSource source() {
        return [this] {
            const double u = _draws.empty() ? 0.0 : _draws[_used % _draws.size()];
            ++_used;
            return u;
        };
    }
    size_t used() const { return _used; }

private:
    std::vector<double> _draws;
    size_t _used = 0;
};

// The bonus layer of a scene, or null.
inline BonusSceneFrame* bonusLayerOf(engine::Scene* scene) {
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren())
        if (auto* frame = dynamic_cast<BonusSceneFrame*>(child)) return frame;
    return nullptr;
}

// Location rows of the four box scenes.
constexpr int kGreeceRow = 0;        // built in
constexpr int kMysticTempleRow = 4;  // downloaded
constexpr int kEgyptRow = 5;         // downloaded
constexpr int kVelvaroRow = 20;      // downloaded

class BonusSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(writable.path().empty());
        engine::setLogQuiet(true);
        // The art is missing: placeholders of the sizes the game's manifest gives them.
        ASSERT_TRUE(engine::PlaceholderManifest::getInstance()->load(std::string(SLOTGAME_RESOURCES_DIR) + "/" +
                                                                    engine::PlaceholderManifest::kFileName));
        engine::Random::seed(4321);
        engine::AudioEngine::getInstance()->reset();
        winSize = engine::Size(960, 640);
        fScaleN = fScaleX = fScaleY = 1.0f;
        realN = realX = realY = 960.0 / 1152.0;
        sfxOff = musicOff = false;
        previous = _cData;
        record = GameData{};
        record.bonusGameWin = 8000;
        record.bonusGamesCount = 5;
        record.musicVolume = 1.0f;
        _cData = &record;
        base = engine::Scene::create();
        harness.runScene(base);
    }

    void TearDown() override {
        BonusSceneFrame::compositionDraws = nullptr;
        opened.reset();
        harness.director()->reset();
        _cData = previous;
        locationIndex = 0;
    }

    // The composition of the next scene draws these ladder indexes.
    void script(const std::vector<std::vector<int>>& attempts) {
        draws = std::make_unique<ScriptedDraws>(attempts);
        BonusSceneFrame::compositionDraws = draws->source();
    }

    static BonusSceneFrame* layerOf(engine::Scene* scene) { return bonusLayerOf(scene); }

    // The row's bonus scene pushed over the base scene (as the wheel opens it, with its 1 s fade)
    // and stepped until its entry transition has ended (the curtains start to open).
    template <typename T = BonusSceneFrame>
    T* open(int row, BonusGameType type = kBonusGameFromWheel) {
        locationIndex = row;
        openBonusGame(false, type);
        BonusSceneFrame* layer = nullptr;
        for (int frame = 0; frame < 300; ++frame) {
            harness.step();
            layer = layerOf(harness.runningScene());
            if (layer && layer->phase != BonusSceneFrame::kPhaseComposed) break;
        }
        opened = harness.runningScene();
        return dynamic_cast<T*>(layer);
    }

    // Taps as a player would (every 0.1 s) until the base scene is back; false when that takes
    // more than the seconds.
    bool playThrough(double seconds = 60) {
        const double start = harness.director()->getTotalTime();
        int frames = 0;
        while (harness.runningScene() != base || harness.director()->getNextScene()) {
            if (harness.director()->getTotalTime() - start > seconds) return false;
            if (++frames % 6 == 0) {
                if (engine::MenuItem* item = nextBonusTap()) tapMenuItem(item);
            }
            harness.step();
        }
        return true;
    }

    // Writes the current-format asset zip of a downloaded row holding these files of its bonus
    // folder (name, bytes); no files: removes the zip.
    void writeBonusZip(int row, const std::vector<std::pair<std::string, std::string>>& files) {
        const int saved = locationIndex;
        locationIndex = row;
        const std::string path = getLocationAssetsZipFile(row);
        std::filesystem::remove(path);
        if (!files.empty()) {
            std::vector<std::pair<std::string, std::string>> members;
            for (const auto& f : files) members.emplace_back(bonusGameAssetPath(f.first), f.second);
            ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile(devserver::writeZip(members), path));
        }
        locationIndex = saved;
    }
    // The zip the local server hands out for a downloaded row, written where the game keeps it.
    void writeServerZip(int row) {
        devserver::Content content;
        content.load(DEVSERVER_CONTENT_DIR);
        const std::shared_ptr<const std::string> zip = content.locationZip(locationIdAt(row) + 1);
        ASSERT_TRUE(zip);
        const int saved = locationIndex;
        locationIndex = row;
        ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile(*zip, getLocationAssetsZipFile(row)));
        locationIndex = saved;
    }
    // The pictures a box scene shows from its location's folder, as placeholders.
    static std::vector<std::pair<std::string, std::string>> bonusPictures() {
        const std::string png = devserver::makePng(96, 96, {200, 100, 50});
        return {{"bgame_bg.jpg", devserver::makeJpeg(1136, 768, {10, 20, 30})},
                {"bgame_interface.png", devserver::makePng(640, 120, {0, 0, 90})},
                {"bgame_cta.png", png},
                {"bgame_wig_1.png", png},
                {"bgame_wig_2.png", png},
                {"bgame_wig_3.png", png}};
    }

    int played(const std::string& file) const { return engine::AudioEngine::getInstance()->countEffectsPlayed(file); }

    testsupport::ScopedWritablePath writable;
    engine::TestHarness harness;
    GameData record;
    GameData* previous = nullptr;
    engine::Scene* base = nullptr;
    std::unique_ptr<ScriptedDraws> draws;
    engine::RefPtr<engine::Scene> opened;  // the scene open() opened, kept for reading after it left
};

}  // namespace bonustest
