#pragma once
// Headless audio: background music and sound effects are not played but recorded, so that tests
// (and the headless app) can see what played, with which settings, and what still loops.
// Main thread only.
//
// A non-looping effect counts as played once and finished; a looping one plays until it is
// stopped (stopEffect, stopAllEffects). Effect ids start at 1 and are never reused.
#include <string>
#include <vector>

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
    // Every call above, in order, as one line: "playEffect sound/win.mp3 loop=1", "stopEffect 3", ...
    const std::vector<std::string>& calls() const { return _calls; }
    const std::vector<Effect>& effects() const { return _effects; }  // every effect ever played
    const Effect* findEffect(unsigned int soundId) const;
    std::vector<Effect> loopingEffects() const;  // still playing
    int countEffectsPlayed(const std::string& file) const;
    bool isEffectPlaying(unsigned int soundId) const;
    const std::string& getBackgroundMusicFile() const { return _musicFile; }
    bool isBackgroundMusicLooping() const { return _musicLoop; }
    bool isBackgroundMusicPaused() const { return _musicPaused; }
    const std::vector<std::string>& preloadedEffects() const { return _preloaded; }
    // Forgets everything (music off, no effects, no calls); volumes back to 1.
    void reset();

private:
    AudioEngine() = default;
    Effect* effect(unsigned int soundId);
    void record(const std::string& line) { _calls.push_back(line); }

    std::string _musicFile;
    bool _musicLoop = false;
    bool _musicPlaying = false;
    bool _musicPaused = false;
    float _musicVolume = 1.0f;
    float _effectsVolume = 1.0f;
    unsigned int _nextId = 1;
    std::vector<Effect> _effects;
    std::vector<std::string> _preloaded;
    std::vector<std::string> _calls;
};

}  // namespace engine
