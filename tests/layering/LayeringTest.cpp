// The tree keeps its layers: no #include points up (platform to the game, core to the screens,
// anything to app/), and the server and the game stay apart. A small tree in tests/data/layering
// holds one include of each wrong kind among allowed ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IncludeLayers.h"

namespace {

TEST(LayeringTest, NoIncludeOfTheTreePointsUp) {
    const std::vector<layering::Violation> found = layering::checkTree(SOURCE_ROOT);
    std::string list;
    for (const auto& v : found) list += layering::describe(v) + "\n";
    EXPECT_TRUE(found.empty()) << list;
}

TEST(LayeringTest, EachWrongIncludeIsNamedByFileAndLine) {
    const std::vector<layering::Violation> found = layering::checkTree(TEST_DATA_DIR "/layering");
    std::vector<std::string> lines;
    for (const auto& v : found) lines.push_back(layering::describe(v));
    const std::vector<std::string> expected = {
        R"(catalogue/Dialog.cpp:5: core includes screens ("slot/GameControllerView.h"))",
        R"(catalogue/Dialog.cpp:6: core includes screens ("../lobby/WorldLayer.h"))",
        R"(devserver/src/Store.cpp:2: devserver includes core ("catalogue/Globals.h"))",
        R"(platform/engine/Widget.h:5: platform includes core ("state/GameData.h"))",
        R"(slot/Screen.cpp:4: screens includes devserver ("devserver/DevServer.h"))",
        R"(state/Record.cpp:2: core includes app ("app/player/SlotSession.h"))",
    };
    EXPECT_EQ(lines, expected);
}

}  // namespace
