// The game's readers of server answers fed arbitrary bytes: its one parse of outside JSON, the
// winner answer of the panels, the user document (its members and the hex-encoded profile inside
// it) restored into a fresh record, and the JSON-to-dictionary converter of the stored profile
// and preferences. Each must take the text or refuse it, never crash, overflow the stack, leak or
// read out of bounds. A text nested deeper than the limit is refused; what the converter accepts
// must print and read again. (The fuzz test runs this with a small stack, so that a recursion
// without bound shows at the input sizes the fuzzer makes.)
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "catalogue/ServerConfig.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "slot/panels/PanelRules.h"
#include "state/GameData.h"
#include "state/JSONConverter.h"
#include "state/JsonText.h"
#include "state/NetworkLayer.h"
#include "state/ProfileSync.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogQuiet(true);
    // The restore writes its timers to the preference store: a scratch directory holds it.
    static char dir[] = "/tmp/fuzz-json-XXXXXX";
    if (!mkdtemp(dir)) abort();
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    });
    engine::FileUtils::getInstance()->setWritablePath(std::string(dir) + "/");
    facebookId = "1000000001";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const std::string_view text = body.substr(0, body.find('\0'));  // what the parse reads

    rapidjson::Document document;
    const bool parsed = parseJson(body, document);
    if (parsed && !jsonNestingWithin(text)) __builtin_trap();  // too deep, yet taken
    if (parseJsonObject(body, document) != (parsed && document.IsObject())) __builtin_trap();

    (void)panels::parseWinnerAnswer(body);

    if (parsed && document.IsObject()) {
        static GameData record;
        record = GameData{};
        _cData = &record;
        profileRestored = false;
        record.credits = 1234;
        const UserDocumentResult result = NetworkLayer::restoreFromDocument(document);
        // A document refused for a member leaves the record as it was; one taken gives a balance
        // the server can keep.
        if (result == UserDocumentResult::MemberRejected && (record.credits != 1234 || record.level != 0))
            __builtin_trap();
        const bool taken = result == UserDocumentResult::NoStoredProfile || result == UserDocumentResult::ProfileApplied;
        if (taken && !(record.credits >= 0 && record.credits <= NetworkLayer::kMaxCredits)) __builtin_trap();
        _cData = nullptr;
    }

    JSONConverter* converter = JSONConverter::sharedConverter();
    if (auto map = converter->dictionaryFrom(body)) {
        const std::string printed = converter->strFrom(*map);
        if (!converter->dictionaryFrom(printed)) __builtin_trap();
    }
    return 0;
}
