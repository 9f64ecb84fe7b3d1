// The event and room popups: every face's buttons and the code each reports (after the card's
// close animation or at once), once however often they are tapped; the backdrops; the frenzy mark;
// the countdowns across midnight; the room's level-up sound.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "WheelsFixture.h"
#include "daily/HRUILayer.h"
#include "daily/LighteningLayer.h"
#include "daily/LuckyLevelLayer.h"
#include "daily/WheelUILayer.h"
#include "engine/AudioEngine.h"
#include "engine/Clock.h"
#include "engine/Menu.h"

namespace {

using wheeltest::findButton;
using wheeltest::findPicture;

// The tests read what a popup reported from owner->codes and owner->senders. One owner serves a
// whole test, so a test that runs several popups in turn clears the codes or removes the children
// between them.
class EventPopupsTest : public wheeltest::WheelsTest {
protected:
    // A null popup comes straight back as null, for the caller to assert on. The owner is set
    // before the popup joins the tree, and one frame runs before the caller looks at it. With
    // withOwner false the popup still hangs on the owner node but has nobody to report to.
    EventPopupLayer* open(EventPopupLayer* popup, bool withOwner = true) {
        if (!popup) return nullptr;
        if (withOwner) popup->setOwner(owner);
        owner->addChild(popup, 301);
        harness.step();
        return popup;
    }
    // A button on the owner, under the popup, at the window point.
    engine::MenuItemSprite* buttonUnder(const engine::Vec2& point, int* taps) {
        // The callback writes through the taps pointer, so the counter has to outlive the button.
        auto* item = engine::MenuItemSprite::create(engine::Sprite::create("temno_blank.png", engine::Rect(0, 0, 40, 40)),
                                                     nullptr, [taps](engine::Ref*) { ++*taps; });
        item->setPosition(point);
        engine::Menu* menu = engine::Menu::create(item, nullptr);
        menu->setPosition(engine::Vec2::ZERO);
        // Order 0 lies beneath the 301 that open() gives a popup, whichever of the two is added
        // first.
        owner->addChild(menu, 0);
        return item;
    }
};

// Each row is one button of one popup. The loop taps it, looks at the popup halfway through an
// animated close, then checks that it has gone and that exactly the row's code was reported.
TEST_F(EventPopupsTest, EachButtonReportsItsCodeOnceAfterTheCloseAnimationOrAtOnce) {
    const struct Case {
        const char* name;
        // A function and not a ready popup, so that each row gets a fresh one, made only when its
        // turn comes.
        std::function<EventPopupLayer*()> make;
        const char* button;
        int code;  // -1: no report
        // True when the popup stays up while it closes and reports only at the end; false when it
        // has gone and reported as soon as the tap is done.
        bool animated;
    } cases[] = {
        {"how-to GET SPINNING", [] { return WheelUILayer::createWheelUILayer(0); }, "bonus_common/how_to_btn_normal.png", kActionPlay, true},
        {"how-to close", [] { return WheelUILayer::createWheelUILayer(0); }, "bonus_common/how_to_close_normal.png", kActionPlay, true},
        {"congratulation PLAY NOW", [] { return WheelUILayer::createWheelUILayer(1); }, "bonus_common/congrats_btn_normal.png", kActionPlay, false},
        {"wheel day GET SPINNING", [] { return WheelUILayer::createWheelUILayer(2); },
         "bonus_common/frenzy_timer_pop_get_spinning_button_notmal.png", kActionPlay, true},
        {"room open OK", [] { return HRUILayer::createHRUILayer(1); }, "hr/hr_congrats_ok_normal.png", kActionCollect, true},
        {"room open close", [] { return HRUILayer::createHRUILayer(1); }, "hr/hr_congrats_x_normal.png", kActionCollect, true},
        {"room welcome OK", [] { return HRUILayer::createHRUILayer(2); }, "hr/hr_welcome_ok_normal.png", kActionCollect, true},
        {"room welcome close", [] { return HRUILayer::createHRUILayer(2); }, "bonus_common/yellow_x_normal.png", kActionCollect, true},
        {"room level-up OK", [] { return HRUILayer::createHRUILayer(3); }, "hr/hr_congrats_ok_normal.png", kActionSecondary, true},
        {"room level-up close", [] { return HRUILayer::createHRUILayer(3); }, "hr/hr_congrats_x_normal.png", kActionCollect, true},
        {"lightening GET SPINNING", [] { return LighteningLayer::createLighteningLayer(); },
         "lightening/lt_button_get_spinning_normal.png", kActionPlay, true},
        {"lightening backdrop", [] { return LighteningLayer::createLighteningLayer(); }, "temno.png", kActionPlay, true},
        {"lucky 7 PLAY NOW", [] { return LuckyLevelLayer::createLuckyLevelLayer(); },
         "lucky/lucky_button_play_now_normal.png", -1, true},
        {"lucky 7 backdrop", [] { return LuckyLevelLayer::createLuckyLevelLayer(); }, "temno.png", -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The check below compares the whole list, so codes from the row before would fail this
        // one.
        owner->codes.clear();
        EventPopupLayer* popup = open(c.make());
        ASSERT_NE(popup, nullptr);
        // A closing popup leaves its parent, which may hold the last reference. This one keeps the
        // object valid for the getParent() and sender checks after the close.
        engine::RefPtr<EventPopupLayer> keep(popup);
        engine::MenuItemSprite* button = findButton(popup, c.button);
        ASSERT_NE(button, nullptr);
        // A backdrop is tapped in a corner, away from the card.
        if (std::string(c.button) == "temno.png") {
            harness.tap(engine::Vec2(15, 15));
        } else {
            ASSERT_TRUE(tap(button));
        }
        if (c.animated) {
            // At 0.5 s the card must still be closing with nothing reported; the further 0.4 s
            // below must be enough to finish. A close animation made shorter than the first wait
            // or longer than both together breaks the animated rows.
            harness.stepSeconds(0.5);
            EXPECT_TRUE(owner->codes.empty());
            EXPECT_NE(popup->getParent(), nullptr);
            // A second tap while the card closes changes nothing.
            if (button->isRunning()) tap(button);
            harness.stepSeconds(0.4);
        }
        EXPECT_EQ(popup->getParent(), nullptr);
        // A row with -1 still has to close its popup, but the owner must hear nothing, although
        // one was set.
        if (c.code < 0) {
            EXPECT_TRUE(owner->codes.empty());
        } else {
            // Comparing with a one-element list also catches a second report from the repeated
            // tap, not just a wrong code.
            ASSERT_EQ(owner->codes, std::vector<int>{c.code});
            EXPECT_EQ(owner->senders.back(), popup);
        }
    }
}

TEST_F(EventPopupsTest, WithoutAnOwnerThePopupClosesAndReportsToNobody) {
    EventPopupLayer* popup = open(WheelUILayer::createWheelUILayer(0), false);
    engine::RefPtr<EventPopupLayer> keep(popup);
    ASSERT_TRUE(tap(findButton(popup, "bonus_common/how_to_btn_normal.png")));
    harness.stepSeconds(1);
    EXPECT_EQ(popup->getParent(), nullptr);
    EXPECT_TRUE(owner->codes.empty());
    // The factories refuse a face they don't have: the wheel popup is made for 0 to 2 and the room
    // popup for 1 to 3, and the numbers just outside give null.
    EXPECT_EQ(WheelUILayer::createWheelUILayer(3), nullptr);
    EXPECT_EQ(HRUILayer::createHRUILayer(0), nullptr);
    EXPECT_EQ(HRUILayer::createHRUILayer(4), nullptr);
}

// A counting button lies under each popup at the tapped corner, so its count tells whether the
// popup let the tap through. Either way the tap must neither close the popup nor report anything.
TEST_F(EventPopupsTest, TheWheelBackdropsSwallowTapsAndTheRoomsTakeNone) {
    const struct {
        std::function<EventPopupLayer*()> make;
        bool reachesBelow;
    } cases[] = {{[] { return WheelUILayer::createWheelUILayer(0); }, false},
                 {[] { return WheelUILayer::createWheelUILayer(1); }, false},
                 {[] { return WheelUILayer::createWheelUILayer(2); }, false},
                 {[] { return HRUILayer::createHRUILayer(2); }, true}};
    for (const auto& c : cases) {
        int taps = 0;
        buttonUnder(engine::Vec2(15, 15), &taps);
        EventPopupLayer* popup = open(c.make());
        harness.tap(engine::Vec2(15, 15));
        harness.stepSeconds(1);
        EXPECT_EQ(taps, c.reachesBelow ? 1 : 0);
        EXPECT_NE(popup->getParent(), nullptr);
        EXPECT_TRUE(owner->codes.empty());
        // Takes away the counting button as well as the popup. The button points at this pass's
        // taps variable, so it must not stay into the next pass.
        owner->removeAllChildren();
    }
}

TEST_F(EventPopupsTest, TheFrenzyMarkShowsExactlyOnTheWheelDay) {
    // The ordinary day has to come first: makeEventDay() changes the day and nothing in the loop
    // changes it back.
    for (bool wheelDay : {false, true}) {
        if (wheelDay) makeEventDay();
        const char* mark = wheelDay ? "wheel/wh_mark_frenzy.png" : "wheel/wh_mark.png";
        const char* other = wheelDay ? "wheel/wh_mark.png" : "wheel/wh_mark_frenzy.png";
        for (int face : {0, 1}) {
            SCOPED_TRACE(std::to_string(face) + (wheelDay ? " on the wheel day" : " on another day"));
            EventPopupLayer* popup = open(WheelUILayer::createWheelUILayer(face));
            // Both checks are needed: the right mark has to be there and the other one absent, or
            // a popup showing both would pass.
            EXPECT_NE(findPicture(popup, mark), nullptr);
            EXPECT_EQ(findPicture(popup, other), nullptr);
            owner->removeAllChildren();
        }
    }
}

TEST_F(EventPopupsTest, TheCountdownsRunToMidnightAndThenStayAtZero) {
    makeEventDay();
    // Dropping the fraction puts the clock on a whole second, one before midnight. With 3600
    // seconds left, for instance, it moves on by 3599.
    engine::Clock::setFixed(std::floor(engine::Clock::now()) + secondsToMidnight() - 1);
    auto* wheelDay = static_cast<WheelUILayer*>(open(WheelUILayer::createWheelUILayer(2)));
    auto* lightening = static_cast<LighteningLayer*>(open(LighteningLayer::createLighteningLayer()));
    auto* lucky = static_cast<LuckyLevelLayer*>(open(LuckyLevelLayer::createLuckyLevelLayer()));
    for (engine::Label* label : {wheelDay->countdownLabel, lightening->countdownLabel, lucky->countdownLabel})
        EXPECT_EQ(label->getString(), "0:00:01");
    harness.stepSeconds(3);  // past midnight: the event day is over
    // Shows that the remaining time has really gone negative, so the zeros below prove that the
    // labels stop at zero and don't count on past it.
    ASSERT_LT(wheelDaySecondsLeft(), 0);
    for (engine::Label* label : {wheelDay->countdownLabel, lightening->countdownLabel, lucky->countdownLabel})
        EXPECT_EQ(label->getString(), "0:00:00");
}

TEST_F(EventPopupsTest, TheRoomLevelUpSoundStopsOnOkAndIsNotPlayedWithEffectsOff) {
    auto* room = static_cast<HRUILayer*>(open(HRUILayer::createHRUILayer(3)));
    ASSERT_NE(room->soundId, -1);
    const std::string stop = "stopEffect " + std::to_string(room->soundId);
    // Counts the exact stop entry for this sound's id in the audio engine's call log, so stopping
    // another sound would not count.
    auto stops = [&stop] {
        const std::vector<std::string> calls = engine::AudioEngine::getInstance()->calls();
        return std::count(calls.begin(), calls.end(), stop);
    };
    EXPECT_EQ(stops(), 0);
    ASSERT_TRUE(tap(findButton(room, "hr/hr_congrats_ok_normal.png")));
    EXPECT_EQ(stops(), 1);
    // Removes the room that is still closing before the second one opens.
    owner->removeAllChildren();

    // Set before the second popup is made, since the sound id is already decided when open()
    // returns.
    sfxOff = true;
    auto* quiet = static_cast<HRUILayer*>(open(HRUILayer::createHRUILayer(3)));
    EXPECT_EQ(quiet->soundId, -1);
    // The one play is the first popup's; the quiet one added none.
    EXPECT_EQ(played("hr/congratulations.mp3"), 1);
}

}  // namespace
