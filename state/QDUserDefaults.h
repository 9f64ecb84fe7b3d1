#pragma once
// The game's preference wrapper over the engine's preference store. Keys pass to the store
// unchanged, so a key written here is the same key in engine::UserDefault.
//
// Structured values (any engine value, nested maps and vectors included) are stored as one
// string: the JSON text of an object whose one member "object" holds the value, printed by
// JSONConverter. The null value is stored as the string "(null)" in that member. Numbers come
// back as doubles; kinds JSON has no form for (byte, unsigned, integer-keyed map) come back null.
#include <string>

#include "engine/UserDefault.h"
#include "engine/Value.h"

class QDUserDefaults {
public:
    // The one instance, created on first use (which runs initialize).
    static QDUserDefaults* standardUserDefaults();

    // Makes sure the engine's preference store is there (it reads its file when it is first made).
    void initialize();

    // The engine's preference store (looked up at every use, so a store that the engine
    // replaced is never held on to).
    engine::UserDefault* preferenceStore() const;

    // Typed values; a key never written gives false, 0 and 0.0. The setters do not flush.
    void setBool(bool value, const std::string& key);
    bool boolForKey(const std::string& key) const;
    void setInteger(int value, const std::string& key);
    int integerForKey(const std::string& key) const;
    void setDouble(double value, const std::string& key);
    double doubleForKey(const std::string& key) const;

    // Asks the store to write what was set.
    void synchronize();

    // Stores a structured value, then flushes. setValue is the same.
    void setObject(const engine::Value& value, const std::string& key);
    void setValue(const engine::Value& value, const std::string& key);

    // The stored value; the null value for a key never written or one that holds no JSON.
    engine::Value objectForKey(const std::string& key) const;
    engine::Value valueForKey(const std::string& key) const;
    // The stored value as text; "(null)" when objectForKey gives the null value.
    std::string stringForKey(const std::string& key) const;
    // A copy of the stored vector or map; empty when the key holds another kind or nothing.
    engine::ValueVector arrayForKey(const std::string& key) const;
    engine::ValueMap dictionaryForKey(const std::string& key) const;

private:
    QDUserDefaults() = default;
    // The stored member "object", or null; logs the stored text first when asked to.
    engine::Value storedObject(const std::string& key, const char* logAs) const;
};
