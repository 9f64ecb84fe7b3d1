// Property-list reader fed arbitrary bytes: it must give a container or refuse, never crash,
// leak or read out of bounds; whatever it accepts must be writable and readable again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Log.h"
#include "engine/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::setLogQuiet(true);
    engine::Value root;
    std::string error;
    if (!engine::plist::parse(reinterpret_cast<const char*>(data), size, root, error)) {
        if (!root.isNull()) __builtin_trap();  // a refusal leaves nothing behind
        return 0;
    }
    if (!root.isMap() && !root.isVector()) __builtin_trap();
    std::string text = engine::plist::write(root);
    engine::Value again;
    if (!engine::plist::parse(text.data(), text.size(), again, error)) __builtin_trap();
    if (again.isMap() != root.isMap()) __builtin_trap();
    return 0;
}
