// The settings popup and the review prompt over a live slot screen: opened from its drop-down
// menu, the music switched back on through the slot screen's own fade, and the screen's buttons
// given back whenever they go (closed, rated, put off, or gone with their scene); the prompt a win
// brings up is put off by the player's tap.
#include "../slot/SlotScreenFixture.h"
#include "bridge/JavaBridge.h"
#include "catalogue/CommonUtiles.h"
#include "state/QDUserDefaults.h"
#include "store/AskReviewScene.h"
#include "store/JavaActivity.h"
#include "store/SettingLayer.h"

namespace {

class SlotMenuStoreTest : public slottest::SlotScreenTest {
protected:
    void SetUp() override {
        SlotScreenTest::SetUp();
        bridge::JavaBridge::getInstance().reset();
        bridge::JavaBridge::getInstance().registerStaticMethod(kAppActivityClass, "rateUSStatic", "()V");
        sfxOff = musicOff = false;
    }
    void TearDown() override {
        bridge::JavaBridge::getInstance().reset();
        SlotScreenTest::TearDown();
    }

    // Opens the drop-down menu with its button and taps an entry once the menu takes taps.
    void tapMenuEntry(int entry) {
        std::string miss;
        ASSERT_TRUE(tapMenuItem(screen()->menuButton, &miss)) << miss;
        harness.stepSeconds(0.6);
        ASSERT_GT(screen()->menuItems.size(), static_cast<size_t>(entry));
        ASSERT_TRUE(tapMenuItem(screen()->menuItems.at(entry), &miss)) << miss;
    }
    template <typename T>
    T* over() const {
        for (engine::Node* child : screen()->getChildren())
            if (auto* t = dynamic_cast<T*>(child)) return t;
        return nullptr;
    }
    void tapOrFail(engine::MenuItem* item) {
        std::string miss;
        EXPECT_TRUE(tapMenuItem(item, &miss)) << miss;
    }
};

TEST_F(SlotMenuStoreTest, SettingsFromTheMenuRestartTheMusicThroughTheSlotScreenAndGiveItsButtonsBack) {
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(stepUntilIdle());
    tapMenuEntry(4);
    SettingLayer* settings = over<SettingLayer>();
    ASSERT_NE(settings, nullptr);
    harness.stepSeconds(1);
    EXPECT_FALSE(screen()->spinButton->isEnabled());

    tapOrFail(settings->lineButtons[4]);  // music off
    EXPECT_FALSE(screen()->isScheduled(&GameControllerView::xFadeMusicAction));
    tapOrFail(settings->lineButtons[4]);  // and on again
    EXPECT_TRUE(screen()->isScheduled(&GameControllerView::xFadeMusicAction));
    harness.stepSeconds(3);
    EXPECT_FALSE(screen()->isScheduled(&GameControllerView::xFadeMusicAction)) << "the fade has run its course";
    EXPECT_FLOAT_EQ(record.musicVolume, 1.0f);

    tapOrFail(settings->closeButton);
    harness.stepSeconds(1);
    EXPECT_EQ(over<SettingLayer>(), nullptr);
    EXPECT_TRUE(idle()) << "the slot screen takes a spin again";
}

TEST_F(SlotMenuStoreTest, ReviewPromptGivesTheButtonsBackWhenRatedPutOffOrGone) {
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(stepUntilIdle());

    // Rate, from the menu.
    tapMenuEntry(5);
    AskReviewScene* prompt = over<AskReviewScene>();
    ASSERT_NE(prompt, nullptr);
    EXPECT_FALSE(idle());
    harness.stepSeconds(1);
    tapOrFail(prompt->rateButton);
    harness.stepSeconds(1.5);
    EXPECT_EQ(over<AskReviewScene>(), nullptr);
    EXPECT_EQ(bridge::JavaBridge::getInstance().callsTo("rateUSStatic").size(), 1u);
    EXPECT_TRUE(idle());

    // The prompt of a win, put off by the player's tap on "later".
    ASSERT_TRUE(CommonUtiles::showAskReview(0, screen()->gameFieldView, false));
    EXPECT_FALSE(idle()) << "the prompt covers the screen";
    ASSERT_TRUE(stepUntilIdle(10));
    EXPECT_GT(QDUserDefaults::standardUserDefaults()->doubleForKey(AskReviewScene::kReminderKey), 0);
    EXPECT_EQ(over<AskReviewScene>(), nullptr);

    // Gone with its scene, unanswered.
    tapMenuEntry(5);
    prompt = over<AskReviewScene>();
    ASSERT_NE(prompt, nullptr);
    harness.stepSeconds(1);
    EXPECT_FALSE(screen()->spinButton->isEnabled());
    prompt->removeFromParentAndCleanup(true);
    EXPECT_TRUE(screen()->spinButton->isEnabled());
    EXPECT_EQ(bridge::JavaBridge::getInstance().callsTo("rateUSStatic").size(), 1u);
}

}  // namespace
