// The themed scenes: each kind played to its end in money-meter mode on a live slot
// screen (no tap reaching the screen underneath, the results popup, the meter freed once, the
// prize booked once, every picture in the placeholder manifest); a ticket-game run of each scene
// family under a review prompt that comes up over it (the player waits for the prompt, answers
// it, then picks); what animateObject
// does and returns per scene kind; the temple's sliding doors and the fading doors' intro; the two
// item templates at the opening and after a loss; the item-pair medal landing on the "TOTAL WIN"
// box in a window that scales the background.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "app/player/PlayerTaps.h"
#include "catalogue/CommonUtiles.h"
#include "engine/AudioEngine.h"
#include "engine/Clock.h"
#include "engine/PlaceholderManifest.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "lucky/BetOfFaithLayer.h"
#include "lucky/LuckyDoorScenes.h"
#include "lucky/LuckyItemPairScenes.h"
#include "slot/features/ResultsShow.h"
#include "slot/panels/MoneyMeterUILayer.h"
#include "store/AskReviewScene.h"
#include "tests/lucky/LuckyFixture.h"
#include "tests/slot/SlotScreenFixture.h"

using luckytest::LuckyTest;

namespace {

const int kThemedKinds[] = {kMachineTemple,     kMachineOlympus,      kMachinePharaohs,  kMachineBeauty,
                            kMachineAlice,      kMachineGoldRush,     kMachineEmeraldCity, kMachineLasVegas,
                            kMachineNeverland,  kMachineArabianNight, kMachineGepetto,   kMachineRapunzel,
                            kMachineRainforest, kMachinePirates,      kMachinePearlReef, kMachineTreasureMountain,
                            kMachineSandDollar, kMachineWishingHalls, kMachineRubies};

}  // namespace

class LuckyOnSlotScreenTest : public slottest::SlotScreenTest {};

TEST_F(LuckyOnSlotScreenTest, EveryThemedKindPlaysToItsEnd) {
    // Every picture the challenge asks for has its size in the placeholder manifest.
    engine::PlaceholderMissRecorder misses;
    GameControllerView* screen = open();
    ASSERT_NE(screen, nullptr);
    record.selectedBet = 5000;
    int side = 0;
    for (int kind : kThemedKinds) {
        SCOPED_TRACE(::testing::Message() << "machine kind " << kind);
        ASSERT_TRUE(stepUntilIdle());
        // The money meter's win popup and its PLAY NOW, as the slot screen opens them.
        MoneyMeterUILayer* win = MoneyMeterUILayer::createLayer(1);
        screen->moneyMeterPopup = win;
        screen->addChild(win, 32, 32);
        win->delegate = screen;
        locationIndex = locationIndexForId(kind);
        win->onGetPlay(nullptr);
        ASSERT_NE(screen->moneyMeterPopup, nullptr);
        engine::RefPtr<LuckyChallenge> lucky(screen->moneyMeterPopup->challenge());
        ASSERT_NE(lucky.get(), nullptr);
        EXPECT_EQ(lucky->getParent(), screen);
        const double before = record.credits;
        // The screen underneath takes no tap while the challenge is open.
        for (int frame = 0; frame < 60 && !(lucky->leftObject && lucky->leftObject->isEnabled()); ++frame) harness.step();
        EXPECT_FALSE(tapMenuItem(screen->spinButton));
        EXPECT_FALSE(tapMenuItem(screen->homeButton));
        EXPECT_EQ(record.gameState, kGameStateIdle);

        // Taps an object (alternating by kind) whenever the challenge takes a pick.
        int picks = 0;
        for (int frame = 0; frame < 60 * 120 && !lucky->hasEnded(); ++frame) {
            engine::MenuItem* object = side % 2 ? lucky->rightObject : lucky->leftObject;
            if (object && object->isEnabled() && !lucky->isPicking() && tapMenuItem(object)) ++picks;
            harness.step();
        }
        ++side;
        ASSERT_TRUE(lucky->hasEnded());
        const int rounds = lucky->moneyMeterRounds;
        EXPECT_EQ(picks, std::min(rounds, 5));
        const double prize = lucky->prizeMultiplier * 5000.0 * std::min(rounds, 4) / rounds;
        EXPECT_DOUBLE_EQ(lucky->sum, prize);
        EXPECT_DOUBLE_EQ(record.credits, before + prize);
        // The meter is free again once the challenge has ended; the results popup shows the prize.
        EXPECT_EQ(screen->moneyMeterPopup, nullptr);
        ASSERT_NE(ResultsShow::mInstance, nullptr);
        EXPECT_DOUBLE_EQ(ResultsShow::mInstance->win, prize);
        harness.stepSeconds(2.0);
        EXPECT_EQ(lucky->getParent(), nullptr);
        EXPECT_TRUE(tapWaitingPopup());
        harness.stepSeconds(2.0);
        EXPECT_EQ(ResultsShow::mInstance, nullptr);
        EXPECT_DOUBLE_EQ(record.credits, before + prize);
    }
    EXPECT_TRUE(misses.empty()) << "names that resources/placeholders.txt lacks:\n" << misses.describe();
}

TEST_F(LuckyOnSlotScreenTest, TicketGameRunWaitsUnderAReviewPromptOverIt) {
    GameControllerView* screen = open();
    ASSERT_NE(screen, nullptr);
    // No free ticket is due (nothing for the server), and tickets for every run.
    engine::UserDefault::getInstance()->setDoubleForKey("LAST_FREE_TICKET_TIME",
                                                        static_cast<double>(engine::Clock::time()) + 3600);
    record.bofTickets = 10;
    const int machineRow = locationIndex;
    // One scene of each family: doors, an item pair, question marks, a single theme.
    for (int kind : {kMachineTemple, kMachineNeverland, kMachinePirates, kMachineWishingHalls}) {
        SCOPED_TRACE(::testing::Message() << "machine kind " << kind);
        ASSERT_TRUE(stepUntilIdle());
        engine::RefPtr<BetOfFaithLayer> bof(BetOfFaithLayer::createBOF());
        ASSERT_NE(bof.get(), nullptr);
        screen->addChild(bof.get(), 300);
        harness.stepSeconds(0.5);
        // The run's theme is the generator's next draw.
        long seed = 1;
        for (;; ++seed) {
            srand48(seed);
            if (lrand48() % 19 == kind) break;
        }
        srand48(seed);
        bof->onPlay(nullptr);
        engine::RefPtr<LuckyChallenge> run(bof->challenge);
        ASSERT_NE(run.get(), nullptr);
        ASSERT_EQ(locationTable[locationIndex].id, kind);
        for (int frame = 0; frame < 600 && !(run->leftObject && run->leftObject->isEnabled()); ++frame) harness.step();
        ASSERT_TRUE(run->leftObject && run->leftObject->isEnabled());

        // The prompt comes up over the run, its dark window taking the taps at once.
        ASSERT_TRUE(CommonUtiles::showAskReview(0, screen->gameFieldView, true));
        AskReviewScene* prompt = reviewPromptOver(screen);
        ASSERT_NE(prompt, nullptr);
        harness.step();
        std::string miss;
        EXPECT_FALSE(tapWaitingPopup(&miss));  // still sliding in
        EXPECT_EQ(miss, "");
        harness.stepSeconds(1.0);
        ASSERT_TRUE(tapWaitingPopup(&miss)) << miss;
        EXPECT_TRUE(prompt->answered);
        harness.step();
        EXPECT_FALSE(tapWaitingPopup(&miss));  // fading out
        EXPECT_EQ(miss, "");
        EXPECT_FALSE(run->isPicking());
        harness.stepSeconds(1.5);
        ASSERT_EQ(reviewPromptOver(screen), nullptr);
        // Then the run takes the pick.
        ASSERT_TRUE(tapWaitingPopup(&miss)) << miss;
        EXPECT_TRUE(run->isPicking());

        bof->removeFromParentAndCleanup(true);
        harness.step();
        EXPECT_EQ(locationIndex, machineRow);
    }
}

// animateObject on an object that has finished its intro: what it returns for a duration of 0.2
// with a delay of 1.5 (which is ignored), and the object's opacity 0.2 s later and once done.
TEST_F(LuckyTest, AnimateObjectPerSceneKind) {
    struct Step {
        uint8_t opacity;
        float returns;
        int midLow, midHigh;  // opacity 0.2 s into the highlight
        int end;
    };
    struct Case {
        int kind;
        Step pick, back;  // opacity 0, then 255
    } cases[] = {
        // the fading doors: out at the pick (the result shows at once), in again
        {kMachineOlympus, {0, 0.0f, 1, 254, 0}, {255, 0.4f, 1, 254, 255}},
        {kMachineAlice, {0, 0.0f, 1, 254, 0}, {255, 0.4f, 1, 254, 255}},
        // the temple's doors keep their opacity and slide
        {kMachineTemple, {0, 0.0f, 255, 255, 255}, {255, 0.4f, 255, 255, 255}},
        // template A: a flash of the overlay, then a fade that stays transparent
        {kMachineGoldRush, {0, 0.4f, 1, 254, 0}, {255, 0.4f, 0, 0, 0}},
        // template B: the object shows again, then blinks
        {kMachineLasVegas, {0, 0.4f, 1, 254, 255}, {255, 0.4f, 1, 254, 255}},
        {kMachineRapunzel, {0, 0.4f, 1, 254, 255}, {255, 0.4f, 1, 254, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "machine kind " << c.kind);
        LuckyChallenge* lucky = open(c.kind, kLuckyMoneyMeter);
        ASSERT_NE(lucky, nullptr);
        ASSERT_TRUE(stepUntilPickable(lucky));
        harness.stepSeconds(1.0);
        engine::MenuItem* object = lucky->leftObject;
        for (const Step& step : {c.pick, c.back}) {
            EXPECT_FLOAT_EQ(lucky->animateObject(object, 1.5f, 0.2f, step.opacity), step.returns) << int(step.opacity);
            harness.stepSeconds(0.2);
            EXPECT_GE(object->getOpacity(), step.midLow) << int(step.opacity);
            EXPECT_LE(object->getOpacity(), step.midHigh) << int(step.opacity);
            harness.stepSeconds(0.3);
            EXPECT_EQ(object->getOpacity(), step.end) << int(step.opacity);
        }
        lucky->removeFromParentAndCleanup(true);
    }
}

// The temple: the intro moves no door and makes no door sound; a pick raises the picked door 0.95
// of its height in 0.4 s while the reveal starts; the next round lowers it. The fading doors make
// the closing sound once per object in the intro.
TEST_F(LuckyTest, TempleDoorsSlideAndFadingDoorsCloseInTheIntro) {
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    auto* temple = dynamic_cast<LuckyMysticTempleScene*>(open(kMachineTemple, kLuckyMoneyMeter));
    ASSERT_NE(temple, nullptr);
    ASSERT_TRUE(stepUntilPickable(temple));
    EXPECT_EQ(audio->countEffectsPlayed("sound/lucky2_door_close.mp3"), 0);
    EXPECT_EQ(temple->leftObject->getPosition(), temple->leftDoorClosed);
    const float height = temple->leftObject->getContentSize().height;
    EXPECT_FLOAT_EQ(temple->leftDoorOpen.y - temple->leftDoorClosed.y, 0.95f * height);
    ASSERT_TRUE(tapMenuItem(temple->leftObject));
    harness.stepSeconds(0.3 + 0.45);  // the reveal delay, then the rise
    EXPECT_TRUE(temple->leftObject->getPosition().fuzzyEquals(temple->leftDoorOpen, 0.01f));
    EXPECT_EQ(temple->rightObject->getPosition(), temple->rightDoorClosed);
    EXPECT_EQ(audio->countEffectsPlayed("sound/lucky2_door_open.mp3"), 1);
    ASSERT_TRUE(stepUntilPickable(temple));  // the next round
    EXPECT_TRUE(temple->leftObject->getPosition().fuzzyEquals(temple->leftDoorClosed, 0.01f));
    EXPECT_EQ(audio->countEffectsPlayed("sound/lucky2_door_close.mp3"), 1);
    temple->removeFromParentAndCleanup(true);

    audio->reset();
    LuckyChallenge* greece = open(kMachineOlympus, kLuckyMoneyMeter);
    ASSERT_TRUE(stepUntilPickable(greece));
    EXPECT_EQ(audio->countEffectsPlayed("sound/lucky2_door_close.mp3"), 2);
}

// Template A's overlays are transparent but take taps after the opening; template B's objects
// are hidden for good after a loss.
TEST_F(LuckyTest, ItemTemplatesAtTheOpeningAndAfterALoss) {
    LuckyChallenge* horse = open(kMachineGoldRush, kLuckyBetOfFaith);
    ASSERT_TRUE(stepUntilPickable(horse));
    harness.stepSeconds(1.0);
    for (engine::MenuItem* overlay : {horse->leftObject, horse->rightObject}) {
        EXPECT_EQ(overlay->getOpacity(), 0);
        EXPECT_TRUE(overlay->isEnabled());
        EXPECT_TRUE(overlay->isVisible());
    }
    horse->removeFromParentAndCleanup(true);

    LuckyChallenge* velvaro = open(kMachineLasVegas, kLuckyBetOfFaith);
    ASSERT_TRUE(stepUntilPickable(velvaro));
    velvaro->loseProbability = 1;
    ASSERT_TRUE(tapMenuItem(velvaro->rightObject));
    harness.stepSeconds(1.0);
    EXPECT_FALSE(velvaro->pickWon);
    EXPECT_FALSE(velvaro->leftObject->isVisible());
    EXPECT_FALSE(velvaro->rightObject->isVisible());
    EXPECT_EQ(play(velvaro), 0);
    EXPECT_TRUE(velvaro->hasEnded());
    EXPECT_EQ(told.codes.size(), 1u);
}

// In a window that scales the background, the item-pair medal (a child of the background) still
// lands on the "TOTAL WIN" box.
TEST_F(LuckyTest, ItemPairMedalLandsOnTheWinBox) {
    winSize = engine::Size(2048, 1536);
    LuckyChallenge* lucky = open(kMachineGepetto, kLuckyMoneyMeter);
    ASSERT_NE(lucky, nullptr);
    ASSERT_TRUE(stepUntilPickable(lucky));
    EXPECT_FLOAT_EQ(lucky->sceneCoverScale, 2.4f);
    ASSERT_TRUE(tapMenuItem(lucky->leftObject));
    harness.setDt(1.0f / 1000);
    engine::Vec2 last;
    bool seen = false;
    for (int frame = 0; frame < 4000; ++frame) {
        harness.step();
        engine::Sprite* medal = nullptr;
        for (engine::Node* child : lucky->background->getChildren())
            if (auto* s = dynamic_cast<engine::Sprite*>(child); s && s->getSpriteFrameName() == "lucky_medal") medal = s;
        if (!medal && seen) break;
        if (medal) {
            seen = true;
            last = lucky->background->convertToWorldSpace(medal->getPosition());
        }
    }
    ASSERT_TRUE(seen);
    const engine::Vec2 box = lucky->convertToWorldSpace(lucky->meterWinBox->getPosition());
    EXPECT_NEAR(last.x, box.x, 20.0f);
    EXPECT_NEAR(last.y, box.y, 20.0f);
}
