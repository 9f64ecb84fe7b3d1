#pragma once
// One zip file opened for reading its members in place (nothing is unpacked to disk).
// A zip that is missing, truncated or not a zip at all opens as "not open" and every read
// gives null Data; so does a member that is missing, encrypted, a directory, or whose bytes
// fail their checksum.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/Data.h"

typedef struct zip zip_t;

namespace engine {

class ZipFile {
public:
    explicit ZipFile(const std::string& zipPath);
    // A zip held in memory (the bytes are copied).
    ZipFile(const void* bytes, size_t size);
    ~ZipFile();
    ZipFile(const ZipFile&) = delete;
    ZipFile& operator=(const ZipFile&) = delete;

    bool isOpen() const { return _zip != nullptr; }
    bool fileExists(const std::string& memberName) const;
    Data getFileData(const std::string& memberName) const;
    std::vector<std::string> listFiles() const;

    // A member larger than this is refused rather than read into memory.
    static constexpr size_t kMaxMemberSize = size_t(512) << 20;

private:
    zip_t* _zip = nullptr;
    std::vector<unsigned char> _buffer;  // backing store of an in-memory zip
};

}  // namespace engine
