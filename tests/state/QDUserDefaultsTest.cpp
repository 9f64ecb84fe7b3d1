/*
 * Checks the preferences wrapper against the engine's key-value store, looking both at what reads
 * return and at the exact text that lands in the store. Typed values go in as plain entries that
 * the wrapper and the engine store read alike, while objects are wrapped in JSON text under a
 * single "object" member. The tests write through one side, optionally destroy the store instance
 * to force a reload, and then read through either side. A read that finds no usable value gives a
 * default instead of failing.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "state/QDUserDefaults.h"
#include "support/ScopedWritablePath.h"

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace {

// The comparison with this text is character by character, so the newlines and tabs of the JSON
// writer are part of what is checked.
constexpr const char* kStoredNull = "{\n\t\"object\":\t\"(null)\"\n}";

class QDUserDefaultsTest : public ::testing::Test {
protected:
    // Drops the store so that the next use reads its file anew, as after a restart.
    void restart() { engine::UserDefault::destroyInstance(); }

    // The instance is fetched again on each call, so no test carries a reference across restart().
    QDUserDefaults& prefs() { return *QDUserDefaults::standardUserDefaults(); }
    std::string raw(const char* key) { return engine::UserDefault::getInstance()->getStringForKey(key); }

private:
    // The test framework builds a new fixture for each test, so this is set up before every test
    // body and undone after it.
    testsupport::ScopedWritablePath _writable;
};

TEST_F(QDUserDefaultsTest, KeysNeverWrittenGiveTheDefaults) {
    EXPECT_FALSE(prefs().boolForKey("none"));
    EXPECT_EQ(prefs().integerForKey("none"), 0);
    EXPECT_EQ(prefs().doubleForKey("none"), 0.0);
    EXPECT_TRUE(prefs().objectForKey("none").isNull());
    EXPECT_EQ(prefs().stringForKey("none"), "(null)");
    EXPECT_TRUE(prefs().arrayForKey("none").empty());
    EXPECT_TRUE(prefs().dictionaryForKey("none").empty());
}

TEST_F(QDUserDefaultsTest, TypedValuesShareTheEngineStoreAndSurviveARestart) {
    prefs().setBool(true, "SfxOff");
    prefs().setInteger(42, "askReviewSpin");
    prefs().setDouble(1234.5, "bscr");
    // Written through the engine store and read back through the wrapper below; "bscr" makes the
    // same trip the other way.
    engine::UserDefault::getInstance()->setIntegerForKey("Tutor", 4);
    // The typed values are flushed explicitly here, before the store is dropped.
    prefs().synchronize();
    restart();
    EXPECT_TRUE(prefs().boolForKey("SfxOff"));
    EXPECT_EQ(prefs().integerForKey("askReviewSpin"), 42);
    EXPECT_EQ(prefs().doubleForKey("bscr"), 1234.5);
    EXPECT_EQ(prefs().integerForKey("Tutor"), 4);
    EXPECT_EQ(engine::UserDefault::getInstance()->getDoubleForKey("bscr"), 1234.5);
}

TEST_F(QDUserDefaultsTest, NullIsStoredAsTheNullText) {
    engine::LogCapture capture;
    prefs().setObject(Value(), "k");
    EXPECT_EQ(raw("k"), kStoredNull);
    EXPECT_TRUE(prefs().objectForKey("k").isNull());
    EXPECT_EQ(prefs().stringForKey("k"), "(null)");
    EXPECT_TRUE(prefs().arrayForKey("k").empty());
    // An array read of a stored null returns before the log line that a read of a real array
    // produces.
    EXPECT_FALSE(capture.contains("QDUserDefaults:arrayForKey"));

    // The text "(null)" is stored exactly like the null value, and reads back as it.
    prefs().setObject(Value("(null)"), "s");
    EXPECT_EQ(raw("s"), kStoredNull);
    EXPECT_TRUE(prefs().objectForKey("s").isNull());
}

TEST_F(QDUserDefaultsTest, StructuredValuesRoundTripThroughARestart) {
    ValueMap nested{{"list", Value(ValueVector{Value(1), Value(true)})}, {"name", Value("quest")}};
    prefs().setObject(Value(nested), "questState");
    prefs().setValue(Value(ValueVector{Value(2.5), Value(ValueMap{{"a", Value(1)}})}), "list");
    prefs().setObject(Value(3), "three");
    prefs().setObject(Value("hello"), "text");
    restart();  // setObject flushes: a restart finds every value

    // Whole numbers come back as doubles because the JSON text keeps no integer type: Value(1) is
    // read as Value(1.0), so the input map cannot serve as the expected one.
    ValueMap expected{{"list", Value(ValueVector{Value(1.0), Value(true)})}, {"name", Value("quest")}};
    EXPECT_EQ(prefs().dictionaryForKey("questState"), expected);
    EXPECT_EQ(prefs().arrayForKey("list"), (ValueVector{Value(2.5), Value(ValueMap{{"a", Value(1.0)}})}));
    Value three = prefs().objectForKey("three");
    EXPECT_EQ(three.getType(), Value::Type::DOUBLE);
    EXPECT_EQ(three.asDouble(), 3.0);
    EXPECT_EQ(prefs().stringForKey("three"), "3");
    EXPECT_EQ(prefs().stringForKey("text"), "hello");
    EXPECT_EQ(prefs().valueForKey("text"), Value("hello"));
}

TEST_F(QDUserDefaultsTest, KindMismatchesReadAsNeverWritten) {
    prefs().setObject(Value(ValueMap{{"a", Value(1)}}), "map");
    prefs().setObject(Value(ValueVector{Value(1)}), "vector");
    prefs().setObject(Value(7u), "unsigned");  // no JSON form: stored without the member
    prefs().setInteger(5, "int");
    engine::UserDefault::getInstance()->setStringForKey("garbage", "{not json");
    // This is valid JSON without the "object" member, whereas "garbage" does not parse at all;
    // both must read as null or empty.
    engine::UserDefault::getInstance()->setStringForKey("noMember", "{\"other\": 1}");

    EXPECT_TRUE(prefs().arrayForKey("map").empty());
    EXPECT_TRUE(prefs().dictionaryForKey("vector").empty());
    EXPECT_TRUE(prefs().objectForKey("unsigned").isNull());
    EXPECT_EQ(prefs().stringForKey("unsigned"), "(null)");
    EXPECT_EQ(raw("unsigned"), "{\n}");
    // A plain typed value is no stored object.
    EXPECT_TRUE(prefs().dictionaryForKey("int").empty());
    for (const char* key : {"garbage", "noMember"}) {
        EXPECT_TRUE(prefs().objectForKey(key).isNull()) << key;
        EXPECT_TRUE(prefs().arrayForKey(key).empty()) << key;
        EXPECT_TRUE(prefs().dictionaryForKey(key).empty()) << key;
    }
}

TEST_F(QDUserDefaultsTest, ArrayReadsAreLoggedWithKeyAndText) {
    prefs().setObject(Value(ValueVector{Value(1)}), "v");
    // Capturing starts after the write, so the line found can only come from the read.
    engine::LogCapture capture;
    prefs().arrayForKey("v");
    EXPECT_TRUE(capture.contains("QDUserDefaults:arrayForKey(Key=v), Value={\n\t\"object\":\t[1]\n}"));
}

}  // namespace
