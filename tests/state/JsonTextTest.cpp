// The one parse of outside JSON text: the nesting measured before parsing, brackets inside
// strings left out of it, and member kinds and ranges.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

#include "state/JsonText.h"

namespace {

// Builds balanced arrays, so a refusal of its result comes from depth and not from a syntax error.
std::string nested(size_t depth, const std::string& inside = "") {
    return std::string(depth, '[') + inside + std::string(depth, ']');
}

TEST(JsonText, NestingIsMeasuredOutsideStrings) {
    struct Case {
        const char* name;
        std::string text;
        bool within;
    };
    // With the escaped quote the string stays open and its 2000 braces do not count. With the
    // escaped backslash the string closes, so the outer bracket plus kMaxJsonNesting more is one
    // level too deep.
    const Case cases[] = {
        {"at the limit", nested(kMaxJsonNesting), true},
        {"one deeper", nested(kMaxJsonNesting + 1), false},
        {"objects count like arrays", std::string(kMaxJsonNesting + 1, '{'), false},
        {"brackets inside a string", "{\"name\":\"" + std::string(2000, '[') + "\"}", true},
        {"an escaped quote does not end the string", "[\"a\\\"" + std::string(2000, '{') + "\"]", true},
        {"an escaped backslash does", "[\"a\\\\\"," + nested(kMaxJsonNesting) + "]", false},
        {"stray closing brackets", std::string(10, ']') + nested(kMaxJsonNesting), true},
    };
    for (const Case& c : cases) EXPECT_EQ(jsonNestingWithin(c.text), c.within) << c.name;
}

TEST(JsonText, ParseRefusesWhatIsTooDeepAndStopsAtAZeroByte) {
    rapidjson::Document doc;
    // The object is a level of its own, so kMaxJsonNesting - 1 arrays inside it land exactly on
    // the limit.
    EXPECT_TRUE(parseJsonObject("{\"a\":" + nested(kMaxJsonNesting - 1) + "}", doc));
    EXPECT_FALSE(parseJson("{\"a\":" + nested(150000) + "}", doc));
    EXPECT_FALSE(parseJson(std::string(150000, '['), doc));
    // The length 14 is 10 characters of object, the zero byte and three braces. Without it the
    // string would be built only up to the zero byte and the trailing braces would never be
    // tested.
    EXPECT_TRUE(parseJsonObject(std::string("{\"flag\":1}\0{{{", 14), doc));
    EXPECT_EQ(doc["flag"].GetInt(), 1);
    EXPECT_TRUE(parseJson("[1]", doc));
    // The same text parses just above; only the demand for an object at the root refuses it.
    EXPECT_FALSE(parseJsonObject("[1]", doc));
    EXPECT_FALSE(parseJson("", doc));
}

TEST(JsonText, MembersFitTheirKindAndRange) {
    rapidjson::Document doc;
    ASSERT_TRUE(parseJsonObject(
        "{\"i\":5,\"big\":18446744073709551615,\"f\":2.5,\"s\":\"x\",\"n\":null,\"neg\":-1,\"e\":1e308}", doc));
    struct Case {
        const char* name;
        JsonKind kind;
        double low, high;
        bool fits;
    };
    // Infinity stands for an open bound.
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The value 5 fits 0 to 9 but not 6 to 9. The bounds play no part for text, and an absent
    // member fits, so callers that need it must check for its presence themselves.
    const Case cases[] = {
        {"i", JsonKind::Integer, 0, 9, true},    {"i", JsonKind::Integer, 6, 9, false},
        {"big", JsonKind::Integer, 0, inf, true}, {"f", JsonKind::Integer, -inf, inf, false},
        {"f", JsonKind::Number, 0, 3, true},     {"e", JsonKind::Number, 0, 1e15, false},
        {"neg", JsonKind::Number, 0, inf, false}, {"s", JsonKind::Number, -inf, inf, false},
        {"s", JsonKind::Text, 0, 0, true},       {"n", JsonKind::Text, 0, 0, false},
        {"n", JsonKind::TextOrNull, 0, 0, true}, {"i", JsonKind::TextOrNull, 0, 0, false},
        {"absent", JsonKind::Integer, 0, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(jsonMemberFits(doc, c.name, c.kind, c.low, c.high), c.fits) << c.name << " " << static_cast<int>(c.kind);
}

}  // namespace
