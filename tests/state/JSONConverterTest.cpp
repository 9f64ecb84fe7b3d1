/*
 * Checks the conversion between JSON text and engine value maps in both directions through the
 * shared converter. Parsing yields a null pointer only for text that is not JSON, while printing
 * leaves out kinds it cannot express. Numbers return as doubles, so a round trip keeps structure
 * and text but not integer kinds.
 */
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "state/JSONConverter.h"

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace {

JSONConverter& conv() { return *JSONConverter::sharedConverter(); }

TEST(JSONConverterTest, RootKinds) {
    struct Case { const char* text; bool parses; size_t members; };
    // A root that is valid JSON but not an object gives an empty map, so a caller cannot tell "[1,
    // 2, 3]" from "{}". Null is kept for text that fails to parse.
    const Case cases[] = {
        {"{}", true, 0},
        {"[1, 2, 3]", true, 0},
        {"42", true, 0},
        {"\"text\"", true, 0},
        {"null", true, 0},
        {"{\"a\": 1, \"b\": {\"c\": []}}", true, 2},
        {"{\"a\": 1", false, 0},  // unclosed brace
        {"", false, 0},
        {"not json", false, 0},
    };
    for (const auto& c : cases) {
        auto map = conv().dictionaryFrom(c.text);
        ASSERT_EQ(map != nullptr, c.parses) << c.text;
        if (map) {
            EXPECT_EQ(map->size(), c.members) << c.text;
        }
    }
    // The cast picks the pointer overload, as a bare nullptr could be ambiguous beside the string
    // one.
    EXPECT_EQ(conv().dictionaryFrom(static_cast<const char*>(nullptr)), nullptr);
}

TEST(JSONConverterTest, NumbersComeBackAsDoublesAndLaterDuplicateWins) {
    auto map = conv().dictionaryFrom("{\"n\": 1, \"d\": 2, \"d\": 3, \"t\": true, \"z\": null, \"s\": \"x\"}");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->at("n").getType(), Value::Type::DOUBLE);
    EXPECT_EQ(map->at("n").asDouble(), 1.0);
    EXPECT_EQ(map->at("d").asDouble(), 3.0);
    EXPECT_EQ(map->at("t").getType(), Value::Type::BOOLEAN);
    EXPECT_TRUE(map->at("t").asBool());
    EXPECT_TRUE(map->at("z").isNull());
    EXPECT_EQ(map->at("s").asString(), "x");
}

TEST(JSONConverterTest, PrintsTheFormattedForm) {
    ValueMap m{{"object", Value("(null)")}};
    EXPECT_EQ(conv().strFrom(m), "{\n\t\"object\":\t\"(null)\"\n}");
    EXPECT_EQ(conv().strFrom(ValueMap{}), "{\n}");

    ValueMap kinds{{"a", Value(5)}, {"b", Value(2.5)}, {"c", Value(true)}, {"d", Value()},
                   {"e", Value("s")}, {"f", Value(1.5f)}};
    // The whole text is compared, tabs and member order included. 2.5 and 1.5f are exact in
    // binary, so they print without stray digits.
    EXPECT_EQ(conv().strFrom(kinds),
              "{\n\t\"a\":\t5,\n\t\"b\":\t2.5,\n\t\"c\":\ttrue,\n\t\"d\":\tnull,\n\t\"e\":\t\"s\",\n\t\"f\":\t1.5\n}");
}

TEST(JSONConverterTest, NestedRoundTripKeepsStructureWithDoubles) {
    ValueMap inner{{"x", Value(1)}, {"flag", Value(false)}};
    ValueVector list{Value(inner), Value(ValueVector{Value(1), Value("two")}), Value(3.25)};
    ValueMap m{{"list", Value(list)}, {"empty", Value(ValueMap{})}, {"none", Value()},
               {"text", Value("a \"quoted\"\nline")}};
    std::string text = conv().strFrom(m);
    auto back = conv().dictionaryFrom(text);
    ASSERT_NE(back, nullptr);

    // The expected map is built anew with 1.0 in place of 1, because parsing does not bring the
    // integer kind back.
    ValueMap innerD{{"x", Value(1.0)}, {"flag", Value(false)}};
    ValueVector listD{Value(innerD), Value(ValueVector{Value(1.0), Value("two")}), Value(3.25)};
    ValueMap expected{{"list", Value(listD)}, {"empty", Value(ValueMap{})}, {"none", Value()},
                      {"text", Value("a \"quoted\"\nline")}};
    EXPECT_EQ(*back, expected);
    // Printing the parsed map again gives the same text.
    EXPECT_EQ(conv().strFrom(*back), text);
}

TEST(JSONConverterTest, UnsupportedKindsAreLoggedAndLeftOut) {
    // The capture has to exist before the conversion, or the logged message would be missed.
    engine::LogCapture capture;
    ValueMap m{{"u", Value(7u)}, {"b", Value(static_cast<unsigned char>(3))},
               {"k", Value(engine::ValueMapIntKey{{1, Value(1)}})},
               {"v", Value(ValueVector{Value(1), Value(2u)})}, {"keep", Value(1)}};
    auto back = conv().dictionaryFrom(conv().strFrom(m));
    ASSERT_NE(back, nullptr);
    // Of the five members only "v" and "keep" remain; the unsigned number, the byte and the map
    // with integer keys are dropped.
    EXPECT_EQ(back->size(), 2u);
    EXPECT_EQ(back->count("u"), 0u);
    EXPECT_EQ(back->at("v").asValueVector().size(), 1u);  // the unsigned element is skipped
    EXPECT_TRUE(capture.contains("JSONConverter encountered an unrecognized type"));
    EXPECT_EQ(conv().getObjJson(Value(7u)), nullptr);
}

TEST(JSONConverterTest, DeepNestingFromOutsideDoesNotCrash) {
    // Far deeper than any profile: cJSON refuses it, and the converter reports "not JSON".
    std::string deep(5000, '[');
    // The brackets are balanced, so depth alone can be the reason for the refusal.
    deep = "{\"a\":" + deep + std::string(5000, ']') + "}";
    EXPECT_EQ(conv().dictionaryFrom(deep), nullptr);
    // Within cJSON's limit the recursion converts every level.
    std::string ok = "{\"a\":" + std::string(500, '[') + std::string(500, ']') + "}";
    auto map = conv().dictionaryFrom(ok);
    ASSERT_NE(map, nullptr);
    const Value* v = &map->at("a");
    // Counting starts at 1 because v already points at the outermost array. The walk takes 499
    // steps and stops at the innermost, empty one.
    int depth = 1;
    while (!v->asValueVector().empty()) { v = &v->asValueVector()[0]; ++depth; }
    EXPECT_EQ(depth, 500);
}

}  // namespace
