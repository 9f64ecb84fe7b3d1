#pragma once
// A popup's opener for the popup tests: a layer in a running scene that records every report it
// gets, with a game record of the test's own behind _cData and the rewarded videos and message
// boxes forgotten.
#include <gtest/gtest.h>

#include <vector>

#include "bridge/JavaBridge.h"
#include "catalogue/ActionDelegate.h"
#include "catalogue/Globals.h"
#include "engine/AudioEngine.h"
#include "engine/Layer.h"
#include "engine/MessageBox.h"
#include "engine/Scene.h"
#include "engine/TestHarness.h"
#include "state/GameData.h"
#include "store/AdsManager.h"
#include "store/JavaActivity.h"

namespace popuptest {

class RecordingOwner : public engine::Layer, public ActionDelegate {
public:
    static RecordingOwner* create() { return engine::createObject<RecordingOwner>(); }
    void onAction(engine::Ref* sender, int code, void* data) override {
        senders.push_back(sender);
        codes.push_back(code);
        datas.push_back(data);
    }
    std::vector<engine::Ref*> senders;
    std::vector<int> codes;
    std::vector<void*> datas;
};

class PopupTest : public ::testing::Test {
protected:
    explicit PopupTest(double credits) : startCredits(credits) {}

    void SetUp() override {
        previous = _cData;
        record = GameData{};
        record.credits = startCredits;
        _cData = &record;
        winSize = engine::Size(960, 640);
        fScaleN = 1;
        sfxOff = false;
        AdsManager::resetRewardVideos();
        // The activity can show rewarded videos (the video buttons ask for them).
        bridge::JavaBridge::getInstance().registerStaticMethod(kAppActivityClass, "showRewardVideoStatic", "(I)V");
        engine::clearShownMessageBoxes();
        engine::AudioEngine::getInstance()->reset();
        engine::Scene* scene = engine::Scene::create();
        owner = RecordingOwner::create();
        scene->addChild(owner);
        harness.runScene(scene);
    }
    void TearDown() override {
        harness.director()->reset();
        _cData = previous;
        AdsManager::resetRewardVideos();
        bridge::JavaBridge::getInstance().unregisterStaticMethod(kAppActivityClass, "showRewardVideoStatic", "(I)V");
    }

    int played(const std::string& file) const { return engine::AudioEngine::getInstance()->countEffectsPlayed(file); }

    const double startCredits;
    engine::TestHarness harness;
    GameData record;
    GameData* previous = nullptr;
    RecordingOwner* owner = nullptr;
};

}  // namespace popuptest
