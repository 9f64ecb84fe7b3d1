/*
 * Resolves resource names to paths, reads and writes whole files, and converts property lists to
 * and from value containers. Relative names go through fullPathForFilename, which tries the search
 * paths and resolution folders under the default root; writing, renaming and removing take the
 * given path without a search. Reads flow from path to bytes to Data, and from there to a parsed
 * Value where a map or array is wanted. The path settings are shared state behind one mutex, which
 * is not recursive, so a method holding it must not call another that locks it.
 */
#include "engine/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/Log.h"
#include "engine/PropertyList.h"
#include "engine/ZipFile.h"

namespace engine {

namespace {

// Succeeds for directories as well as files; callers that need one kind test st_mode themselves.
bool statPath(const std::string& path, struct stat& st) { return !path.empty() && ::stat(path.c_str(), &st) == 0; }

// A variable that is set but empty counts as unset, so the next choice is tried.
std::string defaultWritablePath() {
    if (const char* env = std::getenv("SLOTGAME_WRITABLE_PATH"); env && *env) return env;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/slotgame/";
    return "/tmp/slotgame/";
}

bool readWhole(const std::string& path, std::vector<unsigned char>& out) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // Opening a directory read-only succeeds on POSIX systems, so it has to be turned away here.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    out.clear();
    // The size is just a hint for the allocation. The loop reads until end of file, so a file that
    // grows meanwhile, or reports size 0 as some virtual files do, is still read in full.
    if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
    unsigned char buf[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            // A signal interrupted the call before any data arrived; the read is simply repeated.
            if (errno == EINTR) continue;
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    ::close(fd);
    return true;
}

// Makes temporary names differ between writes in this process, also when several threads write at
// once.
std::atomic<unsigned> g_tempCounter{0};

}  // namespace

FileUtils* FileUtils::getInstance() {
    // Created on first use and never deleted, so it remains usable while static objects are being
    // destroyed at exit.
    static FileUtils* instance = new FileUtils();
    return instance;
}

// Both lists start with one entry because fullPathForFilename nests a loop over each; if either
// were empty, no candidate would be tried. The setters below keep to the same rule.
FileUtils::FileUtils() : _searchPaths{""}, _resolutionOrder{""} {}

// Stored folders end in a slash so that paths can be built by plain concatenation. An empty string
// stays as it is, or it would turn into the root directory.
std::string FileUtils::withSlash(const std::string& dir) {
    if (dir.empty() || dir.back() == '/') return dir;
    return dir + "/";
}

void FileUtils::setDefaultResourceRootPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(_mutex);
    _defaultRoot = withSlash(path);
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(_mutex);
    _searchPaths.clear();
    for (const auto& p : paths) _searchPaths.push_back(withSlash(p));
    if (_searchPaths.empty()) _searchPaths.push_back("");
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::lock_guard<std::mutex> lock(_mutex);
    std::string p = withSlash(path);
    // Compared after the slash is added, so "ui" and "ui/" are the same path. An existing entry
    // keeps its place, even when front is true.
    for (const auto& existing : _searchPaths)
        if (existing == p) return;
    if (front) _searchPaths.insert(_searchPaths.begin(), p);
    else _searchPaths.push_back(p);
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _searchPaths;
}

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& orders) {
    std::lock_guard<std::mutex> lock(_mutex);
    _resolutionOrder.clear();
    for (const auto& o : orders) _resolutionOrder.push_back(withSlash(o));
    if (_resolutionOrder.empty()) _resolutionOrder.push_back("");
}

void FileUtils::addSearchResolutionsOrder(const std::string& order, bool front) {
    std::lock_guard<std::mutex> lock(_mutex);
    std::string o = withSlash(order);
    for (const auto& existing : _resolutionOrder)
        if (existing == o) return;
    if (front) _resolutionOrder.insert(_resolutionOrder.begin(), o);
    else _resolutionOrder.push_back(o);
}

std::vector<std::string> FileUtils::getSearchResolutionsOrder() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _resolutionOrder;
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return "";
    // An absolute name is returned without checking that it exists, so a nonempty result is no
    // proof of a file.
    if (isAbsolutePath(filename)) return filename;
    std::lock_guard<std::mutex> lock(_mutex);
    struct stat st;
    // Search paths outrank resolutions. With root /res/, paths ui/ and base/, and orders hd/ and
    // sd/, a.png is tried as /res/ui/hd/a.png, /res/ui/sd/a.png, /res/base/hd/a.png, then
    // /res/base/sd/a.png; the first that exists wins.
    for (const auto& searchPath : _searchPaths) {
        std::string base = isAbsolutePath(searchPath) ? searchPath : _defaultRoot + searchPath;
        for (const auto& order : _resolutionOrder) {
            std::string candidate = base + order + filename;
            if (statPath(candidate, st)) return candidate;
        }
    }
    return "";
}

void FileUtils::setWritablePath(const std::string& path) {
    std::string p = withSlash(path);
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _writablePath = p;
    }
    // Done after the lock is released, so other threads do not wait on the disk.
    if (!p.empty()) createDirectory(p);
}

std::string FileUtils::getWritablePath() const {
    std::string p;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // The default is worked out on the first request and stored, so later changes to the
        // environment have no effect.
        if (_writablePath.empty()) _writablePath = withSlash(defaultWritablePath());
        p = _writablePath;
    }
    // Checked on each call, which brings the folder back if it was deleted while running.
    if (!isDirectoryExist(p)) createDirectory(p);
    return p;
}

bool FileUtils::isFileExist(const std::string& filename) const {
    if (filename.empty()) return false;
    struct stat st;
    if (isAbsolutePath(filename)) return statPath(filename, st) && S_ISREG(st.st_mode);
    std::string full = fullPathForFilename(filename);
    // The search accepts directories too, so a folder that matches first gives false here, even if
    // a later search path holds a regular file of that name.
    return statPath(full, st) && S_ISREG(st.st_mode);
}

bool FileUtils::isDirectoryExist(const std::string& dirPath) const {
    struct stat st;
    return statPath(dirPath, st) && S_ISDIR(st.st_mode);
}

// Creates missing parents from left to right. For "/a/b/" the prefixes are an empty one, which is
// skipped, then "/a", "/a/b" and finally "/a/b/", which exists by then.
bool FileUtils::createDirectory(const std::string& dirPath) const {
    if (dirPath.empty()) return false;
    if (isDirectoryExist(dirPath)) return true;
    std::string path;
    size_t start = 0;
    while (start <= dirPath.size()) {
        size_t slash = dirPath.find('/', start);
        if (slash == std::string::npos) slash = dirPath.size();
        path = dirPath.substr(0, slash);
        if (!path.empty() && !isDirectoryExist(path)) {
            // EEXIST is accepted because another thread or process may create the folder between
            // the check and mkdir. If the name belongs to a file instead, the final
            // isDirectoryExist still returns false.
            if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
                log("FileUtils: cannot create directory %s: %s", path.c_str(), std::strerror(errno));
                return false;
            }
        }
        start = slash + 1;
    }
    return isDirectoryExist(dirPath);
}

bool FileUtils::removeFile(const std::string& fullPath) const {
    if (fullPath.empty()) return false;
    return ::unlink(fullPath.c_str()) == 0;
}

bool FileUtils::renameFile(const std::string& oldFullPath, const std::string& newFullPath) const {
    if (oldFullPath.empty() || newFullPath.empty()) return false;
    // POSIX rename replaces an existing target file and fails when the two paths are on different
    // file systems.
    return ::rename(oldFullPath.c_str(), newFullPath.c_str()) == 0;
}

long FileUtils::getFileSize(const std::string& filename) const {
    std::string full = fullPathForFilename(filename);
    struct stat st;
    if (!statPath(full, st) || !S_ISREG(st.st_mode)) return -1;
    return static_cast<long>(st.st_size);
}

std::string FileUtils::getStringFromFile(const std::string& filename) const {
    Data d = getDataFromFile(filename);
    return d.asString();
}

// Returns an empty Data both when the name is not found and when reading fails, and logs neither;
// the property list readers log it themselves.
Data FileUtils::getDataFromFile(const std::string& filename) const {
    std::string full = fullPathForFilename(filename);
    if (full.empty()) return Data();
    std::vector<unsigned char> bytes;
    if (!readWhole(full, bytes)) return Data();
    return Data(std::move(bytes));
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& fullPath) const {
    return writeDataToFile(text.data(), text.size(), fullPath);
}

bool FileUtils::writeDataToFile(const Data& data, const std::string& fullPath) const {
    return writeDataToFile(data.getBytes(), data.getSize(), fullPath);
}

// Writes to a temporary file and renames it over the target, so a reader sees the old content or
// the new, not half of it, and a failed write leaves the old file in place. Size 0 is allowed and
// gives an empty file. The parent folder must already exist.
bool FileUtils::writeDataToFile(const void* bytes, size_t size, const std::string& fullPath) const {
    if (fullPath.empty() || fullPath.back() == '/') return false;
    if (size > 0 && !bytes) return false;
    // Placed beside the target because rename works only within one file system. For /d/s.plist,
    // process 42 and counter 0, the name is /d/s.plist.tmp42_0.
    std::string temp = fullPath + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(g_tempCounter++);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        log("FileUtils: cannot write %s: %s", fullPath.c_str(), std::strerror(errno));
        return false;
    }
    const auto* p = static_cast<const unsigned char*>(bytes);
    size_t left = size;
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        // write may take fewer bytes than asked: if 4 of 10 are accepted, the next round starts 4
        // bytes further with 6 left.
        p += n;
        left -= static_cast<size_t>(n);
    }
    // Some file systems report a delayed write error only at close, so a failure here also
    // prevents the rename.
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(temp.c_str(), fullPath.c_str()) != 0) ok = false;
    if (!ok) {
        log("FileUtils: cannot write %s: %s", fullPath.c_str(), std::strerror(errno));
        ::unlink(temp.c_str());
    }
    return ok;
}

Data FileUtils::getDataFromZip(const std::string& zipFilePath, const std::string& memberName) const {
    std::string full = fullPathForFilename(zipFilePath);
    if (full.empty()) return Data();
    // The archive object is built anew on each call; nothing is kept between calls.
    ZipFile zip(full);
    return zip.getFileData(memberName);
}

namespace {

// A parse failure is logged here and root is returned all the same. Callers log a wrong kind only
// if root is not null, so a failure that leaves it null is reported once.
Value parseDocument(const char* data, size_t size, const std::string& source) {
    Value root;
    std::string error;
    if (!plist::parse(data, size, root, error))
        log("FileUtils: property list %s is malformed (%s)", source.c_str(), error.c_str());
    return root;
}

}  // namespace

ValueMap FileUtils::getValueMapFromFile(const std::string& filename) const {
    Data d = getDataFromFile(filename);
    if (d.isNull()) {
        log("FileUtils: property list %s not found", filename.c_str());
        return ValueMap();
    }
    Value root = parseDocument(reinterpret_cast<const char*>(d.getBytes()), d.getSize(), filename);
    // root is local to this call, so its map can be moved out instead of copied.
    if (root.isMap()) return std::move(root.asValueMap());
    if (!root.isNull()) log("FileUtils: property list %s holds an array, not a dict", filename.c_str());
    return ValueMap();
}

ValueMap FileUtils::getValueMapFromData(const char* data, size_t size) const {
    Value root = parseDocument(data, size, "(data)");
    if (root.isMap()) return std::move(root.asValueMap());
    if (!root.isNull()) log("FileUtils: property list (data) holds an array, not a dict");
    return ValueMap();
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& filename) const {
    Data d = getDataFromFile(filename);
    if (d.isNull()) {
        log("FileUtils: property list %s not found", filename.c_str());
        return ValueVector();
    }
    Value root = parseDocument(reinterpret_cast<const char*>(d.getBytes()), d.getSize(), filename);
    if (root.isVector()) return std::move(root.asValueVector());
    if (!root.isNull()) log("FileUtils: property list %s holds a dict, not an array", filename.c_str());
    return ValueVector();
}

ValueVector FileUtils::getValueVectorFromData(const char* data, size_t size) const {
    Value root = parseDocument(data, size, "(data)");
    if (root.isVector()) return std::move(root.asValueVector());
    if (!root.isNull()) log("FileUtils: property list (data) holds a dict, not an array");
    return ValueVector();
}

// Goes through writeDataToFile, so an existing list is replaced as a whole or left as it was.
bool FileUtils::writeValueMapToFile(const ValueMap& dict, const std::string& fullPath) const {
    return writeStringToFile(plist::write(Value(dict)), fullPath);
}

bool FileUtils::writeValueVectorToFile(const ValueVector& array, const std::string& fullPath) const {
    return writeStringToFile(plist::write(Value(array)), fullPath);
}

}  // namespace engine
