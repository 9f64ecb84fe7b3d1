#include <gtest/gtest.h>

#include "ServicesTestSupport.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"

using engine::UserDefault;
using services_test::ScratchDir;

namespace {

// A preference store on a scratch writable path, dropped again at the end.
class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override { UserDefault::destroyInstance(); }
    void TearDown() override { UserDefault::destroyInstance(); }
    ScratchDir dir;
};

}  // namespace

TEST_F(UserDefaultTest, TypedValuesWithDefaultsSurviveARestart) {
    auto* ud = UserDefault::getInstance();
    EXPECT_EQ(UserDefault::getFilePath(), dir.file("UserDefault.xml"));
    // Keys never written give the defaults.
    EXPECT_FALSE(ud->getBoolForKey("first_play"));
    EXPECT_TRUE(ud->getBoolForKey("first_play", true));
    EXPECT_EQ(ud->getIntegerForKey("Tutor"), 0);
    EXPECT_EQ(ud->getIntegerForKey("TIER", 1), 1);
    EXPECT_FLOAT_EQ(ud->getFloatForKey("vol", 0.5f), 0.5f);
    EXPECT_DOUBLE_EQ(ud->getDoubleForKey("LAST_FREE_SPIN_TIME"), 0.0);
    EXPECT_EQ(ud->getStringForKey("facebookId"), "");
    EXPECT_EQ(ud->getStringForKey("facebookId", "none"), "none");

    ud->setBoolForKey("first_play", true);
    ud->setIntegerForKey("Tutor", 4);
    ud->setFloatForKey("vol", 0.3f);
    ud->setDoubleForKey("LAST_FREE_SPIN_TIME", 1700000123.5);
    ud->setStringForKey("facebookId", "guest <123> & co");
    ud->setStringForKey("empty", "");
    EXPECT_TRUE(ud->flush());

    UserDefault::destroyInstance();  // as if the app started again
    ud = UserDefault::getInstance();
    EXPECT_TRUE(ud->getBoolForKey("first_play"));
    EXPECT_EQ(ud->getIntegerForKey("Tutor"), 4);
    EXPECT_FLOAT_EQ(ud->getFloatForKey("vol"), 0.3f);
    EXPECT_DOUBLE_EQ(ud->getDoubleForKey("LAST_FREE_SPIN_TIME"), 1700000123.5);
    EXPECT_EQ(ud->getStringForKey("facebookId"), "guest <123> & co");
    EXPECT_EQ(ud->getStringForKey("empty", "default"), "");  // written empty is not missing

    // Kinds convert leniently on read.
    EXPECT_DOUBLE_EQ(ud->getDoubleForKey("Tutor"), 4.0);
    EXPECT_EQ(ud->getStringForKey("Tutor"), "4");
    ud->setStringForKey("count", "12");
    EXPECT_EQ(ud->getIntegerForKey("count"), 12);

    ud->deleteValueForKey("Tutor");
    EXPECT_EQ(ud->getIntegerForKey("Tutor", -1), -1);
}

TEST_F(UserDefaultTest, EverySetIsOnDiskWithoutAFlushAndNoTempFileIsLeft) {
    auto* ud = UserDefault::getInstance();
    ud->setIntegerForKey("purchase", 38);
    // A crash now (the instance never flushed or destroyed) keeps the value: read the file itself.
    engine::ValueMap onDisk = engine::FileUtils::getInstance()->getValueMapFromFile(dir.file("UserDefault.xml"));
    EXPECT_EQ(onDisk["purchase"].asInt(), 38);
    EXPECT_EQ(dir.list(), std::vector<std::string>{"UserDefault.xml"});
}

TEST_F(UserDefaultTest, UnreadableFileStartsEmptyWithALogLine) {
    dir.write("UserDefault.xml", "<plist><dict><key>half");
    engine::LogCapture logs;
    auto* ud = UserDefault::getInstance();
    EXPECT_TRUE(logs.contains("UserDefault"));
    EXPECT_EQ(ud->getIntegerForKey("half", 7), 7);
    ud->setIntegerForKey("fresh", 1);
    UserDefault::destroyInstance();
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("fresh"), 1);
}

TEST_F(UserDefaultTest, FailedWriteKeepsValuesAndWritesThemLater) {
    // A directory where the file should be: every write fails (whatever the process's rights).
    dir.write("UserDefault.xml/blocker", "x");
    engine::LogCapture logs;
    auto* ud = UserDefault::getInstance();
    ud->setIntegerForKey("k", 5);
    EXPECT_EQ(ud->getIntegerForKey("k"), 5);
    EXPECT_FALSE(ud->flush());
    EXPECT_TRUE(logs.contains("cannot write"));

    std::filesystem::remove_all(dir.file("UserDefault.xml"));
    EXPECT_TRUE(ud->flush());  // the unwritten change goes out once it can
    UserDefault::destroyInstance();
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("k"), 5);
}
