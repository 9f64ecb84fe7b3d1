#pragma once
// The game-server calls of the daily rewards, the scratch cards and the ticket game: one URL
// builder per call, over ServerConfig::apiUrl. Every builder percent-encodes the player's id, so an
// id with '+', '&' or a space stays one query value.
//
//   sendWithoutAnswer(gameserver::updateScratchTimeUrl(facebookId, 4));   // fire and forget
//   sendGetRequest(gameserver::dailyBonusStatusUrl(facebookId), &...);     // through a screen's list
//
// Of the five answers only the daily-bonus status is read (readDailyBonusStatus): it counts only
// when it is a JSON object whose "flag" is 1.
#include <optional>
#include <string>

namespace gameserver {

// "/dailyBonusStatus?Version=1&userId=<id>": the return bonus's calendar.
std::string dailyBonusStatusUrl(const std::string& userId);
// "/readyDailyBonus?userId=<id>&index=<day>": the next day became ready; `day` is 1-based.
std::string readyDailyBonusUrl(const std::string& userId, int day);
// "/getDailyBonus?userId=<id>&index=<day>": a day was collected; `day` is 1-based.
std::string getDailyBonusUrl(const std::string& userId, int day);
// "/updateScratchTime?userId=<id>&happyTime=<hours>": the free scratch card's timer (4 or 2 hours).
std::string updateScratchTimeUrl(const std::string& userId, int happyTime);
// "/updateTicketTime?userId=<id>": a free ticket was granted.
std::string updateTicketTimeUrl(const std::string& userId);

// A GET straight to the engine's HTTP client, in no screen's request list, whose answer nobody
// reads (the timer reports). Never repeated.
void sendWithoutAnswer(const std::string& url);

// The members of a daily-bonus status answer; each one only when it was present and of its kind
// ("dailyStatus" text, "dailyIndex" and "dailyTime" integers).
struct DailyBonusStatus {
    std::optional<std::string> dailyStatus;
    std::optional<int> dailyIndex;
    std::optional<int> dailyTime;
};
// The status answer's members, or nothing for a body that is not a JSON object or whose "flag" is
// not the integer 1 (a failed call: the stored day values stay in use).
std::optional<DailyBonusStatus> readDailyBonusStatus(const std::string& body);

}  // namespace gameserver
