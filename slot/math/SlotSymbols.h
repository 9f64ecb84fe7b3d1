#pragma once
// Reel symbols and the outcome field shared by the reel rules, the payline evaluation and the
// outcome rules.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

// The symbols of the reels. 0..12 come from the reel-rule files by name (symbol_indices);
// the orb (13) is drawn by the screen only and never pays.
enum SymbolId : int32_t {
    kSymbolL1 = 0,
    kSymbolL2 = 1,
    kSymbolL3 = 2,
    kSymbolL4 = 3,
    kSymbolH1 = 4,
    kSymbolH2 = 5,
    kSymbolH3 = 6,
    kSymbolH4 = 7,
    kSymbolH5 = 8,
    kSymbolWild = 9,       // "W1"
    kSymbolFreeSpin = 10,  // "F1", the free-spin scatter
    kSymbolBonus = 11,     // "B1", the bonus scatter
    kSymbolJackpot = 12,   // "JL"
    kSymbolOrb = 13,
};

constexpr int kNamedSymbolCount = 13;  // ids 0..12 have a name
constexpr int kSymbolIdCount = 14;     // ids 0..13
constexpr int kFieldRowCount = 4;
constexpr int kReelCount = 5;

// An outcome field: [row 0..3][reel 0..4] of SymbolIds (the layout of GameData::gameField).
using SlotField = int32_t[kFieldRowCount][kReelCount];

// The names of the symbols 0..12, in id order.
extern const std::array<std::string_view, kNamedSymbolCount> symbol_indices;

// A symbol id as the evaluation reads it: a cell outside 0..13 (a damaged field) counts as the
// orb, which never pays.
inline int sanitizeSymbol(int32_t s) { return (s < 0 || s > kSymbolOrb) ? kSymbolOrb : s; }

// A short list of reel or row numbers (at most five, one per reel), kept inline so that the
// evaluation's records need no allocation.
class SlotList {
public:
    constexpr SlotList() = default;
    constexpr SlotList(std::initializer_list<int> items) {
        for (int v : items) push_back(v);
    }

    constexpr void push_back(int v) {
        if (_size < kReelCount) _items[_size++] = static_cast<int8_t>(v);
    }
    constexpr void clear() { _size = 0; }
    constexpr int size() const { return _size; }
    constexpr bool empty() const { return _size == 0; }
    constexpr int operator[](int i) const { return _items[i]; }
    constexpr int back() const { return _items[_size - 1]; }
    bool contains(int v) const {
        for (int i = 0; i < _size; ++i)
            if (_items[i] == v) return true;
        return false;
    }
    std::vector<int> toVector() const { return std::vector<int>(_items.begin(), _items.begin() + _size); }
    bool operator==(const SlotList& o) const {
        if (_size != o._size) return false;
        for (int i = 0; i < _size; ++i)
            if (_items[i] != o._items[i]) return false;
        return true;
    }

private:
    std::array<int8_t, kReelCount> _items{};
    int _size = 0;
};
