/*
 * Drives every HostInterface call used here against a DesktopHost, which records what reaches the
 * host instead of acting on it. The fixture makes that host the active bridge and puts the old one
 * back afterwards. One table of calls serves two tests: the first checks name, signature and
 * arguments, and the second takes away one method at a time and expects the others to go on
 * working. The remaining tests cover text results, the sign-in answer and what may appear in the
 * log.
 */
#include "core/HostInterface.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/MainThread.h"
#include "host/DesktopHost.h"
#include "host/HostBridge.h"

namespace {

using host::DesktopHost;
using host::HostArg;

class HostInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's own thread is declared the main thread before any host call is made.
        eng::MainThread::bindToCurrentThread();
        desktop = std::make_shared<DesktopHost>();
        // The active bridge is shared by the process, and setActiveBridge returns the one it
        // replaces. Keeping that lets TearDown restore it, so this desktop does not stay active
        // for later tests.
        previous = host::setActiveBridge(desktop);
    }
    void TearDown() override { host::setActiveBridge(previous); }

    std::shared_ptr<DesktopHost> desktop;
    std::shared_ptr<host::HostBridge> previous;
};

// One row of the call table: how to make the call, and what the host must then have received.
struct CallCase {
    const char* method;
    const char* signature;
    std::function<void()> call;
    std::vector<HostArg> args;
};

// Every host method the game calls, with the signature the host looks it up
// by and the arguments it must receive.
std::vector<CallCase> allCalls() {
    // The signatures are Java method descriptors: "(Ljava/lang/String;II)V" takes a string and two
    // ints and returns nothing. The host finds a method by name and descriptor together, so
    // changing an argument type means changing its descriptor too, and the argument list has to
    // keep the same order.
    return {
        {"connectToPlayGames", "()V", [] { HostInterface::connectToPlayGames(); }, {}},
        {"getPlayGamesPlayerId", "()Ljava/lang/String;", [] { HostInterface::getPlayGamesPlayerId(); }, {}},
        {"getDeviceId", "()Ljava/lang/String;", [] { HostInterface::getDeviceId(); }, {}},
        {"showLocalNotification",
         "(Ljava/lang/String;II)V",
         [] { HostInterface::showLocalNotification("upgrade_completed", 3600, 17); },
         {std::string("upgrade_completed"), 3600, 17}},
        {"cancelLocalNotification", "(I)V", [] { HostInterface::cancelLocalNotification(-5); }, {-5}},
        {"rateApp", "()V", [] { HostInterface::rateApp(); }, {}},
        {"forceUpdate", "()V", [] { HostInterface::forceUpdate(); }, {}},
        {"reportAttackLog",
         "(Ljava/lang/String;Ljava/lang/String;)V",
         [] { HostInterface::reportAttackLog("ali", "tok"); },
         {std::string("ali"), std::string("tok")}},
        {"writeToDebug",
         "(Ljava/lang/String;)V",
         [] { HostInterface::writeToDebug("1,2,3"); },
         {std::string("1,2,3")}},
        {"openUrl",
         "(Ljava/lang/String;)V",
         [] { HostInterface::openUrl("https://example.org/r"); },
         {std::string("https://example.org/r")}},
        {"showAdForDonateMoney", "()V", [] { HostInterface::showAdForDonateMoney(); }, {}},
        {"showAdForDonateOil", "()V", [] { HostInterface::showAdForDonateOil(); }, {}},
        {"showAdForGem", "()V", [] { HostInterface::showAdForGem(); }, {}},
        {"shareLink", "(Ljava/lang/String;)V", [] { HostInterface::shareLink("ali"); }, {std::string("ali")}},
        {"buyGem",
         "(Ljava/lang/String;)V",
         [] { HostInterface::buyGem("gem_pack_1"); },
         {std::string("gem_pack_1")}},
        {"consumePurchase", "()V", [] { HostInterface::consumePurchase(); }, {}},
    };
}

TEST_F(HostInterfaceTest, EachCallReachesTheHostByNameAndSignatureWithItsArguments) {
    for (const CallCase& c : allCalls()) {
        SCOPED_TRACE(c.method);
        desktop->clearCalls();
        c.call();
        // This has to be an ASSERT, because front() on an empty list is undefined.
        ASSERT_EQ(desktop->calls().size(), 1u);
        const DesktopHost::RecordedCall& recorded = desktop->calls().front();
        // The desktop records skipped calls as well, so the flag is what shows that this one
        // really got through.
        EXPECT_TRUE(recorded.offered);
        EXPECT_EQ(recorded.call.method, c.method);
        EXPECT_EQ(recorded.call.signature, c.signature);
        EXPECT_EQ(recorded.call.args, c.args);
    }
}

TEST_F(HostInterfaceTest, AMethodTheHostLacksIsSkippedAndTheOthersStillRun) {
    for (const CallCase& missing : allCalls()) {
        SCOPED_TRACE(missing.method);
        desktop->setMissing(missing.method);
        desktop->clearCalls();
        // The whole table runs on each round, with 16 calls of which 15 must be offered. That
        // shows a missing method neither stops the calls after it nor disturbs those before it.
        for (const CallCase& c : allCalls()) c.call();

        const std::vector<std::string> skipped = desktop->skipped();
        ASSERT_EQ(skipped.size(), 1u);
        EXPECT_EQ(skipped.front(), std::string(missing.method) + " " + missing.signature);
        std::size_t offered = 0;
        for (const auto& recorded : desktop->calls()) offered += recorded.offered ? 1 : 0;
        EXPECT_EQ(offered, allCalls().size() - 1);
        // Without this the next round would have two missing methods, and its check for exactly
        // one skipped call would fail.
        desktop->setMissing(missing.method, false);
    }
}

TEST_F(HostInterfaceTest, TextResultsOfAMissingMethodReadAsEmpty) {
    desktop->setResult("getPlayGamesPlayerId", "g:123");
    EXPECT_EQ(HostInterface::getPlayGamesPlayerId(), "g:123");
    // Being signed in is read from the player id: any text, such as this one, counts as yes, and
    // an empty id counts as no.
    EXPECT_TRUE(HostInterface::isSignedInToPlayGames());
    EXPECT_EQ(HostInterface::getDeviceId(), DesktopHost::kDefaultDeviceId);

    desktop->setMissing("getPlayGamesPlayerId");
    desktop->setMissing("getDeviceId");
    EXPECT_EQ(HostInterface::getPlayGamesPlayerId(), "");
    EXPECT_FALSE(HostInterface::isSignedInToPlayGames());
    EXPECT_EQ(HostInterface::getDeviceId(), "");
}

TEST_F(HostInterfaceTest, AnEmptyPlayerIdMeansNotSignedIn) {
    EXPECT_EQ(HostInterface::getPlayGamesPlayerId(), "");
    EXPECT_FALSE(HostInterface::isSignedInToPlayGames());
}

TEST_F(HostInterfaceTest, TheSessionTokenHandedToTheHostIsNeverLogged) {
    // At the lowest level even debug lines are captured, so a token written there would be found
    // as well.
    eng::Log::setMinLevel(eng::LogLevel::Debug);
    eng::LogCapture log;
    HostInterface::reportAttackLog("ali", "9f8e7d6c5b4a");
    // The call is made once with the method present and once without it, because the skipped path
    // writes its own log lines and must keep the token out too.
    desktop->setMissing("reportAttackLog");
    HostInterface::reportAttackLog("ali", "9f8e7d6c5b4a");
    eng::Log::setMinLevel(eng::LogLevel::Info);

    // This shows that the capture did see the calls. Without it the next check would pass on an
    // empty log.
    EXPECT_TRUE(log.contains("reportAttackLog"));
    EXPECT_FALSE(log.contains("9f8e7d6c5b4a"));
}

}  // namespace
