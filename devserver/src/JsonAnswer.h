#pragma once
// The JSON objects the server answers with, written by RapidJSON's writer.
#include <cstdint>
#include <string>
#include <string_view>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace devserver {

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(std::string_view text);

// One flat answer object: members in the order added, then str().
//   std::string text = JsonObject().add("flag", 1).add("name", name).str();
class JsonObject {
public:
    JsonObject();

    JsonObject& add(std::string_view key, std::int64_t value);
    JsonObject& add(std::string_view key, int value) { return add(key, static_cast<std::int64_t>(value)); }
    // Whole numbers are written as integers (clients read them as such), others with the
    // shortest digits that read back to the same double; infinities and NaN as 0.
    JsonObject& add(std::string_view key, double value);
    // Text that is not well-formed UTF-8 has each bad byte replaced by U+FFFD.
    JsonObject& add(std::string_view key, std::string_view value);
    JsonObject& add(std::string_view key, const char* value) { return add(key, std::string_view(value)); }
    JsonObject& add(std::string_view key, const std::string& value) { return add(key, std::string_view(value)); }
    JsonObject& addNull(std::string_view key);
    // Adds a string member, or null when `value` is empty.
    JsonObject& addStringOrNull(std::string_view key, const std::string& value);

    // Closes the object and gives its text; the object is done afterwards.
    std::string str();

private:
    void string(std::string_view text, bool isKey);

    rapidjson::StringBuffer _buffer;
    rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator,
                      rapidjson::kWriteValidateEncodingFlag>
        _writer;
};

}  // namespace devserver
