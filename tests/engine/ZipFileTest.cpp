/*
 * Writes small archives into a scratch directory and reads them back through ZipFile, from a path
 * and from memory, and through FileUtils. The member list is shared, so the bytes written are also
 * the bytes expected. The other tests start from a good archive and spoil it: a cut file must not
 * open at all, while one changed payload byte must leave the archive open and refuse just that
 * member.
 */
#include <gtest/gtest.h>

#include "ServicesTestSupport.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/ZipFile.h"

using engine::Data;
using engine::FileUtils;
using engine::ZipFile;
using services_test::ScratchDir;
using services_test::writeZip;

namespace {

// Gives 468890 bytes: 20000 lines of 19 fixed characters plus 88890 digits. The call is
// repeatable, so its size can be compared with what was read.
std::string bigText() {
    std::string s;
    for (int i = 0; i < 20000; ++i) s += "line " + std::to_string(i) + " of the sheet\n";
    return s;
}

// The last field of a member is true for stored and false for deflated. The PNG bytes need their
// explicit length of 10, because a string built from the bare literal would stop at the first zero
// byte.
const std::vector<services_test::ZipMember>& members() {
    static const std::vector<services_test::ZipMember> list = {
        {"Location_3/", "", false},
        {"Location_3/ReelSymbols.plist", "<plist><dict/></plist>", false},
        {"Location_3/ReelSymbols.png", std::string("\x89PNG\r\n\x1a\n\0\0", 10), true},
        {"Location_3/big.txt", bigText(), false},
        {"empty.txt", "", true},
    };
    return list;
}

}  // namespace

TEST(ZipFile, ReadsMembersInPlace) {
    ScratchDir dir;
    const std::string path = dir.file("assets_location_32_4.zip");
    ASSERT_TRUE(writeZip(path, members()));

    ZipFile zip(path);
    ASSERT_TRUE(zip.isOpen());
    for (const auto& m : members()) {
        if (m.name.back() == '/') continue;
        Data d = zip.getFileData(m.name);
        // empty.txt passes here as well: a member of no bytes gives data that is not null, which
        // keeps it apart from a missing one.
        ASSERT_FALSE(d.isNull()) << m.name;
        EXPECT_EQ(d.asString(), m.bytes) << m.name;
    }
    EXPECT_TRUE(zip.fileExists("Location_3/ReelSymbols.png"));
    EXPECT_FALSE(zip.fileExists("Location_3/Missing.png"));
    EXPECT_TRUE(zip.getFileData("Location_3/Missing.png").isNull());
    EXPECT_TRUE(zip.getFileData("Location_3/").isNull());  // a directory has no bytes
    EXPECT_TRUE(zip.getFileData("").isNull());
    EXPECT_EQ(zip.listFiles().size(), members().size());

    // Through the file utilities: the zip is opened for one read, nothing is unpacked.
    auto* fu = FileUtils::getInstance();
    EXPECT_EQ(fu->getDataFromZip(path, "Location_3/ReelSymbols.plist").asString(), "<plist><dict/></plist>");
    EXPECT_TRUE(fu->getDataFromZip(path, "nope").isNull());
    EXPECT_TRUE(fu->getDataFromZip(dir.file("assets_location_32_5.zip"), "Location_3/ReelSymbols.plist").isNull());
    // Also shows that asking for the absent 32_5 archive did not create it.
    EXPECT_EQ(dir.list(), std::vector<std::string>{"assets_location_32_4.zip"});

    // The same zip held in memory.
    std::string bytes = dir.read("assets_location_32_4.zip");
    ZipFile inMemory(bytes.data(), bytes.size());
    ASSERT_TRUE(inMemory.isOpen());
    EXPECT_EQ(inMemory.getFileData("Location_3/big.txt").getSize(), bigText().size());
}

TEST(ZipFile, DamagedZipsGiveEmptyData) {
    ScratchDir dir;
    const std::string path = dir.file("good.zip");
    ASSERT_TRUE(writeZip(path, members()));
    const std::string good = dir.read("good.zip");

    // Cut short at several places: the end record or the central directory goes missing.
    for (size_t keep : {size_t(0), size_t(3), good.size() / 2, good.size() - 30, good.size() - 1}) {
        dir.write("cut.zip", good.substr(0, keep));
        ZipFile zip(dir.file("cut.zip"));
        EXPECT_TRUE(zip.getFileData("Location_3/big.txt").isNull()) << keep;
        EXPECT_FALSE(zip.isOpen()) << keep;
    }

    // Not a zip at all, a missing file, a directory.
    dir.write("text.zip", "this is not a zip");
    EXPECT_FALSE(ZipFile(dir.file("text.zip")).isOpen());
    EXPECT_FALSE(ZipFile(dir.file("missing.zip")).isOpen());
    EXPECT_FALSE(ZipFile(dir.path()).isOpen());
    EXPECT_FALSE(ZipFile("").isOpen());
    EXPECT_FALSE(ZipFile(nullptr, 0).isOpen());
}

TEST(ZipFile, MemberWithBadChecksumIsRefused) {
    ScratchDir dir;
    const std::string payload(4096, 'x');
    ASSERT_TRUE(writeZip(dir.file("stored.zip"), {{"a.bin", payload, true}}));
    std::string bytes = dir.read("stored.zip");
    // The stored payload sits right after the 30-byte local header and the name.
    size_t at = bytes.find(payload.substr(0, 64));
    ASSERT_NE(at, std::string::npos);
    // Byte 100 lies well inside the 4096-byte payload, so the headers and the central directory
    // stay intact and the archive still opens.
    bytes[at + 100] = 'y';
    dir.write("stored.zip", bytes);

    engine::LogCapture logs;
    ZipFile zip(dir.file("stored.zip"));
    ASSERT_TRUE(zip.isOpen());
    EXPECT_TRUE(zip.getFileData("a.bin").isNull());
    EXPECT_TRUE(logs.contains("a.bin"));
}
