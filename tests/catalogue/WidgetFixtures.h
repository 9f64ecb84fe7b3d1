#pragma once
// Shared set-up of the common-utilities, dialog and masked-sprite tests: a fresh writable path
// (and with it an empty preference store), recorded audio and Java calls, and the globals the
// widgets read, all restored afterwards.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "bridge/JavaBridge.h"
#include "catalogue/Globals.h"
#include "engine/AudioEngine.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"

namespace widgettest {

class ScopedWritablePath {
public:
    ScopedWritablePath() {
        char pattern[] = "/tmp/widgets-test-XXXXXX";
        if (mkdtemp(pattern) != nullptr) _dir = pattern;
        _previous = engine::FileUtils::getInstance()->getWritablePath();
        engine::UserDefault::destroyInstance();
        engine::FileUtils::getInstance()->setWritablePath(_dir);
    }
    ~ScopedWritablePath() {
        engine::UserDefault::destroyInstance();
        engine::FileUtils::getInstance()->setWritablePath(_previous);
        if (!_dir.empty()) std::filesystem::remove_all(_dir);
    }
    ScopedWritablePath(const ScopedWritablePath&) = delete;
    ScopedWritablePath& operator=(const ScopedWritablePath&) = delete;

private:
    std::string _dir;
    std::string _previous;
};

// Keeps the window and sound globals as a test found them, and starts from empty records.
class ScopedWidgetGlobals {
public:
    ScopedWidgetGlobals()
        : _winSize(winSize), _fScaleN(fScaleN), _sfxOff(sfxOff) {
        engine::setLogQuiet(true);
        engine::AudioEngine::getInstance()->reset();
        bridge::JavaBridge::getInstance().reset();
        sfxOff = false;
    }
    ~ScopedWidgetGlobals() {
        winSize = _winSize;
        fScaleN = _fScaleN;
        sfxOff = _sfxOff;
        engine::AudioEngine::getInstance()->reset();
        bridge::JavaBridge::getInstance().reset();
    }
    ScopedWidgetGlobals(const ScopedWidgetGlobals&) = delete;
    ScopedWidgetGlobals& operator=(const ScopedWidgetGlobals&) = delete;

private:
    engine::Size _winSize;
    float _fScaleN;
    bool _sfxOff;
};

}  // namespace widgettest
