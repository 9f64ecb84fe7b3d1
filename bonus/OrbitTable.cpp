// The orbit table: 29 closed curves and the all-zero record that ends the table. Orbits 2, 15 and
// 28 are the figures the scenes fly; the others are epicycles of two terms (a circle of frequency
// m with a smaller one of frequency -j riding on it) whose integer frequencies close the curve
// after 2pi and whose amplitudes keep it inside its window.
#include "bonus/OrbitMovement.h"

namespace {

struct Term {
    double frequency, amplitude;
};

constexpr void copyText(char* to, int size, const char* text) {
    int i = 0;
    for (; text[i] && i < size - 1; ++i) to[i] = text[i];
    for (; i < size; ++i) to[i] = 0;
}

constexpr void putNumber(char*& at, int n) {
    if (n >= 10) *at++ = static_cast<char>('0' + n / 10);
    *at++ = static_cast<char>('0' + n % 10);
}

template <int N>
constexpr void putTerms(_zvOrbitsNodeArray& array, bool cosine, const Term (&terms)[N]) {
    const int base = cosine ? kOrbitHalfTerms : 0;
    for (int i = 0; i < N; ++i) array.terms[base + i] = {terms[i].frequency, terms[i].amplitude};
}

constexpr _zvOrbitRecord emptyRecord() {
    _zvOrbitRecord r{};
    copyText(r.label, sizeof r.label, "");
    copyText(r.title, sizeof r.title, "");
    copyText(r.description, sizeof r.description, "");
    for (auto& term : r.x.terms) term = {0, 0};
    for (auto& term : r.y.terms) term = {0, 0};
    r.count = 0;
    r.padding = 0;
    r.speedDivisor = 0;
    r.window = {0, 0, 0, 0};
    return r;
}

constexpr _zvOrbitRecord namedRecord(const char* label, int count, double divisor, double half, const char* title,
                                     const char* description) {
    _zvOrbitRecord r = emptyRecord();
    copyText(r.label, sizeof r.label, label);
    copyText(r.title, sizeof r.title, title);
    copyText(r.description, sizeof r.description, description);
    r.count = count;
    r.speedDivisor = divisor;
    r.window = {-half, half, -half, half};
    return r;
}

constexpr Term kSuperEight[] = {
    {1, 0.7687410527},      {-1, 0.6013509217},    {3, 0.1280152696},     {-3, -0.1040640502},
    {5, -0.03138811004},    {-5, 0.03751653181},   {7, -0.004785319913},  {-7, -0.01791151272},
    {9, 0.0007824107011},   {-9, 0.009632782068},  {11, 0.0009998198411}, {-11, -0.005615763317},
    {13, -0.0004618671965}, {-13, 0.003404681238}, {15, 0.00006260937462},
};
constexpr Term kFigureEightX[] = {
    {1, 1.654924655},      {3, -0.0646563788},    {5, 0.009983641036},   {9, -0.002227071912},
    {11, -0.001801662511}, {13, -0.001070749384}, {15, -0.000506342208}, {17, -0.0001997124901},
};
constexpr Term kFigureEightY[] = {
    {2, 0.5909346805},      {4, 0.03021664819},     {6, 0.03337493534},      {8, 0.008137225851},
    {10, 0.002881644999},   {12, 0.0007370559483},  {16, -0.0001650419513},  {18, -0.0001476340004},
};
constexpr Term kOctagram[] = {
    {3, 0.6241426424},     {-5, 0.2843939666},    {11, -0.01448718416}, {-13, -0.01115310411},
    {19, 0.0003101738557}, {-21, -0.01001352249}, {27, 0.0009369441432}, {-29, 0.003534199437},
};

// One of our own orbits: an epicycle x = a cos(m s) + b cos(-j s), y = a sin(m s) + b sin(-j s).
constexpr _zvOrbitRecord epicycle(int index) {
    const int count = 3 + index % 8;
    const double half = 1.0 + 0.1 * (index % 5);
    // Orbit 0 runs at the unscaled step (no divisor).
    const double divisor = index == 0 ? 0.0 : 8.0 + 0.5 * index;
    const double m = 1 + index % 3;
    const double j = 2 + index % 4;
    char label[32] = {};
    char* at = label;
    for (const char* p = "Orbit "; *p; ++p) *at++ = *p;
    putNumber(at, index);
    for (const char* p = " - epicycle of "; *p; ++p) *at++ = *p;
    putNumber(at, count);
    _zvOrbitRecord r = namedRecord(label, count, divisor, half, label, "Particles on a circle that carries a smaller one.");
    const Term x[] = {{m, 0.6 * half}, {-j, 0.3 * half}};
    putTerms(r.x, true, x);
    putTerms(r.y, false, x);
    return r;
}

constexpr std::array<_zvOrbitRecord, kOrbitTableSize> makeTable() {
    std::array<_zvOrbitRecord, kOrbitTableSize> table{};
    for (int i = 0; i < kOrbitCount; ++i) table[i] = epicycle(i);
    table[2] = namedRecord("D(4,2) - The super-eight", 8, 22.4, 1.5, "Eight particles on a super-eight",
                           "Eight particles chase each other around a figure eight that folds over itself.");
    putTerms(table[2].x, true, kSuperEight);
    putTerms(table[2].y, false, kSuperEight);
    table[15] = namedRecord("D2(7,2) - Figure 8", 7, 8.9, 1.8, "Seven particles on a figure eight",
                            "Seven particles run around a plain figure eight.");
    putTerms(table[15].x, false, kFigureEightX);
    putTerms(table[15].y, false, kFigureEightY);
    table[28] = namedRecord("D(10,8/3) - 10 on an octagram", 10, 13.2, 0.92, "Ten particles on an octagram",
                            "Ten particles trace an eight-pointed star.");
    putTerms(table[28].x, true, kOctagram);
    putTerms(table[28].y, false, kOctagram);
    table[kOrbitCount] = emptyRecord();
    return table;
}

}  // namespace

// Built while compiling: the table lies in the program's static data.
constinit const std::array<_zvOrbitRecord, kOrbitTableSize> testData = makeTable();
