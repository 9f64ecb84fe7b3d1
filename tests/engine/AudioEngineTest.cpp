/*
 * Exercises the audio engine through its shared instance, checking playback state, effect
 * bookkeeping and the log of calls it has received. Nothing is heard or timed: the tests issue
 * commands, then compare the queries, the effect records and the call log with what those commands
 * should leave behind. The last two tests cover the record limit, which bounds the kept entries
 * while the totals go on counting. As the instance outlives each test, all of them rely on a reset
 * before and after.
 */
#include <gtest/gtest.h>

#include "engine/AudioEngine.h"

using engine::AudioEngine;

namespace {
// Resetting on both sides keeps a test from inheriting state and from leaving any to later tests
// in the same process.
class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override { AudioEngine::getInstance()->reset(); }
    void TearDown() override { AudioEngine::getInstance()->reset(); }
    AudioEngine* audio = AudioEngine::getInstance();
};
}  // namespace

TEST_F(AudioEngineTest, BackgroundMusicFollowsPlayPauseResumeStop) {
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->playBackgroundMusic("sound/main.mp3", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(audio->isBackgroundMusicLooping());
    EXPECT_EQ(audio->getBackgroundMusicFile(), "sound/main.mp3");

    audio->pauseBackgroundMusic();  // the app goes to the background
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(audio->isBackgroundMusicPaused());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());

    audio->setBackgroundMusicVolume(0.5f);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.5f);
    // Volume is clamped at zero, and the call log below holds the clamped value, "0", rather than
    // -3.
    audio->setBackgroundMusicVolume(-3.0f);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.0f);

    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();  // nothing to resume after a stop
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());

    // The log holds commands in call order, including the last resume, which changed nothing.
    // Queries such as isBackgroundMusicPlaying leave no entry.
    const std::vector<std::string> expected = {
        "playBackgroundMusic sound/main.mp3 loop=1", "pauseBackgroundMusic", "resumeBackgroundMusic",
        "setBackgroundMusicVolume 0.5", "setBackgroundMusicVolume 0", "stopBackgroundMusic", "resumeBackgroundMusic"};
    EXPECT_EQ(audio->calls(), expected);
}

TEST_F(AudioEngineTest, EffectsGetFreshIdsAndOnlyLoopingOnesKeepPlaying) {
    unsigned int click = audio->playEffect("sound/menubuttonclick.mp3");
    unsigned int reel = audio->playEffect("sound/Reelplay.mp3", true, 1.0f, 0.0f, 1.0f);
    unsigned int win = audio->playEffect("bonus_common/win.mp3", true, 1.5f, -0.5f, 0.8f);
    // An id is neither 0 nor the largest unsigned value, and ids rise with each play; the window
    // test below relies on that for its id arithmetic.
    EXPECT_NE(click, 0u);
    EXPECT_NE(click, static_cast<unsigned int>(-1));
    EXPECT_LT(click, reel);
    EXPECT_LT(reel, win);

    EXPECT_FALSE(audio->isEffectPlaying(click));  // played once, done
    EXPECT_TRUE(audio->isEffectPlaying(reel));
    ASSERT_EQ(audio->loopingEffects().size(), 2u);
    const auto* w = audio->findEffect(win);
    ASSERT_NE(w, nullptr);
    EXPECT_FLOAT_EQ(w->pitch, 1.5f);
    EXPECT_FLOAT_EQ(w->pan, -0.5f);
    EXPECT_FLOAT_EQ(w->gain, 0.8f);

    audio->stopEffect(reel);
    EXPECT_FALSE(audio->isEffectPlaying(reel));
    audio->stopEffect(12345);  // unknown id: nothing happens
    audio->pauseAllEffects();
    EXPECT_FALSE(audio->isEffectPlaying(win));
    audio->resumeAllEffects();
    EXPECT_TRUE(audio->isEffectPlaying(win));
    audio->stopAllEffects();
    EXPECT_TRUE(audio->loopingEffects().empty());

    audio->playEffect("sound/menubuttonclick.mp3");
    // The count covers plays since the reset, so the click at the top of the test is included
    // although it has finished and stopAllEffects has run.
    EXPECT_EQ(audio->countEffectsPlayed("sound/menubuttonclick.mp3"), 2);
    // Preloading is not counted per call: two preloads give one entry, and a single unload removes
    // it.
    audio->preloadEffect("sound/coins0.mp3");
    audio->preloadEffect("sound/coins0.mp3");
    EXPECT_EQ(audio->preloadedEffects().size(), 1u);
    audio->unloadEffect("sound/coins0.mp3");
    EXPECT_TRUE(audio->preloadedEffects().empty());
}

TEST_F(AudioEngineTest, RecordKeepsTheNewestEntriesAndCountsEverything) {
    audio->setRecordLimit(4);
    const unsigned int loop = audio->playEffect("sound/Reelplay.mp3", true);
    unsigned int last = 0;
    for (int i = 0; i < 10; ++i) last = audio->playEffect("sound/coins0.mp3");

    // The window: the playing loop, however old, and the newest finished effects.
    const auto effects = audio->effects();
    // With limit 4, the loop takes one place and the three newest coins take the rest: loop,
    // last-2, last-1, last.
    ASSERT_EQ(effects.size(), 4u);
    EXPECT_EQ(effects.front().id, loop);
    EXPECT_EQ(effects.back().id, last);
    EXPECT_EQ(effects[1].id, last - 2);
    EXPECT_TRUE(audio->isEffectPlaying(loop));
    EXPECT_EQ(audio->findEffect(last - 5), nullptr);  // dropped from the window
    EXPECT_EQ(audio->countEffectsPlayed("sound/coins0.mp3"), 10);
    EXPECT_EQ(audio->effectCount(), 11u);

    audio->stopEffect(loop);  // a stopped loop is the oldest finished effect, the next to go
    EXPECT_TRUE(audio->loopingEffects().empty());
    audio->playEffect("sound/coins0.mp3");
    EXPECT_EQ(audio->findEffect(loop), nullptr);
    EXPECT_EQ(audio->effects().size(), 4u);

    // The same limit applies to the call log. There were 11 plays, one stop and one more play, 13
    // in all; the last four are play, play, stop, play, so the stop sits at index 2.
    // setRecordLimit is not counted.
    const auto calls = audio->calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[2], "stopEffect " + std::to_string(loop));
    EXPECT_EQ(audio->callCount(), 13u);

    audio->reset();
    EXPECT_EQ(audio->getRecordLimit(), AudioEngine::kDefaultRecordLimit);
    EXPECT_EQ(audio->callCount(), 0u);
    EXPECT_EQ(audio->countEffectsPlayed("sound/coins0.mp3"), 0);
}

TEST_F(AudioEngineTest, LongSessionStaysWithinTheDefaultWindowUnlessAllIsKept) {
    const int played = static_cast<int>(AudioEngine::kDefaultRecordLimit) * 3;
    for (int i = 0; i < played; ++i) {
        audio->playEffect("sound/menubuttonclick.mp3");
        audio->setBackgroundMusicVolume(0.5f);
    }
    EXPECT_EQ(audio->calls().size(), AudioEngine::kDefaultRecordLimit);
    EXPECT_EQ(audio->effects().size(), AudioEngine::kDefaultRecordLimit);
    EXPECT_EQ(audio->callCount(), static_cast<size_t>(played) * 2);
    EXPECT_EQ(audio->countEffectsPlayed("sound/menubuttonclick.mp3"), played);

    audio->reset();
    // The limit has to be set after the reset, which puts the default back.
    audio->setRecordLimit(AudioEngine::kKeepEverything);
    for (int i = 0; i < played; ++i) audio->playEffect("sound/menubuttonclick.mp3");
    EXPECT_EQ(audio->effects().size(), static_cast<size_t>(played));
    EXPECT_EQ(audio->calls().size(), static_cast<size_t>(played));
}
