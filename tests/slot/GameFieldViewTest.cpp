// The reels view driven frame by frame with a test double of the slot screen: the spin to rest
// after a normal end and after a quick stop (every result row shows the field, the view hears once
// from each reel and reports once), the blurred strips in the draw record, the report's timing and
// the free-spin bookkeeping, anticipation and landing, the pre-win step and the wild flip on
// right-aligned and mode-2 wins, the line cycle and its abort, the big-win shake and the idle-state
// exits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/Globals.h"
#include "catalogue/ZVMaskedSprite.h"
#include "engine/AudioEngine.h"
#include "engine/FileUtils.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/RenderTexture.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatchNode.h"
#include "engine/TestHarness.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "slot/features/CoinRain.h"
#include "slot/reels/GameFieldView.h"
#include "slot/reels/GameFieldViewListener.h"
#include "slot/reels/ReelGlobals.h"
#include "slot/reels/SymbolFrames.h"
#include "state/GameData.h"

namespace {

// The slot screen as the view sees it: every call is recorded.
struct ScreenDouble : GameFieldViewListener {
    // Call log in arrival order. Tests count names in it, read its last entry to see what came
    // last, and clear it to drop the calls of an earlier spin.
    std::vector<std::string> calls;
    std::vector<double> drawnLines;  // multiplier of each line drawn
    // Each target the view sets on the win label, in order, so a test can follow the count-up line
    // by line.
    std::vector<double> winTargets;
    engine::ValueVector lines;
    // Lines played. The view divides the stake by it to value a line, so the 100 and 250 expected
    // by the line cycle test depend on this 20.
    int played = 20;
    // What doubleUpAmount() answers. openDoubleGame() overwrites it with the amount it is given.
    double amount = 0;
    // The answer of checkKillStreak() whatever its argument; the free-spin report test expects
    // this factor in killStreakResult and in the booked win.
    double streakFactor = 0.5;
    // Starts as true, so a test that later finds it false knows that the view made the call.
    bool inProgress = true;

    // Matches whole names. setSpinInProgress is logged under two names, "spinInProgress=1" and
    // "spinInProgress=0", so a search for the bare method name finds nothing.
    int count(const std::string& name) const { return static_cast<int>(std::count(calls.begin(), calls.end(), name)); }

    void allReelsDidStops() override { calls.push_back("allReelsDidStops"); }
    void continueDidStop() override { calls.push_back("continueDidStop"); }
    void animateWonLines() override { calls.push_back("animateWonLines"); }
    void animateWonLinesDo() override { calls.push_back("animateWonLinesDo"); }
    void spinButtonPress() override { calls.push_back("spinButtonPress"); }
    void checkJackpotWin() override { calls.push_back("checkJackpotWin"); }
    double checkKillStreak(double) override {
        calls.push_back("checkKillStreak");
        return streakFactor;
    }
    void setSpinInProgress(bool on) override {
        inProgress = on;
        calls.push_back(on ? "spinInProgress=1" : "spinInProgress=0");
    }
    // Empty throughout these tests, which pass their lines straight to the view's methods.
    const engine::ValueVector& wonLines() const override { return lines; }
    int playedLines() const override { return played; }
    double doubleUpAmount() const override { return amount; }
    void updateTotalNow() override { calls.push_back("updateTotalNow"); }
    void countTotalLabelAdd(double, float) override { calls.push_back("countTotalLabelAdd"); }
    void setTargetCurrentWin(double target, float) override {
        winTargets.push_back(target);
        calls.push_back("setTargetCurrentWin");
    }
    void setSpinButtonStatus(int) override { calls.push_back("setSpinButtonStatus"); }
    void disableAllButtons() override { calls.push_back("disableAllButtons"); }
    void enableAllButtons() override { calls.push_back("enableAllButtons"); }
    void enableSpinAndPayTableButtons() override { calls.push_back("enableSpinAndPayTableButtons"); }
    void hideDoubleBtn() override { calls.push_back("hideDoubleBtn"); }
    void fadeMusicToMain() override { calls.push_back("fadeMusicToMain"); }
    void fadeMusicToFreeSpins() override { calls.push_back("fadeMusicToFreeSpins"); }
    void fadeMusicToLuckChallenge() override { calls.push_back("fadeMusicToLuckChallenge"); }
    void xfadeBackgroundToNormal() override { calls.push_back("xfadeBackgroundToNormal"); }
    void xfadeBackgroundToInversion() override { calls.push_back("xfadeBackgroundToInversion"); }
    void switchToFreeSpinInterface() override { calls.push_back("switchToFreeSpinInterface"); }
    void bonusSpinBegins() override { calls.push_back("bonusSpinBegins"); }
    void showJackpotWin() override { calls.push_back("showJackpotWin"); }
    // The first value of an entry is its multiplier, as line() builds it. Tests give their lines
    // different multipliers to tell from drawnLines which line was drawn, and how often.
    void draw_win_line(const engine::Value& entry) override {
        drawnLines.push_back(entry.asValueVector()[0].asDouble());
        calls.push_back("draw_win_line");
    }
    void fadeOutWinLine(float) override { calls.push_back("fadeOutWinLine"); }
    void clearWinLineDrawing() override { calls.push_back("clearWinLineDrawing"); }
    void openDoubleGame(double a) override {
        amount = a;
        calls.push_back("openDoubleGame");
    }
    void openFreeSpinsBanner(int) override { calls.push_back("openFreeSpinsBanner"); }
};

// The view, counting what each reel tells it.
class CountingFieldView : public GameFieldView {
public:
    // Counts run over the life of the view. SetUp makes a new view for each test, so a test with
    // one spin expects exactly 1 per reel.
    int stops[5] = {};
    int bounces[5] = {};
    // Whether the reel's strip carried a flash at its latest landing. It is noted at that moment
    // because the reels are hidden once they rest.
    bool flashed[5] = {};
    void stopAnimationReel(SlotReel* reel) override {
        if (int i = index(reel); i >= 0) ++stops[i];
        GameFieldView::stopAnimationReel(reel);
    }
    // The base handles the landing first, so a flash it puts on the strip is already there when
    // the strip is searched below. Searching before the base call would miss it.
    void bounceAnimationBeginsReel(SlotReel* reel) override {
        GameFieldView::bounceAnimationBeginsReel(reel);
        if (int i = index(reel); i >= 0) {
            ++bounces[i];
            flashed[i] = reel->getBlurredStrip() && reel->getBlurredStrip()->getChildByTag(SlotReel::kFlashTagFirst);
        }
    }
    // Finds the reel by comparing pointers. A reel that is not one of the view's five gives -1,
    // and the callers then count nothing instead of writing outside their arrays.
    int index(const SlotReel* reel) const {
        for (int i = 0; i < 5; ++i)
            if (getReel(i) == reel) return i;
        return -1;
    }
};

// Builds a won line as the view reads it, a flat list of 13 values: multiplier, symbol count,
// symbol, five rows, five reels in reading order. line(5, 3, 6, {1,1,1,1,1}, {4,3,2,1,0}) gives 5
// 3 6, then 1 1 1 1 1, then 4 3 2 1 0: three of symbol 6 on row 1, read from the right. Neither
// list's length is checked, so both must hold five entries.
engine::Value line(double multiplier, int count, int symbol, std::vector<int> rows, std::vector<int> order) {
    engine::ValueVector v{engine::Value(multiplier), engine::Value(count), engine::Value(symbol)};
    for (int r : rows) v.emplace_back(r);
    for (int o : order) v.emplace_back(o);
    return engine::Value(v);
}

bool endsWith(const std::string& s, const std::string& tail) {
    // The length test must come first: for a shorter string the unsigned subtraction would wrap
    // round and compare() would throw.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Puts the real view under a stand-alone node in a running scene, with ScreenDouble as its
// listener. A test sets the field, binds it, starts a spin and steps frames, then reads the view,
// the call log, the sound record or the draw record. The globals the view works with are pointed
// at test values in SetUp and given back in TearDown.
class GameFieldViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The helpers loop over this many rows of field, which has four, so it must not be larger
        // than 4 here.
        playlinesCount = 4;
        winSize = engine::Size(960, 640);
        fScaleN = 1;
        sfxOff = false;
        needShowLuckDelta = false;
        // The view reads the game record through this global, so it has to point at the fixture's
        // data before the view is made.
        _cData = &data;
        // With 20 lines played this is 50 per line, so a line with multiplier 2 is worth 100.
        data.currentBet = 1000;
        data.gameState = kGameStateSpinning;
        // A fixed seed makes the random choices of a run repeat, so a failure can be reproduced.
        engine::Random::seed(21);
        // The sound record is one shared object. Without the reset, played() would also count
        // effects of earlier tests.
        engine::AudioEngine::getInstance()->reset();
        // A mask the size of the layout, so that the reels are drawn into a window-sized texture.
        auto* mask = new engine::Texture2D();
        mask->initWithSize(1152, 784);
        engine::TextureCache::getInstance()->addTexture("mask.png", mask);
        mask->release();

        scene = engine::Scene::create();
        harness.runScene(scene);
        slotScreen = engine::Node::create();
        scene->addChild(slotScreen);
        machineFrame = engine::Sprite::create();
        // The frame is a sibling of the view, found by its tag. The shake test checks that it
        // returns to its place.
        slotScreen->addChild(machineFrame, -10, GameFieldView::kMachineFrameTag);
        view = engine::createObject<CountingFieldView>();
        view->setListener(&screen);
        slotScreen->addChild(view);
        view->setPosition(engine::Vec2(0, 0.02f * 640));
        view->pointSet();

        for (int r = 0; r < 5; ++r) {
            // Fills the strips with the symbols 0 to 8 only; reel 0 runs 0 7 5 3 1 8 6 4 2 and
            // then repeats, and reel r starts at r. Wild 9, scatter 10, bonus 11 and jackpot 12
            // therefore come from setField() alone, and a test decides where they land.
            for (int i = 0; i < 110; ++i) strips[r].push_back((i * 7 + r) % 9);
            // Points into the vector's storage, so a strip must not grow after this line; a
            // reallocation would leave the pointer dangling.
            stripPointers[r] = strips[r].data();
            lengths[r] = 110;
        }
        // The default field has no symbol above 8, so a spin on it brings no anticipation, no
        // feature flash and no wild to flip.
        setField({{4, 5, 6, 7, 8}, {0, 1, 2, 3, 4}, {5, 6, 7, 8, 0}, {1, 2, 3, 4, 5}});
    }
    void TearDown() override {
        // The view belongs to the scene run by harness, which is destroyed after screen. Detaching
        // the listener keeps the view from calling a double that is already gone.
        view->setListener(nullptr);
        // data dies with the fixture, so the global must not go on pointing at it.
        _cData = savedData;
        playlinesCount = savedRows;
        fScaleN = savedScale;
        needShowLuckDelta = false;
        engine::AudioEngine::getInstance()->reset();
    }

    // Fills the fixture's array, row first; rows must hold at least four rows of five. Call bind()
    // afterwards to hand it to the view. expectRestingOnField() compares with this array, so
    // changing it between the spin and the check would compare against the wrong field.
    void setField(const std::vector<std::vector<int>>& rows) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 5; ++c) field[r][c] = rows[r][c];
    }
    // Hands the field over as a flat run of 20 numbers, row by row: row 1 of reel 3 is at 1 x 5 +
    // 3 = 8.
    void bind() { view->setGameField(&field[0][0], stripPointers, lengths, 0); }
    // Steps until every reel rests (at most 10 s), then one frame more.
    void runToRest() {
        // The limit of 600 frames keeps a reel that does not come to rest from hanging the test;
        // expectRestingOnField() then fails on its first check.
        for (int frame = 0; frame < 600 && view->isAnimating() > 0; ++frame) harness.step();
        harness.step();
    }
    // Binds before starting, since binding prepares each reel's symbol sequence. The kind is what
    // the view reports on at the end: 1 is the ordinary spin of these tests, 3 the free spin.
    void spinToRest(int kind = 1) {
        bind();
        view->beginAnimation(kind);
        runToRest();
    }
    int played(const std::string& file) const { return engine::AudioEngine::getInstance()->countEffectsPlayed(file); }
    // Effects whose file name starts with the prefix, in the order they were played.
    // RandomSoundsNeverRepeatInARow relies on that order to compare neighbours.
    std::vector<std::string> effectFiles(const std::string& prefix) const {
        std::vector<std::string> files;
        for (const auto& e : engine::AudioEngine::getInstance()->effects())
            if (e.file.rfind(prefix, 0) == 0) files.push_back(e.file);
        return files;
    }

    // Every result row of every reel, and every cell of the field at rest, shows the bound field.
    void expectRestingOnField() {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(view->isAnimating(), 0);
        EXPECT_TRUE(view->getAnimationField()->isVisible());
        for (int reel = 0; reel < 5; ++reel) {
            // At rest the moving reels are hidden and the still field is shown in their place, so
            // both must hold the same symbols or the picture would jump at the exchange.
            EXPECT_FALSE(view->getReel(reel)->isVisible());
            for (int row = 0; row < playlinesCount; ++row) {
                EXPECT_EQ(view->getReel(reel)->getSymbolIndexForSpriteAtResultLine(row), field[row][reel])
                    << "reel " << reel << " row " << row;
                engine::Sprite* cell = view->fieldSprite(reel, row);
                // Checked before the cell is used below, as a missing sprite would otherwise crash
                // the run instead of failing it.
                ASSERT_NE(cell, nullptr) << "reel " << reel << " row " << row;
                EXPECT_EQ(cell->getSpriteFrameName(), textureFileNames[field[row][reel]]);
                EXPECT_EQ(view->animationFieldSymbol(row, reel), field[row][reel]);
            }
        }
    }
    // What the reels drew into the masked texture in the last frame.
    int maskedFrames(bool blurred) const {
        int n = 0;
        // Counts symbol pictures by frame name: the prefix picks out symbols, and the ending
        // "_blur" separates the blurred from the sharp ones.
        for (const engine::DrawCommand& c : view->getMaskedReels()->getRenderTexture()->getCommands())
            if (c.frameName().rfind("Normal_Objects_", 0) == 0 && endsWith(c.frameName(), "_blur") == blurred) ++n;
        return n;
    }

    // Declared first and so destroyed last: the scene and its nodes outlive data and screen. Keep
    // it at the top of the members.
    engine::TestHarness harness;
    GameData data;
    // This and the two saved values below are taken while the fixture is constructed, before SetUp
    // overwrites the globals.
    GameData* const savedData = _cData;
    const int savedRows = playlinesCount;
    const float savedScale = fScaleN;
    ScreenDouble screen;
    engine::Scene* scene = nullptr;
    engine::Node* slotScreen = nullptr;
    engine::Node* machineFrame = nullptr;
    CountingFieldView* view = nullptr;
    // Indexed by row, then reel, while fieldSprite() of the view takes the reel first.
    int field[4][5] = {};
    std::vector<int> strips[5];
    const int* stripPointers[5] = {};
    int lengths[5] = {};
};

}  // namespace

// ---- the spin ----------------------------------------------------------------------------------------

TEST_F(GameFieldViewTest, NormalEndShowsTheFieldAndReportsOnce) {
    EXPECT_EQ(GameFieldView::getInstance(), view);
    spinToRest();
    expectRestingOnField();
    for (int reel = 0; reel < 5; ++reel) {
        EXPECT_EQ(view->stops[reel], 1) << reel;
        EXPECT_EQ(view->bounces[reel], 1) << reel;
    }
    // The report may come a moment after the reels rest, as ReportWaitsForSmallWins shows, so the
    // count is taken after a short wait. The two seconds further down show that it is not sent
    // again.
    harness.stepSeconds(0.2);
    EXPECT_EQ(screen.count("allReelsDidStops"), 1);
    EXPECT_EQ(view->spinKind, 0);
    harness.stepSeconds(2);
    EXPECT_EQ(screen.count("allReelsDidStops"), 1);
}

TEST_F(GameFieldViewTest, StartDelaysSpeedsAndPreparedLengths) {
    bind();
    for (int reel = 0; reel < 5; ++reel) {
        // The five reels are prepared with 24 symbols each when none of them anticipates.
        EXPECT_EQ(view->getReel(reel)->getAnimationSequence().size(), 16u + 8u) << reel;
        EXPECT_FALSE(view->getReel(reel)->isAnticipating());
        // The duration is the sequence length divided by getReelAnimationTime(), which thus acts
        // as a rate: twice the value would halve the spin.
        EXPECT_FLOAT_EQ(view->getReel(reel)->getSpinDuration(),
                        static_cast<float>(24 / GameFieldView::getReelAnimationTime(reel)));
    }
    view->beginAnimation(1);
    // Reel 4 waits 0.64 s: after 0.5 s it has not moved, reel 0 has.
    const float start0 = view->getReel(0)->getPositionY(), start4 = view->getReel(4)->getPositionY();
    // Reels move downwards, so a smaller y means that a reel has started.
    harness.stepSeconds(0.5);
    EXPECT_LT(view->getReel(0)->getPositionY(), start0);
    EXPECT_FLOAT_EQ(view->getReel(4)->getPositionY(), start4);
    // Now 0.75 s have passed, more than reel 4's wait of 0.64 s.
    harness.stepSeconds(0.25);
    EXPECT_LT(view->getReel(4)->getPositionY(), start4);
}

TEST_F(GameFieldViewTest, QuickStopShowsTheFieldAndReportsOnce) {
    bind();
    view->beginAnimation(1);
    // Twelve frames are 0.2 s, so reel 4 is still waiting to start. The stop must bring such a
    // reel to the field as well as those already moving.
    harness.step(12);
    EXPECT_TRUE(view->stopAnimation());
    EXPECT_FALSE(view->stopAnimation());  // asked twice in one spin
    runToRest();
    expectRestingOnField();
    for (int reel = 0; reel < 5; ++reel) {
        EXPECT_EQ(view->stops[reel], 1) << reel;
        EXPECT_EQ(view->bounces[reel], 1) << reel;
    }
    harness.stepSeconds(0.5);
    EXPECT_EQ(screen.count("allReelsDidStops"), 1);
}

// Each reel's landing dust lives as its own landing asks (0.4 s after a quick stop, 0.3 s after a
// normal one), even when another reel lands before the dust of the first one is made.
TEST_F(GameFieldViewTest, LandingDustLastsAsItsOwnReelLanded) {
    // Stops only reel 0 through the reel itself, not through the view, and then reports both
    // landings by hand within one frame. If the view kept one duration for all reels, the second
    // landing would replace the first and both dusts would get the same one.
    bind();
    view->beginAnimation(1);
    harness.step(12);
    SlotReel* quick = view->getReel(0);
    SlotReel* normal = view->getReel(1);
    quick->stopAnimation();
    ASSERT_TRUE(quick->isStopping());
    ASSERT_FALSE(normal->isStopping());
    view->bounceAnimationBeginsReel(quick);
    view->bounceAnimationBeginsReel(normal);

    // The dust of a reel stands at its reel's x; read each as it appears.
    float dust[2] = {-1, -1};
    // The dust is made some frames after the landing, so each frame is searched. The first value
    // found for a reel is kept; a reel whose dust does not appear keeps -1 and fails the checks
    // below.
    for (int frame = 0; frame < 10; ++frame) {
        harness.step();
        for (engine::Node* child : view->getChildren()) {
            auto* ps = dynamic_cast<engine::ParticleSystemQuad*>(child);
            if (!ps) continue;
            for (int k = 0; k < 2; ++k)
                if (std::abs(ps->getPosition().x - GameFieldView::getReelXPos(k)) < 1 && dust[k] < 0)
                    dust[k] = ps->getDuration();
        }
    }
    EXPECT_FLOAT_EQ(dust[0], 0.4f) << "the quick-stopped reel";
    EXPECT_FLOAT_EQ(dust[1], 0.3f) << "the reel that landed normally";
}

TEST_F(GameFieldViewTest, QuickStopWithNothingSpinning) {
    // No spin was cut short, hence false, yet the request itself is noted.
    EXPECT_FALSE(view->stopAnimation());
    EXPECT_TRUE(view->stopRequested);
}

TEST_F(GameFieldViewTest, DrawRecordShowsBlurredStripsWhileFastAndTheSharpFieldAtRest) {
    bind();
    view->beginAnimation(1);
    harness.step(48);  // 0.8 s: every reel is under way and still in its long move
    // Five reels with their 24 prepared symbols each give 120 blurred pictures, so the whole strip
    // is in the record, not just the four rows.
    EXPECT_EQ(maskedFrames(true), 5 * 24);
    EXPECT_EQ(maskedFrames(false), 0);
    runToRest();
    EXPECT_EQ(maskedFrames(true), 0);
    EXPECT_EQ(maskedFrames(false), 0);  // the reels are hidden at rest
    // The scene draws the field: twenty sharp symbols.
    int fieldSymbols = 0;
    // This is the record of the scene, not of the masked texture used above: the resting field is
    // drawn outside that texture.
    for (const engine::DrawCommand& c : harness.record())
        if (c.frameName().rfind("Normal_Objects_", 0) == 0 && !endsWith(c.frameName(), "_blur")) ++fieldSymbols;
    EXPECT_EQ(fieldSymbols, 20);
}

TEST_F(GameFieldViewTest, ReportWaitsForSmallWins) {
    struct Case {
        double win;
        // The limit lies between these two wins for the stake of 1000 set in SetUp.
        bool atOnce;
    } cases[] = {{2000, true}, {1999, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.win);
        // The second case would otherwise count the report of the first as well.
        screen.calls.clear();
        data.totalWin = c.win;
        spinToRest();  // the last reel rested one frame ago
        EXPECT_EQ(screen.count("allReelsDidStops"), c.atOnce ? 1 : 0);
        harness.stepSeconds(0.15);
        EXPECT_EQ(screen.count("allReelsDidStops"), 1);
    }
}

TEST_F(GameFieldViewTest, FreeSpinReportBooksTheSpinOnce) {
    data.freeSpinsLeft = 3;
    data.freeSpinsWin = 100;
    data.bonusSpinResult = 400;
    data.totalWin = 5000;
    spinToRest(3);
    harness.stepSeconds(0.3);
    EXPECT_EQ(screen.count("checkKillStreak"), 1);
    EXPECT_EQ(screen.count("allReelsDidStops"), 1);
    EXPECT_EQ(data.freeSpinsLeft, 2);
    EXPECT_DOUBLE_EQ(data.killStreakResult, 0.5);
    // The former 100, then 1000 x 0.5 = 500, then the bonus result of 400 make 1000. The 1000 that
    // is multiplied matches currentBet from SetUp; totalWin, 5000 here, is not what the factor is
    // applied to.
    EXPECT_DOUBLE_EQ(data.freeSpinsWin, 100 + 1000 * 0.5 + 400);
    // A spin started with kind 0 keeps no kind to report once the report has run.
    spinToRest(0);
    harness.stepSeconds(0.3);
    // The counts run over both spins: still 2 spins left and one report, so the spin of kind 0
    // added nothing.
    EXPECT_EQ(data.freeSpinsLeft, 2);
    EXPECT_EQ(screen.count("allReelsDidStops"), 1);
}

TEST_F(GameFieldViewTest, NoReportWithoutTheSlotScreen) {
    view->setListener(nullptr);
    spinToRest();
    harness.stepSeconds(0.3);
    // The kind is cleared even with nobody to report to, so it cannot leak into the next spin.
    EXPECT_EQ(view->spinKind, 0);
    EXPECT_TRUE(screen.calls.empty());
}

TEST_F(GameFieldViewTest, ReelsWithoutStripsEndTheSpinAtOnce) {
    // Only the pointers are cleared; the lengths stay at 110, so the view must go by the pointer.
    // The spin still has to report, or the screen would wait for it without end.
    for (auto& p : stripPointers) p = nullptr;
    spinToRest();
    harness.stepSeconds(0.3);
    EXPECT_EQ(screen.count("allReelsDidStops"), 1);
}

// ---- anticipation and landing --------------------------------------------------------------------------

TEST_F(GameFieldViewTest, TwoScattersMakeTheLaterReelsAnticipate) {
    // An endless rocket emitter, so that the rockets live until they are stopped.
    engine::FileUtils::getInstance()->addSearchPath(std::string(TEST_DATA_DIR) + "/reels", true);
    // Symbol 10 is the scatter. Two of them on the first two reels leave three reels that could
    // bring the third, and none of them does.
    setField({{10, 10, 0, 1, 2}, {3, 4, 5, 6, 7}, {8, 0, 1, 2, 3}, {4, 5, 6, 7, 8}});
    bind();
    EXPECT_TRUE(view->anticipationActive);
    // Reel 2 runs 48 symbols longer than usual, and each reel after it 8 more, so the anticipating
    // reels come to rest one after another.
    const size_t lengths[5] = {24, 24, 72, 80, 88};
    for (int reel = 0; reel < 5; ++reel) {
        EXPECT_EQ(view->getReel(reel)->isAnticipating(), reel >= 2) << reel;
        EXPECT_EQ(view->getReel(reel)->getAnimationSequence().size(), lengths[reel]) << reel;
    }
    view->beginAnimation(1);
    bool rocketsOnReel4 = false;
    // The same loop as runToRest(), but looking at every frame: the rockets are gone once the
    // reels rest, so they can only be seen on the way. Tags are the base plus 10 per reel, so 40
    // is the first rocket of reel 4.
    for (int frame = 0; frame < 600 && view->isAnimating() > 0; ++frame) {
        harness.step();
        rocketsOnReel4 = rocketsOnReel4 || view->getChildByTag(GameFieldView::kRocketTagBase + 40) != nullptr;
    }
    harness.step();
    EXPECT_TRUE(rocketsOnReel4);
    EXPECT_TRUE(view->getBarLayer(3)->isVisible());
    expectRestingOnField();
    EXPECT_EQ(played("sound/waiting1.mp3"), 1);  // rockets on reel 2 once reels 0 and 1 rest
    EXPECT_EQ(played("sound/waiting2.mp3"), 1);
    EXPECT_EQ(played("sound/waiting3.mp3"), 1);
    EXPECT_EQ(played("sound/oh.mp3"), 1);  // reel 4's rockets end without a third scatter
    EXPECT_FALSE(view->anticipationActive);
    for (int reel = 0; reel < 5; ++reel)
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(view->getChildByTag(GameFieldView::kRocketTagBase + 10 * reel + k), nullptr);
    // The search paths are shared by the whole program and the test path was added in front, so
    // removing the first entry restores the list for later tests.
    std::vector<std::string> paths = engine::FileUtils::getInstance()->getSearchPaths();
    paths.erase(paths.begin());
    engine::FileUtils::getInstance()->setSearchPaths(paths);
}

TEST_F(GameFieldViewTest, FeatureSymbolsFlashByTheRule) {
    // Scatters on reels 0 and 3: reel 3 flashes, one landed before it. A bonus symbol alone on
    // reel 4 does not.
    setField({{10, 0, 1, 10, 11}, {3, 4, 5, 6, 7}, {8, 0, 1, 2, 3}, {4, 5, 6, 7, 8}});
    spinToRest();
    // The first scatter flashes although none landed before it.
    EXPECT_TRUE(view->flashed[0]);
    EXPECT_FALSE(view->flashed[1]);
    EXPECT_TRUE(view->flashed[3]);
    EXPECT_FALSE(view->flashed[4]);
    EXPECT_EQ(view->freeSpinScattersLanded, 2);
    // The bonus symbol on reel 4 is counted although it did not flash: the counters follow what
    // landed, not what was highlighted.
    EXPECT_EQ(view->bonusScattersLanded, 1);
}

TEST_F(GameFieldViewTest, JackpotLandingSoundReplacesTheOthersOnItsReel) {
    // Jackpot symbol 12 and scatter 10 land together on reel 0, in rows 0 and 1, so both sounds
    // would be due at the same moment.
    setField({{12, 0, 1, 2, 3}, {10, 4, 5, 6, 7}, {8, 0, 1, 2, 3}, {4, 5, 6, 7, 8}});
    spinToRest();
    EXPECT_EQ(played("sound/jackpot-symbol2.mp3"), 1);
    EXPECT_TRUE(effectFiles("sound/scatter-symbol").empty());
}

// ---- the pre-win step and the wild flip ----------------------------------------------------------------

TEST_F(GameFieldViewTest, PreWinStepWithoutLinesLetsTheCallerGoOn) {
    spinToRest();
    // False tells the caller that no step was started and that it has to go on itself. A later
    // continueDidStop from the view would then advance the run twice.
    EXPECT_FALSE(view->beginPreWinAnimation(engine::ValueVector(), 1));
    harness.stepSeconds(1);
    EXPECT_EQ(screen.count("continueDidStop"), 0);
}

TEST_F(GameFieldViewTest, WildFlipTurnsTheWildsARightAlignedRunWon) {
    // Row 1 reads W1 L4 H3 W1 H3: a right-aligned H3 run over reels 4, 3, 2. The wild on reel 0
    // is not part of it; the wild on reel 3 is.
    setField({{0, 1, 2, 3, 4}, {9, 3, 6, 9, 6}, {5, 6, 7, 8, 0}, {1, 2, 3, 4, 5}});
    spinToRest();
    // The count takes the first three reels of the order, 4, 3 and 2, which hold H3, W1 and H3.
    // Reel 0 comes last in the order and is outside the run.
    const engine::ValueVector lines{line(5, 3, 6, {1, 1, 1, 1, 1}, {4, 3, 2, 1, 0})};
    // A result above 0 tells that wilds were turned; 0 means there was nothing to turn.
    EXPECT_GT(view->flipAllWildsOnAnimaionFieldWithWonLines(lines), 0.0f);
    EXPECT_NE(view->fieldSprite(3, 1)->getActionByTag(GameFieldView::kWildFlipActionTag), nullptr);
    EXPECT_EQ(view->fieldSprite(0, 1)->getActionByTag(GameFieldView::kWildFlipActionTag), nullptr);
    EXPECT_EQ(view->flipAllWildsOnAnimaionFieldWithWonLines(lines), 0.0f);  // once per spin
    EXPECT_EQ(played("sound/wildflip.mp3"), 1);
}

TEST_F(GameFieldViewTest, PreWinStepAnimatesTheCellsThatWon) {
    // Row 1: L4 L2 H3 H3 H3 won right-aligned (reels 2-4); row 2: L2 W1 L2 L3 L2 won in mode 2
    // by L2 (reels 0, 1, 2 and 4). The L4 and L2 on reels 0 and 1 of row 1 and the L3 on reel 3 of
    // row 2 did not win and keep their pictures.
    setField({{4, 5, 6, 7, 8}, {3, 1, 6, 6, 6}, {1, 9, 1, 2, 1}, {5, 6, 7, 8, 4}});
    spinToRest();
    // The second line counts five symbols although reel 3 did not win, so the count alone cannot
    // pick the cells; each cell's symbol has to be looked at too.
    const engine::ValueVector lines{line(5, 3, 6, {1, 1, 1, 1, 1}, {4, 3, 2, 1, 0}),
                                    line(4, 5, 1, {2, 2, 2, 2, 2}, {0, 1, 2, 3, 4})};
    // The second argument chooses what follows the step: 2 leads to animateWonLinesDo, 1 to
    // continueDidStop. It is held in afterPreWinStep and cleared once used.
    EXPECT_TRUE(view->beginPreWinAnimation(lines, 2));
    // Low symbols that won hand their cell to the animation batch: the cell itself is hidden.
    EXPECT_EQ(view->fieldSprite(0, 2)->getOpacity(), 0);
    EXPECT_EQ(view->fieldSprite(2, 2)->getOpacity(), 0);
    EXPECT_EQ(view->fieldSprite(4, 2)->getOpacity(), 0);
    EXPECT_EQ(view->fieldSprite(3, 2)->getOpacity(), 255);
    EXPECT_EQ(view->fieldSprite(0, 1)->getOpacity(), 255);
    EXPECT_EQ(view->fieldSprite(1, 1)->getOpacity(), 255);
    // The wild of the mode-2 line flips.
    EXPECT_NE(view->fieldSprite(1, 2)->getActionByTag(GameFieldView::kWildFlipActionTag), nullptr);
    harness.stepSeconds(1.5);
    EXPECT_EQ(screen.count("animateWonLinesDo"), 1);
    EXPECT_EQ(view->afterPreWinStep, 0);
    // The hidden cells must be shown again when the step ends, or the field would keep holes where
    // symbols won.
    for (int reel = 0; reel < 5; ++reel) EXPECT_EQ(view->fieldSprite(reel, 2)->getOpacity(), 255) << reel;
}

TEST_F(GameFieldViewTest, PreWinAfterStepOneContinuesTheRun) {
    setField({{4, 4, 4, 0, 1}, {0, 1, 2, 3, 5}, {5, 6, 7, 8, 0}, {1, 2, 3, 4, 5}});
    spinToRest();
    const engine::ValueVector lines{line(5, 3, 4, {0, 0, 0, 0, 0}, {0, 1, 2, 3, 4})};
    ASSERT_TRUE(view->beginPreWinAnimation(lines, 1));
    harness.stepSeconds(2);
    EXPECT_EQ(screen.count("continueDidStop"), 1);
    // The double starts with true, so the view has released the spin by itself.
    EXPECT_FALSE(screen.inProgress);
}

// ---- the line cycle ----------------------------------------------------------------------------------

TEST_F(GameFieldViewTest, LineCycleShowsEveryLineAndHandsBackOnce) {
    spinToRest();
    // Drops the report of the spin, so that the counts and the last call checked below belong to
    // the line cycle alone.
    screen.calls.clear();
    const engine::ValueVector lines{line(2, 3, 4, {0, 0, 0, 0, 0}, {0, 1, 2, 3, 4}),
                                    line(3, 3, 5, {2, 2, 2, 2, 2}, {0, 1, 2, 3, 4})};
    view->makeAndBeginWinLinesAnimations(lines, 1, nullptr);
    EXPECT_TRUE(view->presentingLines);
    view->makeAndBeginWinLinesAnimations(lines, 1, nullptr);  // ignored while a cycle runs
    harness.stepSeconds(6);
    EXPECT_EQ(screen.count("continueDidStop"), 1);
    EXPECT_EQ(screen.count("countTotalLabelAdd"), 1);
    // Each line is drawn three times before the next one begins.
    EXPECT_EQ(screen.drawnLines, (std::vector<double>{2, 2, 2, 3, 3, 3}));
    // The label targets count the lines' credits up: 1000 x 2 / 20 = 100, then 150 more.
    ASSERT_GE(screen.winTargets.size(), 2u);
    EXPECT_DOUBLE_EQ(screen.winTargets[0], 100);
    EXPECT_DOUBLE_EQ(screen.winTargets[1], 250);
    EXPECT_FALSE(view->presentingLines);
    EXPECT_TRUE(view->getCyclingLines().empty());
    // The list being cycled is emptied at the end, while the presented lines remain available
    // afterwards.
    EXPECT_EQ(view->getPresentedLines().size(), 2u);
    EXPECT_DOUBLE_EQ(view->stepTime, 0.15);  // fewer than five lines: the pace stays
    EXPECT_EQ(screen.calls.back(), "continueDidStop");
}

TEST_F(GameFieldViewTest, FiveLinesSpeedTheCycleUp) {
    spinToRest();
    engine::ValueVector lines;
    for (int i = 0; i < 5; ++i) lines.push_back(line(1, 3, 4, {0, 0, 0, 0, 0}, {0, 1, 2, 3, 4}));
    view->makeAndBeginWinLinesAnimations(lines, 1, nullptr);
    harness.stepSeconds(8);
    EXPECT_EQ(screen.count("continueDidStop"), 1);
    // Each of the five lines takes 0.018 s off the step of 0.15 s, which leaves 0.06 s.
    EXPECT_NEAR(view->stepTime, 0.15 - 5 * 0.018, 1e-9);
}

TEST_F(GameFieldViewTest, AbortDuringTheThirdLineHandsBackOnce) {
    spinToRest();
    screen.calls.clear();
    engine::ValueVector lines;
    // The multipliers 1 to 5 serve as line numbers in drawnLines.
    for (int i = 1; i <= 5; ++i) lines.push_back(line(i, 3, 4, {0, 0, 0, 0, 0}, {0, 1, 2, 3, 4}));
    view->makeAndBeginWinLinesAnimations(lines, 1, nullptr);
    // Waits for the third line, index 2, by frames instead of seconds, so the test does not depend
    // on the pace that five lines set. The limit turns a stuck cycle into a failed assertion.
    for (int frame = 0; frame < 600 && view->currentLineIndex < 2; ++frame) harness.step();
    ASSERT_EQ(view->currentLineIndex, 2);
    view->abortWinAnimation();
    EXPECT_EQ(played("sound/spin_results.mp3"), 1);
    view->abortWinAnimation();  // a second cut plays no second result sound
    EXPECT_EQ(played("sound/spin_results.mp3"), 1);
    harness.stepSeconds(6);
    EXPECT_EQ(screen.count("continueDidStop"), 1);
    // The third line finished its symbols; lines four and five never showed.
    EXPECT_EQ(screen.drawnLines, (std::vector<double>{1, 1, 1, 2, 2, 2, 3, 3, 3}));
    EXPECT_FALSE(view->presentingLines);
    // The cut must not leave a bar of the interrupted line standing on the field.
    for (engine::Node* bar : view->getBarLayer(2)->getChildren()) EXPECT_EQ(bar->getOpacity(), 0);
}

TEST_F(GameFieldViewTest, EmptyCycleHandsBackAtOnceAndShowersTheRain) {
    CoinRain* rain = CoinRain::initWithRatio(3);
    slotScreen->addChild(rain);
    view->makeAndBeginWinLinesAnimations(engine::ValueVector(), 1, rain);
    // Without lines the hand-back happens inside the call, before a single frame is stepped. A
    // caller must therefore be ready for continueDidStop before makeAndBeginWinLinesAnimations
    // returns.
    EXPECT_EQ(screen.count("continueDidStop"), 1);
    EXPECT_EQ(screen.count("fadeMusicToMain"), 1);
    EXPECT_TRUE(rain->running);
    harness.stepSeconds(1.1);
    EXPECT_FALSE(rain->running);
}

TEST_F(GameFieldViewTest, FreeSpinCycleTargetsTheSeriesTotalAndStopsTheRain) {
    spinToRest();
    data.gameState = kGameStateFreeSpins;
    data.bonusSpinStageOn = true;
    data.freeSpinsLeft = 3;
    data.freeSpinsWin = 12345;
    CoinRain* rain = CoinRain::initWithRatio(3);
    // Holds the rain for the checks after the cycle, whatever happens to it in the scene;
    // release() below balances this.
    rain->retain();
    slotScreen->addChild(rain);
    rain->setRunning(true);
    screen.calls.clear();
    screen.winTargets.clear();
    const engine::ValueVector lines{line(2, 3, 4, {0, 0, 0, 0, 0}, {0, 1, 2, 3, 4}),
                                    line(3, 3, 5, {2, 2, 2, 2, 2}, {0, 1, 2, 3, 4})};
    view->makeAndBeginWinLinesAnimations(lines, 1, rain);
    harness.stepSeconds(4);
    EXPECT_EQ(screen.count("continueDidStop"), 1);
    // Every line label counts towards the series total, not the lines' own credits.
    ASSERT_EQ(screen.winTargets.size(), 2u);
    for (double target : screen.winTargets) EXPECT_DOUBLE_EQ(target, 12345);
    EXPECT_EQ(screen.count("fadeMusicToFreeSpins"), 1);
    EXPECT_EQ(screen.count("fadeMusicToMain"), 0);
    // The rain stops at the end of the cycle instead of showering one more second.
    EXPECT_FALSE(rain->running);
    rain->release();
    data.bonusSpinStageOn = false;
}

// ---- the shake and the idle-state exits ------------------------------------------------------------

TEST_F(GameFieldViewTest, BigWinShakeEndsWithTheWonLines) {
    spinToRest();
    // Both places are noted before the shake, so the checks can demand that no offset is left
    // behind.
    const engine::Vec2 home = view->fieldSprite(2, 1)->getPosition();
    const engine::Vec2 frameHome = machineFrame->getPosition();
    // The state to return to after the shake: gameState is kGameStateBigWin while it lasts and
    // must then take this value again.
    tempGameState = kGameStateSpinning;
    data.gameState = kGameStateBigWin;
    // Asks the end of the shake to go on to the won lines. It is cleared when used, so a later
    // shake does not present them again.
    view->winLinesAfterShake = 1;
    view->beginShakeAnimationTime(0.8f, 2);
    harness.stepSeconds(0.4);
    EXPECT_EQ(screen.count("animateWonLines"), 0);
    harness.stepSeconds(2.0);  // two cycles of eleven steps, each step on a frame boundary
    EXPECT_EQ(screen.count("animateWonLines"), 1);
    EXPECT_FALSE(screen.inProgress);
    EXPECT_EQ(data.gameState, kGameStateSpinning);
    EXPECT_EQ(view->winLinesAfterShake, 0);
    EXPECT_EQ(view->fieldSprite(2, 1)->getPosition(), home);
    EXPECT_FLOAT_EQ(view->fieldSprite(2, 1)->getRotation(), 0);
    EXPECT_EQ(machineFrame->getPosition(), frameHome);
}

TEST_F(GameFieldViewTest, DoubleUpTakesTheWinOffTheCredits) {
    data.credits = 10000;
    screen.amount = 2500;
    // The first argument says why the idle state ends: 2 opens the double-up game, 1 starts a
    // spin, 0 only stops the wave. With 2 the win is staked, so it leaves the credits, 10000 -
    // 2500 = 7500, and is held in luckValue.
    view->stopIdleAnimation(2, nullptr, engine::ValueVector());
    EXPECT_DOUBLE_EQ(data.credits, 7500);
    EXPECT_DOUBLE_EQ(data.luckValue, 2500);
    EXPECT_TRUE(data.wasDoubleGame);
    EXPECT_EQ(screen.count("openDoubleGame"), 1);
    EXPECT_EQ(screen.count("fadeMusicToLuckChallenge"), 1);
    EXPECT_EQ(screen.count("disableAllButtons"), 1);
    EXPECT_EQ(screen.count("enableSpinAndPayTableButtons"), 1);
}

TEST_F(GameFieldViewTest, SpinStartLeavesTheIdleState) {
    data.jackpotWinnerFlag = 0;
    view->stopIdleAnimation(1, nullptr, engine::ValueVector());
    EXPECT_EQ(screen.count("spinButtonPress"), 1);
    EXPECT_EQ(screen.count("checkJackpotWin"), 1);
    // Counts add up over both calls: the button press arrives a second time, but with the winner
    // flag set the jackpot check is not repeated.
    data.jackpotWinnerFlag = 1;
    view->stopIdleAnimation(1, nullptr, engine::ValueVector());
    EXPECT_EQ(screen.count("spinButtonPress"), 2);
    EXPECT_EQ(screen.count("checkJackpotWin"), 1);
}

TEST_F(GameFieldViewTest, LevelStartKeepsButtonsDisabledOnOddLevelsFromFive) {
    struct Case {
        int level;
        bool rich;
        bool enabled;
    } cases[] = {{4, false, true}, {5, false, false}, {7, false, false}, {9, true, true}, {6, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        screen.calls.clear();
        data.level = c.level;
        isRich = c.rich;
        // Levels 5 and 7 keep the buttons disabled. Level 4 is below the limit, 6 is even, and 9
        // is let through because isRich is set, so these three enable them.
        view->levelStartAnimationCompletion();
        harness.stepSeconds(2.3);
        EXPECT_EQ(screen.count("enableAllButtons"), c.enabled ? 1 : 0);
        EXPECT_TRUE(view->getAnimationField()->isVisible());
    }
    // A global that the fixture does not restore, so it is put back here for the tests that
    // follow.
    isRich = false;
}

TEST_F(GameFieldViewTest, FreeSpinsAnnouncementNeedsThreeScatters) {
    spinToRest();
    // The default field holds no scatter, so the request for ten spins is dropped and bigSpinCount
    // stays 0.
    view->showBigSpinNumber(10, 1);
    EXPECT_EQ(view->bigSpinCount, 0);
    harness.stepSeconds(5);
    EXPECT_EQ(screen.count("openFreeSpinsBanner"), 0);

    setField({{10, 0, 10, 1, 10}, {3, 4, 5, 6, 7}, {8, 0, 1, 2, 3}, {4, 5, 6, 7, 8}});
    spinToRest();
    view->showBigSpinNumber(10, 1);
    EXPECT_EQ(view->bigSpinCount, 10);
    harness.stepSeconds(4);
    EXPECT_EQ(screen.count("openFreeSpinsBanner"), 1);
    EXPECT_EQ(screen.count("xfadeBackgroundToInversion"), 1);
    EXPECT_NE(view->getAnimationField()->getChildByTag(GameFieldView::kBigSpinTagBase + 2), nullptr);
    // The first call runs the pending end step and uses it up, so the second does nothing.
    // Otherwise the free-spin series would begin twice.
    view->invokeBigSpinEndBlock();
    view->invokeBigSpinEndBlock();
    EXPECT_EQ(screen.count("switchToFreeSpinInterface"), 1);
    EXPECT_EQ(screen.count("bonusSpinBegins"), 1);
}

TEST_F(GameFieldViewTest, IdleWaveRunsOnlyWhileIdleAndStopsOnRequest) {
    spinToRest();
    // Only kGameStateIdle lets the wave be scheduled; asking in any other state must leave no
    // timer behind, as this one shows.
    data.gameState = kGameStatePrepared;
    view->beginIdleAnimation(0);
    EXPECT_FALSE(view->idleScheduled);
    data.gameState = kGameStateIdle;
    view->beginIdleAnimation(0);
    EXPECT_TRUE(view->idleScheduled);
    harness.stepSeconds(2.1);
    EXPECT_TRUE(view->idleRunning);
    // Reason 0 stops the wave without leading anywhere. It has to end both the schedule and the
    // actions already running on the cells.
    view->stopIdleAnimation(0, nullptr, engine::ValueVector());
    EXPECT_FALSE(view->idleScheduled);
    for (int reel = 0; reel < 5; ++reel) EXPECT_EQ(view->fieldSprite(reel, 0)->getNumberOfRunningActions(), 0u);
    harness.stepSeconds(6);  // no further wave
    for (int reel = 0; reel < 5; ++reel) EXPECT_EQ(view->fieldSprite(reel, 0)->getNumberOfRunningActions(), 0u);
}

TEST_F(GameFieldViewTest, RandomSoundsNeverRepeatInARow) {
    for (int i = 0; i < 40; ++i) view->playDooh();
    for (int i = 0; i < 20; ++i) view->fireworksSound();
    // Each of these calls also shows the jackpot win and releases the spin, which the two checks
    // below confirm.
    for (int i = 0; i < 20; ++i) view->showLastWin(engine::ValueVector(), 1000, 1000, true, false, 0);
    EXPECT_EQ(screen.count("showJackpotWin"), 20);
    EXPECT_FALSE(screen.inProgress);
    for (const std::string& prefix :
         {std::string("sound/islandooh"), std::string("sound/firework"), std::string("sound/yourwindisplay")}) {
        const std::vector<std::string> files = effectFiles(prefix);
        // With fewer than two sounds the loop below would compare nothing and pass without having
        // tested anything.
        ASSERT_GT(files.size(), 1u);
        for (size_t i = 1; i < files.size(); ++i) EXPECT_NE(files[i], files[i - 1]) << prefix << " " << i;
    }
}

TEST_F(GameFieldViewTest, SwingLabelRisesAndRemovesItself) {
    GameFieldView::addSwingLabel(slotScreen, engine::Vec2(100, 100), "1,500", 0.6f, true);
    // The machine frame, the view and the new label, which is the last child.
    ASSERT_EQ(slotScreen->getChildrenCount(), 3u);
    engine::Node* label = slotScreen->getChildren().back();
    // The label removes itself from its parent; without this reference it could be destroyed
    // before getParent() is asked below.
    label->retain();
    harness.stepSeconds(0.5);
    EXPECT_GT(label->getPositionY(), 100);
    harness.stepSeconds(1.0);  // ten moves of t / 6 each: gone after 1 s
    EXPECT_EQ(label->getParent(), nullptr);
    label->release();
}
