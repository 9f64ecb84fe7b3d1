#include <gtest/gtest.h>

#include "ServicesTestSupport.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

using engine::Data;
using engine::FileUtils;
using services_test::ScratchDir;

namespace {

// Restores the search order after a test changes it.
class SearchOrderScope {
public:
    SearchOrderScope()
        : _paths(FileUtils::getInstance()->getSearchPaths()),
          _orders(FileUtils::getInstance()->getSearchResolutionsOrder()),
          _root(FileUtils::getInstance()->getDefaultResourceRootPath()) {}
    ~SearchOrderScope() {
        FileUtils::getInstance()->setSearchPaths(_paths);
        FileUtils::getInstance()->setSearchResolutionsOrder(_orders);
        FileUtils::getInstance()->setDefaultResourceRootPath(_root);
    }

private:
    std::vector<std::string> _paths, _orders;
    std::string _root;
};

}  // namespace

TEST(FileUtils, ResolvesBySearchPathThenResolutionOrder) {
    ScratchDir dir;
    SearchOrderScope restore;
    auto* fu = FileUtils::getInstance();
    dir.write("a/only_a.txt", "A");
    dir.write("b/both.txt", "B");
    dir.write("a/both.txt", "A");
    dir.write("b/fonts/Gold_1.fnt", "font");
    dir.write("a/fonts/both.txt", "A-fonts");

    fu->setDefaultResourceRootPath(dir.path());
    fu->setSearchPaths({"a", dir.path() + "b"});  // one relative to the root, one absolute
    fu->setSearchResolutionsOrder({""});
    fu->addSearchResolutionsOrder("fonts");  // as the launch does

    struct Case { const char* name; std::string expected; };
    const Case cases[] = {
        {"only_a.txt", dir.file("a/only_a.txt")},
        {"both.txt", dir.file("a/both.txt")},         // first search path wins
        {"Gold_1.fnt", dir.file("b/fonts/Gold_1.fnt")},  // found through the "fonts" order
        {"missing.txt", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(fu->fullPathForFilename(c.name), c.expected) << c.name;

    // Inside one search path the resolution order decides: "fonts" first now.
    fu->setSearchResolutionsOrder({"fonts", ""});
    EXPECT_EQ(fu->fullPathForFilename("both.txt"), dir.file("a/fonts/both.txt"));

    // An absolute name stands as it is; existence is a separate question.
    EXPECT_EQ(fu->fullPathForFilename("/no/such/file"), "/no/such/file");
    EXPECT_FALSE(fu->isFileExist("/no/such/file"));
    EXPECT_TRUE(fu->isFileExist("Gold_1.fnt"));
    EXPECT_FALSE(fu->isFileExist(dir.path() + "a"));  // a directory is not a file
    EXPECT_TRUE(fu->isDirectoryExist(dir.path() + "a"));

    // Adding a search path that is already there changes nothing; front puts a new one first.
    fu->setSearchResolutionsOrder({""});
    fu->addSearchPath(dir.path() + "b", true);
    EXPECT_EQ(fu->getSearchPaths().size(), 2u);
    EXPECT_EQ(fu->fullPathForFilename("both.txt"), dir.file("a/both.txt"));
    dir.write("c/both.txt", "C");
    fu->addSearchPath(dir.path() + "c", true);
    EXPECT_EQ(fu->getSearchPaths().front(), dir.path() + "c/");
    EXPECT_EQ(fu->fullPathForFilename("both.txt"), dir.file("c/both.txt"));
}

TEST(FileUtils, WritablePathEndsWithSeparatorAndIsCreated) {
    ScratchDir dir;
    auto* fu = FileUtils::getInstance();
    std::string nested = dir.path() + "deep/er/store";
    fu->setWritablePath(nested);
    EXPECT_EQ(fu->getWritablePath(), nested + "/");
    EXPECT_TRUE(fu->isDirectoryExist(nested));
    fu->setWritablePath(dir.path());
    EXPECT_EQ(fu->getWritablePath(), dir.path());
}

TEST(FileUtils, ReadsAndWritesWholeFilesTruncatingAtomically) {
    ScratchDir dir;
    auto* fu = FileUtils::getInstance();
    const std::string path = dir.file("data.bin");

    const std::string binary("a\0b\xff\n", 5);
    ASSERT_TRUE(fu->writeStringToFile(binary, path));
    EXPECT_EQ(fu->getStringFromFile(path), binary);
    Data d = fu->getDataFromFile(path);
    ASSERT_FALSE(d.isNull());
    EXPECT_EQ(d.getSize(), 5u);
    EXPECT_EQ(fu->getFileSize(path), 5);

    // A shorter write replaces the file whole, and leaves no temporary file behind.
    ASSERT_TRUE(fu->writeDataToFile(Data(reinterpret_cast<const unsigned char*>("xy"), 2), path));
    EXPECT_EQ(dir.read("data.bin"), "xy");
    EXPECT_EQ(dir.list(), std::vector<std::string>{"data.bin"});

    // An empty file is read as empty, not as missing.
    ASSERT_TRUE(fu->writeStringToFile("", path));
    Data empty = fu->getDataFromFile(path);
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(empty.isEmpty());

    EXPECT_TRUE(fu->removeFile(path));
    EXPECT_FALSE(fu->isFileExist(path));
    EXPECT_FALSE(fu->removeFile(path));
    EXPECT_TRUE(fu->getDataFromFile(path).isNull());
    EXPECT_EQ(fu->getStringFromFile(path), "");
    EXPECT_EQ(fu->getFileSize(path), -1);
}

TEST(FileUtils, FailedWritesReportFalseAndKeepTheOldFile) {
    ScratchDir dir;
    auto* fu = FileUtils::getInstance();
    engine::LogCapture logs;
    EXPECT_FALSE(fu->writeStringToFile("x", dir.path() + "no_such_dir/file.txt"));
    EXPECT_TRUE(logs.contains("cannot write"));
    EXPECT_FALSE(fu->writeStringToFile("x", ""));
    EXPECT_FALSE(fu->writeStringToFile("x", dir.path()));  // a directory name

    // A path whose target is a directory: the write fails and the directory stays.
    dir.write("keep/inner.txt", "inner");
    EXPECT_FALSE(fu->writeStringToFile("x", dir.path() + "keep"));
    EXPECT_EQ(dir.read("keep/inner.txt"), "inner");
}

TEST(FileUtils, RenamesAndCreatesDirectories) {
    ScratchDir dir;
    auto* fu = FileUtils::getInstance();
    ASSERT_TRUE(fu->createDirectory(dir.path() + "x/y/z"));
    EXPECT_TRUE(fu->isDirectoryExist(dir.path() + "x/y/z"));
    dir.write("download.tmp", "zip bytes");
    ASSERT_TRUE(fu->renameFile(dir.file("download.tmp"), dir.file("x/final.zip")));
    EXPECT_EQ(dir.read("x/final.zip"), "zip bytes");
    EXPECT_FALSE(fu->isFileExist(dir.file("download.tmp")));
    EXPECT_FALSE(fu->renameFile(dir.file("missing"), dir.file("other")));
}
