#pragma once
// Static calls into the Java side, looked up by class ("com/example/Foo", dots also accepted),
// method name and JNI signature ("(ILjava/lang/String;)V").
//
// On the desktop there is no Java: a method exists once the app or a test registers it, with an
// optional handler that answers the call (the country code for "getCountryCode", say). Every call
// of an existing method is recorded with its arguments; a call of a missing method does nothing,
// returns the zero answer (0, false, "") and is recorded apart as missed. Arguments must fit the
// signature (count and kind: Z and the integer letters take bools and integers, F and D take
// floating numbers, Ljava/lang/String; takes text); a call that does not fit is logged and
// treated as missing.
//
// The record of calls is a window: the newest kDefaultRecordLimit calls and missed calls, with
// counts of all of them since the last clear, so that a long session does not grow with every
// call. A test that reads the whole record sets setRecordLimit(kKeepEverything).
//
// Main thread only. A native callback that may arrive on another thread is handed to the main
// thread with bridge::runOnMainThread (NativeCallbacks.h).
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "bridge/Jni.h"
#include "engine/RecordWindow.h"

namespace bridge {

using JavaValue = std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string>;

struct JavaCall {
    std::string className;
    std::string methodName;
    std::string signature;
    std::vector<JavaValue> args;

    int intArg(size_t i) const;
    int64_t longArg(size_t i) const;
    double doubleArg(size_t i) const;  // F and D arguments
    bool boolArg(size_t i) const;
    std::string stringArg(size_t i) const;
};

using JavaHandler = std::function<JavaValue(const JavaCall&)>;

namespace detail {
template <typename T>
JavaValue toJava(const T& v) {
    using U = std::decay_t<T>;
    if constexpr (std::is_same_v<U, bool>) return JavaValue(v);
    else if constexpr (std::is_same_v<U, float>) return JavaValue(v);
    else if constexpr (std::is_same_v<U, double>) return JavaValue(v);
    else if constexpr (std::is_integral_v<U> && sizeof(U) <= 4) return JavaValue(static_cast<int32_t>(v));
    else if constexpr (std::is_integral_v<U>) return JavaValue(static_cast<int64_t>(v));
    else if constexpr (std::is_enum_v<U>) return JavaValue(static_cast<int32_t>(v));
    else if constexpr (std::is_same_v<U, char*> || std::is_same_v<U, const char*>) {
        const char* p = v;
        return JavaValue(std::string(p ? p : ""));
    }
    else return JavaValue(std::string(v));
}
}  // namespace detail

class JavaBridge {
public:
    static JavaBridge& getInstance();
    // The environment native methods receive (desktop stand-in).
    static JNIEnv* getEnv();

    // ---- calls ----
    template <typename... Args>
    static void callStaticVoidMethod(const std::string& cls, const std::string& method, const std::string& sig, const Args&... args) {
        getInstance().invoke(cls, method, sig, {detail::toJava(args)...}, 'V');
    }
    template <typename... Args>
    static std::string callStaticStringMethod(const std::string& cls, const std::string& method, const std::string& sig, const Args&... args) {
        JavaValue v = getInstance().invoke(cls, method, sig, {detail::toJava(args)...}, 'T');
        return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : std::string();
    }
    template <typename... Args>
    static int callStaticIntMethod(const std::string& cls, const std::string& method, const std::string& sig, const Args&... args) {
        return static_cast<int>(asInt64(getInstance().invoke(cls, method, sig, {detail::toJava(args)...}, 'I')));
    }
    template <typename... Args>
    static int64_t callStaticLongMethod(const std::string& cls, const std::string& method, const std::string& sig, const Args&... args) {
        return asInt64(getInstance().invoke(cls, method, sig, {detail::toJava(args)...}, 'J'));
    }
    template <typename... Args>
    static bool callStaticBooleanMethod(const std::string& cls, const std::string& method, const std::string& sig, const Args&... args) {
        return asInt64(getInstance().invoke(cls, method, sig, {detail::toJava(args)...}, 'Z')) != 0;
    }
    template <typename... Args>
    static float callStaticFloatMethod(const std::string& cls, const std::string& method, const std::string& sig, const Args&... args) {
        return static_cast<float>(asDouble(getInstance().invoke(cls, method, sig, {detail::toJava(args)...}, 'F')));
    }
    template <typename... Args>
    static double callStaticDoubleMethod(const std::string& cls, const std::string& method, const std::string& sig, const Args&... args) {
        return asDouble(getInstance().invoke(cls, method, sig, {detail::toJava(args)...}, 'D'));
    }
    // Whether the static method can be found.
    static bool getStaticMethodInfo(const std::string& cls, const std::string& method, const std::string& sig);

    // ---- desktop registry ----
    void registerStaticMethod(const std::string& cls, const std::string& method, const std::string& sig,
                              JavaHandler handler = nullptr);
    // Registers the method with a fixed answer.
    void setStaticMethodAnswer(const std::string& cls, const std::string& method, const std::string& sig, JavaValue answer);
    void unregisterStaticMethod(const std::string& cls, const std::string& method, const std::string& sig);

    // ---- what was called ----
    static constexpr size_t kDefaultRecordLimit = 1024;
    static constexpr size_t kKeepEverything = engine::RecordWindow<JavaCall>::kKeepAll;
    // How many calls (and, apart, missed calls) the record keeps: the newest ones.
    void setRecordLimit(size_t calls);
    std::vector<JavaCall> calls() const;        // calls of existing methods, in order
    std::vector<JavaCall> missedCalls() const;  // calls of missing methods (or with unfitting arguments)
    std::vector<JavaCall> callsTo(const std::string& method) const;
    size_t callCount() const;        // every call of an existing method, kept or not
    size_t missedCallCount() const;  // every missed call, kept or not
    void clearCalls();
    // Forgets the registry, the calls and their counts, and the environment's local references;
    // the record limit goes back to its default.
    void reset();

    // Parses a signature into its parameter kinds ('Z','B','C','S','I','J','F','D','L' for any
    // object, '[' for arrays) and its return kind; false when it is not a signature.
    static bool parseSignature(const std::string& sig, std::vector<char>& params, char& returns);

private:
    JavaBridge() = default;
    JavaValue invoke(const std::string& cls, const std::string& method, const std::string& sig,
                     std::vector<JavaValue> args, char wanted);
    static std::string key(const std::string& cls, const std::string& method, const std::string& sig);
    static int64_t asInt64(const JavaValue& v);
    static double asDouble(const JavaValue& v);

    struct Entry {
        JavaHandler handler;
    };
    mutable std::mutex _mutex;
    std::vector<std::pair<std::string, Entry>> _methods;
    engine::RecordWindow<JavaCall> _calls{kDefaultRecordLimit};
    engine::RecordWindow<JavaCall> _missed{kDefaultRecordLimit};
};

}  // namespace bridge
