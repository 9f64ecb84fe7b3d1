/*
 * Walks the bytes once, taking the sequence length from the lead byte and six payload bits from
 * each continuation byte.
 */
#pragma once
// UTF-8 text as code points; a malformed sequence gives U+FFFD for its first byte.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

inline std::vector<uint32_t> decodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    // No byte yields more than one code point, so this capacity suffices.
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        int extra;
        if (c < 0x80) { cp = c; extra = 0; }
        else if ((c >> 5) == 6) { cp = c & 0x1F; extra = 1; }
        else if ((c >> 4) == 14) { cp = c & 0x0F; extra = 2; }
        else if ((c >> 3) == 30) { cp = c & 0x07; extra = 3; }
        else { out.push_back(0xFFFD); ++i; continue; }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) >> 6) != 2) { ok = false; break; }
            // The bytes C3 A9 start with 3, then give (3 << 6) | 0x29 = 0xE9.
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        // Only one byte is skipped, so decoding resumes at the next: a cut-off E2 82 gives two
        // U+FFFD.
        if (!ok) { out.push_back(0xFFFD); ++i; continue; }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

}  // namespace engine
