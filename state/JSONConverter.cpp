/*
 * Converts between JSON text and engine value maps, with a cJSON tree as the step between. Reading
 * parses the text and copies the tree into engine values; writing builds a tree from the map and
 * prints it. In both directions a per-value method and the container methods call each other, so
 * nested arrays and objects are followed to their full depth. The tree lives only within one call:
 * each public direction deletes its root once the result has been taken from it.
 */
#include "state/JSONConverter.h"

#include "engine/Log.h"
#include "state/JsonText.h"

namespace {
constexpr const char* kUnrecognized = "JSONConverter encountered an unrecognized type";
}

JSONConverter* JSONConverter::sharedConverter() {
    static JSONConverter converter;
    return &converter;
}

// Building a string_view from a null pointer is undefined, so null is answered before the other
// overload is called.
std::unique_ptr<engine::ValueMap> JSONConverter::dictionaryFrom(const char* text) {
    if (text == nullptr) return nullptr;
    return dictionaryFrom(std::string_view(text));
}

std::unique_ptr<engine::ValueMap> JSONConverter::dictionaryFrom(std::string_view text) {
    // cJSON parses by recursion: a text nested too deep is refused before it is parsed.
    if (!jsonNestingWithin(text)) return nullptr;
    // The length is passed because a string_view need not end in a zero byte.
    cJSON* root = cJSON_ParseWithLength(text.data(), text.size());
    if (root == nullptr) return nullptr;
    auto map = std::make_unique<engine::ValueMap>();
    // Valid text whose root is not an object, such as [1, 2], gives an empty map, while text that
    // can't be parsed gives null.
    convertJsonToDictionary(root, *map);
    cJSON_Delete(root);
    return map;
}

std::string JSONConverter::strFrom(const engine::ValueMap& map) {
    cJSON* object = cJSON_CreateObject();
    if (object == nullptr) return std::string();
    convertDictionaryToJson(map, object);
    char* printed = cJSON_Print(object);
    cJSON_Delete(object);
    if (printed == nullptr) return std::string();
    std::string text(printed);
    // cJSON allocated this buffer, so it goes back through cJSON's own free function, after the
    // copy into text.
    cJSON_free(printed);
    return text;
}

engine::Value JSONConverter::getJsonObj(const cJSON* node) {
    if (node == nullptr) return engine::Value();
    if (cJSON_IsFalse(node)) return engine::Value(false);
    if (cJSON_IsTrue(node)) return engine::Value(true);
    if (cJSON_IsNull(node)) return engine::Value();
    // Each JSON number becomes a double, so an INTEGER value written out and read back returns as
    // DOUBLE.
    if (cJSON_IsNumber(node)) return engine::Value(node->valuedouble);
    if (cJSON_IsString(node)) return engine::Value(node->valuestring ? node->valuestring : "");
    if (cJSON_IsArray(node)) {
        engine::ValueVector items;
        convertJsonToArray(node, items);
        return engine::Value(std::move(items));
    }
    if (cJSON_IsObject(node)) {
        engine::ValueMap members;
        convertJsonToDictionary(node, members);
        return engine::Value(std::move(members));
    }
    engine::log("%s", kUnrecognized);
    return engine::Value();
}

// The caller owns the returned node until it is attached to a parent. Null means an unrecognized
// type or a failed allocation, and the container methods then leave that element out.
cJSON* JSONConverter::getObjJson(const engine::Value& value) {
    using Type = engine::Value::Type;
    switch (value.getType()) {
        case Type::NONE: return cJSON_CreateNull();
        case Type::INTEGER: return cJSON_CreateNumber(static_cast<double>(value.asInt()));
        case Type::FLOAT:
        case Type::DOUBLE: return cJSON_CreateNumber(value.asDouble());
        case Type::BOOLEAN: return cJSON_CreateBool(value.asBool() ? 1 : 0);
        case Type::STRING: return cJSON_CreateString(value.asString().c_str());
        case Type::VECTOR: {
            cJSON* array = cJSON_CreateArray();
            if (array != nullptr) convertArrayToJson(value.asValueVector(), array);
            return array;
        }
        case Type::MAP: {
            cJSON* object = cJSON_CreateObject();
            if (object != nullptr) convertDictionaryToJson(value.asValueMap(), object);
            return object;
        }
        default: engine::log("%s", kUnrecognized); return nullptr;
    }
}

void JSONConverter::convertJsonToArray(const cJSON* array, engine::ValueVector& out) {
    out.clear();
    if (array == nullptr) return;
    for (const cJSON* item = array->child; item != nullptr; item = item->next) {
        out.push_back(getJsonObj(item));
    }
}

void JSONConverter::convertJsonToDictionary(const cJSON* object, engine::ValueMap& out) {
    out.clear();
    if (object == nullptr || !cJSON_IsObject(object)) return;
    for (const cJSON* item = object->child; item != nullptr; item = item->next) {
        if (item->string == nullptr) continue;
        out[item->string] = getJsonObj(item);  // a repeated name: the later member wins
    }
}

void JSONConverter::convertArrayToJson(const engine::ValueVector& in, cJSON* array) {
    if (array == nullptr) return;
    for (const auto& element : in) {
        cJSON* node = getObjJson(element);
        // Attaching hands the node to the array, so deleting the root frees it too. A skipped
        // element leaves no gap: those after it move one index forward.
        if (node != nullptr) cJSON_AddItemToArray(array, node);
    }
}

void JSONConverter::convertDictionaryToJson(const engine::ValueMap& in, cJSON* object) {
    if (object == nullptr) return;
    for (const auto& [key, value] : in) {
        cJSON* node = getObjJson(value);
        // cJSON copies the key here, so the name doesn't depend on the map outliving the tree.
        if (node != nullptr) cJSON_AddItemToObject(object, key.c_str(), node);
    }
}
