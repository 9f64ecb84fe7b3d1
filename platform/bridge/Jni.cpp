/*
 * Keeps the strings and arrays it makes in one list of owned local references and returns raw
 * pointers into it. A pointer stays valid until DeleteLocalRef or deleteAllLocalRefs destroys its
 * object. A separate counter follows the character buffers handed out and not yet released. One
 * mutex guards the list and the counter.
 */
#include "bridge/Jni.h"

#include <algorithm>

jstring JNIEnv::NewStringUTF(const char* text) {
    std::lock_guard<std::mutex> lock(_mutex);
    auto s = std::make_unique<_jstring>(text ? text : "");
    jstring result = s.get();
    _locals.push_back(std::move(s));
    return result;
}

const char* JNIEnv::GetStringUTFChars(jstring text, jboolean* isCopy) {
    if (isCopy) *isCopy = JNI_FALSE;
    if (!text) return nullptr;
    std::lock_guard<std::mutex> lock(_mutex);
    // One total for the whole environment, not a count per string; a null string returned above
    // adds nothing.
    ++_pinnedChars;
    return text->utf.c_str();
}

void JNIEnv::ReleaseStringUTFChars(jstring text, const char* chars) {
    if (!text || !chars) return;
    std::lock_guard<std::mutex> lock(_mutex);
    if (_pinnedChars > 0) --_pinnedChars;
}

jsize JNIEnv::GetStringUTFLength(jstring text) { return text ? static_cast<jsize>(text->utf.size()) : 0; }

jsize JNIEnv::GetArrayLength(jarray array) {
    // The cast gives null for a null array or another array type, so both have length 0.
    auto* objects = dynamic_cast<_jobjectArray*>(array);
    return objects ? static_cast<jsize>(objects->strings.size()) : 0;
}

jobject JNIEnv::GetObjectArrayElement(jobjectArray array, jsize index) {
    if (!array || index < 0 || static_cast<size_t>(index) >= array->strings.size()) return nullptr;
    // NewStringUTF locks the non-recursive mutex itself, so it must not be held here. Each call
    // adds a fresh copy to the local references.
    return NewStringUTF(array->strings[static_cast<size_t>(index)].c_str());
}

void JNIEnv::DeleteLocalRef(jobject object) {
    if (!object) return;
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = std::find_if(_locals.begin(), _locals.end(), [&](const auto& p) { return p.get() == object; });
    if (it != _locals.end()) _locals.erase(it);
}

jobjectArray JNIEnv::newStringArray(const std::vector<std::string>& strings) {
    std::lock_guard<std::mutex> lock(_mutex);
    auto a = std::make_unique<_jobjectArray>();
    a->strings = strings;
    jobjectArray result = a.get();
    _locals.push_back(std::move(a));
    return result;
}

size_t JNIEnv::localRefCount() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _locals.size();
}

int JNIEnv::outstandingStringChars() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _pinnedChars;
}

void JNIEnv::deleteAllLocalRefs() {
    std::lock_guard<std::mutex> lock(_mutex);
    _locals.clear();
    _pinnedChars = 0;
}
