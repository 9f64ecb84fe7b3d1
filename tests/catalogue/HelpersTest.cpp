// Number and countdown texts, the current location's asset paths and the weekday-event tests.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "engine/AudioEngine.h"
#include "engine/Clock.h"
#include "engine/FileUtils.h"

namespace {

// Keeps the globals the path helpers read as a test found them.
class CurrentLocation : public ::testing::Test {
protected:
    // The path helpers read these two globals directly, so a case steers them by assignment and
    // the old values have to be kept first.
    void SetUp() override {
        _savedIndex = locationIndex;
        _savedLines = playlinesCount;
    }
    void TearDown() override {
        locationIndex = _savedIndex;
        playlinesCount = _savedLines;
    }

private:
    int _savedIndex = 0;
    int _savedLines = 3;
};

// Seconds since the epoch of a local wall-clock time (not near a daylight-saving change).
double localEpoch(int year, int month, int day, int hour, int minute, int second) {
    // tm counts years from 1900 and months from 0. With tm_isdst at -1, mktime works out for
    // itself whether daylight saving applies.
    struct tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return static_cast<double>(std::mktime(&t));
}

// 7 January 2024 is a Sunday; the 8th a Monday … the 13th a Saturday.
struct tm localTimeAt(int dayOfJanuary2024, int hour, int minute, int second) {
    // The clock is held only for the one reading. Since localEpoch goes from local time to epoch
    // seconds and localTimeNow goes back, the cases give the same weekday and hour in any time
    // zone.
    engine::ScopedClock clock(localEpoch(2024, 1, dayOfJanuary2024, hour, minute, second));
    return localTimeNow();
}

}  // namespace

// Whether commas are used depends on the value before rounding. 999.5 is below 1000 and so stays
// without a comma although it prints as 1000, while 999999.6 is above it and its rounded digits
// are grouped. Negative numbers are below 1000 too, however large, and never get commas.
TEST(NumberWithCommas, CommasOnlyFromOneThousandUp) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {999, "999"},
        {999.5, "1000"},  // rounds up to four digits but the value is below 1000
        {999.6, "1000"},
        {1000, "1,000"},
        {1000.4, "1,000"},
        {100000, "100,000"},
        {999999.6, "1,000,000"},
        {1234567, "1,234,567"},
        {1000000, "1,000,000"},
        {30000000, "30,000,000"},
        {-25000, "-25000"},
        {-1234567, "-1234567"},
        {1e18, "1,000,000,000,000,000,000"},
    };
    for (const Case& c : cases) EXPECT_EQ(numberWithCommas(c.value), c.text) << c.value;
}

// 3725 is 3600 + 2 * 60 + 5, hence 1:02:05, with the hours not padded. Fractions are cut off, so
// 86399.9 is still below a day in the text. From 86400 the format changes to days and the
// separator is no longer used. A negative count keeps its sign in the parts.
TEST(FormatCountdown, HoursMinutesSecondsBelowADayAndDaysFromOneDayUp) {
    struct Case {
        double seconds;
        const char* separator;
        const char* text;
    } cases[] = {
        {0, ":", "0:00:00"},
        {59, ":", "0:00:59"},
        {3725, ":", "1:02:05"},
        {86399, ":", "23:59:59"},
        {86399.9, ":", "23:59:59"},
        {86400, ":", "1d 00h 00m 00s"},
        {90061, ":", "1d 01h 01m 01s"},
        {172799, ":", "1d 23h 59m 59s"},
        {3725, " - ", "1 - 02 - 05"},
        {-59, ":", "0:00:-59"},  // nothing is clamped
    };
    for (const Case& c : cases) EXPECT_EQ(formatCountdown(c.seconds, c.separator), c.text) << c.seconds;
    // The separator defaults to a colon.
    EXPECT_EQ(formatCountdown(3725), "1:02:05");
}

TEST(FormatCountdown, AbsurdCountsGiveTextNotUndefinedBehaviour) {
    // Converting NaN or a value beyond the int range to int is undefined in C++, so the count has
    // to be checked before the cast. NaN is treated as 0.
    EXPECT_EQ(formatCountdown(std::nan(""), ":"), "0:00:00");
    // The day count stops at INT_MAX. rfind with position 0 tests only the start of the text, as
    // the remaining parts do not matter here.
    EXPECT_EQ(formatCountdown(1e300, ":").rfind("2147483647d ", 0), 0u);
    EXPECT_FALSE(formatCountdown(-1e300, ":").empty());
    EXPECT_FALSE(formatCountdown(std::numeric_limits<double>::infinity(), ":").empty());
}

TEST(PlayEffect, PlaysThroughTheAudioEngineUnlessEffectsAreOff) {
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    // The engine is shared by all tests, so it is emptied first; the check for exactly two effects
    // further down depends on it.
    audio->reset();
    bool savedSfxOff = sfxOff;

    sfxOff = false;
    unsigned int once = playEffect("sound/menubuttonclick.mp3");
    unsigned int looped = playEffect("sound/Reelplay.mp3", true);
    // The highest unsigned value is the id that stands for nothing played, as the calls with
    // effects off show.
    EXPECT_NE(once, static_cast<unsigned int>(-1));
    EXPECT_NE(once, looped);
    const engine::AudioEngine::Effect* loop = audio->findEffect(looped);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->file, "sound/Reelplay.mp3");
    EXPECT_TRUE(loop->loop);
    EXPECT_EQ(loop->pitch, 1.0f);
    EXPECT_EQ(loop->pan, 0.0f);
    EXPECT_EQ(loop->gain, 1.0f);
    EXPECT_TRUE(audio->isEffectPlaying(looped));
    EXPECT_EQ(audio->countEffectsPlayed("sound/menubuttonclick.mp3"), 1);

    sfxOff = true;
    EXPECT_EQ(playEffect("sound/menubuttonclick.mp3"), static_cast<unsigned int>(-1));
    EXPECT_EQ(playEffect("bonus_common/win.mp3", true), static_cast<unsigned int>(-1));
    EXPECT_EQ(audio->effects().size(), 2u);  // nothing more played

    // There is no fixture here to put the switch back, so the test does it itself.
    sfxOff = savedSfxOff;
    audio->reset();
}

// The folder number is the machine's kind plus one, not the row: row 3 holds kind 11 and gives
// Location_12, and row 16 holds kind 18 and gives Location_19.
TEST_F(CurrentLocation, PathsUseTheFolderOfTheRowsMachineKind) {
    locationIndex = 3;  // "Emerald City - OZ", kind 11
    EXPECT_EQ(locationAssetPath("Normal_Background_Cylinder.png"), "Location_12/Normal_Background_Cylinder.png");
    EXPECT_EQ(bonusGameAssetPath("bgame_bg.jpg"), "Location_12/games/bonusgame/bgame_bg.jpg");
    EXPECT_EQ(luckAssetPath(std::string("lucky.plist")), "Location_12/games/luck/lucky.plist");
    locationIndex = 0;  // "Mt.Olympus", kind 1, built in
    EXPECT_EQ(locationAssetPath("a.png"), "Location_2/a.png");
    locationIndex = 16;  // "Alice", kind 18
    EXPECT_EQ(locationAssetPath("a.png"), "Location_19/a.png");
}

// A row without a machine falls back to folder 0, and negative or too large rows must be caught
// before the table is read.
TEST_F(CurrentLocation, EmptyAndOutOfTableRowsGiveFolderZero) {
    for (int row : {17, 24, -1, 25, 1000}) {
        locationIndex = row;
        EXPECT_EQ(locationAssetPath("a.png"), "Location_0/a.png") << row;
        EXPECT_EQ(locationAssetFolderNumber(row), 0) << row;
    }
}

// Only three visible rows have a sheet of their own with the suffix _3; four and five share the
// one without it.
TEST_F(CurrentLocation, ReelSymbolSheetFollowsTheVisibleRows) {
    locationIndex = 2;  // "Gold Rush", kind 2
    playlinesCount = 3;
    EXPECT_EQ(reelSymbolsSheetPath("png"), "Location_3/ReelSymbols_3.png");
    EXPECT_EQ(reelSymbolsSheetPath("plist"), "Location_3/ReelSymbols_3.plist");
    playlinesCount = 4;
    EXPECT_EQ(reelSymbolsSheetPath("png"), "Location_3/ReelSymbols.png");
    playlinesCount = 5;
    EXPECT_EQ(reelSymbolsSheetPath("png"), "Location_3/ReelSymbols.png");
}

// A character's number is its machine's kind plus one, padded to two digits. The world follows
// from the machine's row, five rows to a world: row 5 gives 5 / 5 + 1 = 2 and row 20 gives 5. A
// number with no machine falls back to World1.
TEST(CharacterImage, FileNameAndWorldFolderOfTheMachinesRow) {
    EXPECT_EQ(characterImageFileName(5, false), "character_05_unlock.png");
    EXPECT_EQ(characterImageFileName(5, true), "character_05_lock.png");
    EXPECT_EQ(characterImageFileName(12, false), "character_12_unlock.png");
    EXPECT_EQ(characterWorldImagePath(5, true), "World2/character_05_lock.png");     // kind 4, row 5
    EXPECT_EQ(characterWorldImagePath(2, false), "World1/character_02_unlock.png");  // kind 1, row 0
    EXPECT_EQ(characterWorldImagePath(13, false), "World5/character_13_unlock.png"); // kind 12, row 20
    EXPECT_EQ(characterWorldImagePath(18, false), "World4/character_18_unlock.png"); // kind 17, row 15
    EXPECT_EQ(characterWorldImagePath(20, false), "World1/character_20_unlock.png"); // no such machine
    EXPECT_EQ(characterWorldImagePath(0, false), "World1/character_00_unlock.png");
}

TEST(CharacterImage, TakesTheCharactersFolderWhenThePictureIsThereElseTheWorldFolder) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run side by side out of each other's folders.
    fs::path root = fs::temp_directory_path() / ("catalogue_characters_" + std::to_string(::getpid()));
    fs::create_directories(root / "characters");
    // The temporary stream closes at the end of the statement, so the file exists before the
    // lookup. Its content is no real picture, because only its presence counts.
    std::ofstream(root / "characters" / "character_05_lock.png") << "png";

    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::vector<std::string> savedPaths = files->getSearchPaths();
    // Replaces the whole list, so a picture can be found only under the temporary root.
    files->setSearchPaths({root.string()});
    EXPECT_EQ(characterImagePath(5, true), "characters/character_05_lock.png");
    // The lookup is made for the exact picture, so having the locked one does not bring the
    // unlocked one from the same folder. The second argument defaults to unlocked.
    EXPECT_EQ(characterImagePath(5), "World2/character_05_unlock.png");  // only the locked picture is there
    EXPECT_EQ(characterImagePath(19, true), "World4/character_19_lock.png");
    files->setSearchPaths(savedPaths);
    fs::remove_all(root);
}

TEST(LocalTime, ComesFromTheEngineClock) {
    struct tm t = localTimeAt(8, 12, 30, 15);
    EXPECT_EQ(t.tm_wday, 1);
    EXPECT_EQ(t.tm_hour, 12);
    EXPECT_EQ(t.tm_min, 30);
    EXPECT_EQ(t.tm_sec, 15);
}

// On the event day the result is 86399 minus the seconds since midnight: 12:30:15 is 45015, which
// leaves 41384. The day's last second gives 0, and any other day gives -1, so a caller must test
// for more than 0 and not for a result other than -1. Slots use the tm_wday numbering, with Sunday
// as 0.
TEST(WeekdayEvents, SecondsLeftUntilTheEndOfTheEventDay) {
    struct Case {
        int day, hour, minute, second, slot;
        double left;
    } cases[] = {
        {8, 0, 0, 0, 1, 86399.0},        // Monday, the wheel day
        {8, 23, 59, 59, 1, 0.0},         // its last second: callers see the event as over
        {8, 12, 30, 15, 1, 41384.0},
        {9, 0, 0, 0, 1, -1.0},           // Tuesday: not the day
        {7, 23, 59, 58, 1, -1.0},
        {7, 23, 59, 58, 0, 1.0},         // Sunday as the day
        {13, 6, 0, 0, 6, 64799.0},       // Saturday
        {8, 10, 0, 0, 8, -1.0},          // a slot outside 0..6 never matches
        {8, 10, 0, 0, -1, -1.0},
    };
    for (const Case& c : cases) {
        struct tm t = localTimeAt(c.day, c.hour, c.minute, c.second);
        EXPECT_EQ(wheelDaySecondsLeftAt(t, c.slot), c.left) << c.day << " " << c.hour << ":" << c.minute;
        EXPECT_EQ(lighteningSecondsLeftAt(t, c.slot), c.left) << c.day << " " << c.hour << ":" << c.minute;
    }
}

// The result is 3 when the weekday equals either slot and -1 otherwise. The slots are plain
// weekday numbers despite their names: with both set to 3, Wednesday the 10th matches and Thursday
// the 11th does not. Slots outside 0..6 match no day.
TEST(WeekdayEvents, JackpotFrenzyOnEitherOfItsTwoDays) {
    struct Case {
        int day, tuesdaySlot, fridaySlot, result;
    } cases[] = {
        {9, 2, 5, 3},    // Tuesday
        {12, 2, 5, 3},   // Friday
        {10, 2, 5, -1},  // Wednesday
        {7, 2, 5, -1},   // Sunday
        {10, 3, 3, 3},   // both slots on the same day
        {11, 3, 3, -1},
        {9, 7, -2, -1},  // slots outside 0..6
    };
    for (const Case& c : cases) {
        struct tm t = localTimeAt(c.day, 15, 0, 0);
        EXPECT_EQ(jackpotFrenzyMultiplierAt(t, c.tuesdaySlot, c.fridaySlot), c.result) << c.day;
    }
}
