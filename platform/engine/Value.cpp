/*
 * Implements a tagged union whose tag decides which member is live; strings and containers sit
 * behind owned heap pointers, the other kinds inside the union itself. Copies are deep and go
 * through copyFrom(), while clear() frees the owned storage and reset() switches kind. Most
 * numeric conversions pass through asDouble(), which reads text with parseNumber(). The tag and
 * the union must change together, since clear() deletes whatever pointer the tag claims is there.
 */
#include "engine/Value.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>

#include "engine/Numbers.h"

namespace engine {

const Value Value::Null;

namespace {
// The const container accessors return references, so they need lasting empty objects to refer to
// when the kind does not match.
const ValueVector kEmptyVector;
const ValueMap kEmptyMap;
const ValueMapIntKey kEmptyIntKeyMap;

// Reads the longest numeric prefix, as strtod does: "12px" gives 12 and "abc" gives 0. Infinities,
// NaN and overflowing text such as "1e999" also give 0, so text never yields a non-finite number.
double parseNumber(const std::string& s) {
    if (s.empty()) return 0.0;
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    if (end == s.c_str()) return 0.0;
    if (!std::isfinite(d)) return 0.0;
    return d;
}

// Whole numbers below 1e15 in size print without a fraction, 3.0 as "3"; the bound also keeps the
// cast within long long. Others get 17 significant digits, enough to read the same double back, so
// 0.1 prints as "0.10000000000000001".
std::string formatDouble(double d) {
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) {
        std::ostringstream os;
        os << static_cast<long long>(d);
        return os.str();
    }
    std::ostringstream os;
    os.precision(17);
    os << d;
    return os.str();
}
}  // namespace

Value::Value(unsigned char v) : _type(Type::BYTE) { _field.byteVal = v; }
Value::Value(unsigned int v) : _type(Type::UNSIGNED) { _field.unsignedVal = v; }
Value::Value(long long v) {
    // 3000000000 does not fit an int and is stored as a double, which is exact for whole numbers
    // up to 2^53.
    if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
        _type = Type::INTEGER;
        _field.intVal = static_cast<int>(v);
    } else {
        _type = Type::DOUBLE;
        _field.doubleVal = static_cast<double>(v);
    }
}
Value::Value(float v) : _type(Type::FLOAT) { _field.floatVal = v; }
Value::Value(double v) : _type(Type::DOUBLE) { _field.doubleVal = v; }
Value::Value(bool v) : _type(Type::BOOLEAN) { _field.boolVal = v; }
// A null pointer is stored as an empty string, not as a null value.
Value::Value(const char* v) : _type(Type::STRING) { _field.strVal = new std::string(v ? v : ""); }
Value::Value(const std::string& v) : _type(Type::STRING) { _field.strVal = new std::string(v); }
Value::Value(std::string&& v) : _type(Type::STRING) { _field.strVal = new std::string(std::move(v)); }
Value::Value(const ValueVector& v) : _type(Type::VECTOR) { _field.vectorVal = new ValueVector(v); }
Value::Value(ValueVector&& v) : _type(Type::VECTOR) { _field.vectorVal = new ValueVector(std::move(v)); }
Value::Value(const ValueMap& v) : _type(Type::MAP) { _field.mapVal = new ValueMap(v); }
Value::Value(ValueMap&& v) : _type(Type::MAP) { _field.mapVal = new ValueMap(std::move(v)); }
Value::Value(const ValueMapIntKey& v) : _type(Type::INT_KEY_MAP) { _field.intKeyMapVal = new ValueMapIntKey(v); }
Value::Value(ValueMapIntKey&& v) : _type(Type::INT_KEY_MAP) { _field.intKeyMapVal = new ValueMapIntKey(std::move(v)); }

// The tag must be NONE before copyFrom(), whose first step is clear(); an unset tag could make it
// delete a garbage pointer.
Value::Value(const Value& other) : _type(Type::NONE) { copyFrom(other); }

Value& Value::operator=(const Value& other) {
    if (this != &other) {
        // The copy is made before the old content is freed, because other may live inside this
        // value, as when a vector value is assigned one of its own elements.
        Value tmp(other);
        *this = std::move(tmp);
    }
    return *this;
}

void Value::copyFrom(const Value& other) {
    clear();
    _type = other._type;
    switch (other._type) {
        case Type::STRING: _field.strVal = new std::string(*other._field.strVal); break;
        case Type::VECTOR: _field.vectorVal = new ValueVector(*other._field.vectorVal); break;
        case Type::MAP: _field.mapVal = new ValueMap(*other._field.mapVal); break;
        case Type::INT_KEY_MAP: _field.intKeyMapVal = new ValueMapIntKey(*other._field.intKeyMapVal); break;
        // The remaining kinds own nothing, so copying the union's bits is enough.
        default: _field = other._field; break;
    }
}

// Frees nested values through the containers' destructors and leaves a null value, so calling it
// twice does no harm.
void Value::clear() {
    switch (_type) {
        case Type::STRING: delete _field.strVal; break;
        case Type::VECTOR: delete _field.vectorVal; break;
        case Type::MAP: delete _field.mapVal; break;
        case Type::INT_KEY_MAP: delete _field.intKeyMapVal; break;
        default: break;
    }
    _type = Type::NONE;
    _field.intVal = 0;
}

void Value::reset(Type type) {
    // A value already of this kind keeps its content, which lets the non-const accessors be called
    // repeatedly to fill one container.
    if (_type == type) return;
    clear();
    _type = type;
    switch (type) {
        case Type::STRING: _field.strVal = new std::string(); break;
        case Type::VECTOR: _field.vectorVal = new ValueVector(); break;
        case Type::MAP: _field.mapVal = new ValueMap(); break;
        case Type::INT_KEY_MAP: _field.intKeyMapVal = new ValueMapIntKey(); break;
        default: _field.intVal = 0; break;
    }
}

// Booleans are left out, so true does not equal the integer 1 in operator==.
bool Value::isNumber() const {
    switch (_type) {
        case Type::BYTE: case Type::INTEGER: case Type::UNSIGNED: case Type::FLOAT: case Type::DOUBLE: return true;
        default: return false;
    }
}

bool Value::operator==(const Value& other) const {
    if (this == &other) return true;
    if (_type != other._type) {
        // Different numeric kinds compare as doubles: integer 1 equals double 1.0, but float 0.1
        // differs from double 0.1 because widening keeps the float's rounding. Text is not
        // converted, so "1" does not equal 1.
        if (isNumber() && other.isNumber()) return asDouble() == other.asDouble();
        return false;
    }
    switch (_type) {
        case Type::NONE: return true;
        case Type::BYTE: return _field.byteVal == other._field.byteVal;
        case Type::INTEGER: return _field.intVal == other._field.intVal;
        case Type::UNSIGNED: return _field.unsignedVal == other._field.unsignedVal;
        case Type::FLOAT: return _field.floatVal == other._field.floatVal;
        case Type::DOUBLE: return _field.doubleVal == other._field.doubleVal;
        case Type::BOOLEAN: return _field.boolVal == other._field.boolVal;
        case Type::STRING: return *_field.strVal == *other._field.strVal;
        case Type::VECTOR: return *_field.vectorVal == *other._field.vectorVal;
        case Type::MAP: return *_field.mapVal == *other._field.mapVal;
        case Type::INT_KEY_MAP: return *_field.intKeyMapVal == *other._field.intKeyMapVal;
    }
    return false;
}

double Value::asDouble() const {
    switch (_type) {
        case Type::BYTE: return _field.byteVal;
        case Type::INTEGER: return _field.intVal;
        case Type::UNSIGNED: return _field.unsignedVal;
        case Type::FLOAT: return _field.floatVal;
        case Type::DOUBLE: return _field.doubleVal;
        case Type::BOOLEAN: return _field.boolVal ? 1.0 : 0.0;
        case Type::STRING: return parseNumber(*_field.strVal);
        // Null and container values count as 0, and so read as false in asBool().
        default: return 0.0;
    }
}

float Value::asFloat() const {
    if (_type == Type::FLOAT) return _field.floatVal;
    return static_cast<float>(asDouble());
}

int Value::asInt() const {
    switch (_type) {
        case Type::INTEGER: return _field.intVal;
        case Type::BYTE: return _field.byteVal;
        case Type::UNSIGNED: return static_cast<int>(_field.unsignedVal);
        case Type::BOOLEAN: return _field.boolVal ? 1 : 0;
        case Type::STRING: {
            const std::string& s = *_field.strVal;
            return clampToInt32(parseNumber(s));
        }
        default: return clampToInt32(asDouble());
    }
}

unsigned int Value::asUnsignedInt() const {
    if (_type == Type::UNSIGNED) return _field.unsignedVal;
    double d = asDouble();
    // The limits are tested before the cast because converting an out-of-range double to an
    // integer is undefined. Negatives and NaN give 0, values too large give the maximum.
    if (std::isnan(d) || d <= 0) return 0;
    if (d >= static_cast<double>(std::numeric_limits<unsigned int>::max())) return std::numeric_limits<unsigned int>::max();
    return static_cast<unsigned int>(d);
}

int64_t Value::asInt64() const {
    double d = asDouble();
    if (std::isnan(d)) return 0;
    // The cut-off lies a little under 2^63, about 9.223e18, so the cast below stays in range;
    // anything from 9.2e18 up gives the maximum.
    if (d >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (d <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}

unsigned char Value::asByte() const {
    if (_type == Type::BYTE) return _field.byteVal;
    // Keeps the low eight bits of the integer, so 300 gives 44.
    return static_cast<unsigned char>(asInt());
}

bool Value::asBool() const {
    switch (_type) {
        case Type::BOOLEAN: return _field.boolVal;
        case Type::STRING: {
            const std::string& s = *_field.strVal;
            if (s == "true" || s == "TRUE" || s == "yes" || s == "YES") return true;
            if (s == "false" || s == "FALSE" || s == "no" || s == "NO" || s.empty()) return false;
            // The words match only in the spellings listed above. Other text is true when it
            // starts with a non-zero number: "0.5" is true, while "True" parses as 0 and is false.
            return parseNumber(s) != 0.0;
        }
        default: return asDouble() != 0.0;
    }
}

std::string Value::asString() const {
    switch (_type) {
        case Type::STRING: return *_field.strVal;
        case Type::BYTE: return std::to_string(_field.byteVal);
        case Type::INTEGER: return std::to_string(_field.intVal);
        case Type::UNSIGNED: return std::to_string(_field.unsignedVal);
        case Type::FLOAT: return formatDouble(_field.floatVal);
        case Type::DOUBLE: return formatDouble(_field.doubleVal);
        case Type::BOOLEAN: return _field.boolVal ? "true" : "false";
        // Null and containers give an empty string; getDescription() is the one that spells them
        // out.
        default: return std::string();
    }
}

// On a non-const value, even a mere read picks this overload, and a value of another kind loses
// its content to an empty container. Read through a const reference to leave it as it is.
ValueVector& Value::asValueVector() { reset(Type::VECTOR); return *_field.vectorVal; }
const ValueVector& Value::asValueVector() const { return _type == Type::VECTOR ? *_field.vectorVal : kEmptyVector; }
ValueMap& Value::asValueMap() { reset(Type::MAP); return *_field.mapVal; }
const ValueMap& Value::asValueMap() const { return _type == Type::MAP ? *_field.mapVal : kEmptyMap; }
ValueMapIntKey& Value::asIntKeyMap() { reset(Type::INT_KEY_MAP); return *_field.intKeyMapVal; }
const ValueMapIntKey& Value::asIntKeyMap() const { return _type == Type::INT_KEY_MAP ? *_field.intKeyMapVal : kEmptyIntKeyMap; }

// Recurses through containers, with map entries in key order. Strings are quoted but their content
// is not escaped, so the result is for reading, not parsing.
std::string Value::getDescription() const {
    switch (_type) {
        case Type::NONE: return "null";
        case Type::STRING: return "\"" + *_field.strVal + "\"";
        case Type::VECTOR: {
            std::string out = "[";
            bool first = true;
            for (const auto& v : *_field.vectorVal) { if (!first) out += ", "; first = false; out += v.getDescription(); }
            return out + "]";
        }
        case Type::MAP: {
            std::string out = "{";
            bool first = true;
            for (const auto& [k, v] : *_field.mapVal) { if (!first) out += ", "; first = false; out += "\"" + k + "\": " + v.getDescription(); }
            return out + "}";
        }
        case Type::INT_KEY_MAP: {
            std::string out = "{";
            bool first = true;
            for (const auto& [k, v] : *_field.intKeyMapVal) { if (!first) out += ", "; first = false; out += std::to_string(k) + ": " + v.getDescription(); }
            return out + "}";
        }
        default: return asString();
    }
}

// The reference points into the map or at the shared null, so it must not outlive the entry. A key
// stored with a null value looks the same as a missing one here; hasKey() tells them apart.
const Value& valueForKey(const ValueMap& map, const std::string& key) {
    auto it = map.find(key);
    return it == map.end() ? Value::Null : it->second;
}

bool hasKey(const ValueMap& map, const std::string& key) { return map.find(key) != map.end(); }

}  // namespace engine
