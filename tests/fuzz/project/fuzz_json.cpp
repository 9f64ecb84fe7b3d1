// The game's readers of server answers fed arbitrary bytes: the winner answer of the panels, the
// user document (its members and the hex-encoded profile inside it) restored into a fresh record,
// and the JSON-to-dictionary converter of the stored profile and preferences. Each must take
// the text or refuse it, never crash, overflow the stack, leak or read out of bounds; what the
// converter accepts must print and read again.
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
#include "slot/panels/JsonFields.h"
#include "slot/panels/PanelRules.h"
#include "state/GameData.h"
#include "state/JSONConverter.h"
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

    (void)panels::parseWinnerAnswer(body);

    rapidjson::Document document;
    if (panels::json::parseObject(body, document)) {
        static GameData record;
        record = GameData{};
        _cData = &record;
        profileRestored = false;
        NetworkLayer::restoreFromDocument(document);
        _cData = nullptr;
    }

    JSONConverter* converter = JSONConverter::sharedConverter();
    if (auto map = converter->dictionaryFrom(body)) {
        const std::string printed = converter->strFrom(*map);
        if (!converter->dictionaryFrom(printed)) __builtin_trap();
    }
    return 0;
}
