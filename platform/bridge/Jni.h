#pragma once
// Desktop stand-ins for the JNI types that native methods (the functions Java calls into the
// library) take, and for the JNIEnv calls they make on their arguments. Only what native methods
// need: strings, object arrays of strings, local references.
//
// Objects handed to a native method are local references owned by the environment; a native
// method releases what it fetched (DeleteLocalRef, ReleaseStringUTFChars) as it would on a
// device, and tests can check that it did (localRefCount, outstandingStringChars).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

typedef int32_t jint;
typedef int64_t jlong;
typedef int8_t jbyte;
typedef uint8_t jboolean;
typedef uint16_t jchar;
typedef int16_t jshort;
typedef float jfloat;
typedef double jdouble;
typedef jint jsize;

#define JNI_FALSE 0
#define JNI_TRUE 1
#define JNIEXPORT __attribute__((visibility("default")))
#define JNICALL

class _jobject {
public:
    virtual ~_jobject() = default;
};
class _jstring : public _jobject {
public:
    explicit _jstring(std::string text) : utf(std::move(text)) {}
    std::string utf;
};
class _jarray : public _jobject {};
class _jobjectArray : public _jarray {
public:
    std::vector<std::string> strings;  // desktop arrays hold strings (the friend ids, say)
};

typedef _jobject* jobject;
typedef _jobject* jclass;
typedef _jstring* jstring;
typedef _jarray* jarray;
typedef _jobjectArray* jobjectArray;

struct JNIEnv {
    // --- the calls native methods make ---
    jstring NewStringUTF(const char* text);
    // Null for a null string; the text stays valid until ReleaseStringUTFChars.
    const char* GetStringUTFChars(jstring text, jboolean* isCopy);
    void ReleaseStringUTFChars(jstring text, const char* chars);
    jsize GetStringUTFLength(jstring text);
    jsize GetArrayLength(jarray array);
    // A new local reference to element i (a string); null when i is out of range.
    jobject GetObjectArrayElement(jobjectArray array, jsize index);
    void DeleteLocalRef(jobject object);

    // --- desktop: what the Java side would pass (tests and the app build arguments with these) ---
    jobjectArray newStringArray(const std::vector<std::string>& strings);
    size_t localRefCount() const;
    int outstandingStringChars() const;
    void deleteAllLocalRefs();

private:
    mutable std::mutex _mutex;
    std::vector<std::unique_ptr<_jobject>> _locals;
    int _pinnedChars = 0;
};
