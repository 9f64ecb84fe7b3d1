#pragma once
// The one converter between JSON text and the engine's value containers, over cJSON.
//
// JSON numbers always come back as doubles; booleans as booleans; null as the null value.
// Values of the kinds JSON has no form for (byte, unsigned integer, integer-keyed map) are
// logged and left out of the array or object that would have held them.
#include <cjson/cJSON.h>

#include <memory>
#include <string>
#include <string_view>

#include "engine/Value.h"

class JSONConverter {
public:
    // The process-wide converter.
    static JSONConverter* sharedConverter();

    // Parses JSON text into a new value map; null when the text is not JSON (or is null), or
    // nests deeper than kMaxJsonNesting (JsonText.h).
    // A root that is not an object has no named members and gives an empty map.
    std::unique_ptr<engine::ValueMap> dictionaryFrom(const char* text);
    std::unique_ptr<engine::ValueMap> dictionaryFrom(std::string_view text);

    // Prints the map as a JSON object with cJSON's formatted printer (one member per line,
    // tab-indented). Empty only when printing fails.
    std::string strFrom(const engine::ValueMap& map);

    // The recursion the two entry points use, public for callers holding a cJSON tree.
    engine::Value getJsonObj(const cJSON* node);
    // A new cJSON node for the value (owned by the caller), or null for the unsupported kinds.
    cJSON* getObjJson(const engine::Value& value);
    void convertJsonToArray(const cJSON* array, engine::ValueVector& out);
    void convertJsonToDictionary(const cJSON* object, engine::ValueMap& out);
    void convertArrayToJson(const engine::ValueVector& in, cJSON* array);
    void convertDictionaryToJson(const engine::ValueMap& in, cJSON* object);
};
