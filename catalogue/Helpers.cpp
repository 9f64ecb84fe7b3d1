/*
 * Turns numbers, times and asset names into text, wraps sound and particle creation, and tests the
 * local weekday for events. Formatted text goes through formatText, which sizes the string to fit.
 * The location paths read locationIndex at the time of the call, so a path kept from before a
 * change of location still names the old folder.
 */
#include "catalogue/Helpers.h"

#include <cmath>
#include <cstdio>

#include "catalogue/Globals.h"
#include "catalogue/Rules.h"
#include "engine/AudioEngine.h"
#include "engine/Clock.h"
#include "engine/FileUtils.h"
#include "engine/Numbers.h"
#include "engine/ParticleSystem.h"

namespace {

// printf into a std::string of whatever length the text needs.
template <typename... Args>
std::string formatText(const char* fmt, Args... args) {
    // The first pass only measures. The second needs one byte more for the terminator, which the
    // last resize cuts off again; an empty or failed format gives an empty string.
    int length = std::snprintf(nullptr, 0, fmt, args...);
    if (length <= 0) return {};
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), fmt, args...);
    text.resize(static_cast<size_t>(length));
    return text;
}

std::string currentLocationPath(const char* fmt, std::string_view argument) {
    // A string_view need not end in a null character, so its length goes along as the int that
    // "%.*s" expects. Each fmt must therefore take folder number, length and pointer, in that
    // order.
    return formatText(fmt, locationAssetFolderNumber(locationIndex), static_cast<int>(argument.size()), argument.data());
}

}  // namespace

std::string numberWithCommas(double value) {
    std::string text = formatText("%0.0f", value);
    if (value >= 1000) {
        size_t p = text.size();
        // Working from the right leaves the positions still to come unchanged: 1234567 gets a
        // comma at 4, then at 1, and becomes 1,234,567.
        while (p > 3) {
            p -= 3;
            text.insert(p, 1, ',');
        }
    }
    return text;
}

std::string formatCountdown(double seconds, std::string_view separator) {
    // Saturating (NaN gives 0): a corrupt stored time must not make the countdown text undefined.
    int s = engine::clampToInt32(seconds);
    int secondsField = s % 60;
    int minutesField = (s % 3600) / 60;
    double hours = seconds / 3600.0;
    // For 90061 seconds the hours are about 25.02, which leaves 1 here and 1 day below, so the
    // text is "1d 01h 01m 01s".
    int hoursField = engine::clampToInt32(hours) % 24;
    int days = engine::clampToInt32(hours / 24.0);
    if (days > 0) {
        return formatText("%dd %02dh %02dm %02ds", days, hoursField, minutesField, secondsField);
    }
    int sepLength = static_cast<int>(separator.size());
    return formatText("%d%.*s%02d%.*s%02d", hoursField, sepLength, separator.data(), minutesField, sepLength,
                  separator.data(), secondsField);
}

unsigned int playEffect(const std::string& path, bool loop) {
    if (sfxOff) return static_cast<unsigned int>(-1);
    return engine::AudioEngine::getInstance()->playEffect(path, loop, 1.0f, 0.0f, 1.0f);
}

engine::ParticleSystemQuad* makeParticle(const std::string& path) {
    engine::ParticleSystemQuad* system = engine::ParticleSystemQuad::create(path);
    if (!system) return nullptr;
    system->retain();
    system->setAutoRemoveOnFinish(true);
    return system;
}

int locationAssetFolderNumber(int row) { return locationIdAt(row) + 1; }

std::string locationAssetPath(std::string_view file) { return currentLocationPath("Location_%d/%.*s", file); }

std::string bonusGameAssetPath(std::string_view file) {
    return currentLocationPath("Location_%d/games/bonusgame/%.*s", file);
}

std::string luckAssetPath(std::string_view file) { return currentLocationPath("Location_%d/games/luck/%.*s", file); }

std::string reelSymbolsSheetPath(std::string_view extension) {
    return currentLocationPath(playlinesCount == 3 ? "Location_%d/ReelSymbols_3.%.*s" : "Location_%d/ReelSymbols.%.*s",
                               extension);
}

std::string characterImageFileName(int machineNumber, bool locked) {
    return formatText("character_%02d_%s.png", machineNumber, locked ? "lock" : "unlock");
}

std::string characterWorldImagePath(int machineNumber, bool locked) {
    // A machine number is a row's id plus 1, so 1 is taken off before the lookup.
    int row = locationIndexForId(machineNumber - 1);
    return formatText("World%d/%s", row / kSlotsPerWorld + 1, characterImageFileName(machineNumber, locked).c_str());
}

std::string characterImagePath(int machineNumber, bool locked) {
    std::string inCharacters = "characters/" + characterImageFileName(machineNumber, locked);
    if (engine::FileUtils::getInstance()->isFileExist(inCharacters)) return inCharacters;
    return characterWorldImagePath(machineNumber, locked);
}

struct tm localTimeNow() { return engine::Clock::localTime(); }

double weekdaySecondsLeft(const struct tm& localTime, int weekday) {
    if (localTime.tm_wday != weekday) return -1.0;
    // At 22:30:15 this is 3600 + 29 * 60 + 44 = 5384. The day's last second gives 0, a valid
    // result, so callers must test for a negative value to recognise another day.
    int left = (23 - localTime.tm_hour) * 3600 + (59 - localTime.tm_min) * 60 + (59 - localTime.tm_sec);
    return static_cast<double>(left);
}

double wheelDaySecondsLeftAt(const struct tm& localTime, int mondaySlot) {
    return weekdaySecondsLeft(localTime, mondaySlot);
}

double lighteningSecondsLeftAt(const struct tm& localTime, int sundaySlot) {
    return weekdaySecondsLeft(localTime, sundaySlot);
}

int jackpotFrenzyMultiplierAt(const struct tm& localTime, int tuesdaySlot, int fridaySlot) {
    if (localTime.tm_wday == tuesdaySlot || localTime.tm_wday == fridaySlot) return 3;
    // Marks a day without the event; test for it before using the result as a factor.
    return -1;
}
