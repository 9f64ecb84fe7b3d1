/*
 * Builds the daily-reward request addresses, sends those whose answer is ignored, and parses the
 * one answer that matters. The builders share withUser, which adds the encoded player id, and
 * append their own numbers after it. Parsing rejects the whole body first and then takes each
 * member separately.
 */
#include "daily/GameServerCalls.h"

#include <rapidjson/document.h>

#include "catalogue/ServerConfig.h"
#include "engine/HttpClient.h"
#include "state/JsonText.h"

using engine::HttpClient;

namespace gameserver {

namespace {

// The call text must already end in '?' or '&', since "userId=" is appended directly:
// "getDailyBonus?" becomes "getDailyBonus?userId=...".
std::string withUser(const char* call, const std::string& userId) {
    return ServerConfig::apiUrl(std::string(call) + "userId=" + HttpClient::urlEncode(userId));
}

}  // namespace

std::string dailyBonusStatusUrl(const std::string& userId) { return withUser("dailyBonusStatus?Version=1&", userId); }

std::string readyDailyBonusUrl(const std::string& userId, int day) {
    return withUser("readyDailyBonus?", userId) + "&index=" + std::to_string(day);
}

std::string getDailyBonusUrl(const std::string& userId, int day) {
    return withUser("getDailyBonus?", userId) + "&index=" + std::to_string(day);
}

std::string updateScratchTimeUrl(const std::string& userId, int happyTime) {
    return withUser("updateScratchTime?", userId) + "&happyTime=" + std::to_string(happyTime);
}

std::string updateTicketTimeUrl(const std::string& userId) { return withUser("updateTicketTime?", userId); }

void sendWithoutAnswer(const std::string& url) {
    auto* request = new engine::HttpRequest();
    request->setRequestType(engine::HttpRequest::Type::GET);
    request->setUrl(url);
    HttpClient::getInstance()->send(request);
    // Gives back the reference that new left with this function.
    request->release();
}

std::optional<DailyBonusStatus> readDailyBonusStatus(const std::string& body) {
    rapidjson::Document answer;
    if (!parseJsonObject(body, answer)) return std::nullopt;
    const rapidjson::Document& doc = answer;
    const auto flag = doc.FindMember("flag");
    // The type test comes first because GetInt64 requires an integer; a flag of "1", true or 1.0
    // is refused.
    if (flag == doc.MemberEnd() || !flag->value.IsInt64() || flag->value.GetInt64() != 1) return std::nullopt;
    DailyBonusStatus status;
    if (auto m = doc.FindMember("dailyStatus"); m != doc.MemberEnd() && m->value.IsString())
        status.dailyStatus = std::string(m->value.GetString(), m->value.GetStringLength());
    // A number outside the 32-bit range fails IsInt and leaves the member empty.
    if (auto m = doc.FindMember("dailyIndex"); m != doc.MemberEnd() && m->value.IsInt()) status.dailyIndex = m->value.GetInt();
    if (auto m = doc.FindMember("dailyTime"); m != doc.MemberEnd() && m->value.IsInt()) status.dailyTime = m->value.GetInt();
    return status;
}

}  // namespace gameserver
