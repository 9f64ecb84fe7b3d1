#pragma once
// Headless audio: background music and sound effects are not played but recorded, so that tests
// (and the headless app) can see what played, with which settings, and what still loops.
// Main thread only.
//
// A non-looping effect counts as played once and finished; a looping one plays until it is
// stopped (stopEffect, stopAllEffects). Effect ids start at 1 and are never reused.
//
// The record is a window: the last kDefaultRecordLimit call lines and effects played (a looping
// effect stays in it while it plays), with counts of everything since the last reset, so that a
// long session does not grow with every spin. A test that reads the whole record sets
// setRecordLimit(kKeepEverything).
#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/RecordWindow.h"

namespace engine {

class AudioEngine {
public:
    static AudioEngine* getInstance();

    // ---- background music ----
    void preloadBackgroundMusic(const std::string& file);
    void playBackgroundMusic(const std::string& file, bool loop = false);
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool willPlayBackgroundMusic() const { return true; }
    // True while music is on and not paused (a non-looping track counts as playing until stopped).
    bool isBackgroundMusicPlaying() const { return _musicPlaying && !_musicPaused; }
    float getBackgroundMusicVolume() const { return _musicVolume; }
    void setBackgroundMusicVolume(float volume);

    // ---- effects ----
    float getEffectsVolume() const { return _effectsVolume; }
    void setEffectsVolume(float volume);
    unsigned int playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                            float gain = 1.0f);
    void pauseEffect(unsigned int soundId);
    void pauseAllEffects();
    void resumeEffect(unsigned int soundId);
    void resumeAllEffects();
    void stopEffect(unsigned int soundId);
    void stopAllEffects();
    void preloadEffect(const std::string& file);
    void unloadEffect(const std::string& file);

    // ---- what happened (tests) ----
    struct Effect {
        unsigned int id = 0;
        std::string file;
        bool loop = false;
        float pitch = 1.0f, pan = 0.0f, gain = 1.0f;
        bool playing = false;  // looping and not stopped
        bool paused = false;
    };
    static constexpr size_t kDefaultRecordLimit = 1024;
    static constexpr size_t kKeepEverything = RecordWindow<std::string>::kKeepAll;
    // How many call lines and finished effects the record keeps (the newest ones).
    void setRecordLimit(size_t entries);
    size_t getRecordLimit() const { return _calls.limit(); }

    // The calls above, in order, as one line each: "playEffect sound/win.mp3 loop=1", "stopEffect 3", ...
    std::vector<std::string> calls() const { return _calls.toVector(); }
    size_t callCount() const { return _calls.total(); }  // every call, kept or not
    // The effects played, in order: those in the window and every looping one still playing.
    std::vector<Effect> effects() const { return std::vector<Effect>(_effects.begin(), _effects.end()); }
    size_t effectCount() const { return _effectsPlayed; }  // every effect played
    const Effect* findEffect(unsigned int soundId) const;
    std::vector<Effect> loopingEffects() const;  // still playing
    int countEffectsPlayed(const std::string& file) const;  // every time it was played
    bool isEffectPlaying(unsigned int soundId) const;
    const std::string& getBackgroundMusicFile() const { return _musicFile; }
    bool isBackgroundMusicLooping() const { return _musicLoop; }
    bool isBackgroundMusicPaused() const { return _musicPaused; }
    const std::vector<std::string>& preloadedEffects() const { return _preloaded; }
    // Forgets everything (music off, no effects, no calls, no counts); volumes back to 1 and the
    // record limit back to its default.
    void reset();

private:
    AudioEngine() = default;
    Effect* effect(unsigned int soundId);
    void record(std::string line) { _calls.push(std::move(line)); }
    void trimEffects();

    std::string _musicFile;
    bool _musicLoop = false;
    bool _musicPlaying = false;
    bool _musicPaused = false;
    float _musicVolume = 1.0f;
    float _effectsVolume = 1.0f;
    unsigned int _nextId = 1;
    std::deque<Effect> _effects;  // in id order
    size_t _effectsPlayed = 0;
    std::map<std::string, int> _playCounts;
    std::vector<std::string> _preloaded;
    RecordWindow<std::string> _calls{kDefaultRecordLimit};
};

}  // namespace engine
