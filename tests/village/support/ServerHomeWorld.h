#pragma once
// A sign-in world whose homes talk to the stand-in server over the real
// HTTP client, as the runner's do. Every frame waits for what it started
// (the transfer and the sheet loads), so each completion is delivered by
// the next step; `homesReady` counts the homes that finished loading since
// the last start.

#include <gtest/gtest.h>

#include <functional>

#include "core/EventManager.h"
#include "devserver/DevServer.h"
#include "devserver/GameRoutes.h"
#include "engine/HttpClient.h"
#include "engine/TextureCache.h"
#include "village/support/LoopbackLink.h"
#include "village/support/SignInWorld.h"

class ServerHomeWorld : public SignInWorld {
protected:
    void SetUp() override {
        SignInWorld::SetUp();
        devserver::installGameRoutes(server);
        ASSERT_TRUE(server.start());
        connectToServer();
    }

    void TearDown() override {
        SignInWorld::TearDown();
        server.stop();
    }

    // What the runner does at every start: the real client, short limits,
    // and the stand-in server's endpoints in place of the built-in ones.
    virtual void connectToServer() {
        villagetests::pointLinkAt(server);
        homesReady = 0;
        EventManager::Listen(EventManager::SetupHomeComplete, [this](IArg*) { ++homesReady; });
    }

    void secondStart() {
        newProcess();
        connectToServer();
    }

    void frame() override {
        SignInWorld::frame();
        EXPECT_TRUE(eng::HttpClient::shared().waitUntilIdle(15)) << "a transfer outlived its time-outs";
        eng::TextureCache::waitUntilIdle();
    }

    bool runUntil(const std::function<bool()>& done, int maxFrames = 400) {
        for (int i = 0; i < maxFrames && !done(); ++i) frame();
        return done();
    }

    devserver::DevServer server;
    int homesReady = 0;
};
