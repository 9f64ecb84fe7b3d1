// The answer writer: the exact text clients read, for the values that are easy to get wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "JsonAnswer.h"

using devserver::isValidUtf8;
using devserver::JsonObject;

namespace {

TEST(JsonAnswer, NumbersKeepTheirKindAndStringsAreEscapedAndRepaired) {
    EXPECT_EQ(JsonObject().str(), "{}");
    // A double with no fraction is written without a decimal point. JSON has no form for NaN or
    // infinity, so both become 0. The smallest 64-bit integer must keep all its digits, which a
    // trip through double could not promise for its neighbours.
    EXPECT_EQ(JsonObject()
                  .add("whole", 250000.0)
                  .add("half", 4321.5)
                  .add("tenth", 0.1)
                  .add("big", 1e300)
                  .add("nan", std::nan(""))
                  .add("inf", -std::numeric_limits<double>::infinity())
                  .add("min", std::numeric_limits<std::int64_t>::min())
                  .addNull("none")
                  .addStringOrNull("empty", "")
                  .str(),
              R"({"whole":250000,"half":4321.5,"tenth":0.1,"big":1e300,"nan":0,"inf":0,)"
              R"("min":-9223372036854775808,"none":null,"empty":null})");

    struct Case {
        const char* what;
        std::string text;
        std::string json;
    };
    const std::string bad = "\xEF\xBF\xBD";  // U+FFFD, written as it is
    // Malformed input gets one replacement character for each bad byte, not one for each sequence:
    // the three bytes ED A0 80 give three, and the two left of a cut-off sequence give two.
    const std::vector<Case> cases = {
        {"quotes, backslash, controls", "a\"b\\c\n\t\x01", R"("a\"b\\c\n\t\u0001")"},
        {"well-formed UTF-8 as it is", "Zo\xC3\xAB \xE2\x82\xAC \xF0\x9F\x8E\xB0", "\"Zo\xC3\xAB \xE2\x82\xAC \xF0\x9F\x8E\xB0\""},
        {"a lone continuation byte", "a\x80z", "\"a" + bad + "z\""},
        {"an overlong slash", "\xC0\xAF", "\"" + bad + bad + "\""},
        {"a surrogate", "\xED\xA0\x80", "\"" + bad + bad + bad + "\""},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\"" + bad + bad + bad + bad + "\""},
        {"a sequence cut off at the end", "x\xE2\x82", "\"x" + bad + bad + "\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JsonObject().add("k", c.text).str(), "{\"k\":" + c.json + "}") << c.what;
        // Keys go through the same escaping and repair as values.
        EXPECT_EQ(JsonObject().add(c.text, 1).str(), "{" + c.json + ":1}") << c.what << " (as a key)";
        // None of the inputs holds U+FFFD itself, so finding it in the expected text means exactly
        // that the input was malformed.
        EXPECT_EQ(isValidUtf8(c.text), c.json.find(bad) == std::string::npos) << c.what;
    }
    // A view that ends inside a sequence is cut off there, whatever follows it in memory.
    const std::string whole = "\xC3\xAB";
    // The next byte in memory would complete the character, so a writer that looked past the
    // view's length would give a valid letter here.
    EXPECT_EQ(JsonObject().add("k", std::string_view(whole.data(), 1)).str(), "{\"k\":\"" + bad + "\"}");
}

}  // namespace
