#pragma once
// File access of the engine: where resources are looked up, the per-app writable directory,
// reading and writing files whole, members of zip files, and property lists (XML) read into
// and written from the value containers.
//
// Resource look-up: a relative name is tried as  searchPath + resolutionOrder + name  for every
// search path (in order) and, inside it, every entry of the resolution order (in order); the first
// file that exists wins. Relative search paths are taken from the default resource root. An
// absolute name is used as it stands.
//
// Writes go to a temporary file beside the target that is renamed over it once complete, so a
// crash never leaves a half-written file; the result is the same as a truncating write.
#include <mutex>
#include <string>
#include <vector>

#include "engine/Data.h"
#include "engine/Value.h"

namespace engine {

class FileUtils {
public:
    static FileUtils* getInstance();

    // --- where resources are found ---
    // Directory that relative search paths start from ("" = the current directory).
    void setDefaultResourceRootPath(const std::string& path);
    const std::string& getDefaultResourceRootPath() const { return _defaultRoot; }

    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    std::vector<std::string> getSearchPaths() const;

    // Sub-folders tried inside every search path, in order ("" = the search path itself,
    // which is the default). The launch appends "fonts".
    void setSearchResolutionsOrder(const std::vector<std::string>& orders);
    void addSearchResolutionsOrder(const std::string& order, bool front = false);
    std::vector<std::string> getSearchResolutionsOrder() const;

    // Full path of a resource: the name itself when absolute, else the first match of the
    // search order above, else the empty text.
    std::string fullPathForFilename(const std::string& filename) const;

    // --- the writable directory (always ends with '/'; created when set or first asked for) ---
    void setWritablePath(const std::string& path);
    std::string getWritablePath() const;

    // --- queries and file operations (full or current-directory-relative paths, except
    //     isFileExist, which also looks relative names up in the search order) ---
    bool isFileExist(const std::string& filename) const;
    bool isDirectoryExist(const std::string& dirPath) const;
    bool isAbsolutePath(const std::string& path) const { return !path.empty() && path[0] == '/'; }
    bool createDirectory(const std::string& dirPath) const;  // with its parents
    bool removeFile(const std::string& fullPath) const;
    bool renameFile(const std::string& oldFullPath, const std::string& newFullPath) const;
    long getFileSize(const std::string& filename) const;  // -1 when missing

    // --- whole-file reads (names resolved like fullPathForFilename) ---
    std::string getStringFromFile(const std::string& filename) const;  // "" when missing
    Data getDataFromFile(const std::string& filename) const;           // null Data when missing

    // --- whole-file writes (truncating; atomic as described above) ---
    bool writeStringToFile(const std::string& text, const std::string& fullPath) const;
    bool writeDataToFile(const Data& data, const std::string& fullPath) const;
    bool writeDataToFile(const void* bytes, size_t size, const std::string& fullPath) const;

    // --- zip members, read in place (the zip is opened for this one read) ---
    // Null Data when the zip or the member is missing or the member cannot be read whole.
    Data getDataFromZip(const std::string& zipFilePath, const std::string& memberName) const;

    // --- property lists ---
    // A missing or malformed file, or one whose root is not of the kind asked for, gives an
    // empty container and one log line.
    ValueMap getValueMapFromFile(const std::string& filename) const;
    ValueMap getValueMapFromData(const char* data, size_t size) const;
    ValueVector getValueVectorFromFile(const std::string& filename) const;
    ValueVector getValueVectorFromData(const char* data, size_t size) const;
    bool writeValueMapToFile(const ValueMap& dict, const std::string& fullPath) const;
    bool writeValueVectorToFile(const ValueVector& array, const std::string& fullPath) const;
    bool writeToFile(const ValueMap& dict, const std::string& fullPath) const { return writeValueMapToFile(dict, fullPath); }

private:
    FileUtils();
    static std::string withSlash(const std::string& dir);

    mutable std::mutex _mutex;
    std::string _defaultRoot;
    std::vector<std::string> _searchPaths;
    std::vector<std::string> _resolutionOrder;
    mutable std::string _writablePath;
};

}  // namespace engine
