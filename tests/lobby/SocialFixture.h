#pragma once
// The lobby fixture with the social side in reach: the social host on the capturing server, the
// local social plug-in reset, the player a guest that is not logged in, and helpers to step the
// game until a condition holds (answers arrive in real time) and to fetch from a server.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "bridge/JavaBridge.h"
#include "bridge/SocialPlugin.h"
#include "engine/HttpClient.h"
#include "engine/TextFieldTTF.h"
#include "lobby/LobbyFixture.h"

namespace lobbytest {

class SocialTest : public LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        savedId = facebookId;
        savedName = facebookName;
        facebookId = "guest-1";
        facebookName = "guest-1";
        fb_log_status = false;
        ServerConfig::setSocialHost(server.baseUrl());
        bridge::LocalSocialPlugin::getInstance()->reset();
        bridge::SocialPlugin::setInstance(nullptr);
        bridge::JavaBridge::getInstance().reset();
        bridge::JavaBridge::getInstance().setRecordLimit(bridge::JavaBridge::kKeepEverything);
    }
    void TearDown() override {
        if (engine::TextFieldTTF* field = engine::IMEDispatcher::getInstance()->getAttachedField()) field->detachWithIME();
        LobbyTest::TearDown();
        bridge::LocalSocialPlugin::getInstance()->reset();
        bridge::JavaBridge::getInstance().reset();
        ServerConfig::setSocialHost("");
        facebookId = savedId;
        facebookName = savedName;
        fb_log_status = false;
    }

    // Frames (answers delivered as they come) until done() holds, within the real seconds.
    bool stepUntil(const std::function<bool()>& done, double seconds = 10) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            harness.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // The body of a GET to the URL, through the engine's HTTP client.
    static std::string fetch(const std::string& url) {
        std::string body;
        bool done = false;
        auto* request = new engine::HttpRequest();
        request->setRequestType(engine::HttpRequest::Type::GET);
        request->setUrl(url);
        request->setResponseCallback([&](engine::HttpClient*, engine::HttpResponse* r) {
            body = r->getResponseDataString();
            done = true;
        });
        engine::HttpClient::getInstance()->send(request);
        request->release();
        EXPECT_TRUE(testsupport::pumpMainQueueUntil([&] { return done; }));
        return body;
    }

    // The requests the capturing server got whose path holds the text.
    std::vector<testsupport::CapturingServer::Request> requestsTo(const std::string& path) const {
        std::vector<testsupport::CapturingServer::Request> found;
        for (const auto& r : server.requests())
            if (r.path.find(path) != std::string::npos) found.push_back(r);
        return found;
    }

    static engine::Node* childNamed(engine::Node* parent, const std::string& name) {
        for (engine::Node* child : parent->getChildren())
            if (child->getName() == name) return child;
        return nullptr;
    }

private:
    std::string savedId;
    std::string savedName;
};

}  // namespace lobbytest
