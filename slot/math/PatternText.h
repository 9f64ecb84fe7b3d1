#pragma once
// The "-"-joined texts of the reel-rule files: symbol rows ("L1-H2-W1-L3-F1") and payline
// patterns ("1-2-3-2-1").
#include <climits>
#include <string_view>

// Calls fn with every piece of the text split at each "-", from the start to the end: two
// names joined by one "-" give two pieces, a trailing "-" a last, empty piece.
template <typename Fn>
void forEachPatternPiece(std::string_view text, Fn&& fn) {
    size_t start = 0;
    for (;;) {
        size_t dash = text.find('-', start);
        if (dash == std::string_view::npos) {
            fn(text.substr(start));
            return;
        }
        fn(text.substr(start, dash - start));
        start = dash + 1;
    }
}

// A piece as a plain decimal number: leading blanks, an optional sign and the digits that follow
// (0 when there are none); clamped to the int range.
inline int patternNumber(std::string_view piece) {
    size_t i = 0;
    while (i < piece.size() && (piece[i] == ' ' || piece[i] == '\t')) ++i;
    bool negative = false;
    if (i < piece.size() && (piece[i] == '+' || piece[i] == '-')) {
        negative = piece[i] == '-';
        ++i;
    }
    long long v = 0;
    for (; i < piece.size() && piece[i] >= '0' && piece[i] <= '9'; ++i) {
        v = v * 10 + (piece[i] - '0');
        if (v > INT_MAX) v = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) v = -v;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// The numbers of a payline pattern, 1-based rows.
struct PatternRows {
    int pieces = 0;
    int minRow = INT_MAX;
    int maxRow = INT_MIN;
};

inline PatternRows parsePatternRows(std::string_view text) {
    PatternRows r;
    forEachPatternPiece(text, [&](std::string_view piece) {
        int v = patternNumber(piece);
        ++r.pieces;
        if (v < r.minRow) r.minRow = v;
        if (v > r.maxRow) r.maxRow = v;
    });
    return r;
}
