// Writes a few small zips (stored, deflated, with folders, empty) as seeds for fuzz_zip.
#include <zip.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {
struct Member {
    const char* name;
    std::string bytes;
    bool stored;
};

bool write(const std::string& path, const std::vector<Member>& members) {
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) return false;
    for (const auto& m : members) {
        std::string name = m.name;
        // A trailing slash makes the member a folder entry; its bytes and stored flag are then
        // ignored.
        if (!name.empty() && name.back() == '/') {
            zip_dir_add(z, m.name, ZIP_FL_ENC_UTF_8);
            continue;
        }
        // The last argument 0 leaves the buffer with the caller. libzip reads it as late as
        // zip_close, so the members must outlive that call.
        zip_source_t* src = zip_source_buffer(z, m.bytes.data(), m.bytes.size(), 0);
        zip_int64_t idx = zip_file_add(z, m.name, src, ZIP_FL_ENC_UTF_8);
        // A successful add hands the source to the archive. After a failed one it is still ours to
        // free, and zip_discard then drops the archive without writing it.
        if (idx < 0) {
            zip_source_free(src);
            zip_discard(z);
            return false;
        }
        zip_set_file_compression(z, static_cast<zip_uint64_t>(idx), m.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    // The file is written here, so write errors show up in this result and not in the adds.
    return zip_close(z) == 0;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::string dir = argv[1];
    std::filesystem::create_directories(dir);
    std::string sheet = "<plist><dict><key>frames</key><dict/></dict></plist>";
    std::string text(300, 'a');
    bool ok = write(dir + "/stored.zip", {{"Location_1/", "", true}, {"Location_1/ReelSymbols.plist", sheet, true}}) &&
              write(dir + "/deflated.zip", {{"a.txt", text, false}, {"b/c.txt", "c", false}}) &&
              write(dir + "/empty_member.zip", {{"empty", "", true}});
    return ok ? 0 : 1;
}
