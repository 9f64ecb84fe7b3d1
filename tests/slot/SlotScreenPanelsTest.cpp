// The panels on a live slot screen: the jackpot or side-feature panel by the machine's feature,
// sliding into the top edge; the leaderboard placed in the band below it; the panels' buttons
// following the screen's; bet changes refreshing the jackpot status; the pay table from the menu.
#include <gtest/gtest.h>

#include <memory>

#include "engine/MenuItem.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "slot/GameControllerView.h"
#include "slot/panels/BonusTopPanel.h"
#include "slot/panels/JackpotPanel.h"
#include "slot/panels/LeaderboardPanel.h"
#include "slot/panels/PayTable.h"
#include "tests/slot/PanelTestFixture.h"
#include "tests/slot/SlotScreenFixture.h"

namespace {

// The panel pictures at their real proportions (the art is not in the repository): a flat strip
// above the reels and a tall leaderboard.
class SlotScreenPanelsTest : public slottest::SlotScreenTest {
protected:
    // The base SetUp goes first because it builds the fresh state and loads the placeholder sizes;
    // the pictures added here then give the panels the proportions that the layout checks depend
    // on. The two strips are also registered as sprite frames, under names that differ from their
    // files, while the leaderboard background is supplied as a file only.
    void SetUp() override {
        SlotScreenTest::SetUp();
        art = std::make_unique<paneltest::ArtFolder>();
        art->add("panels_jackpot_strip.png", 1152, 90);
        art->add("panels_bottom_board.png", 1152, 180);
        art->add("leaderboard/leaderboard_background.png", 320, 860);
        engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
        frames->addSpriteFrame(engine::SpriteFrame::create("panels_jackpot_strip.png", engine::Rect(0, 0, 1152, 90)),
                               "jackpot panel.png");
        frames->addSpriteFrame(engine::SpriteFrame::create("panels_bottom_board.png", engine::Rect(0, 0, 1152, 180)),
                               "panel_board.png");
    }
    // The frame cache is shared by the whole process, so the two frames are removed by name. The
    // art folder goes last, after the base TearDown has reset the director and with it the scene
    // that used the pictures.
    void TearDown() override {
        engine::SpriteFrameCache::getInstance()->removeSpriteFrameByName("jackpot panel.png");
        engine::SpriteFrameCache::getInstance()->removeSpriteFrameByName("panel_board.png");
        SlotScreenTest::TearDown();
        art.reset();
    }
    std::unique_ptr<paneltest::ArtFolder> art;
};

// Looks through direct children only and returns the first of type T, or null when there is none.
template <typename T>
T* childOfType(engine::Node* parent) {
    for (engine::Node* child : parent->getChildren())
        if (auto* found = dynamic_cast<T*>(child)) return found;
    return nullptr;
}

}  // namespace

// The layout is checked from the top down: the jackpot panel is as wide as the window and touches
// its upper edge, and the leaderboard fills what remains between that panel and the interface
// panel at the bottom.
TEST_F(SlotScreenPanelsTest, JackpotMachineGetsTheJackpotPanelAndTheLeaderboard) {
    GameControllerView* s = open();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->jackpotPanel, nullptr);
    EXPECT_EQ(s->bonusTopPanel, nullptr);
    JackpotPanel* panel = s->jackpotPanel;
    EXPECT_EQ(panel->getParent(), s);
    EXPECT_EQ(panel->getLocalZOrder(), 30);
    EXPECT_FLOAT_EQ(panel->getScaleX(), winSize.width / panel->getContentSize().width);
    // The panel slides in, so its position is read only once the movement has had time to end.
    harness.stepSeconds(0.6);
    const float height = panel->getBoundingBox().size.height;
    EXPECT_NEAR(panel->getPositionX(), winSize.width / 2, 0.01f);
    EXPECT_NEAR(panel->getPositionY(), winSize.height - height / 2, 0.01f);

    ASSERT_NE(s->leaderboardPanel, nullptr);
    LeaderboardPanel* board = s->leaderboardPanel;
    EXPECT_EQ(board->getLocalZOrder(), 31);
    // This is the lower edge of the jackpot panel. With bottom, the height of the interface panel,
    // it bounds the band: the board must be h - bottom high and centred at (h + bottom) / 2.
    const float h = winSize.height - height;
    ASSERT_NE(s->interfacePanel, nullptr);
    const float bottom = s->interfacePanel->getBoundingBox().size.height;
    ASSERT_GT(h - bottom, 0);
    EXPECT_NEAR(board->getBoundingBox().size.height, h - bottom, 0.5f);
    // The x offset is a share of the board's scaled width, so it depends on the height fit checked
    // just above.
    EXPECT_NEAR(board->getPositionX(), -0.28f * board->getBoundingBox().size.width, 0.5f);
    EXPECT_NEAR(board->getPositionY(), (h + bottom) / 2, 0.5f);
    s->addLeaderboardPanel();  // one board per screen
    int boards = 0;
    for (engine::Node* child : s->getChildren())
        if (dynamic_cast<LeaderboardPanel*>(child)) ++boards;
    EXPECT_EQ(boards, 1);
}

// The screen passes both its button state and its bet changes on to the panel; a panel button left
// enabled could be tapped during a run.
TEST_F(SlotScreenPanelsTest, PanelButtonsFollowTheScreensAndBetsRefreshTheStatus) {
    GameControllerView* s = open();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(stepUntilIdle());
    ASSERT_NE(s->jackpotPanel, nullptr);
    s->disableAllButtons();
    EXPECT_FALSE(s->jackpotPanel->infoButton->isEnabled());
    s->enableAllButtons();
    EXPECT_TRUE(s->jackpotPanel->infoButton->isEnabled());

    // Status 1 means that the current bet is below the machine's required value, status 2 that it
    // reaches it.
    record.jackpotBetValues[locationIndex][2] = 1e12;  // no bet reaches it
    s->refreshTopPanelStatus();
    EXPECT_EQ(record.jackpotStatus[locationIndex], 1);
    record.jackpotBetValues[locationIndex][2] = 0;
    // No refreshTopPanelStatus call follows the lowered requirement, so the change from 1 to 2
    // shows that the bet button's action refreshes the status itself.
    s->bet_plusAction(nullptr);
    EXPECT_EQ(record.jackpotStatus[locationIndex], 2);
}

TEST_F(SlotScreenPanelsTest, SideFeatureMachineGetsTheSideFeaturePanel) {
    // The panel is chosen while the screen is built, so the location has to replace the fixture's
    // jackpot machine before open(). A machine gets one of the two panels, and the other pointer
    // stays null.
    locationIndex = 6;  // the money meter
    GameControllerView* s = open();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->jackpotPanel, nullptr);
    ASSERT_NE(s->bonusTopPanel, nullptr);
    EXPECT_EQ(s->bonusTopPanel->mode, 3);
    EXPECT_EQ(s->bonusTopPanel->getLocalZOrder(), 30);
    s->disableAllButtons();
    EXPECT_FALSE(s->bonusTopPanel->infoButton->isEnabled());
}

TEST_F(SlotScreenPanelsTest, PayTableFromTheMenuGivesTheButtonsBackWhenClosed) {
    GameControllerView* s = open();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(stepUntilIdle());
    auto* item = engine::MenuItem::create();
    // menuAction picks the entry by the sender's tag, so a bare item with tag 0 stands in for a
    // tap on the pay-table entry.
    item->setTag(0);
    s->menuAction(item);
    PayTable* table = childOfType<PayTable>(s);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->getLocalZOrder(), 301);
    // The table needs this link to its screen: opening it disables the spin button, and onClose
    // has to hand the buttons back.
    EXPECT_EQ(table->controller, s);
    EXPECT_EQ(table->pageCount, 3);  // three lines: one payline page
    EXPECT_FALSE(s->spinButton->isEnabled());
    table->onClose(nullptr);
    EXPECT_TRUE(s->spinButton->isEnabled());
}
