#pragma once
// A small writer for the flat JSON objects the game server answers with.
#include <cstdint>
#include <string>
#include <string_view>

namespace devserver {

// Appends `text` to `out` as a JSON string literal (quotes included). Bytes that are not
// valid UTF-8 are replaced by U+FFFD so that the answer always stays valid JSON.
void appendJsonString(std::string& out, std::string_view text);

// True when `text` is well-formed UTF-8.
bool isValidUtf8(std::string_view text);

class JsonObject {
public:
    JsonObject& add(std::string_view key, std::int64_t value);
    JsonObject& add(std::string_view key, int value) { return add(key, static_cast<std::int64_t>(value)); }
    JsonObject& add(std::string_view key, double value);
    JsonObject& add(std::string_view key, std::string_view value);
    JsonObject& add(std::string_view key, const char* value) { return add(key, std::string_view(value)); }
    JsonObject& add(std::string_view key, const std::string& value) { return add(key, std::string_view(value)); }
    JsonObject& addNull(std::string_view key);
    // Adds a string member, or null when `value` is empty.
    JsonObject& addStringOrNull(std::string_view key, const std::string& value);
    // Adds already-formatted JSON (an array or object written elsewhere).
    JsonObject& addRaw(std::string_view key, std::string_view json);

    std::string str() const { return _body + "}"; }

private:
    void key(std::string_view k);
    std::string _body = "{";
};

}  // namespace devserver
