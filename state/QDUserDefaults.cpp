/*
 * Passes plain bools, integers and doubles straight to the engine's store, and turns structured
 * values into JSON text and back. The structured path goes through one wrapper object: setObject
 * builds and prints it, storedObject parses it and moves the member out, and the public getters
 * differ only in what they make of a null or another kind. No value is cached here, so a
 * structured read parses the stored text again.
 */
#include "state/QDUserDefaults.h"

#include "engine/Log.h"
#include "state/JSONConverter.h"

namespace {
constexpr const char* kObjectMember = "object";
constexpr const char* kNullText = "(null)";
// Has to match JSONConverter's print of a wrapped "(null)" byte for byte, tabs and line breaks
// included. With any other layout the comparison in storedObject misses, and a stored null comes
// back as the string "(null)" instead of the null value.
constexpr const char* kStoredNull = "{\n\t\"object\":\t\"(null)\"\n}";
}  // namespace

QDUserDefaults* QDUserDefaults::standardUserDefaults() {
    static QDUserDefaults* instance = [] {
        auto* created = new QDUserDefaults();
        created->initialize();
        return created;
    }();
    return instance;
}

void QDUserDefaults::initialize() { (void)preferenceStore(); }

engine::UserDefault* QDUserDefaults::preferenceStore() const { return engine::UserDefault::getInstance(); }

void QDUserDefaults::setBool(bool value, const std::string& key) { preferenceStore()->setBoolForKey(key, value); }
bool QDUserDefaults::boolForKey(const std::string& key) const { return preferenceStore()->getBoolForKey(key, false); }
void QDUserDefaults::setInteger(int value, const std::string& key) { preferenceStore()->setIntegerForKey(key, value); }
int QDUserDefaults::integerForKey(const std::string& key) const { return preferenceStore()->getIntegerForKey(key, 0); }
void QDUserDefaults::setDouble(double value, const std::string& key) { preferenceStore()->setDoubleForKey(key, value); }
double QDUserDefaults::doubleForKey(const std::string& key) const {
    return preferenceStore()->getDoubleForKey(key, 0.0);
}

void QDUserDefaults::synchronize() { preferenceStore()->flush(); }

void QDUserDefaults::setObject(const engine::Value& value, const std::string& key) {
    engine::ValueMap wrapper;
    // The wrapper gives the JSON text an object at its top, which dictionaryFrom needs, so a bare
    // number or vector can be stored too: 5 goes in as the member "object" and reads back as 5.0.
    wrapper[kObjectMember] = value.isNull() ? engine::Value(kNullText) : value;
    preferenceStore()->setStringForKey(key, JSONConverter::sharedConverter()->strFrom(wrapper));
    preferenceStore()->flush();
}

void QDUserDefaults::setValue(const engine::Value& value, const std::string& key) { setObject(value, key); }

engine::Value QDUserDefaults::storedObject(const std::string& key, const char* logAs) const {
    const std::string text = preferenceStore()->getStringForKey(key, "");
    // Covers a key never written (the default "") and a stored null before anything is logged or
    // parsed.
    if (text.empty() || text == kStoredNull) return engine::Value();
    if (logAs != nullptr) engine::log("QDUserDefaults:%s(Key=%s), Value=%s", logAs, key.c_str(), text.c_str());
    auto parsed = JSONConverter::sharedConverter()->dictionaryFrom(text);
    if (!parsed) return engine::Value();
    auto it = parsed->find(kObjectMember);
    if (it == parsed->end()) return engine::Value();
    // The parsed map is local and about to go, so its member is moved out rather than copying a
    // nested tree.
    return std::move(it->second);
}

engine::Value QDUserDefaults::objectForKey(const std::string& key) const { return storedObject(key, nullptr); }

engine::Value QDUserDefaults::valueForKey(const std::string& key) const { return objectForKey(key); }

std::string QDUserDefaults::stringForKey(const std::string& key) const {
    engine::Value value = objectForKey(key);
    // Never written, unreadable and stored null all end here, so the caller cannot tell them apart
    // by the text.
    if (value.isNull()) return kNullText;
    return value.asString();
}

engine::ValueVector QDUserDefaults::arrayForKey(const std::string& key) const {
    engine::Value value = storedObject(key, "arrayForKey");
    if (!value.isVector()) return engine::ValueVector();
    return value.asValueVector();
}

engine::ValueMap QDUserDefaults::dictionaryForKey(const std::string& key) const {
    engine::Value value = storedObject(key, nullptr);
    if (!value.isMap()) return engine::ValueMap();
    return value.asValueMap();
}
