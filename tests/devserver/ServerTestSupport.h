/*
 * Lets server tests make blocking HTTP calls over loopback and read the answers as JSON. An Api
 * takes the server's port once, when it is built, so the server has to be listening by then. Its
 * calls put together a path or form body, send it, and pass the response through fill into an
 * Answer. Without a response the Answer keeps its defaults, so status 0 means that nothing came
 * back. The readers on Answer give marker values for missing or mistyped members, which lets a
 * test fail on a comparison instead of inside the JSON library.
 */
#pragma once
// A started dev server and a small HTTP client for its answers.
#include <gtest/gtest.h>
#include <httplib.h>
#include <rapidjson/document.h>

#include <cstdio>
#include <string>

#include "devserver/DevServer.h"

namespace devserver_test {

// Percent-encodes a query value.
inline std::string enc(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        // The bytes are taken as unsigned because isalnum is undefined for negative values, which
        // UTF-8 bytes could be as plain char. A space becomes %20.
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            // Room for the percent sign, two digits and the terminator.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

// The hex form of a profile text, as the game uploads it.
inline std::string hex(const std::string& text) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        // High half first: 0x7B gives digit 7, then digit 11, which is B.
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

struct Answer {
    int status = 0;
    std::string body;
    rapidjson::Document json;

    // Any nonzero integer flag counts as success; use flag() where the exact value matters.
    bool ok() const { return json.IsObject() && json.HasMember("flag") && json["flag"].IsInt() && json["flag"].GetInt() != 0; }
    int flag() const { return json.IsObject() && json.HasMember("flag") && json["flag"].IsInt() ? json["flag"].GetInt() : -1; }
    bool has(const char* k) const { return json.IsObject() && json.HasMember(k); }
    std::string str(const char* k) const { return has(k) && json[k].IsString() ? json[k].GetString() : std::string("<none>"); }
    double num(const char* k) const { return has(k) && json[k].IsNumber() ? json[k].GetDouble() : -1e300; }
    // A number written with a fraction, such as 5.0, is parsed as a double and gives the marker;
    // num() reads both kinds.
    long long integer(const char* k) const { return has(k) && json[k].IsInt64() ? json[k].GetInt64() : -999999; }
    bool isNull(const char* k) const { return has(k) && json[k].IsNull(); }
};

class Api {
public:
    explicit Api(const devserver::DevServer& server) : Api(server.port()) {}
    explicit Api(int port) : _client("127.0.0.1", port) {
        // Bounded waits turn a stuck server into a failed check.
        _client.set_connection_timeout(5, 0);
        _client.set_read_timeout(10, 0);
    }

    // GET of a game-server call ("getUserInfo?Version=1&id=1").
    Answer call(const std::string& pathAndQuery) { return get("/quenara/api/quenara/" + pathAndQuery); }

    Answer get(const std::string& path) {
        Answer a;
        if (auto res = _client.Get(path.c_str())) fill(a, res->status, res->body);
        return a;
    }

    Answer post(const std::string& call, const std::string& body,
                const char* type = "application/x-www-form-urlencoded") {
        Answer a;
        const std::string path = "/quenara/api/quenara/" + call;
        if (auto res = _client.Post(path.c_str(), body, type)) fill(a, res->status, res->body);
        return a;
    }

    // Registers a guest the way the loading scene does.
    Answer createGuest(const std::string& id) {
        return call("createUser?Version=1&name=guest" + id + "&username=" + id +
                    "&level=1&credit=0.000000&xp=0&fb_status=0&score=0&country=US");
    }

    Answer upload(const std::string& id, const std::string& profileHex, int level = 1, double credit = 1000,
                  int vipLevel = 0, int vipPoint = 0) {
        char prefix[256];
        std::snprintf(prefix, sizeof prefix, "&vipLevel=%d&vipPoint=%d&level=%d&credit=%f&profile=", vipLevel, vipPoint,
                      level, credit);
        return post("setUserInfo", "id=" + id + prefix + profileHex);
    }

private:
    static void fill(Answer& a, int status, const std::string& body) {
        a.status = status;
        a.body = body;
        // Text that is not JSON leaves the document null, so the readers fall back to their
        // markers while status and body stay usable.
        a.json.Parse(body.c_str());
    }
    httplib::Client _client;
};

}  // namespace devserver_test
