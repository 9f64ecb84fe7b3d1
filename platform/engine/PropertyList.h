#pragma once
// Property lists (XML) to and from values; FileUtils builds its property-list calls on these.
// dict -> ValueMap, array -> ValueVector, string and date -> string, integer -> int (double when
// outside the int range), real -> double, true/false -> bool, data -> string of the decoded bytes.
#include <cstddef>
#include <string>

#include "engine/Value.h"

namespace engine::plist {

// Parses a whole document. On success `root` holds the top-level dict or array and the result is
// true; otherwise `error` says what was wrong and `root` is null. Never throws, never crashes on
// malformed input (nesting deeper than kMaxDepth is refused).
bool parse(const char* data, size_t size, Value& root, std::string& error);

constexpr int kMaxDepth = 200;

// The XML text of a document whose top level is `root` (a map or a vector).
std::string write(const Value& root);

}  // namespace engine::plist
