/*
 * Screens JSON text for depth before RapidJSON parses it, then checks members of the parsed object
 * against a table of kinds and ranges. parseJsonObject goes through parseJson, which runs the
 * nesting scan first and hands over only text that passed it. The member checks work on the
 * finished document and change nothing in it.
 */
#include "state/JsonText.h"

#include <rapidjson/reader.h>

bool jsonNestingWithin(std::string_view text, size_t limit) {
    size_t depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // A backslash as the very last character moves the index past the end, which simply
            // ends the loop.
            if (c == '\\') ++i;  // the escaped character cannot end the string
            else if (c == '"') inString = false;
            continue;
        }
        switch (c) {
            case '"': inString = true; break;
            case '[':
            case '{':
                // With a limit of 1, "[[1]]" is refused at its second bracket, while "[1][2]"
                // passes because the depth returns to 0 in between.
                if (++depth > limit) return false;
                break;
            case ']':
            case '}':
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return true;
}

bool parseJson(std::string_view text, rapidjson::Document& document) {
    const size_t zero = text.find('\0');
    if (zero != std::string_view::npos) text = text.substr(0, zero);
    if (!jsonNestingWithin(text)) {
        // This refusal comes before Parse, so the return value reports it, not HasParseError.
        document.SetNull();
        return false;
    }
    document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    return !document.HasParseError();
}

bool parseJsonObject(std::string_view text, rapidjson::Document& document) {
    return parseJson(text, document) && document.IsObject();
}

bool jsonMemberFits(const rapidjson::Value& object, const char* name, JsonKind kind, double low, double high) {
    if (!object.IsObject()) return true;
    const auto it = object.FindMember(name);
    if (it == object.MemberEnd()) return true;
    const rapidjson::Value& v = it->value;
    switch (kind) {
        case JsonKind::Text: return v.IsString();
        case JsonKind::TextOrNull: return v.IsString() || v.IsNull();
        case JsonKind::Integer:
            // A value written 3.0 or 1e3 is held as a double by RapidJSON and is refused here.
            if (!v.IsInt64() && !v.IsUint64()) return false;
            break;
        case JsonKind::Number:
            if (!v.IsNumber()) return false;
            break;
    }
    // Only the two number kinds get this far, since the text kinds return inside the switch.
    const double x = v.GetDouble();
    return x >= low && x <= high;
}

const char* firstMisfittingMember(const rapidjson::Value& object, std::span<const JsonMemberRule> rules) {
    for (const JsonMemberRule& rule : rules)
        if (!jsonMemberFits(object, rule.name, rule.kind, rule.low, rule.high)) return rule.name;
    return nullptr;
}
