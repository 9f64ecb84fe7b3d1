// One reel driven frame by frame: the result rows after a normal end and after a quick stop, the
// owner told once per spin, the quick stop that comes too late, the blurred strip drawn while the
// reel is fast and the sharp one at rest, the flash fade, and the spins that are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "catalogue/Globals.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatchNode.h"
#include "engine/TestHarness.h"
#include "slot/reels/Number.h"
#include "slot/reels/ReelGlobals.h"
#include "slot/reels/ReelRules.h"
#include "slot/reels/SlotReel.h"

namespace {

// Counts what the reel reports. The stopping flag is copied at the moment of the bounce because it
// changes later: it is still false then in a normal run and already true in a quick stop.
struct CountingOwner : SlotReelOwner {
    int bounces = 0;
    int stops = 0;
    std::vector<bool> stoppingAtBounce;
    void bounceAnimationBeginsReel(SlotReel* reel) override {
        ++bounces;
        stoppingAtBounce.push_back(reel->isStopping());
    }
    void stopAnimationReel(SlotReel*) override { ++stops; }
};

// The length is checked first because the subtraction is unsigned: a one-letter name against
// "_blur" would wrap to a huge position and compare would throw.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Each test drives a real reel in a scene, with the row count as its parameter. The reel's
// measures are globals, so they are set before the reel is created and put back in TearDown.
class SlotReelTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        rows = GetParam();
        playlinesCount = rows;
        symbolVerticalPlace = 100;
        realN = 1;
        // A fixed seed gives the reel the same random starting symbols in each run.
        engine::Random::seed(11);
        scene = engine::Scene::create();
        harness.runScene(scene);
        reel = SlotReel::create();
        reel->setOwner(&owner);
        reel->setHomePosition(home);
        scene->addChild(reel);
        reel->setPosition(home);
        // The strip repeats 0 to 8, so ids from 9 up cannot come from it.
        for (int i = 0; i < 110; ++i) strip.push_back(i % 9);
        for (int k = 0; k < 4; ++k) column[k] = 9 + k;  // wild, scatters, jackpot: easy to tell apart
        // The column is now 9, 4, 11, 12: one ordinary symbol that the strip also holds, among ids
        // it does not.
        column[1] = 4;
    }
    void TearDown() override {
        playlinesCount = savedRows;
        symbolVerticalPlace = savedPitch;
        realN = savedScale;
    }

    // The data has to be handed over before the spin is prepared, since a reel without a strip
    // refuses. A test that wants another column or strip changes the member first and then calls
    // this.
    void prepare(int extra = 16, float delay = 0) {
        reel->setData(column, strip.data(), static_cast<int>(strip.size()));
        reel->prepareAnimationWithDelay(delay, extra, static_cast<float>(reels::reelSpinSpeed(0)), 0);
    }
    // Steps until the owner has been told `stops` times, at most `seconds`.
    void runUntilStopped(int stops = 1, double seconds = 6) {
        // Counts 60 frames to the second, so the default gives up after 360. It ends quietly in
        // that case, and the caller has to check the stops. The count is a total, so a second spin
        // waits for 2.
        for (int frame = 0; frame < seconds * 60 && owner.stops < stops; ++frame) harness.step();
    }

    // The id each visible row shows, top row first, read from the sharp sprite standing at the
    // row's centre (-1 when no sprite stands there).
    std::vector<int> shownRows() const {
        std::vector<int> ids;
        for (int k = 0; k < rows; ++k) {
            // Rows are counted from the top while y grows upwards. With four rows and home at 40,
            // the top row lies at 440 and the bottom one at 140.
            const float y = home.y + (rows - k) * 100.0f;
            int id = -1;
            for (engine::Node* s : reel->getSharpStrip()->getChildren()) {
                const engine::Vec2 at = reel->getSharpStrip()->convertToWorldSpace(s->getPosition());
                // Positions are compared in world space because the strip has travelled with the
                // reel. Half a point allows for rounding, and the tag check leaves out children
                // that are not strip symbols.
                if (std::fabs(at.y - y) < 0.5f && s->getTag() >= SlotReel::kStripTagBase)
                    if (auto* n = dynamic_cast<Number*>(s->getUserObject())) id = n->intValue;
            }
            ids.push_back(id);
        }
        return ids;
    }
    std::vector<int> expectedRows() const { return std::vector<int>(column, column + rows); }

    int countFrames(const std::string& tail) const {
        int n = 0;
        // Counts what a frame really draws, not what hangs in the node tree, so a strip that
        // exists but is not drawn adds nothing.
        for (const engine::DrawCommand& c : harness.record())
            if (endsWith(c.frameName(), tail)) ++n;
        return n;
    }
    int countSharpSymbolFrames() const {
        int n = 0;
        for (const engine::DrawCommand& c : harness.record())
            if (c.frameName().rfind("Normal_Objects_", 0) == 0 && !endsWith(c.frameName(), "_blur")) ++n;
        return n;
    }

    engine::TestHarness harness;
    const int savedRows = playlinesCount;
    const double savedPitch = symbolVerticalPlace;
    const double savedScale = realN;
    int rows = 4;
    engine::Scene* scene = nullptr;
    SlotReel* reel = nullptr;
    CountingOwner owner;
    engine::Vec2 home{300, 40};
    std::vector<int> strip;
    int column[4] = {};
};

}  // namespace

TEST_P(SlotReelTest, TheSpinStartsFromWhatIsOnScreen) {
    // The first spin starts from the R + 2 random symbols the reel was built with.
    const std::vector<int> before(reel->getAnimationSequence().begin() + 1,
                                  reel->getAnimationSequence().begin() + 1 + rows);
    // The visible symbols start at index 1 of the sequence; index 0 is the spare one outside the
    // rows.
    for (int id : before) EXPECT_TRUE(id >= 0 && id <= 8) << id;
    prepare();
    ASSERT_TRUE(reel->hasPreparedSpin());
    // Preparing lays out the new strip but must not change what the player sees.
    EXPECT_EQ(shownRows(), before);
    // With four rows the sequence has 16 + 8 = 24 symbols, and the travel is (24 - 4 - 2) * 100 =
    // 1800 downwards. With three rows it is 22 symbols and 1700.
    EXPECT_EQ(static_cast<int>(reel->getAnimationSequence().size()), 16 + 2 * rows);
    EXPECT_DOUBLE_EQ(reel->getTotalTravel(), -(16 + 2 * rows - rows - 2) * 100.0);
}

TEST_P(SlotReelTest, NormalEndShowsTheColumnAndTellsTheOwnerOnce) {
    prepare();
    reel->beginAnimation();
    EXPECT_TRUE(reel->isAnimating());
    // Starting uses up the prepared spin, so another start needs another preparation.
    EXPECT_FALSE(reel->hasPreparedSpin());
    runUntilStopped();
    ASSERT_EQ(owner.stops, 1);
    EXPECT_EQ(owner.bounces, 1);
    EXPECT_FALSE(owner.stoppingAtBounce[0]);
    EXPECT_FALSE(reel->isAnimating());
    EXPECT_TRUE(reel->isStopping());  // left set after a normal end
    EXPECT_EQ(shownRows(), expectedRows());
    for (int k = 0; k < rows; ++k) EXPECT_EQ(reel->getSymbolIndexForSpriteAtResultLine(k), column[k]) << k;
    // The reel rests one row below home plus the whole travel: with four rows 40 - 100 - 1800 =
    // -1860.
    EXPECT_NEAR(reel->getPositionY(), home.y - 100 + reel->getTotalTravel(), 0.01);
    // A further second would reveal a stop reported twice.
    harness.stepSeconds(1);
    EXPECT_EQ(owner.stops, 1);

    // The next spin starts from the result and ends on the new column.
    const std::vector<int> previous = expectedRows();
    for (int k = 0; k < 4; ++k) column[k] = k;
    prepare();
    // The old result stays on screen when the next spin is prepared, so there is no jump between
    // two spins.
    EXPECT_EQ(shownRows(), previous);
    reel->beginAnimation();
    runUntilStopped(2);
    EXPECT_EQ(owner.stops, 2);
    EXPECT_EQ(shownRows(), expectedRows());
}

TEST_P(SlotReelTest, QuickStopShowsTheColumnAndTellsTheOwnerOnce) {
    for (int startFrames : {1, 6, 25}) {
        SCOPED_TRACE(startFrames);
        // Sets the counts back for each pass. The reel keeps its pointer to the same object, so it
        // need not be told again.
        owner = CountingOwner();
        prepare();
        reel->beginAnimation();
        harness.step(startFrames);
        reel->stopAnimation();
        EXPECT_TRUE(reel->isStopping());
        // No frame is stepped between the request and this check: the bounce is reported from
        // within stopAnimation.
        ASSERT_EQ(owner.bounces, 1);
        EXPECT_TRUE(owner.stoppingAtBounce[0]);
        reel->stopAnimation();  // a second request changes nothing
        EXPECT_EQ(owner.bounces, 1);
        runUntilStopped();
        ASSERT_EQ(owner.stops, 1);
        EXPECT_FALSE(reel->isAnimating());
        // A quick stop clears the flag at its end, unlike a normal run, which leaves it set.
        EXPECT_FALSE(reel->isStopping());
        EXPECT_EQ(shownRows(), expectedRows());
        for (int k = 0; k < rows; ++k) EXPECT_EQ(reel->getSymbolIndexForSpriteAtResultLine(k), column[k]) << k;
        // Long enough to show a leftover of the interrupted run, which would report a second
        // bounce or stop.
        harness.stepSeconds(1.5);
        EXPECT_EQ(owner.stops, 1);
        EXPECT_EQ(owner.bounces, 1);
    }
}

TEST_P(SlotReelTest, QuickStopTooLateLetsTheNormalRunEnd) {
    prepare();
    reel->beginAnimation();
    // The bounce report is the sign that the long move is over. The limit of 300 frames keeps a
    // reel that never gets there from hanging the test.
    for (int frame = 0; frame < 300 && owner.bounces == 0; ++frame) harness.step();
    ASSERT_EQ(owner.bounces, 1);  // the long move has ended: fewer than 6 rows are left
    reel->stopAnimation();
    // The late request is dropped, not kept for later: the flag stays false and no second bounce
    // is reported.
    EXPECT_FALSE(reel->isStopping());
    EXPECT_EQ(owner.bounces, 1);
    runUntilStopped();
    EXPECT_EQ(owner.stops, 1);
    EXPECT_EQ(shownRows(), expectedRows());
}

TEST_P(SlotReelTest, BlurredStripWhileFastSharpStripAtRest) {
    prepare();
    harness.step();
    EXPECT_EQ(countFrames("_blur"), 0);
    // The whole strip is drawn, with the symbols outside the visible rows: 24 for four rows, 22
    // for three.
    EXPECT_EQ(countSharpSymbolFrames(), 16 + 2 * rows);

    reel->beginAnimation();
    harness.step(10);
    EXPECT_GT(std::fabs(reel->getBlurSpeed()), 1.0f);
    // The strips replace each other completely. The same number of symbols is drawn blurred and
    // none sharp, so no symbol shows twice.
    EXPECT_EQ(countFrames("_blur"), 16 + 2 * rows);
    EXPECT_EQ(countSharpSymbolFrames(), 0);
    // The blurred copy hangs below the reel by half its speed figure.
    EXPECT_EQ(reel->getBlurredStrip()->getParent(), nullptr);

    runUntilStopped();
    harness.step();
    EXPECT_EQ(countFrames("_blur"), 0);
    EXPECT_EQ(countSharpSymbolFrames(), 16 + 2 * rows);
    // At rest the blurred strip is gone altogether, while during the fast part it exists without a
    // parent.
    EXPECT_EQ(reel->getBlurredStrip(), nullptr);
}

TEST_P(SlotReelTest, FlashSpritesFadeBy13AFrame) {
    prepare();
    auto* flash = engine::Sprite::createWithSpriteFrameName("BonusWhite");
    flash->setOpacity(200);
    const int tag = reel->nextFlashTag();
    EXPECT_EQ(tag, SlotReel::kFlashTagFirst);
    reel->getSharpStrip()->addChild(flash, 5, tag);
    EXPECT_EQ(reel->nextFlashTag(), SlotReel::kFlashTagFirst + 1);
    harness.step(14);
    ASSERT_EQ(reel->getSharpStrip()->getChildByTag(tag), flash);
    // Fourteen frames take 182 from 200. A fifteenth would leave 5, and by then the sprite has
    // been removed, so it goes before its opacity reaches zero.
    EXPECT_EQ(flash->getOpacity(), 200 - 14 * 13);  // 18
    harness.step();
    EXPECT_EQ(reel->getSharpStrip()->getChildByTag(tag), nullptr);

    auto* second = engine::Sprite::createWithSpriteFrameName("BonusWhite");
    reel->getSharpStrip()->addChild(second, 5, reel->nextFlashTag());
    // Hiding removes the flash at once, without waiting for frames to fade it, and also switches
    // flashing off.
    reel->allFlashHide();
    EXPECT_EQ(reel->getSharpStrip()->getChildByTag(SlotReel::kFlashTagFirst), nullptr);
    EXPECT_FALSE(reel->isFlashEnabled());
}

TEST_P(SlotReelTest, NoStripNoSpin) {
    // Called directly because the prepare helper would supply the strip whose absence is tested
    // here.
    reel->prepareAnimationWithDelay(0, 16, 20, 0);
    EXPECT_FALSE(reel->hasPreparedSpin());
    reel->beginAnimation();
    EXPECT_FALSE(reel->isAnimating());
    reel->stopAnimation();
    harness.step(30);
    // A refused spin must not report anything either, or the owner would count a reel that never
    // ran.
    EXPECT_EQ(owner.bounces + owner.stops, 0);
}

TEST_P(SlotReelTest, AStripShorterThanTheSpinIsReadAgainFromItsStart) {
    // Set before prepare, which passes the length 3 along with the data.
    strip = {1, 2, 3};
    prepare(32);
    ASSERT_TRUE(reel->hasPreparedSpin());
    EXPECT_EQ(reel->getAnimationSequence()[0], 1);
    // Index 30 reads strip[30 % 3], which is strip[0], the symbol 1.
    EXPECT_EQ(reel->getAnimationSequence()[30], 1);  // index 30 of a three-symbol strip
    reel->beginAnimation();
    runUntilStopped();
    EXPECT_EQ(shownRows(), expectedRows());
}

TEST_P(SlotReelTest, DataIsIgnoredWhileSpinning) {
    prepare();
    reel->beginAnimation();
    harness.step(3);
    // All zeros, so that if this column were taken over, the rows at the end would differ from the
    // first one.
    int other[4] = {0, 0, 0, 0};
    reel->setData(other, strip.data(), 110);
    reel->prepareAnimationWithDelay(0, 40, 20, 0);
    // The second preparation is refused as a whole, not queued to start after the running spin.
    EXPECT_FALSE(reel->hasPreparedSpin());
    runUntilStopped();
    EXPECT_EQ(shownRows(), expectedRows());
}

// Runs each test with three and with four rows. The row count ends the test's name, as in 3Rows,
// so a failure shows which layout broke.
INSTANTIATE_TEST_SUITE_P(Rows, SlotReelTest, ::testing::Values(3, 4),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "Rows"; });
