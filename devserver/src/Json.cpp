/*
 * Builds a JSON object by appending to one string that starts as an opening brace. Each add writes
 * the comma, key and colon through key(), then its value, and str() returns a copy with the
 * closing brace. Keys and text values share one escaping routine, which relies on the UTF-8 check
 * to decide what may be copied as it stands.
 */
#include "Json.h"

#include <cmath>
#include <cstdio>

namespace devserver {

namespace {

// Length of the UTF-8 sequence starting at `s[i]`, or 0 when it is malformed.
size_t utf8SequenceLength(std::string_view s, size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) return 1;
    size_t n = 0;
    std::uint32_t cp = 0;
    // The lead byte gives the length and the top bits of the code point. For C3 A9, n is 2 and cp
    // starts at 3; the next byte makes it (3 << 6) | 0x29 = 0xE9.
    if ((c & 0xE0) == 0xC0) { n = 2; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { n = 3; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { n = 4; cp = c & 0x07; }
    else return 0;
    // A sequence cut off by the end of the text is refused before the loop can read past it.
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const auto d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF are malformed.
    if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000)) return 0;
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const size_t n = utf8SequenceLength(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t n = utf8SequenceLength(text, i);
        // Just one byte is skipped, so good text after a broken sequence survives: E2 82 41
        // becomes two replacements and then "A".
        if (n == 0) {
            out += "\\ufffd";
            ++i;
            continue;
        }
        // Longer sequences need no escaping and are copied raw, which leaves single bytes for the
        // switch.
        if (n > 1) {
            out.append(text.substr(i, n));
            i += n;
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    // The escape takes six characters and a terminator, which fits the eight
                    // bytes.
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++i;
    }
    out += '"';
}

void JsonObject::key(std::string_view k) {
    // The body holds just the brace before the first member, so a size above 1 means a comma is
    // due.
    if (_body.size() > 1) _body += ',';
    appendJsonString(_body, k);
    _body += ':';
}

JsonObject& JsonObject::add(std::string_view k, std::int64_t value) {
    key(k);
    _body += std::to_string(value);
    return *this;
}

JsonObject& JsonObject::add(std::string_view k, double value) {
    key(k);
    // JSON has no infinity or NaN, and the key is already written, so some value must follow.
    if (!std::isfinite(value)) {
        _body += "0";
        return *this;
    }
    // Whole numbers are written without a fraction; others with enough digits to round-trip.
    if (value == std::floor(value) && std::fabs(value) < 9.0e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", value);
        _body += buf;
    } else {
        // Seventeen significant digits identify a double exactly, at the price of longer text: 0.1
        // is written as 0.10000000000000001.
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", value);
        _body += buf;
    }
    return *this;
}

JsonObject& JsonObject::add(std::string_view k, std::string_view value) {
    key(k);
    appendJsonString(_body, value);
    return *this;
}

JsonObject& JsonObject::addNull(std::string_view k) {
    key(k);
    _body += "null";
    return *this;
}

JsonObject& JsonObject::addStringOrNull(std::string_view k, const std::string& value) {
    return value.empty() ? addNull(k) : add(k, std::string_view(value));
}

// The text goes in unescaped and unchecked, so it must be one complete JSON value.
JsonObject& JsonObject::addRaw(std::string_view k, std::string_view json) {
    key(k);
    _body.append(json);
    return *this;
}

}  // namespace devserver
