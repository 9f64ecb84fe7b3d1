#pragma once
// Helpers for the engine-service tests: a scratch directory used as the writable path, zips
// built on the spot, and a main-queue pump.
#include <gtest/gtest.h>
#include <zip.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/MainQueue.h"

namespace services_test {

// A fresh directory, removed with everything in it at the end of the scope; it is also the
// writable path while it lives.
class ScratchDir {
public:
    ScratchDir() {
        std::string templ = (std::filesystem::temp_directory_path() / "services_test_XXXXXX").string();
        char* made = ::mkdtemp(templ.data());
        EXPECT_NE(made, nullptr);
        _path = std::string(made ? made : "/tmp") + "/";
        _previousWritable = engine::FileUtils::getInstance()->getWritablePath();
        engine::FileUtils::getInstance()->setWritablePath(_path);
    }
    ~ScratchDir() {
        engine::FileUtils::getInstance()->setWritablePath(_previousWritable);
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    const std::string& path() const { return _path; }
    std::string file(const std::string& name) const { return _path + name; }

    void write(const std::string& name, const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(file(name)).parent_path());
        std::ofstream(file(name), std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Names of the files directly in the directory.
    std::vector<std::string> list() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(_path)) names.push_back(e.path().filename().string());
        return names;
    }

private:
    std::string _path;
    std::string _previousWritable;
};

struct ZipMember {
    std::string name;
    std::string bytes;
    bool stored = false;  // true: no compression
};

// Writes a zip with the given members (libzip); false when libzip refuses.
inline bool writeZip(const std::string& path, const std::vector<ZipMember>& members) {
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) return false;
    for (const auto& m : members) {
        if (!m.name.empty() && m.name.back() == '/') {
            zip_dir_add(z, m.name.c_str(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        zip_source_t* src = zip_source_buffer(z, m.bytes.data(), m.bytes.size(), 0);
        zip_int64_t idx = zip_file_add(z, m.name.c_str(), src, ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            zip_source_free(src);
            zip_discard(z);
            return false;
        }
        zip_set_file_compression(z, static_cast<zip_uint64_t>(idx), m.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    return zip_close(z) == 0;
}

// Drains the main queue until the condition holds or the time is up; true when it held.
inline bool pumpUntil(const std::function<bool()>& done, double seconds = 10.0) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        engine::MainQueue::getInstance().drain();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    engine::MainQueue::getInstance().drain();
    return done();
}

}  // namespace services_test
