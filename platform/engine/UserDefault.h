#pragma once
// The engine's preference store: typed values by key, kept across runs in the property-list
// file "UserDefault.xml" under the writable path. Every change is written through at once, as a
// whole new file renamed over the old one, so neither a crash nor a kill leaves a torn file or
// loses a value that was set; flush() is there for callers that ask for it explicitly.
//
// Getters convert leniently between the stored kinds (an int read as a double, "12" as 12); a key
// never written gives the default. The instance binds to the writable path at its first use;
// destroyInstance() (tests) drops it so that the next getInstance() reads the file anew.
#include <mutex>
#include <string>

#include "engine/Value.h"

namespace engine {

class UserDefault {
public:
    static UserDefault* getInstance();
    static void destroyInstance();
    // Path of the file of the current instance (or the one the next instance would use).
    static std::string getFilePath();

    bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f) const;
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0) const;
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "") const;

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);

    void deleteValueForKey(const std::string& key);
    // Writes the store when anything is unwritten (after a failed write, say); true when the
    // file holds every value.
    bool flush();

private:
    explicit UserDefault(std::string path);
    void set(const std::string& key, Value value);
    const Value* find(const std::string& key) const;
    bool save();

    mutable std::mutex _mutex;
    std::string _path;
    ValueMap _values;
    bool _dirty = false;
};

}  // namespace engine
