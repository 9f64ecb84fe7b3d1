#pragma once
// The game server's user answer for a player (getUserInfo), fetched by the test itself, with its
// HTTP answer delivered through the engine's main-thread queue.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

#include "catalogue/ServerConfig.h"
#include "engine/HttpClient.h"
#include "state/GameData.h"
#include "state/ProfileSync.h"
#include "support/DevServerFixture.h"

namespace slottest {

inline rapidjson::Document serverUser(const std::string& id) {
    std::string body;
    bool done = false;
    auto* request = new engine::HttpRequest();
    request->setRequestType(engine::HttpRequest::Type::GET);
    request->setUrl(ServerConfig::apiUrl("getUserInfo?Version=1&id=" + engine::HttpClient::urlEncode(id)));
    request->setResponseCallback([&](engine::HttpClient*, engine::HttpResponse* r) {
        body = r->getResponseDataString();
        done = true;
    });
    engine::HttpClient::getInstance()->send(request);
    request->release();
    EXPECT_TRUE(testsupport::pumpMainQueueUntil([&] { return done; }));
    rapidjson::Document doc;
    doc.Parse(body.c_str());
    return doc;
}

// The profile the server holds for a user answer, decoded into `stored` (the game's own record is
// left as it is); false, with a test failure, when the answer holds no readable profile.
inline bool decodeServerProfile(const rapidjson::Document& user, GameData& stored) {
    const bool present = user.IsObject() && user.HasMember("profile") && user["profile"].IsString();
    EXPECT_TRUE(present) << "the user answer holds no profile";
    if (!present) return false;
    GameData* mine = _cData;
    _cData = &stored;
    const ProfileDecodeResult decoded = applyProfileHex(user["profile"].GetString());
    _cData = mine;
    EXPECT_EQ(decoded, ProfileDecodeResult::Applied);
    return decoded == ProfileDecodeResult::Applied;
}

}  // namespace slottest
