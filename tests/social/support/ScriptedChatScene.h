#pragma once
// A running scene with a world (see WindowsScene) and the server link on a
// scripted transport, for the chat's tests: the chat's, the link's and the
// player's statics start and end empty, the player is user 7 named "Me",
// and `listen` records raised events with their Int2Arg values.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/UserManager.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "core/support/WindowsScene.h"
#include "engine/HttpClient.h"
#include "engine/HttpScriptedTransport.h"
#include "engine/MainThread.h"
#include "engine/SpriteFrameCache.h"
#include "social/ClanChatManager.h"

namespace chattests {

class ScriptedChatScene : public windows_test::WindowsScene {
protected:
    static constexpr int kMe = 7;

    // The request rows' button pictures and the coffeeshop rows' cells come
    // from the game's icon sheets.
    void beforeWorld() override {
        ASSERT_TRUE(eng::SpriteFrameCache::addFrameList("icons3/icons0.plist"));
        ASSERT_TRUE(eng::SpriteFrameCache::addFrameList("icons3/icons1.plist"));
    }

    void SetUp() override {
        WindowsScene::SetUp();
        Comm::reset();
        ClanChatManager::reset();
        UserManager::reset();
        UserManager::userId = kMe;
        Comm::name = "Me";
        Lang::langKey = "en";
        transport = std::make_shared<eng::HttpScriptedTransport>();
        eng::HttpClient::shared().setTransport(transport);
        eng::HttpClient::shared().setTimeoutCap(0);
        eng::HttpClient::shared().setDeliveryDelaySteps(0);
    }

    void TearDown() override {
        ClanChatManager::reset();
        Comm::reset();
        eng::HttpClient::shared().setTransport(nullptr);
        eng::MainThread::discardAll();
        UserManager::reset();
        Lang::langKey = "fa";
        WindowsScene::TearDown();
    }

    void listen(std::string_view name) {
        EventManager::Listen(name, [this, name](IArg* arg) {
            std::string entry(name);
            if (auto* two = dynamic_cast<Int2Arg*>(arg))
                entry += " " + std::to_string(two->value1) + "," + std::to_string(two->value2);
            heard.push_back(entry);
        });
    }

    std::shared_ptr<eng::HttpScriptedTransport> transport;
    std::vector<std::string> heard;
};

}  // namespace chattests
