// The session `make run` plays, against the local server whose zips come from the same manifest:
// every picture and sprite frame it asks for has its size in the placeholder manifest. A test
// fails naming each one the manifest lacks.
#include <gtest/gtest.h>

#include "LocalSessionOptions.h"
#include "app/player/SlotSession.h"
#include "engine/PlaceholderManifest.h"
#include "support/DevServerFixture.h"

namespace {

// On the built-in machine, a downloaded one and a 3-row one.
class PlaceholderCoverageSessionTest : public testsupport::DevServerSuite {};

TEST_F(PlaceholderCoverageSessionTest, TheSessionOnTheLocalServer) {
    for (int machine : {0, 1, 2}) {
        SCOPED_TRACE(machine);
        slottest::LocalSessionOptions o(server().baseUrl(), machine, 30, 5);
        engine::PlaceholderMissRecorder misses;
        {
            SlotSession session(o.options);
            ASSERT_TRUE(session.run()) << session.error();
        }
        EXPECT_TRUE(misses.empty()) << "names that resources/placeholders.txt lacks:\n" << misses.describe();
        engine::PlaceholderManifest::getInstance()->clear();
    }
}

}  // namespace
