#pragma once
// A reference-counted box of one value, as an int and as a double. Every reel sprite carries its
// SymbolId in one as its user object; the slot screen's total label accepts one too.
#include "engine/Ref.h"

class Number : public engine::Ref {
public:
    // An autoreleased box with intValue = v and doubleValue = v.
    static Number* create(int v);
    bool init(int v);

    int intValue = 0;
    double doubleValue = 0;
};
