// Reading the stored reel-rule files through the preference store and the property-list reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "catalogue/Globals.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "slot/math/LineEvaluation.h"
#include "slot/math/ReelRuleFile.h"
#include "slot/math/VorskDistribution.h"

namespace {

class ReelRuleFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (std::filesystem::temp_directory_path() / "slot_rules_XXXXXX").string();
        // mkdtemp replaces the X characters inside templ itself, so dir may be formed only after
        // this call.
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        dir = templ + "/";
        previous = engine::FileUtils::getInstance()->getWritablePath();
        engine::FileUtils::getInstance()->setWritablePath(dir);
        // Dropping the store after the path has changed makes the next getInstance() create a new
        // one, free of entries from earlier tests.
        engine::UserDefault::destroyInstance();
    }
    void TearDown() override {
        // The store goes first, while its directory still exists and the temporary path is still
        // set.
        engine::UserDefault::destroyInstance();
        engine::FileUtils::getInstance()->setWritablePath(previous);
        // With an error code a failed removal is ignored instead of throwing out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string dir, previous;
};

}  // namespace

TEST_F(ReelRuleFileTest, StoredPathsLeadToTheFiles) {
    auto* prefs = engine::UserDefault::getInstance();
    prefs->setStringForKey("config_file_1", std::string(TEST_DATA_DIR) + "/slot/reelrules_3row.plist");
    // The file exists and its path is stored, but the text breaks off inside the dictionary, so
    // the failure comes from parsing and not from a missing file.
    std::ofstream(dir + "broken.plist") << "<plist><dict><key>paylines_count</key>";
    prefs->setStringForKey("config_file_0", dir + "broken.plist");

    EXPECT_EQ(reelRuleFileKey(2), "config_file_2");
    vorsk_distribution d(5);
    d.load_from_dictionary(readReelRuleFile(1));
    EXPECT_EQ(d.load_state, 2) << d.load_error;
    EXPECT_EQ(playlinesCount, 3);
    bet_hand hand;
    hand.load_lines(d.line_patterns);
    hand.bet_set(3);
    EXPECT_EQ(hand.number_of_played_lines(), 9);  // the patterns naming row 4 are dropped

    engine::LogCapture log;
    // The distribution that has just loaded with state 2 is reused, so a state of 3 proves that a
    // failed load does not leave the earlier success standing.
    for (int n : {0, 2, 3, -1}) {  // unreadable, not stored, no such file number
        d.load_from_dictionary(readReelRuleFile(n));
        EXPECT_EQ(d.load_state, 3) << n;
    }
    EXPECT_EQ(reelRuleFilePath(3), "");
}
