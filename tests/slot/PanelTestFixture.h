#pragma once
// Shared set-up of the panel tests: a game record in _cData, a writable path of its own, the
// globals the panels read (saved and restored), a test harness running an empty scene, and
// pictures of chosen sizes written into a search path of the test's own (the art is not in the
// repository, and a layout whose pieces must overlap needs real sizes).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/Globals.h"
#include "catalogue/ServerConfig.h"
#include "engine/AudioEngine.h"
#include "engine/Clock.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Image.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/TestHarness.h"
#include "slot/panels/PanelRules.h"
#include "state/GameData.h"
#include "support/ScopedWritablePath.h"
#include "support/DevServerFixture.h"

namespace paneltest {

// Seconds since the epoch of a local date and time.
inline double localEpoch(int year, int month, int day, int hour, int minute, int second) {
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return static_cast<double>(mktime(&t));
}

// The weekday (0 Sunday) of a local date.
inline int weekdayOf(int year, int month, int day) {
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    mktime(&t);
    return t.tm_wday;
}

// A folder of PNG pictures at the front of the resource search.
class ArtFolder {
public:
    ArtFolder() {
        char pattern[] = "/tmp/panel-art-XXXXXX";
        if (mkdtemp(pattern) != nullptr) _dir = pattern;
        _saved = engine::FileUtils::getInstance()->getSearchPaths();
        engine::FileUtils::getInstance()->addSearchPath(_dir, true);
    }
    ~ArtFolder() {
        engine::FileUtils::getInstance()->setSearchPaths(_saved);
        if (!_dir.empty()) std::filesystem::remove_all(_dir);
    }
    ArtFolder(const ArtFolder&) = delete;
    ArtFolder& operator=(const ArtFolder&) = delete;

    // Writes a picture of the size under the relative name.
    void add(const std::string& name, int width, int height) {
        const std::filesystem::path path = std::filesystem::path(_dir) / name;
        std::filesystem::create_directories(path.parent_path());
        std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4, 200);
        auto* image = new engine::Image();
        image->initWithRawData(rgba.data(), rgba.size(), width, height, true);
        image->saveToFile(path.string(), false);
        image->release();
    }
    const std::string& dir() const { return _dir; }

private:
    std::string _dir;
    std::vector<std::string> _saved;
};

// JPEG bytes of a small picture.
inline std::vector<char> jpegBytes(int width = 8, int height = 8) {
    char pattern[] = "/tmp/panel-jpeg-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return {};
    const std::string path = std::string(pattern) + "/p.jpg";
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4, 120);
    auto* image = new engine::Image();
    image->initWithRawData(rgba.data(), rgba.size(), width, height, true);
    image->saveToFile(path, true);
    image->release();
    const engine::Data data = engine::FileUtils::getInstance()->getDataFromFile(path);
    std::filesystem::remove_all(pattern);
    return std::vector<char>(reinterpret_cast<const char*>(data.getBytes()),
                             reinterpret_cast<const char*>(data.getBytes()) + data.getSize());
}

// A finished response of a request, with the body.
inline engine::HttpResponse* makeResponse(engine::HttpRequest* request, const std::vector<char>& body, bool ok = true) {
    auto* response = new engine::HttpResponse(request);
    response->setSucceed(ok);
    response->setResponseCode(ok ? 200 : 500);
    response->getResponseData()->assign(body.begin(), body.end());
    return response;
}

// The environment of a panel test: constructed in SetUp, destroyed in TearDown.
class PanelEnv {
public:
    PanelEnv() {
        savedData = _cData;
        _cData = &record;
        savedLocation = locationIndex;
        savedSfx = sfxOff;
        savedScale = fScaleN;
        savedWin = winSize;
        savedId = facebookId;
        savedHost = ServerConfig::host();
        sfxOff = false;
        fScaleN = 1;
        winSize = engine::Size(960, 640);
        facebookId = "panel-player";
        engine::AudioEngine::getInstance()->reset();
        engine::Random::seed(7);
        panels::setJackpotFrenzyEnd(0);
        scene = engine::Scene::create();
        harness.runScene(scene);
    }
    ~PanelEnv() {
        engine::HttpClient::destroyInstance();
        _cData = savedData;
        locationIndex = savedLocation;
        sfxOff = savedSfx;
        fScaleN = savedScale;
        winSize = savedWin;
        facebookId = savedId;
        ServerConfig::setHost(savedHost);
        panels::setJackpotFrenzyEnd(0);
        engine::AudioEngine::getInstance()->reset();
    }
    PanelEnv(const PanelEnv&) = delete;
    PanelEnv& operator=(const PanelEnv&) = delete;

    // Sets the engine clock (frozen) to a local time.
    void setLocalTime(int year, int month, int day, int hour, int minute, int second) {
        engine::Clock::setFixed(localEpoch(year, month, day, hour, minute, second));
    }

    GameData record{};
    testsupport::ScopedWritablePath writable;
    engine::TestHarness harness;
    engine::Scene* scene = nullptr;

private:
    GameData* savedData = nullptr;
    int savedLocation = 0;
    bool savedSfx = false;
    float savedScale = 1;
    engine::Size savedWin;
    std::string savedId;
    std::string savedHost;
};

class PanelTest : public ::testing::Test {
protected:
    void SetUp() override { env = std::make_unique<PanelEnv>(); }
    void TearDown() override { env.reset(); }
    GameData& data() { return env->record; }
    engine::TestHarness& harness() { return env->harness; }
    engine::Scene* scene() { return env->scene; }

    std::unique_ptr<PanelEnv> env;
};

// A GET through the game's HTTP client, waited for; the body ("" when it failed).
inline std::string getNow(const std::string& url) {
    std::string body;
    bool done = false;
    auto* request = new engine::HttpRequest();
    request->setRequestType(engine::HttpRequest::Type::GET);
    request->setUrl(url);
    request->setResponseCallback([&](engine::HttpClient*, engine::HttpResponse* response) {
        if (response && response->isSucceed()) body = response->getResponseDataString();
        done = true;
    });
    engine::HttpClient::getInstance()->send(request);
    request->release();
    testsupport::pumpMainQueueUntil([&] { return done; });
    return body;
}

// The text of a fixture file under tests/data/panels.
inline std::string fixture(const std::string& name) {
    return engine::FileUtils::getInstance()->getStringFromFile(std::string(TEST_DATA_DIR) + "/panels/" + name);
}

}  // namespace paneltest
