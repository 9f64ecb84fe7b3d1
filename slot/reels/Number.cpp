/*
 * Boxes one integer in both number forms for code needing an object.
 */
#include "slot/reels/Number.h"

#include "engine/Node.h"

Number* Number::create(int v) { return engine::createObject<Number>(v); }

bool Number::init(int v) {
    intValue = v;
    doubleValue = v;
    return true;
}
