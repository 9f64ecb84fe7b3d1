/*
 * Simulates audio as state plus a text log: each playback or volume call appends a line and
 * updates the flags the queries read. playEffect adds an entry to _effects with a rising id, and
 * the pause, resume and stop calls find it by that id. trimEffects bounds the entries after a
 * play, a stop or a limit change, using the same limit as the log. Play counts are kept apart from
 * the entries, so trimming does not lower them.
 */
#include "engine/AudioEngine.h"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {
float clampVolume(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
// %g drops trailing zeros, so 1.0 is logged as "1" and 0.5 as "0.5".
std::string num(float v) {
    char buf[32];
    snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}
}  // namespace

AudioEngine* AudioEngine::getInstance() {
    static AudioEngine* instance = new AudioEngine();
    return instance;
}

void AudioEngine::preloadBackgroundMusic(const std::string& file) { record("preloadBackgroundMusic " + file); }

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    record("playBackgroundMusic " + file + " loop=" + (loop ? "1" : "0"));
    _musicFile = file;
    _musicLoop = loop;
    // An empty name is logged but leaves the music off.
    _musicPlaying = !file.empty();
    _musicPaused = false;
}

void AudioEngine::stopBackgroundMusic(bool releaseData) {
    record(std::string("stopBackgroundMusic") + (releaseData ? " release" : ""));
    _musicPlaying = false;
    _musicPaused = false;
}

void AudioEngine::pauseBackgroundMusic() {
    record("pauseBackgroundMusic");
    // Pausing while the music is off is logged but sets no flag.
    if (_musicPlaying) _musicPaused = true;
}

void AudioEngine::resumeBackgroundMusic() {
    record("resumeBackgroundMusic");
    _musicPaused = false;
}

void AudioEngine::rewindBackgroundMusic() {
    record("rewindBackgroundMusic");
    // stopBackgroundMusic keeps the file name, so a rewind after a stop turns the same track on
    // again.
    if (!_musicFile.empty()) {
        _musicPlaying = true;
        _musicPaused = false;
    }
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    // Clamped before logging, so a request for 1.4 is stored and logged as 1.
    _musicVolume = clampVolume(volume);
    record("setBackgroundMusicVolume " + num(_musicVolume));
}

void AudioEngine::setEffectsVolume(float volume) {
    _effectsVolume = clampVolume(volume);
    record("setEffectsVolume " + num(_effectsVolume));
}

unsigned int AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    Effect e;
    // Ids rise with each push_back, which keeps _effects sorted for the binary search in
    // findEffect.
    e.id = _nextId++;
    e.file = file;
    e.loop = loop;
    e.pitch = pitch;
    e.pan = pan;
    e.gain = gain;
    e.playing = loop;
    _effects.push_back(e);
    ++_playCounts[file];
    ++_effectsPlayed;
    record("playEffect " + file + " loop=" + (loop ? "1" : "0") + " pitch=" + num(pitch) + " pan=" + num(pan) +
           " gain=" + num(gain) + " id=" + std::to_string(e.id));
    // When every older entry is still looping, this can drop the effect just added; the id
    // returned comes from the local copy.
    trimEffects();
    return e.id;
}

// Drops the oldest finished effects beyond the record limit; looping ones that still play stay.
void AudioEngine::trimEffects() {
    const size_t limit = _calls.limit();
    auto e = _effects.begin();
    // With a limit of 3 and ids 1 (looping), 2, 3 and 4, the walk skips 1, erases 2 and stops. If
    // all of them loop, nothing is erased and the size stays above the limit.
    while (_effects.size() > limit && e != _effects.end()) {
        if (e->playing) ++e;
        else e = _effects.erase(e);
    }
}

void AudioEngine::setRecordLimit(size_t entries) {
    _calls.setLimit(entries);
    trimEffects();
}

AudioEngine::Effect* AudioEngine::effect(unsigned int soundId) {
    // Shares the const lookup; casting const away is allowed because this method is reached only
    // through a non-const engine.
    return const_cast<Effect*>(static_cast<const AudioEngine*>(this)->findEffect(soundId));
}

const AudioEngine::Effect* AudioEngine::findEffect(unsigned int soundId) const {
    // Trimming leaves gaps, so an id is no index. With ids 1, 3 and 4 left, a search for 2 lands
    // on 3, and the id check turns that into nullptr.
    auto e = std::lower_bound(_effects.begin(), _effects.end(), soundId,
                              [](const Effect& x, unsigned int id) { return x.id < id; });
    return e != _effects.end() && e->id == soundId ? &*e : nullptr;
}

void AudioEngine::pauseEffect(unsigned int soundId) {
    record("pauseEffect " + std::to_string(soundId));
    // Finished or unknown effects are left alone, though the call is still logged.
    if (Effect* e = effect(soundId); e && e->playing) e->paused = true;
}

void AudioEngine::pauseAllEffects() {
    record("pauseAllEffects");
    for (auto& e : _effects)
        if (e.playing) e.paused = true;
}

void AudioEngine::resumeEffect(unsigned int soundId) {
    record("resumeEffect " + std::to_string(soundId));
    if (Effect* e = effect(soundId)) e->paused = false;
}

void AudioEngine::resumeAllEffects() {
    record("resumeAllEffects");
    for (auto& e : _effects) e.paused = false;
}

void AudioEngine::stopEffect(unsigned int soundId) {
    record("stopEffect " + std::to_string(soundId));
    if (Effect* e = effect(soundId)) {
        e->playing = false;
        e->paused = false;
    }
    // A stopped loop counts as finished and may now be dropped, so pointers from findEffect must
    // not be kept across this call.
    trimEffects();
}

void AudioEngine::stopAllEffects() {
    record("stopAllEffects");
    for (auto& e : _effects) {
        e.playing = false;
        e.paused = false;
    }
    trimEffects();
}

void AudioEngine::preloadEffect(const std::string& file) {
    record("preloadEffect " + file);
    // Each file is listed once, however often it is preloaded.
    if (std::find(_preloaded.begin(), _preloaded.end(), file) == _preloaded.end()) _preloaded.push_back(file);
}

void AudioEngine::unloadEffect(const std::string& file) {
    record("unloadEffect " + file);
    _preloaded.erase(std::remove(_preloaded.begin(), _preloaded.end(), file), _preloaded.end());
}

// Testing playing is enough, because playEffect sets it only for looping effects. Paused loops are
// included.
std::vector<AudioEngine::Effect> AudioEngine::loopingEffects() const {
    std::vector<Effect> out;
    for (const auto& e : _effects)
        if (e.playing) out.push_back(e);
    return out;
}

int AudioEngine::countEffectsPlayed(const std::string& file) const {
    // find() rather than [], which would insert an entry and cannot be used on a const map.
    auto count = _playCounts.find(file);
    return count != _playCounts.end() ? count->second : 0;
}

// False for a non-looping effect even right after playEffect, and for a loop while it is paused.
bool AudioEngine::isEffectPlaying(unsigned int soundId) const {
    const Effect* e = findEffect(soundId);
    return e && e->playing && !e->paused;
}

// _nextId is left to run on, so an id from before the reset cannot match an effect played after
// it.
void AudioEngine::reset() {
    _musicFile.clear();
    _musicLoop = _musicPlaying = _musicPaused = false;
    _musicVolume = _effectsVolume = 1.0f;
    _effects.clear();
    _effects.shrink_to_fit();
    _playCounts.clear();
    _effectsPlayed = 0;
    _preloaded.clear();
    _calls.clear();
    _calls.setLimit(kDefaultRecordLimit);
}

}  // namespace engine
