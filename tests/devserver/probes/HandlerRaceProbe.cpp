// A probe of the TSan run, not a test of the game: its handler races on
// purpose (an unguarded counter bumped from the server's workers), and CTest
// expects it to fail. Should it ever pass, races in the stand-in server's
// handlers have become invisible to the sanitizer again (a suppression that
// is too wide, or a server whose threads the sanitizer cannot see).

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "devserver/DevServer.h"
#include "devserver/support/LoopbackClient.h"

namespace devserver {
namespace {

TEST(HandlerRaceProbe, AnUnguardedCounterInAHandlerIsReported) {
    int unguarded = 0;
    DevServer server;
    server.route("Probe", "bump", [&unguarded](const DevRequest&, DevServer&) {
        const int seen = unguarded;
        // Keeps the workers' bumps overlapping, so no lock taken between two
        // requests orders them.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        unguarded = seen + 1;
        return std::string(R"({"success":true})");
    });
    ASSERT_TRUE(server.start());
    testsupport::LoopbackClient http;
    for (int i = 0; i < 4; ++i) http.send(server.endpointUrl(1), "ns=Probe&m=bump");
    http.settle();
    server.stop();
    EXPECT_GE(unguarded, 1);
}

}  // namespace
}  // namespace devserver
