#include "engine/PropertyList.h"

#include <tinyxml2.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace engine::plist {

namespace {

using tinyxml2::XMLElement;

std::string decodeBase64(const char* text) {
    auto sextet = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+' || c == '-') return 62;
        if (c == '/' || c == '_') return 63;
        return -1;
    };
    std::string out;
    unsigned int buffer = 0;
    int bits = 0;
    for (const char* p = text; *p && *p != '='; ++p) {
        int v = sextet(*p);
        if (v < 0) continue;  // whitespace and line breaks inside the data
        buffer = (buffer << 6) | static_cast<unsigned int>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

const char* textOf(const XMLElement* e) {
    const char* t = e->GetText();
    return t ? t : "";
}

Value parseInteger(const char* text) {
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') ++text;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text, &end, 10);
    if (end == text) return Value(0);
    if (errno == ERANGE || (*end == '.' || *end == 'e' || *end == 'E')) {
        // Out of range for 64 bits, or written with a fraction: keep it as a number all the same.
        double d = std::strtod(text, nullptr);
        return std::isfinite(d) ? Value(d) : Value(0);
    }
    return Value(v);
}

Value parseReal(const char* text) {
    char* end = nullptr;
    double d = std::strtod(text, &end);
    if (end == text) return Value(0.0);
    return Value(d);
}

class Reader {
public:
    std::string error;

    bool readValue(const XMLElement* e, Value& out, int depth) {
        if (depth > kMaxDepth) {
            error = "nesting too deep";
            return false;
        }
        const char* name = e->Name();
        if (std::strcmp(name, "dict") == 0) {
            ValueMap map;
            if (!readDict(e, map, depth)) return false;
            out = Value(std::move(map));
        } else if (std::strcmp(name, "array") == 0) {
            ValueVector vec;
            for (const XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
                Value v;
                if (!readValue(c, v, depth + 1)) return false;
                vec.push_back(std::move(v));
            }
            out = Value(std::move(vec));
        } else if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0) {
            out = Value(textOf(e));
        } else if (std::strcmp(name, "integer") == 0) {
            out = parseInteger(textOf(e));
        } else if (std::strcmp(name, "real") == 0) {
            out = parseReal(textOf(e));
        } else if (std::strcmp(name, "true") == 0) {
            out = Value(true);
        } else if (std::strcmp(name, "false") == 0) {
            out = Value(false);
        } else if (std::strcmp(name, "data") == 0) {
            out = Value(decodeBase64(textOf(e)));
        } else {
            error = std::string("unknown element <") + name + ">";
            return false;
        }
        return true;
    }

private:
    bool readDict(const XMLElement* e, ValueMap& map, int depth) {
        const XMLElement* c = e->FirstChildElement();
        while (c) {
            if (std::strcmp(c->Name(), "key") != 0) {
                error = std::string("<") + c->Name() + "> where a <key> was expected";
                return false;
            }
            std::string key = textOf(c);
            const XMLElement* v = c->NextSiblingElement();
            if (!v || std::strcmp(v->Name(), "key") == 0) {
                error = "key \"" + key + "\" has no value";
                return false;
            }
            Value value;
            if (!readValue(v, value, depth + 1)) return false;
            map[key] = std::move(value);
            c = v->NextSiblingElement();
        }
        return true;
    }
};

// ---- writing ----

std::string formatFloat(float f) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, r.ptr);
}

std::string formatDouble(double d) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

void writeValue(tinyxml2::XMLPrinter& p, const Value& v);

void writeText(tinyxml2::XMLPrinter& p, const char* element, const std::string& text) {
    p.OpenElement(element);
    // The XML reader drops text made of white space alone; as CDATA it reads back as written.
    bool blank = !text.empty() && text.find_first_not_of(" \t\n\r") == std::string::npos;
    p.PushText(text.c_str(), blank);
    p.CloseElement();
}

void writeMap(tinyxml2::XMLPrinter& p, const ValueMap& map) {
    p.OpenElement("dict");
    for (const auto& [key, value] : map) {
        if (value.isNull()) continue;  // a null value has no form in a property list
        writeText(p, "key", key);
        writeValue(p, value);
    }
    p.CloseElement();
}

void writeValue(tinyxml2::XMLPrinter& p, const Value& v) {
    switch (v.getType()) {
    case Value::Type::NONE:
        writeText(p, "string", "");
        break;
    case Value::Type::BYTE:
    case Value::Type::INTEGER:
        writeText(p, "integer", std::to_string(v.asInt()));
        break;
    case Value::Type::UNSIGNED:
        writeText(p, "integer", std::to_string(v.asUnsignedInt()));
        break;
    case Value::Type::FLOAT:
        writeText(p, "real", formatFloat(v.asFloat()));
        break;
    case Value::Type::DOUBLE:
        writeText(p, "real", formatDouble(v.asDouble()));
        break;
    case Value::Type::BOOLEAN:
        p.OpenElement(v.asBool() ? "true" : "false");
        p.CloseElement();
        break;
    case Value::Type::STRING:
        writeText(p, "string", v.asString());
        break;
    case Value::Type::VECTOR:
        p.OpenElement("array");
        for (const auto& item : v.asValueVector()) writeValue(p, item);
        p.CloseElement();
        break;
    case Value::Type::MAP:
        writeMap(p, v.asValueMap());
        break;
    case Value::Type::INT_KEY_MAP: {
        ValueMap asText;
        for (const auto& [key, value] : v.asIntKeyMap()) asText[std::to_string(key)] = value;
        writeMap(p, asText);
        break;
    }
    }
}

}  // namespace

bool parse(const char* data, size_t size, Value& root, std::string& error) {
    root = Value();
    if (!data || size == 0) {
        error = "no data";
        return false;
    }
    tinyxml2::XMLDocument doc;
    if (doc.Parse(data, size) != tinyxml2::XML_SUCCESS) {
        const char* why = doc.ErrorStr();
        error = why ? why : "not XML";
        return false;
    }
    const XMLElement* top = doc.RootElement();
    if (!top) {
        error = "no root element";
        return false;
    }
    if (std::strcmp(top->Name(), "plist") == 0) {
        top = top->FirstChildElement();
        if (!top) {
            error = "empty plist";
            return false;
        }
    }
    if (std::strcmp(top->Name(), "dict") != 0 && std::strcmp(top->Name(), "array") != 0) {
        error = std::string("top level is <") + top->Name() + ">, not a dict or an array";
        return false;
    }
    Reader reader;
    Value value;
    if (!reader.readValue(top, value, 0)) {
        error = reader.error;
        return false;
    }
    root = std::move(value);
    return true;
}

std::string write(const Value& root) {
    tinyxml2::XMLPrinter p;
    p.PushDeclaration("xml version=\"1.0\" encoding=\"UTF-8\"");
    p.OpenElement("plist");
    p.PushAttribute("version", "1.0");
    if (root.isVector()) {
        writeValue(p, root);
    } else {
        writeMap(p, root.asValueMap());
    }
    p.CloseElement();
    return std::string(p.CStr(), p.CStrSize() > 0 ? p.CStrSize() - 1 : 0);
}

}  // namespace engine::plist
