#pragma once
// Type-checked reads of a game-server answer for the panels: the body must parse as a JSON object
// whose "flag" is a number other than 0, and every member is read only when it has the kind asked
// for (a member of another kind counts as absent).
#include <rapidjson/document.h>

#include <string>
#include <string_view>

#include "state/JsonText.h"

namespace panels::json {

// Parses the body into the document; true when it is a JSON object (not nested too deep).
inline bool parseObject(std::string_view body, rapidjson::Document& doc) { return parseJsonObject(body, doc); }

inline const rapidjson::Value* member(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject()) return nullptr;
    auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// "flag" is present, a number, and not 0.
inline bool flagSet(const rapidjson::Value& object) {
    const rapidjson::Value* v = member(object, "flag");
    return v && v->IsNumber() && v->GetDouble() != 0.0;
}

inline bool readString(const rapidjson::Value& object, const char* name, std::string& out) {
    const rapidjson::Value* v = member(object, name);
    if (!v || !v->IsString()) return false;
    out.assign(v->GetString(), v->GetStringLength());
    return true;
}

// Any number kind, as a double.
inline bool readNumber(const rapidjson::Value& object, const char* name, double& out) {
    const rapidjson::Value* v = member(object, name);
    if (!v || !v->IsNumber()) return false;
    out = v->GetDouble();
    return true;
}

// A number that is a whole value within the int range.
inline bool readInt(const rapidjson::Value& object, const char* name, int& out) {
    const rapidjson::Value* v = member(object, name);
    if (!v) return false;
    if (v->IsInt()) {
        out = v->GetInt();
        return true;
    }
    return false;
}

inline bool isNull(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value* v = member(object, name);
    return v && v->IsNull();
}

}  // namespace panels::json
