/*
 * Opens a zip through libzip, from a path or from a private copy of bytes, and leaves _zip null
 * when that fails. The other methods test _zip first, so callers may use them after a failed open.
 * getFileData() locates the member, checks its stated size, reads it to the end and hands the
 * bytes over only when reading, closing and length all agree.
 */
#include "engine/ZipFile.h"

#include <zip.h>

#include "engine/Log.h"

namespace engine {

ZipFile::ZipFile(const std::string& zipPath) {
    if (zipPath.empty()) return;
    int err = 0;
    _zip = zip_open(zipPath.c_str(), ZIP_RDONLY, &err);
}

ZipFile::ZipFile(const void* bytes, size_t size) {
    if (!bytes || size == 0) return;
    const auto* p = static_cast<const unsigned char*>(bytes);
    _buffer.assign(p, p + size);
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the bytes, so _buffer must stay unchanged while _zip is open.
    // The destructor body closes the archive before the member is destroyed.
    zip_source_t* source = zip_source_buffer_create(_buffer.data(), _buffer.size(), 0, &error);
    if (source) {
        _zip = zip_open_from_source(source, ZIP_RDONLY, &error);
        // A successful open takes over the source; after a failed one it still belongs to this
        // code.
        if (!_zip) zip_source_free(source);
    }
    zip_error_fini(&error);
}

ZipFile::~ZipFile() {
    if (_zip) zip_discard(_zip);
}

bool ZipFile::fileExists(const std::string& memberName) const {
    if (!_zip || memberName.empty()) return false;
    return zip_name_locate(_zip, memberName.c_str(), 0) >= 0;
}

std::vector<std::string> ZipFile::listFiles() const {
    std::vector<std::string> names;
    if (!_zip) return names;
    zip_int64_t count = zip_get_num_entries(_zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(_zip, static_cast<zip_uint64_t>(i), 0);
        // The name belongs to the archive, so it is copied. Directory entries are listed too.
        if (name) names.emplace_back(name);
    }
    return names;
}

Data ZipFile::getFileData(const std::string& memberName) const {
    if (!_zip || memberName.empty() || memberName.back() == '/') return Data();
    zip_int64_t index = zip_name_locate(_zip, memberName.c_str(), 0);
    if (index < 0) return Data();

    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(_zip, static_cast<zip_uint64_t>(index), 0, &st) != 0) return Data();
    // libzip marks which fields of st it filled in, so the size counts only when this bit is set.
    bool sizeKnown = (st.valid & ZIP_STAT_SIZE) != 0;
    if (sizeKnown && st.size > kMaxMemberSize) {
        log("ZipFile: member %s is too large (%llu bytes)", memberName.c_str(),
            static_cast<unsigned long long>(st.size));
        return Data();
    }

    zip_file_t* file = zip_fopen_index(_zip, static_cast<zip_uint64_t>(index), 0);
    if (!file) return Data();

    // Read in chunks instead of trusting the size in the header for one allocation.
    std::vector<unsigned char> bytes;
    unsigned char chunk[64 * 1024];
    bool ok = true;
    for (;;) {
        zip_int64_t n = zip_fread(file, chunk, sizeof chunk);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        // The limit is applied again to the bytes really read, before they are appended: exactly
        // 512 MiB passes, one byte more fails.
        if (bytes.size() + static_cast<size_t>(n) > kMaxMemberSize) {
            ok = false;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    if (zip_fclose(file) != 0) ok = false;
    if (ok && sizeKnown && bytes.size() != st.size) ok = false;
    if (!ok) {
        log("ZipFile: member %s could not be read whole", memberName.c_str());
        return Data();
    }
    return Data(std::move(bytes));
}

}  // namespace engine
