#pragma once
// The options of a repeatable session against a local game server, in a writable directory of its
// own that is removed with it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "app/player/SlotSession.h"

namespace slottest {

struct LocalSessionOptions {
    LocalSessionOptions(const std::string& serverUrl, int machine, int spins, uint32_t seed) {
        char pattern[] = "/tmp/slot-session-XXXXXX";
        EXPECT_NE(mkdtemp(pattern), nullptr);
        options.serverUrl = serverUrl;
        options.writableDir = pattern;
        options.machine = machine;
        options.spins = spins;
        options.seeded = true;
        options.seed = seed;
    }
    ~LocalSessionOptions() {
        std::error_code ignored;
        std::filesystem::remove_all(options.writableDir, ignored);
    }
    LocalSessionOptions(const LocalSessionOptions&) = delete;
    LocalSessionOptions& operator=(const LocalSessionOptions&) = delete;

    SlotSessionOptions options;
};

}  // namespace slottest
