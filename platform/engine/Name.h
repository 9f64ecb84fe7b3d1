#pragma once
// Interned names. A Name is a handle to one entry of a process-wide table of strings that is
// never emptied: it is copied and compared as a pointer, and its text stays readable for as long
// as the program runs, after whatever it named is gone. The engine keeps the names it records
// every frame this way (texture keys, frame names, node names, programs, fonts): each is interned
// once, where it is set, and its text is read only by whoever needs it (a software renderer, a
// screen capture, a test).
//
// Interning costs a hash look-up under a lock; do it where a name is set, not where it is drawn.
// Only names from a bounded set belong here (file names, frame names, node names), never text
// that changes without end (a label's score).
#include <string>
#include <string_view>

namespace engine {

class Name {
public:
    // The empty name.
    constexpr Name() = default;
    // The handle of `text`, added to the table on first use ("" gives the empty name).
    explicit Name(std::string_view text);

    const std::string& str() const { return _entry ? *_entry : emptyString(); }
    bool empty() const { return _entry == nullptr; }

    // Equal handles are equal names.
    bool operator==(const Name& other) const { return _entry == other._entry; }
    bool operator!=(const Name& other) const { return _entry != other._entry; }

    // The handle of `text` when it is already interned, the empty name otherwise; adds nothing
    // (for look-ups by text, so that a query does not grow the table).
    static Name lookup(std::string_view text);

private:
    static const std::string& emptyString();
    const std::string* _entry = nullptr;
};

}  // namespace engine
