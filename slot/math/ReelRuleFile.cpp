/*
 * Turns a file number into a preference key, the key into a stored path and the path into a
 * dictionary, with an empty result at each step that has nothing to read.
 */
#include "slot/math/ReelRuleFile.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"

std::string reelRuleFileKey(int n) { return "config_file_" + std::to_string(n); }

std::string reelRuleFilePath(int n) {
    if (n < 0 || n >= kReelRuleFileCount) return "";
    return engine::UserDefault::getInstance()->getStringForKey(reelRuleFileKey(n));
}

engine::ValueMap readReelRuleDictionary(const std::string& path) {
    if (path.empty()) return {};
    return engine::FileUtils::getInstance()->getValueMapFromFile(path);
}

engine::ValueMap readReelRuleFile(int n) {
    const std::string path = reelRuleFilePath(n);
    // Only a report: the empty path still yields an empty dictionary.
    if (path.empty()) engine::log("reel rules: no file stored for %s", reelRuleFileKey(n).c_str());
    return readReelRuleDictionary(path);
}
