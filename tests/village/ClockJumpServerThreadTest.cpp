// A loaded home against the stand-in server whose wall clock jumps, as a
// phone's does when the player sets the time or the network corrects it:
// the link must go on sending, and the ping on coming, whichever way and
// however far the clock moved.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Comm.h"
#include "core/ErrorScene.h"
#include "devserver/DevServer.h"
#include "engine/Clock.h"
#include "village/VillageScene.h"
#include "village/support/ServerHomeWorld.h"

namespace {

class ClockJumpServerTest : public ServerHomeWorld {
protected:
    VillageScene* loadHome() {
        VillageScene* home = startHome();
        if (!home) return nullptr;
        if (!runUntil([&] { return homesReady > 0; })) return nullptr;
        return home;
    }

    // Whether the server hears a request named `name` after `since`.
    bool serverHeard(std::uint64_t since, const std::string& name) const {
        for (const auto& request : server.receivedSince(since))
            if (request.name == name) return true;
        return false;
    }
};

TEST_F(ClockJumpServerTest, RequestsAndPingsGoOnAfterTheWallClockJumps) {
    struct Case {
        const char* name;
        double jumpSeconds;
    };
    const std::vector<Case> cases = {
        {"a day forward", 86'400},
        {"a day back", -86'400},
        {"a minute back", -60},
        {"a year forward", 365.0 * 86'400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        VillageScene* home = loadHome();
        ASSERT_NE(home, nullptr) << "the home never finished loading";
        frames(5);

        eng::Clock::setManual(eng::Clock::nowSecondsPrecise() + c.jumpSeconds);
        const std::uint64_t since = server.receivedCount();
        auto answered = std::make_shared<bool>(false);
        Comm::get("ns=UserManager&m=setupHome", [answered](rapidjson::Document*) { *answered = true; });
        ASSERT_TRUE(runUntil([&] { return *answered; }, 50))
            << "the request after the jump got no answer; error scene: " << ErrorScene::message;
        EXPECT_EQ(shownErrorScene(), nullptr) << ErrorScene::message;
        EXPECT_EQ(currentHome(), home) << "the home stays";

        // The ping is due 5 s after its last answer at the latest; the first
        // one comes 20 s after the home began to pump.
        ASSERT_TRUE(runUntil([&] { return serverHeard(since, "ping"); }, 300)) << "no ping after the jump";
        const std::uint64_t afterFirstPing = server.receivedCount();
        ASSERT_TRUE(runUntil([&] { return serverHeard(afterFirstPing, "ping"); }, 100))
            << "the ping after the jump was never answered, or no other followed";
        EXPECT_EQ(shownErrorScene(), nullptr) << ErrorScene::message;
    }
}

}  // namespace
