#pragma once
// Reading a machine's reel-rule files: the transition scene stores each file's full path in the
// preference store under "config_file_0" .. "config_file_2".
#include <string>

#include "engine/Value.h"

constexpr int kReelRuleFileCount = 3;

// The preference key of reel-rule file n ("config_file_%d").
std::string reelRuleFileKey(int n);
// The stored path of reel-rule file n; "" when n is not 0..2 or nothing is stored.
std::string reelRuleFilePath(int n);
// The property list of a reel-rule file; an empty dictionary when it cannot be read.
engine::ValueMap readReelRuleDictionary(const std::string& path);
// The property list of reel-rule file n (stored path, then the file); empty when unreadable.
engine::ValueMap readReelRuleFile(int n);
