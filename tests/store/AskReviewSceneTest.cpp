// The review prompt: the parts slide in, the first press decides (rate opens the store page, later
// stores the time), the prompt fades out and goes, and it looks and acts the same for every kind.
#include "engine/Clock.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "state/QDUserDefaults.h"
#include "store/AskReviewScene.h"
#include "store/StorePopupFixture.h"

namespace {

// Adds to the popup fixture what the review prompt touches outside itself: the Java rate method
// and the stored reminder time.
class AskReviewSceneTest : public storetest::StorePopupTest {
protected:
    void SetUp() override {
        StorePopupTest::SetUp();
        // The bridge records calls only for registered methods, so without this rateCalls() would
        // stay at 0.
        bridge::JavaBridge::getInstance().registerStaticMethod(kAppActivityClass, "rateUSStatic", "()V");
    }
    // The prompt comes back with its parts already at rest, so a test that wants to see the slide
    // must add the prompt itself.
    AskReviewScene* openPrompt(int kind) { return open(AskReviewScene::create(kind), 1000); }
    static size_t rateCalls() { return bridge::JavaBridge::getInstance().callsTo("rateUSStatic").size(); }
    static double reminder() { return QDUserDefaults::standardUserDefaults()->doubleForKey(AskReviewScene::kReminderKey); }
};

TEST_F(AskReviewSceneTest, FirstPressDecidesAndThePromptGoes) {
    engine::PlaceholderMissRecorder misses;
    const struct {
        int kind;
        bool rate;
    } cases[] = {{0, true}, {0, false}, {1, true}, {-7, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + (c.rate ? " rate" : " later"));
        // A "later" case leaves its time behind, and the "rate" case that follows expects 0, so
        // the value is cleared each time.
        QDUserDefaults::standardUserDefaults()->setDouble(0, AskReviewScene::kReminderKey);
        // Calls and sounds add up over all cases, so each case compares with the counts from just
        // before it.
        const size_t rates = rateCalls();
        const int sounds = played("sound/playnow.mp3") + played("sound/creditsover.mp3");
        AskReviewScene* prompt = openPrompt(c.kind);
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(AskReviewScene::kind(), c.kind);
        // Every kind comes to rest at the same places.
        EXPECT_EQ(prompt->panel->getPosition(), prompt->panelAt);
        EXPECT_EQ(prompt->rateButton->getPosition(), prompt->rateAt);
        EXPECT_EQ(prompt->laterButton->getPosition(), prompt->laterAt);
        EXPECT_FLOAT_EQ(prompt->panelAt.x, winSize.width / 2);

        tap(c.rate ? prompt->rateButton : prompt->laterButton);
        EXPECT_FALSE(tapMenuItem(c.rate ? prompt->laterButton : prompt->rateButton)) << "the other one no longer works";
        // Calling the handlers directly goes round the disabled menu items. The prompt itself has
        // to ignore a second decision, so the call count, the reminder and the sound count below
        // must show the first press only.
        prompt->okButtonClick(nullptr);
        prompt->laterButtonClick(nullptr);
        EXPECT_EQ(rateCalls(), rates + (c.rate ? 1 : 0));
        if (c.rate) EXPECT_EQ(reminder(), 0);
        else EXPECT_DOUBLE_EQ(reminder(), static_cast<double>(engine::Clock::time()));
        // The sum over both sounds rises by exactly one, which rules out a second sound from the
        // ignored handlers.
        EXPECT_EQ(played("sound/playnow.mp3") + played("sound/creditsover.mp3"), sounds + 1);
        EXPECT_EQ(played(c.rate ? "sound/playnow.mp3" : "sound/creditsover.mp3") > 0, true);

        // The prompt is still a child at 0.6 seconds and gone by 1.4, the sum of the two waits.
        seconds(0.6);
        EXPECT_EQ(childrenOf<AskReviewScene>(), 1) << "it fades out, then waits";
        seconds(0.8);
        EXPECT_EQ(childrenOf<AskReviewScene>(), 0);
    }
    // The recorder has been collecting since before the first prompt opened, so this covers every
    // case at once.
    EXPECT_TRUE(misses.empty()) << "names that resources/placeholders.txt lacks:\n" << misses.describe();
}

TEST_F(AskReviewSceneTest, IdleAnimationsStartOnceThePartsHaveSlidIn) {
    AskReviewScene* prompt = AskReviewScene::create(0);
    ASSERT_NE(prompt, nullptr);
    // Added directly instead of through openPrompt(), so that the first frame can be seen before
    // the parts arrive.
    opener->addChild(prompt, 1000);
    // Read before any frame has run, while the star is still at its own place.
    const float rest = prompt->stars[0]->getPosition().y;
    frames();
    // The y axis points up, so a y above the window height is off the top and a negative y is off
    // the bottom.
    EXPECT_GT(prompt->panel->getPosition().y, winSize.height) << "the panel starts above the window";
    EXPECT_LT(prompt->rateButton->getPosition().y, 0.0f) << "the rate button below it";
    EXPECT_FLOAT_EQ(prompt->lights[0]->getScale(), 0.0f);
    // By now the lights have grown from scale 0 to 1 and the label's pulse is running, found by
    // its tag.
    seconds(1.2);
    EXPECT_FLOAT_EQ(prompt->lights[0]->getScale(), 1.0f);
    EXPECT_NE(prompt->rateLabel->getActionByTag(AskReviewScene::kRatePulseTag), nullptr);
    // The stars bob below their places.
    EXPECT_LT(prompt->stars[0]->getPosition().y, rest);
    EXPECT_LT(prompt->stars[0]->getPosition().x, prompt->stars[1]->getPosition().x);
}

}  // namespace
