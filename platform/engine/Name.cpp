#include "engine/Name.h"

#include <mutex>
#include <unordered_set>

namespace engine {

namespace {

struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

struct Table {
    std::mutex mutex;
    // Node-based: an entry's address never changes, so handles stay valid through rehashing.
    std::unordered_set<std::string, Hash, std::equal_to<>> names;
};

Table& table() {
    static Table* t = new Table();  // never destroyed: handles may be read during static destruction
    return *t;
}

}  // namespace

Name::Name(std::string_view text) {
    if (text.empty()) return;
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.names.find(text);
    if (it == t.names.end()) it = t.names.emplace(text).first;
    _entry = &*it;
}

Name Name::lookup(std::string_view text) {
    Name out;
    if (text.empty()) return out;
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.names.find(text);
    if (it != t.names.end()) out._entry = &*it;
    return out;
}

const std::string& Name::emptyString() {
    static const std::string* empty = new std::string();
    return *empty;
}

}  // namespace engine
