#pragma once
// Points the engine's writable path (and with it the preference store) at a fresh temporary
// folder for the life of the object, and removes the folder afterwards.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/FileUtils.h"
#include "engine/UserDefault.h"

namespace testsupport {

class ScopedWritablePath {
public:
    ScopedWritablePath() {
        char pattern[] = "/tmp/slotgame-test-XXXXXX";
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

    const std::string& path() const { return _dir; }

private:
    std::string _dir;
    std::string _previous;
};

}  // namespace testsupport
