/*
 * Scans the line once from left to right with one index and hands every value back as text, so
 * callers convert numbers themselves.
 */
#pragma once
// One line of a text-format bitmap font (.fnt): its tag ("char", "common", ...) and its
// key=value fields, quoted values unquoted.
#include <map>
#include <string>

namespace engine {

inline std::map<std::string, std::string> parseFntLine(const std::string& line, std::string& tag) {
    std::map<std::string, std::string> out;
    size_t i = 0;
    while (i < line.size() && line[i] == ' ') ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    tag = line.substr(start, i - start);
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t keyStart = i;
        while (i < line.size() && line[i] != '=' && line[i] != ' ') ++i;
        std::string key = line.substr(keyStart, i - keyStart);
        // A word without '=' is dropped: in "info bold size=12" the tag is info and only size is
        // stored.
        if (i >= line.size() || line[i] != '=') continue;
        ++i;
        std::string value;
        if (i < line.size() && line[i] == '"') {
            size_t close = line.find('"', i + 1);
            // An unclosed quote takes the rest of the line; i then ends one past the size, which
            // the i < line.size() tests tolerate.
            if (close == std::string::npos) close = line.size();
            value = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            size_t vs = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\r') ++i;
            value = line.substr(vs, i - vs);
        }
        // A repeated key keeps its last value.
        if (!key.empty()) out[key] = value;
    }
    return out;
}

}  // namespace engine
