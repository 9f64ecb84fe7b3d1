/*
 * Keeps preferences in a map loaded once from a property-list file and written out again whenever
 * a value changes. Setters meet in set(), which skips unchanged values, marks the store dirty and
 * calls save(); getters look up through find() and convert the stored value. One mutex guards the
 * singleton pointer, another the map and dirty flag of the instance. When both are needed, the
 * singleton's is taken first.
 */
#include "engine/UserDefault.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/PropertyList.h"

namespace engine {

namespace {
std::mutex g_instanceMutex;
UserDefault* g_instance = nullptr;
constexpr const char* kFileName = "UserDefault.xml";
}  // namespace

UserDefault* UserDefault::getInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance) g_instance = new UserDefault(FileUtils::getInstance()->getWritablePath() + kFileName);
    return g_instance;
}

// Pointers handed out earlier by getInstance() dangle after this call, so no caller may still be
// using one.
void UserDefault::destroyInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (g_instance) {
        g_instance->flush();
        delete g_instance;
        g_instance = nullptr;
    }
}

std::string UserDefault::getFilePath() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    // Needs no instance lock, since the path is not changed after construction.
    if (g_instance) return g_instance->_path;
    return FileUtils::getInstance()->getWritablePath() + kFileName;
}

UserDefault::UserDefault(std::string path) : _path(std::move(path)) {
    FileUtils* fu = FileUtils::getInstance();
    // A missing file is the normal first run: the map stays empty and nothing is logged.
    if (!fu->isFileExist(_path)) return;
    Data d = fu->getDataFromFile(_path);
    Value root;
    std::string error;
    if (!d.isNull() && plist::parse(reinterpret_cast<const char*>(d.getBytes()), d.getSize(), root, error) &&
        root.isMap()) {
        _values = std::move(root.asValueMap());
    } else {
        log("UserDefault: %s is unreadable (%s); starting with no preferences", _path.c_str(),
            error.empty() ? "not a dict" : error.c_str());
    }
}

// Callers must hold _mutex, and must finish with the pointer before releasing it, because a later
// set or delete may change or free the value.
const Value* UserDefault::find(const std::string& key) const {
    auto it = _values.find(key);
    return it == _values.end() ? nullptr : &it->second;
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) const {
    std::lock_guard<std::mutex> lock(_mutex);
    const Value* v = find(key);
    return v ? v->asBool() : defaultValue;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) const {
    std::lock_guard<std::mutex> lock(_mutex);
    const Value* v = find(key);
    return v ? v->asInt() : defaultValue;
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) const {
    std::lock_guard<std::mutex> lock(_mutex);
    const Value* v = find(key);
    return v ? v->asFloat() : defaultValue;
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) const {
    std::lock_guard<std::mutex> lock(_mutex);
    const Value* v = find(key);
    return v ? v->asDouble() : defaultValue;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) const {
    std::lock_guard<std::mutex> lock(_mutex);
    const Value* v = find(key);
    return v ? v->asString() : defaultValue;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) { set(key, Value(value)); }
void UserDefault::setIntegerForKey(const std::string& key, int value) { set(key, Value(value)); }
void UserDefault::setFloatForKey(const std::string& key, float value) { set(key, Value(value)); }
void UserDefault::setDoubleForKey(const std::string& key, double value) { set(key, Value(value)); }
void UserDefault::setStringForKey(const std::string& key, const std::string& value) { set(key, Value(value)); }

void UserDefault::set(const std::string& key, Value value) {
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _values.find(key);
    // The kinds are compared as well because Value equality crosses numeric kinds: storing double
    // 1.0 over integer 1 would otherwise count as no change and keep the integer.
    if (it != _values.end() && it->second.getType() == value.getType() && it->second == value) return;
    _values[key] = std::move(value);
    _dirty = true;
    save();
}

void UserDefault::deleteValueForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_values.erase(key) == 0) return;
    _dirty = true;
    save();
}

bool UserDefault::flush() {
    std::lock_guard<std::mutex> lock(_mutex);
    return !_dirty || save();
}

// Called with _mutex held; locking it again here would deadlock. A failed write leaves _dirty set,
// so flush() tries again.
bool UserDefault::save() {
    if (FileUtils::getInstance()->writeStringToFile(plist::write(Value(_values)), _path)) {
        _dirty = false;
        return true;
    }
    log("UserDefault: cannot write %s", _path.c_str());
    return false;
}

}  // namespace engine
