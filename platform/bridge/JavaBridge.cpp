/*
 * Routes calls to static Java methods into C++ handlers held in one table, keyed by class, method
 * name and JNI signature. A call is checked against its signature and its arguments are converted
 * to the kinds named there; then the handler is looked up, the call is recorded, and the handler
 * runs. Calls that find no handler or do not fit go to a separate record and yield a default
 * value. One mutex guards the table and both records, and it is never held while a handler runs.
 */
#include "bridge/JavaBridge.h"

#include <algorithm>

#include "engine/Log.h"

namespace bridge {

namespace {

// Lets "a.b.C" and "a/b/C" name the same class in keys and records.
std::string normaliseClass(const std::string& cls) {
    std::string c = cls;
    std::replace(c.begin(), c.end(), '.', '/');
    return c;
}

bool isIntegerKind(char k) { return k == 'Z' || k == 'B' || k == 'C' || k == 'S' || k == 'I' || k == 'J'; }

// Checks the family of the value, not its width or range: an int64_t passes for a 'B', and coerce
// then narrows it. A std::monostate fits no kind.
bool argFits(char kind, const JavaValue& v) {
    if (isIntegerKind(kind))
        return std::holds_alternative<bool>(v) || std::holds_alternative<int32_t>(v) || std::holds_alternative<int64_t>(v);
    if (kind == 'F' || kind == 'D') return std::holds_alternative<float>(v) || std::holds_alternative<double>(v);
    if (kind == 'T') return std::holds_alternative<std::string>(v);
    return false;  // other objects and arrays cannot be passed from here
}

// A caller that wants 'V' discards the result, so any return type will do. 'I' also takes the
// narrower B, C and S, but not Z or J; the other kinds must match exactly.
bool returnFits(char wanted, char returns) {
    switch (wanted) {
    case 'V': return true;
    case 'I': return returns == 'I' || returns == 'B' || returns == 'C' || returns == 'S';
    default: return wanted == returns;
    }
}

// Brings an argument to the kind the signature names (an int passed for a J, a float for a D).
JavaValue coerce(char kind, const JavaValue& v) {
    auto asLong = [&]() -> int64_t {
        if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
        if (auto* i = std::get_if<int32_t>(&v)) return *i;
        if (auto* l = std::get_if<int64_t>(&v)) return *l;
        return 0;
    };
    auto asReal = [&]() -> double {
        if (auto* f = std::get_if<float>(&v)) return *f;
        if (auto* d = std::get_if<double>(&v)) return *d;
        return 0.0;
    };
    switch (kind) {
    case 'Z': return JavaValue(asLong() != 0);
    case 'J': return JavaValue(asLong());
    // Only the low 32 bits are kept, so 4294967297 becomes 1. B, C and S are not cut to their own
    // width: 300 passed for a 'B' stays 300.
    case 'B': case 'C': case 'S': case 'I': return JavaValue(static_cast<int32_t>(asLong()));
    case 'F': return JavaValue(static_cast<float>(asReal()));
    case 'D': return JavaValue(asReal());
    default: return v;
    }
}

}  // namespace

// ---------------------------------------------------------------- JavaCall

int JavaCall::intArg(size_t i) const { return i < args.size() ? static_cast<int>(std::visit([](auto&& x) -> int64_t {
    using T = std::decay_t<decltype(x)>;
    // The cast below would not compile for these two alternatives, so they are split off at
    // compile time and read as 0.
    if constexpr (std::is_same_v<T, std::monostate> || std::is_same_v<T, std::string>) return 0;
    else return static_cast<int64_t>(x);
}, args[i])) : 0; }

int64_t JavaCall::longArg(size_t i) const { return i < args.size() ? std::visit([](auto&& x) -> int64_t {
    using T = std::decay_t<decltype(x)>;
    if constexpr (std::is_same_v<T, std::monostate> || std::is_same_v<T, std::string>) return 0;
    else return static_cast<int64_t>(x);
}, args[i]) : 0; }

double JavaCall::doubleArg(size_t i) const { return i < args.size() ? std::visit([](auto&& x) -> double {
    using T = std::decay_t<decltype(x)>;
    if constexpr (std::is_same_v<T, std::monostate> || std::is_same_v<T, std::string>) return 0.0;
    else return static_cast<double>(x);
}, args[i]) : 0.0; }

// Goes through longArg, so a real is truncated first: 0.5 reads as false, 1.5 as true. A string
// reads as false whatever its text.
bool JavaCall::boolArg(size_t i) const { return longArg(i) != 0; }

// Numbers are not formatted as text; a missing or non-string argument gives "".
std::string JavaCall::stringArg(size_t i) const {
    if (i < args.size())
        if (auto* s = std::get_if<std::string>(&args[i])) return *s;
    return "";
}

// ---------------------------------------------------------------- bridge

JavaBridge& JavaBridge::getInstance() {
    // Never deleted, so the bridge stays usable while other static objects are being destroyed at
    // exit.
    static JavaBridge* instance = new JavaBridge();
    return *instance;
}

JNIEnv* JavaBridge::getEnv() {
    // One object serves all threads, unlike the JNIEnv of a Java VM, which belongs to a single
    // thread.
    static JNIEnv env;
    return &env;
}

// The signature is part of the key, so overloads are separate entries: "a.b.C", "f", "(I)V" gives
// "a/b/C.f(I)V".
std::string JavaBridge::key(const std::string& cls, const std::string& method, const std::string& sig) {
    return normaliseClass(cls) + "." + method + sig;
}

namespace {

// Reads one type of a signature at i, gives its kind and moves i past it.
bool readType(const std::string& sig, size_t& i, char& kind, bool allowVoid) {
    if (i >= sig.size()) return false;
    char c = sig[i];
    if (c == '[') {
        while (i < sig.size() && sig[i] == '[') ++i;
        // All dimensions were skipped above, so "[[I" yields a single '['. Void is not allowed as
        // an element, which refuses "[V".
        char element = 0;
        if (!readType(sig, i, element, false)) return false;
        kind = '[';
        return true;
    }
    if (c == 'L') {
        size_t semi = sig.find(';', i);
        if (semi == std::string::npos || semi == i + 1) return false;
        // String gets a kind of its own, 'T', because it is the only object type argFits lets
        // through.
        kind = sig.compare(i, semi + 1 - i, "Ljava/lang/String;") == 0 ? 'T' : 'L';
        i = semi + 1;
        return true;
    }
    if (std::string("ZBCSIJFD").find(c) != std::string::npos || (allowVoid && c == 'V')) {
        kind = c;
        ++i;
        return true;
    }
    return false;
}

}  // namespace

// "(ILjava/lang/String;[J)V" gives the params I, T, [ and returns V. On failure returns is 0, but
// params may still hold the kinds read before the bad one.
bool JavaBridge::parseSignature(const std::string& sig, std::vector<char>& params, char& returns) {
    params.clear();
    returns = 0;
    // The shortest valid signature is "()V", three characters.
    if (sig.size() < 3 || sig[0] != '(') return false;
    size_t i = 1;
    while (i < sig.size() && sig[i] != ')') {
        char kind = 0;
        if (!readType(sig, i, kind, false)) return false;
        params.push_back(kind);
    }
    if (i >= sig.size()) return false;
    ++i;
    char ret = 0;
    // The return type must end the string, so "()VV" is refused.
    if (!readType(sig, i, ret, true) || i != sig.size()) return false;
    returns = ret;
    return true;
}

bool JavaBridge::getStaticMethodInfo(const std::string& cls, const std::string& method, const std::string& sig) {
    JavaBridge& b = getInstance();
    std::string k = key(cls, method, sig);
    std::lock_guard<std::mutex> lock(b._mutex);
    return std::any_of(b._methods.begin(), b._methods.end(), [&](const auto& m) { return m.first == k; });
}

void JavaBridge::registerStaticMethod(const std::string& cls, const std::string& method, const std::string& sig,
                                      JavaHandler handler) {
    std::vector<char> params;
    char returns = 0;
    if (!parseSignature(sig, params, returns)) {
        engine::log("JavaBridge: \"%s\" is not a JNI signature; %s.%s not registered", sig.c_str(), cls.c_str(), method.c_str());
        return;
    }
    std::string k = key(cls, method, sig);
    std::lock_guard<std::mutex> lock(_mutex);
    // Registering the same key again replaces the handler, so a key has at most one entry.
    for (auto& m : _methods) {
        if (m.first == k) {
            m.second.handler = std::move(handler);
            return;
        }
    }
    _methods.emplace_back(k, Entry{std::move(handler)});
}

void JavaBridge::setStaticMethodAnswer(const std::string& cls, const std::string& method, const std::string& sig,
                                       JavaValue answer) {
    // The lambda owns a copy of the answer and returns it on each call. Its type is not compared
    // with the signature's return type.
    registerStaticMethod(cls, method, sig, [answer](const JavaCall&) { return answer; });
}

void JavaBridge::unregisterStaticMethod(const std::string& cls, const std::string& method, const std::string& sig) {
    std::string k = key(cls, method, sig);
    std::lock_guard<std::mutex> lock(_mutex);
    _methods.erase(std::remove_if(_methods.begin(), _methods.end(), [&](const auto& m) { return m.first == k; }),
                   _methods.end());
}

JavaValue JavaBridge::invoke(const std::string& cls, const std::string& method, const std::string& sig,
                             std::vector<JavaValue> args, char wanted) {
    // args is moved from here on; the code below must read call.args.
    JavaCall call{normaliseClass(cls), method, sig, std::move(args)};
    std::vector<char> params;
    char returns = 0;
    bool fits = parseSignature(sig, params, returns) && params.size() == call.args.size() && returnFits(wanted, returns);
    // Converts in place, so both the handler and the record see the signature's types: an int 5
    // passed for a 'J' arrives as an int64_t. After a misfit, the arguments before it stay
    // converted.
    for (size_t i = 0; fits && i < params.size(); ++i) {
        if (!argFits(params[i], call.args[i])) fits = false;
        else call.args[i] = coerce(params[i], call.args[i]);
    }

    // The handler is copied out under the lock and run after its release. std::mutex is not
    // recursive, so a handler that called back into the bridge would otherwise deadlock.
    JavaHandler handler;
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        std::string k = key(cls, method, sig);
        for (const auto& m : _methods) {
            if (m.first == k) {
                found = true;
                handler = m.second.handler;
                break;
            }
        }
        // An unknown method is only recorded as missed; a registered one called with a misfit is
        // logged too.
        if (!found || !fits) {
            if (found && !fits)
                engine::log("JavaBridge: %s.%s%s called with arguments that do not fit its signature", call.className.c_str(),
                            method.c_str(), sig.c_str());
            _missed.push(call);
            return JavaValue();
        }
        // Recorded before the handler runs, so calls made from inside it come later in the record.
        _calls.push(call);
    }
    if (!handler) return JavaValue();
    return handler(call);
}

// Reals are truncated toward zero (-2.7 gives -2); strings and empty values give 0.
int64_t JavaBridge::asInt64(const JavaValue& v) {
    if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    if (auto* i = std::get_if<int32_t>(&v)) return *i;
    if (auto* l = std::get_if<int64_t>(&v)) return *l;
    if (auto* f = std::get_if<float>(&v)) return static_cast<int64_t>(*f);
    if (auto* d = std::get_if<double>(&v)) return static_cast<int64_t>(*d);
    return 0;
}

// Integers go through asInt64; above 2^53 they may be rounded, as a double cannot hold them all.
double JavaBridge::asDouble(const JavaValue& v) {
    if (auto* f = std::get_if<float>(&v)) return *f;
    if (auto* d = std::get_if<double>(&v)) return *d;
    return static_cast<double>(asInt64(v));
}

void JavaBridge::setRecordLimit(size_t calls) {
    std::lock_guard<std::mutex> lock(_mutex);
    _calls.setLimit(calls);
    _missed.setLimit(calls);
}

std::vector<JavaCall> JavaBridge::calls() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _calls.toVector();
}

std::vector<JavaCall> JavaBridge::missedCalls() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _missed.toVector();
}

// Matches the method name alone, across all classes and signatures.
std::vector<JavaCall> JavaBridge::callsTo(const std::string& method) const {
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<JavaCall> out;
    for (const auto& c : _calls.entries())
        if (c.methodName == method) out.push_back(c);
    return out;
}

size_t JavaBridge::callCount() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _calls.total();
}

size_t JavaBridge::missedCallCount() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _missed.total();
}

// Handlers and record limits stay; reset() drops the handlers and restores the limits as well.
void JavaBridge::clearCalls() {
    std::lock_guard<std::mutex> lock(_mutex);
    _calls.clear();
    _missed.clear();
}

void JavaBridge::reset() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _methods.clear();
        _calls.clear();
        _missed.clear();
        _calls.setLimit(kDefaultRecordLimit);
        _missed.setLimit(kDefaultRecordLimit);
    }
    // Runs after the lock is released, since the env is not part of what _mutex guards.
    getEnv()->deleteAllLocalRefs();
}

}  // namespace bridge
