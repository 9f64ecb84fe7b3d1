#pragma once
// Variant value and its containers, with the lenient conversions the game relies on:
// numbers read from numeric strings, bools from numbers and from "true"/"yes"/non-zero text.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;
using ValueMapIntKey = std::map<int, Value>;

class Value {
public:
    enum class Type { NONE, BYTE, INTEGER, UNSIGNED, FLOAT, DOUBLE, BOOLEAN, STRING, VECTOR, MAP, INT_KEY_MAP };

    static const Value Null;

    Value() : _type(Type::NONE) { _field.intVal = 0; }
    explicit Value(unsigned char v);
    explicit Value(int v) : _type(Type::INTEGER) { _field.intVal = v; }
    explicit Value(unsigned int v);
    explicit Value(long long v);  // stored as DOUBLE when outside int range, else INTEGER
    explicit Value(float v);
    explicit Value(double v);
    explicit Value(bool v);
    explicit Value(const char* v);
    explicit Value(const std::string& v);
    explicit Value(std::string&& v);
    explicit Value(const ValueVector& v);
    explicit Value(ValueVector&& v);
    explicit Value(const ValueMap& v);
    explicit Value(ValueMap&& v);
    explicit Value(const ValueMapIntKey& v);
    explicit Value(ValueMapIntKey&& v);

    Value(const Value& other);
    Value(Value&& other) noexcept : _field(other._field), _type(other._type) {
        other._type = Type::NONE;
        other._field.intVal = 0;
    }
    // Only strings and containers own storage; the other kinds need nothing freed.
    ~Value() {
        if (_type >= Type::STRING) clear();
    }

    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept {
        if (this != &other) {
            if (_type >= Type::STRING) clear();
            _field = other._field;
            _type = other._type;
            other._type = Type::NONE;
            other._field.intVal = 0;
        }
        return *this;
    }
    Value& operator=(unsigned char v) { return *this = Value(v); }
    Value& operator=(int v) { return *this = Value(v); }
    Value& operator=(unsigned int v) { return *this = Value(v); }
    Value& operator=(float v) { return *this = Value(v); }
    Value& operator=(double v) { return *this = Value(v); }
    Value& operator=(bool v) { return *this = Value(v); }
    Value& operator=(const char* v) { return *this = Value(v); }
    Value& operator=(const std::string& v) { return *this = Value(v); }
    Value& operator=(const ValueVector& v) { return *this = Value(v); }
    Value& operator=(const ValueMap& v) { return *this = Value(v); }
    Value& operator=(const ValueMapIntKey& v) { return *this = Value(v); }

    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    unsigned char asByte() const;
    int asInt() const;
    unsigned int asUnsignedInt() const;
    int64_t asInt64() const;
    float asFloat() const;
    double asDouble() const;
    bool asBool() const;
    std::string asString() const;

    // Container access: a value of another type gives an empty container (the const forms)
    // or becomes one (the non-const forms).
    ValueVector& asValueVector();
    const ValueVector& asValueVector() const;
    ValueMap& asValueMap();
    const ValueMap& asValueMap() const;
    ValueMapIntKey& asIntKeyMap();
    const ValueMapIntKey& asIntKeyMap() const;

    bool isNull() const { return _type == Type::NONE; }
    bool isNumber() const;
    bool isString() const { return _type == Type::STRING; }
    bool isVector() const { return _type == Type::VECTOR; }
    bool isMap() const { return _type == Type::MAP; }
    Type getType() const { return _type; }

    // Human-readable dump, for logs.
    std::string getDescription() const;

    void clear();

private:
    void reset(Type type);
    void copyFrom(const Value& other);

    union {
        unsigned char byteVal;
        int intVal;
        unsigned int unsignedVal;
        float floatVal;
        double doubleVal;
        bool boolVal;
        std::string* strVal;
        ValueVector* vectorVal;
        ValueMap* mapVal;
        ValueMapIntKey* intKeyMapVal;
    } _field;
    Type _type;
};

// Lookup helpers: a missing key gives Value::Null.
const Value& valueForKey(const ValueMap& map, const std::string& key);
bool hasKey(const ValueMap& map, const std::string& key);

}  // namespace engine
