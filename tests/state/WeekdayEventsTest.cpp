/*
 * Checks the events that run on certain weekdays by pinning the clock to chosen local times and
 * setting the record's day slots to match today or not. The functions under test find the record
 * through the global _cData, which the fixture points at its own record and restores afterwards.
 * On the event day they return the seconds left or a multiplier of 3; otherwise they return -1.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "engine/Clock.h"
#include "state/GameData.h"
#include "state/WeekdayEvents.h"

namespace {

// Local midnight of some day plus an offset, as the clock's seconds.
double localTimeOf(int hour, int minute, int second) {
    struct tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so this is 15 May 2024.
    t.tm_year = 2024 - 1900;
    t.tm_mon = 4;
    t.tm_mday = 15;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // A negative value leaves it to mktime to work out whether daylight saving applies, so the
    // hour given is the local hour in either case.
    t.tm_isdst = -1;
    return static_cast<double>(mktime(&t));
}

class WeekdayEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        _saved = _cData;
        record = GameData{};
        _cData = &record;
    }
    // Without this the global would keep pointing into a destroyed fixture.
    void TearDown() override { _cData = _saved; }
    GameData record;

private:
    GameData* _saved = nullptr;
};

TEST_F(WeekdayEventsTest, UpdateLocalTimeKeepsItsOwnCopy) {
    engine::ScopedClock clock(localTimeOf(13, 14, 15));
    updateLocalTime();
    const struct tm kept = record.localTime;
    EXPECT_EQ(kept.tm_hour, 13);
    EXPECT_EQ(kept.tm_min, 14);
    EXPECT_EQ(kept.tm_sec, 15);
    // Another conversion elsewhere does not change the stored time.
    time_t other = static_cast<time_t>(localTimeOf(1, 2, 3));
    // localtime fills a buffer shared by the whole process, so a record that kept only the pointer
    // would now show hour 1 instead of 13.
    struct tm* shared = localtime(&other);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(record.localTime.tm_hour, 13);
}

TEST_F(WeekdayEventsTest, SecondsLeftOnTheEventDayOnly) {
    engine::ScopedClock clock(localTimeOf(0, 0, 0));
    const int today = engine::Clock::weekday();
    const int otherDay = (today + 1) % 7;
    struct Case { int h, m, s; int slot; double left; };
    // The time left counts down to 23:59:59: noon is second 43200, and 86399 - 43200 = 43199. The
    // last second gives 0, which still means running, unlike -1. Slots 7 and -1 match no weekday.
    const Case cases[] = {
        {0, 0, 0, today, 86399.0}, {23, 59, 59, today, 0.0}, {12, 0, 0, today, 43199.0},
        {12, 0, 0, otherDay, -1.0}, {12, 0, 0, 7, -1.0}, {12, 0, 0, -1, -1.0},
    };
    for (const auto& c : cases) {
        // This clock takes over from the outer one for a single case; the date is the same, so
        // today stays right.
        engine::ScopedClock at(localTimeOf(c.h, c.m, c.s));
        record.mondaySlot = c.slot;
        record.sundaySlot = c.slot;
        EXPECT_EQ(wheelDaySecondsLeft(), c.left) << c.h << ":" << c.m << " slot " << c.slot;
        EXPECT_EQ(lighteningSecondsLeft(), c.left) << c.h << ":" << c.m << " slot " << c.slot;
        EXPECT_EQ(record.localTime.tm_hour, c.h);  // refreshed by the test itself
    }
}

TEST_F(WeekdayEventsTest, JackpotFrenzyOnEitherDay) {
    engine::ScopedClock clock(localTimeOf(10, 0, 0));
    const int today = engine::Clock::weekday();
    // Offsets 2 and 4 modulo 7 give two days that differ from today and from each other: for today
    // = 3 they are 5 and 0.
    const int a = (today + 2) % 7;
    const int b = (today + 4) % 7;
    struct Case { int tuesday, friday; int result; };
    const Case cases[] = {{today, b, 3}, {a, today, 3}, {today, today, 3}, {a, b, -1}, {9, -4, -1}};
    for (const auto& c : cases) {
        record.tuesdaySlot = c.tuesday;
        record.fridaySlot = c.friday;
        EXPECT_EQ(jackpotFrenzyMultiplier(), c.result) << c.tuesday << " " << c.friday;
    }
}

TEST_F(WeekdayEventsTest, WithoutARecordNoEventRuns) {
    _cData = nullptr;
    updateLocalTime();
    EXPECT_EQ(wheelDaySecondsLeft(), -1.0);
    EXPECT_EQ(lighteningSecondsLeft(), -1.0);
    EXPECT_EQ(jackpotFrenzyMultiplier(), -1);
}

}  // namespace
