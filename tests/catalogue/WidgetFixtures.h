#pragma once
// Shared set-up of the common-utilities, dialog and masked-sprite tests: recorded audio and Java
// calls and the globals the widgets read, all restored afterwards (a fresh writable path is
// support/ScopedWritablePath.h).
#include "bridge/JavaBridge.h"
#include "catalogue/Globals.h"
#include "engine/AudioEngine.h"
#include "engine/Log.h"

namespace widgettest {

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
