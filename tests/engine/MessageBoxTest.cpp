/*
 * Calls engine::MessageBox with full, empty and null texts and checks the list of recorded boxes
 * and the captured log.
 */
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/MessageBox.h"

TEST(MessageBox, RecordsAndLogsTextAndTitle) {
    engine::clearShownMessageBoxes();
    // Must exist before the calls, so that their log lines are captured.
    engine::LogCapture logs;
    engine::MessageBox("You got double win successfully.", "Reward");
    engine::MessageBox("", "share cancel");
    // Null texts still count as a box.
    engine::MessageBox(nullptr, nullptr);
    const auto& shown = engine::shownMessageBoxes();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].message, "You got double win successfully.");
    EXPECT_EQ(shown[0].title, "Reward");
    EXPECT_EQ(shown[1].title, "share cancel");
    EXPECT_EQ(shown[2].message, "");
    EXPECT_TRUE(logs.contains("Reward"));
    engine::clearShownMessageBoxes();
    EXPECT_TRUE(engine::shownMessageBoxes().empty());
}
