#pragma once
// The one way the game parses JSON text that comes from outside (server answers, the stored
// profile): never with recursion on the stack, and never deeper than kMaxJsonNesting.
//
// The nesting is measured first by a linear scan; a text nested deeper is refused before any
// parser sees it. The RapidJSON parse then runs iteratively, so not even a scan that misjudged a
// broken text could take the stack down. cJSON recurses, so its callers check the nesting first
// with jsonNestingWithin.
//
//   rapidjson::Document doc;
//   if (!parseJsonObject(body, doc)) return;   // not JSON, not an object, or too deep
#include <rapidjson/document.h>

#include <cstddef>
#include <limits>
#include <span>
#include <string_view>

// Arrays and objects inside one another; far deeper than any answer of the game server.
inline constexpr size_t kMaxJsonNesting = 512;

// Whether no array or object of the text lies more than `limit` levels deep (brackets inside
// strings do not count). Stops reading at the first level too deep.
bool jsonNestingWithin(std::string_view text, size_t limit = kMaxJsonNesting);

// Parses the text (up to its first zero byte) into the document, iteratively; true when it is
// JSON of any kind within the nesting limit.
bool parseJson(std::string_view text, rapidjson::Document& document);
// parseJson, and the root is an object.
bool parseJsonObject(std::string_view text, rapidjson::Document& document);

// ---- Typed members ----------------------------------------------------------------------------

// The kinds a member of an answer may be required to have.
enum class JsonKind {
    Integer,     // a number without a fraction or exponent that fits in 64 bits
    Number,      // any number
    Text,        // a string
    TextOrNull,  // a string or null
};

// Whether the object's member, when present, has the kind and (for the number kinds) lies within
// [low, high]. An absent member fits; so does any member of a value that is not an object.
bool jsonMemberFits(const rapidjson::Value& object, const char* name, JsonKind kind,
                    double low = -std::numeric_limits<double>::infinity(),
                    double high = std::numeric_limits<double>::infinity());

// A member an answer may carry, with its kind and range.
struct JsonMemberRule {
    const char* name;
    JsonKind kind;
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();
};

// The name of the first member of the list that is present but does not fit its rule; null when
// all fit.
const char* firstMisfittingMember(const rapidjson::Value& object, std::span<const JsonMemberRule> rules);
