/*
 * Tests reading and writing property lists through the shared FileUtils object, from memory, from
 * files and through the search paths. A parsed list comes back as nested Value containers, and the
 * tests check both the content and the type each element turns into. One test writes containers
 * out and reads them again. The failure tests hold one contract: bad or missing input gives an
 * empty container and one log line. Files live in a ScratchDir, but search paths belong to the
 * shared object, so a test that changes them has to put them back.
 */
#include <gtest/gtest.h>

#include "ServicesTestSupport.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

using engine::FileUtils;
using engine::Value;
using engine::ValueMap;
using engine::ValueVector;
using services_test::ScratchDir;

namespace {

// The top dictionary has 11 keys, which the first test counts, so adding a key here means changing
// that number. The search-path test reads the same text from disk and relies on count being 25.
const char* kEveryKind = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>name</key><string>Reel &amp; "Rules" &lt;3&gt;</string>
    <key>empty</key><string/>
    <key>count</key><integer>25</integer>
    <key>negative</key><integer>-7</integer>
    <key>huge</key><integer>123456789012</integer>
    <key>ratio</key><real>0.35</real>
    <key>on</key><true/>
    <key>off</key><false/>
    <key>when</key><date>2024-01-02T03:04:05Z</date>
    <key>blob</key><data>
        aGVs
        bG8=
    </data>
    <key>paylines</key>
    <array>
        <array><integer>1</integer><integer>1</integer><integer>1</integer></array>
        <dict><key>x</key><real>1.5</real></dict>
    </array>
</dict>
</plist>
)";

}  // namespace

TEST(Plist, ReadsEveryElementKind) {
    ValueMap m = FileUtils::getInstance()->getValueMapFromData(kEveryKind, strlen(kEveryKind));
    ASSERT_EQ(m.size(), 11u);
    EXPECT_EQ(m["name"].asString(), "Reel & \"Rules\" <3>");
    EXPECT_EQ(m["empty"].getType(), Value::Type::STRING);
    EXPECT_EQ(m["empty"].asString(), "");
    EXPECT_EQ(m["count"].getType(), Value::Type::INTEGER);
    EXPECT_EQ(m["count"].asInt(), 25);
    EXPECT_EQ(m["negative"].asInt(), -7);
    // 123456789012 does not fit a 32-bit int, so this entry is compared through asDouble, unlike
    // the two integers before it.
    EXPECT_DOUBLE_EQ(m["huge"].asDouble(), 123456789012.0);  // beyond int: kept whole as a double
    EXPECT_EQ(m["ratio"].getType(), Value::Type::DOUBLE);
    EXPECT_DOUBLE_EQ(m["ratio"].asDouble(), 0.35);
    EXPECT_TRUE(m["on"].asBool());
    EXPECT_EQ(m["off"].getType(), Value::Type::BOOLEAN);
    EXPECT_FALSE(m["off"].asBool());
    EXPECT_EQ(m["when"].asString(), "2024-01-02T03:04:05Z");
    // The base64 text is broken over two indented lines, so the reader has to drop the white space
    // inside it before decoding.
    EXPECT_EQ(m["blob"].asString(), "hello");
    const ValueVector& lines = m["paylines"].asValueVector();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].asValueVector().size(), 3u);
    EXPECT_DOUBLE_EQ(lines[1].asValueMap().at("x").asDouble(), 1.5);
}

TEST(Plist, WrittenFilesReadBackTheSame) {
    ScratchDir dir;
    auto* fu = FileUtils::getInstance();
    ValueMap inner{{"list", Value(ValueVector{Value(1), Value(true), Value("two")})}};
    // The values are picked for what a writer can lose: markup characters and an entity that must
    // not be unescaped twice, a tab, strings and a key made of blanks, and containers with nothing
    // in them.
    ValueMap m{
        {"int", Value(-42)},
        {"double", Value(0.1)},
        {"float", Value(0.25f)},
        {"bool", Value(false)},
        {"text", Value("<a href=\"x\">&amp;</a>\ttab")},
        {"blank", Value("  \t ")},
        {" ", Value(" x ")},
        {"nested", Value(inner)},
        {"emptyList", Value(ValueVector{})},
        {"emptyMap", Value(ValueMap{})},
    };
    ASSERT_TRUE(fu->writeValueMapToFile(m, dir.file("out.plist")));
    ValueMap back = fu->getValueMapFromFile(dir.file("out.plist"));
    ASSERT_EQ(back.size(), m.size());
    EXPECT_EQ(back["int"].asInt(), -42);
    EXPECT_DOUBLE_EQ(back["double"].asDouble(), 0.1);  // shortest form that reads back exactly
    EXPECT_FLOAT_EQ(back["float"].asFloat(), 0.25f);
    EXPECT_EQ(back["bool"].getType(), Value::Type::BOOLEAN);
    EXPECT_EQ(back["text"].asString(), "<a href=\"x\">&amp;</a>\ttab");
    EXPECT_EQ(back["blank"].asString(), "  \t ");  // white space alone survives
    EXPECT_EQ(back[" "].asString(), " x ");
    EXPECT_EQ(back["nested"], Value(inner));
    // With no elements to tell them apart, an empty list and an empty map can differ only by the
    // element that was written for them.
    EXPECT_TRUE(back["emptyList"].isVector());
    EXPECT_TRUE(back["emptyMap"].isMap());
    EXPECT_NE(dir.read("out.plist").find("<plist version=\"1.0\">"), std::string::npos);

    // An array at the top, as the bonus-game list is stored.
    ValueVector games{Value(ValueMap{{"id", Value("Theme1")}, {"bonusname", Value("Pick")}}),
                      Value(ValueMap{{"id", Value("Theme2")}})};
    ASSERT_TRUE(fu->writeValueVectorToFile(games, dir.file("games.plist")));
    ValueVector gamesBack = fu->getValueVectorFromFile(dir.file("games.plist"));
    ASSERT_EQ(gamesBack.size(), 2u);
    EXPECT_EQ(gamesBack[0].asValueMap().at("bonusname").asString(), "Pick");
    // The second game has no bonusname; valueForKey turns the absent key into a value that reads
    // as an empty string.
    EXPECT_EQ(valueForKey(gamesBack[1].asValueMap(), "bonusname").asString(), "");
}

TEST(Plist, MalformedInputGivesAnEmptyContainerAndALogLine) {
    std::string deep;
    // Opens 400 nested arrays and closes none, so the parser meets great depth and a missing end
    // in the same input.
    for (int i = 0; i < 400; ++i) deep += "<array>";
    // The third case passes its length of 4 because it begins with a zero byte, at which a plain
    // string literal would end.
    const std::string cases[] = {
        "",
        "not xml at all",
        std::string("\0\xff\xfe<", 4),
        "<plist><dict><key>a</key><integer>1</integer>",              // truncated
        "<plist><dict><key>a</key></dict></plist>",                   // key without value
        "<plist><dict><key>a</key><key>b</key><true/></dict></plist>",  // two keys in a row
        "<plist><dict><integer>1</integer></dict></plist>",            // value without key
        "<plist><dict><key>a</key><widget/></dict></plist>",           // unknown element
        "<plist></plist>",
        "<plist><string>top</string></plist>",                          // top level not a container
        "<plist><array><integer>1</integer></array></plist>",           // an array where a dict is asked
        "<plist>" + deep,
        "<?xml version=\"1.0\"?><plist><dict><key>a</key><string>x</string></dict></plist><junk",
    };
    for (const auto& text : cases) {
        // A new capture for each case keeps the count at one line per input.
        engine::LogCapture logs;
        ValueMap m = FileUtils::getInstance()->getValueMapFromData(text.data(), text.size());
        // Entries read before the fault must not leak out: the truncated case has already seen a =
        // 1, and the last one has a complete plist before its junk.
        EXPECT_TRUE(m.empty()) << text;
        EXPECT_EQ(logs.lines().size(), 1u) << text;
    }
    engine::LogCapture logs;
    const char* dict = "<plist><dict/></plist>";
    EXPECT_TRUE(FileUtils::getInstance()->getValueVectorFromData(dict, strlen(dict)).empty());
    EXPECT_TRUE(logs.contains("not an array"));
    // A null pointer with a length of 10 must give an empty map without the length being believed.
    EXPECT_TRUE(FileUtils::getInstance()->getValueMapFromData(nullptr, 10).empty());
}

TEST(Plist, MissingFileGivesAnEmptyContainerAndALogLine) {
    ScratchDir dir;
    engine::LogCapture logs;
    EXPECT_TRUE(FileUtils::getInstance()->getValueMapFromFile(dir.file("nope.plist")).empty());
    EXPECT_TRUE(FileUtils::getInstance()->getValueVectorFromFile("nope/relative.plist").empty());
    EXPECT_EQ(logs.lines().size(), 2u);
    EXPECT_TRUE(logs.contains("nope.plist"));
}

TEST(Plist, ReadsAFileFoundThroughTheSearchPaths) {
    ScratchDir dir;
    auto* fu = FileUtils::getInstance();
    // The search paths outlive this test, so they are saved here and restored before the result is
    // checked.
    auto saved = fu->getSearchPaths();
    dir.write("res/cfg/final.plist", kEveryKind);
    // Appending "res" directly works because dir.path() ends with a separator. The new path itself
    // has none at its end, so the look-up has to join it to "cfg/final.plist" properly.
    fu->setSearchPaths({dir.path() + "res"});
    ValueMap m = fu->getValueMapFromFile("cfg/final.plist");
    fu->setSearchPaths(saved);
    EXPECT_EQ(m["count"].asInt(), 25);
}
