/*
 * Checks how a Value reads as a type other than the one it holds, how nested containers copy, and
 * how a double becomes an int32_t. The two conversion tests loop over tables, so a new case is one
 * more row. The container test writes through a copy and then reads both sides.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/Numbers.h"
#include "engine/Value.h"

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

TEST(Value, LenientNumberAndBoolConversions) {
    struct Case { Value v; int i; double d; bool b; std::string s; };
    // The text "true" is true as a bool but 0 as a number, while the bool true gives 1. 1e12 stops
    // at 2147483647 as an int, yet prints in full.
    const Case cases[] = {
        {Value("42"), 42, 42.0, true, "42"},
        {Value("2.5"), 2, 2.5, true, "2.5"},
        {Value("abc"), 0, 0.0, false, "abc"},
        {Value(""), 0, 0.0, false, ""},
        {Value("true"), 0, 0.0, true, "true"},
        {Value(7), 7, 7.0, true, "7"},
        {Value(0), 0, 0.0, false, "0"},
        {Value(3.0), 3, 3.0, true, "3"},
        {Value(true), 1, 1.0, true, "true"},
        {Value(1e12), 2147483647, 1e12, true, "1000000000000"},
        {Value(), 0, 0.0, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v.getDescription());
        EXPECT_EQ(c.v.asInt(), c.i);
        EXPECT_DOUBLE_EQ(c.v.asDouble(), c.d);
        EXPECT_EQ(c.v.asBool(), c.b);
        EXPECT_EQ(c.v.asString(), c.s);
    }
}

TEST(Value, ContainersCopyDeepAndConstAccessOfWrongTypeIsEmpty) {
    ValueMap inner{{"a", Value(1)}};
    Value v(ValueVector{Value(inner), Value("x")});
    Value copy = v;
    // The write goes through the vector and then the map, so a copy sharing either level would
    // change v too and break the expected 1.
    copy.asValueVector()[0].asValueMap()["a"] = Value(2);
    EXPECT_EQ(v.asValueVector()[0].asValueMap().at("a").asInt(), 1);
    EXPECT_EQ(copy.asValueVector()[0].asValueMap().at("a").asInt(), 2);

    const Value number(5);
    EXPECT_TRUE(number.asValueMap().empty());
    EXPECT_TRUE(number.asValueVector().empty());
    EXPECT_TRUE(engine::valueForKey(inner, "missing").isNull());
}

// The one saturating double-to-int conversion every layer uses (value conversions, analytics
// figures, countdowns, line credits).
TEST(Value, SaturatingIntConversionTruncatesAndHoldsTheRange) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double in;
        int32_t out;
    } cases[] = {
        {1.9, 1},
        {-1.9, -1},
        {2147483646.9, 2147483646},
        {2147483647.0, 2147483647},
        {1e12, 2147483647},
        {inf, 2147483647},
        {-2147483648.0, -2147483647 - 1},
        {-1e12, -2147483647 - 1},
        {-inf, -2147483647 - 1},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::clampToInt32(c.in), c.out) << c.in;
}
