#pragma once
// Typed reads of the members of a game-server answer: a member that is missing or of another type
// gives the fallback.
#include <rapidjson/document.h>

#include <string>

namespace player {

inline int intOf(const rapidjson::Value& doc, const char* name, int fallback = 0) {
    auto it = doc.FindMember(name);
    return it != doc.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : fallback;
}

inline std::string textOf(const rapidjson::Value& doc, const char* name) {
    auto it = doc.FindMember(name);
    return it != doc.MemberEnd() && it->value.IsString() ? std::string(it->value.GetString(), it->value.GetStringLength())
                                                         : std::string();
}

}  // namespace player
