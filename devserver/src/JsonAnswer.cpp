#include "JsonAnswer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <rapidjson/encodings.h>

namespace devserver {

namespace {

// A byte stream over exactly `text`: reads past its end give '\0', which no UTF-8 sequence
// continues with, so a sequence cut off at the end is malformed.
struct BoundedStream {
    using Ch = char;
    std::string_view text;
    size_t pos = 0;
    Ch Peek() const { return pos < text.size() ? text[pos] : '\0'; }
    Ch Take() { return pos < text.size() ? text[pos++] : (++pos, '\0'); }
    size_t Tell() const { return pos; }
};

struct NullSink {
    using Ch = char;
    void Put(Ch) {}
};

bool isAscii(std::string_view text) {
    unsigned char any = 0;
    for (const char c : text) any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

// Printable ASCII without quotes or backslashes: a JSON string as it stands.
bool isPlain(std::string_view text) {
    bool plain = true;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        plain &= u >= 0x20 && u < 0x80 && u != '"' && u != '\\';
    }
    return plain;
}

// `text` with every byte that starts no well-formed sequence replaced by U+FFFD.
std::string repairedUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    BoundedStream is{text};
    NullSink sink;
    while (is.Tell() < text.size()) {
        const size_t start = is.Tell();
        if (rapidjson::UTF8<>::Validate(is, sink) && is.Tell() <= text.size()) {
            out.append(text.substr(start, is.Tell() - start));
        } else {
            out += "\xEF\xBF\xBD";
            is.pos = start + 1;
        }
    }
    return out;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
    if (isAscii(text)) return true;
    BoundedStream is{text};
    NullSink sink;
    while (is.Tell() < text.size())
        if (!rapidjson::UTF8<>::Validate(is, sink)) return false;
    return is.Tell() == text.size();
}

JsonObject::JsonObject() : _writer(_buffer) { _writer.StartObject(); }

void JsonObject::string(std::string_view text, bool isKey) {
    if (isPlain(text)) {
        // Nothing to escape or check (keys, hex profiles, ids, most values): the writer puts
        // out an empty string, and the text goes between its quotes in one copy.
        _writer.RawValue("\"\"", 2, rapidjson::kStringType);
        _buffer.Pop(1);
        std::memcpy(_buffer.Push(text.size()), text.data(), text.size());
        _buffer.Put('"');
        return;
    }
    std::string repaired;
    if (!isValidUtf8(text)) {
        repaired = repairedUtf8(text);
        text = repaired;
    }
    const auto length = static_cast<rapidjson::SizeType>(text.size());
    if (isKey) _writer.Key(text.data(), length);
    else _writer.String(text.data(), length);
}

JsonObject& JsonObject::add(std::string_view key, std::int64_t value) {
    string(key, true);
    _writer.Int64(value);
    return *this;
}

JsonObject& JsonObject::add(std::string_view key, double value) {
    string(key, true);
    if (!std::isfinite(value)) _writer.Int(0);
    else if (value == std::floor(value) && std::fabs(value) < 9.0e15) _writer.Int64(static_cast<std::int64_t>(value));
    else _writer.Double(value);
    return *this;
}

JsonObject& JsonObject::add(std::string_view key, std::string_view value) {
    string(key, true);
    string(value, false);
    return *this;
}

JsonObject& JsonObject::addNull(std::string_view key) {
    string(key, true);
    _writer.Null();
    return *this;
}

JsonObject& JsonObject::addStringOrNull(std::string_view key, const std::string& value) {
    return value.empty() ? addNull(key) : add(key, std::string_view(value));
}

std::string JsonObject::str() {
    _writer.EndObject();
    return std::string(_buffer.GetString(), _buffer.GetSize());
}

}  // namespace devserver
