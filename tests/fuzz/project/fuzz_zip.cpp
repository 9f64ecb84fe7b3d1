// Zip reader fed arbitrary bytes: opening, listing and reading members must either work or
// give empty data, never crash, leak or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Log.h"
#include "engine/ZipFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::setLogQuiet(true);
    engine::ZipFile zip(data, size);
    if (!zip.isOpen()) return 0;
    auto names = zip.listFiles();
    for (size_t i = 0; i < names.size() && i < 32; ++i) {
        engine::Data d = zip.getFileData(names[i]);
        if (!d.isNull() && d.getSize() > engine::ZipFile::kMaxMemberSize) __builtin_trap();
        (void)zip.fileExists(names[i]);
    }
    (void)zip.getFileData("Location_1/ReelSymbols.plist");
    return 0;
}
