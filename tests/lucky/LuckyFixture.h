#pragma once
// The lucky challenge under the test harness: a game record of the test's own, the globals the
// challenge reads (saved and restored), a writable path of its own, and an owner node in the
// running scene. play() taps the objects whenever they take a tap until the challenge has handed
// its result over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/player/PlayerTaps.h"
#include "catalogue/ActionDelegate.h"
#include "catalogue/Globals.h"
#include "catalogue/Rules.h"
#include "engine/AudioEngine.h"
#include "engine/MenuItem.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/TestHarness.h"
#include "lucky/LuckyChallenge.h"
#include "state/GameData.h"
#include "support/ScopedWritablePath.h"
#include "support/ActionRecorder.h"

namespace luckytest {

using Recorder = testsupport::ActionRecorder;

// The globals the challenge reads, put back when the test ends.
class SavedGlobals {
public:
    SavedGlobals()
        : _data(_cData), _location(locationIndex), _win(winSize), _scale(fScaleN), _sfx(sfxOff) {}
    ~SavedGlobals() {
        _cData = _data;
        locationIndex = _location;
        winSize = _win;
        fScaleN = _scale;
        sfxOff = _sfx;
    }
    SavedGlobals(const SavedGlobals&) = delete;
    SavedGlobals& operator=(const SavedGlobals&) = delete;

private:
    GameData* _data;
    int _location;
    engine::Size _win;
    float _scale;
    bool _sfx;
};

class LuckyTest : public ::testing::Test {
protected:
    void SetUp() override {
        record = GameData{};
        record.credits = 1000000;
        record.selectedBet = 10000;
        _cData = &record;
        winSize = engine::Size(960, 640);
        fScaleN = 1;
        sfxOff = false;
        locationIndex = locationIndexForId(kMachineGepetto);
        LuckyChallenge::lastRoundVoice = -1;
        engine::AudioEngine::getInstance()->reset();
        engine::Random::seed(5);
        scene = engine::Scene::create();
        harness.runScene(scene);
        owner = engine::Node::create();
        scene->addChild(owner);
    }

    // The challenge of the machine kind in the mode; in money-meter mode with the row's
    // multiplier and rounds and the bar's labels, as the money meter opens it.
    LuckyChallenge* open(int kind, int mode, int multiplier = 7, int rounds = 5) {
        locationIndex = locationIndexForId(kind);
        LuckyChallenge* lucky = LuckyChallenge::openLucky(record.selectedBet, &record.luckHistory, owner, mode);
        if (lucky && mode == kLuckyMoneyMeter) {
            lucky->prizeMultiplier = multiplier;
            lucky->moneyMeterRounds = rounds;
            lucky->addProgressBarValues();
        }
        if (lucky) lucky->setOwner(&told);
        return lucky;
    }

    // Taps the left object (or the right one) whenever both take a tap, until the challenge has
    // handed its result over or the seconds are up; the number of picks.
    int play(LuckyChallenge* lucky, bool left = true, double seconds = 120) {
        engine::RefPtr<LuckyChallenge> keep(lucky);
        int picks = 0;
        const double end = harness.director()->getTotalTime() + seconds;
        while (!lucky->hasEnded() && harness.director()->getTotalTime() < end) {
            engine::MenuItem* object = left ? lucky->leftObject : lucky->rightObject;
            if (object && object->isEnabled() && !lucky->isPicking() && tapMenuItem(object)) ++picks;
            harness.step();
        }
        return picks;
    }

    // Frames until the objects take a tap (the intro is over).
    bool stepUntilPickable(LuckyChallenge* lucky, double seconds = 10) {
        const double end = harness.director()->getTotalTime() + seconds;
        while (harness.director()->getTotalTime() < end) {
            if (lucky->leftObject && lucky->leftObject->isEnabled() && !lucky->isPicking()) return true;
            harness.step();
        }
        return false;
    }

    SavedGlobals saved;
    testsupport::ScopedWritablePath writable;
    GameData record{};
    engine::TestHarness harness;
    engine::Scene* scene = nullptr;
    engine::Node* owner = nullptr;
    Recorder told;
};

}  // namespace luckytest
