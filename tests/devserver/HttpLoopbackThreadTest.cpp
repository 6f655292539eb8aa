// The engine's HTTP client with its real libcurl worker, against the
// stand-in server on loopback: bytes intact, limits honoured, completions
// only inside a drain on the main thread, and nothing after shutdown.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "devserver/DevServer.h"
#include "devserver/support/LoopbackClient.h"

namespace devserver {
namespace {

using testsupport::LoopbackClient;
using testsupport::Reply;

// Runs the real client against a server on its own thread. http is declared after server and so
// destroyed first: the client is gone before the server it talks to.
class HttpLoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Echoes the body it got, so both directions are checked byte for byte.
        server.route("echo", [](const DevRequest& r, DevServer&) { return r.body; });
        // The fatal form ends SetUp and skips the test body, since without a listening server each
        // send would fail for the wrong reason.
        ASSERT_TRUE(server.start());
    }

    std::string url() const { return server.endpointUrl(1); }

    DevServer server;
    LoopbackClient http;
};

TEST_F(HttpLoopbackTest, BodyArrivesIntactBothWays) {
    std::string allBytes = "ns=echo&data=";
    // Includes the zero byte, so a body handled as a C string anywhere on the way would be cut
    // short.
    for (int b = 0; b < 256; ++b) allBytes += static_cast<char>(b);
    const std::string bodies[] = {
        "ns=echo",
        "ns=echo&p=a%26b&q=100%&&r=%%41+&=",
        allBytes,
        "ns=echo&big=" + std::string(300 * 1024, 'x'),
    };
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body.size());
        // Keeps each round to one recorded request, so index 0 below is this body's.
        server.clearReceived();
        const Reply r = http.post(url(), body);
        EXPECT_TRUE(r.succeeded) << r.error;
        EXPECT_EQ(r.status, 200);
        ASSERT_EQ(server.receivedCount(), 1u);
        EXPECT_EQ(server.received()[0].body, body);
        EXPECT_EQ(r.body, body);
    }
}

TEST_F(HttpLoopbackTest, TimeOutCapFailsAStalledReplyWithinSeconds) {
    http.client().setTimeoutCap(1.0);  // the game still asks for 50 s and 80 s
    server.armFault(FaultRule::next(Fault::Stall));
    const std::size_t slot = http.send(url(), "ns=echo");
    // Fifteen seconds leave a slow machine ample room over the one-second cap, yet stay far below
    // the 50 s the game asks for.
    EXPECT_TRUE(http.client().waitUntilIdle(15)) << "the cap did not end the stall";
    // An idle client has only posted the completion; the reply is filled in when the main thread
    // drains.
    eng::MainThread::drain();
    const Reply& r = http.replies()[slot];
    ASSERT_TRUE(r.ran);
    EXPECT_FALSE(r.succeeded);
    EXPECT_NE(r.error.find("timed out"), std::string::npos) << r.error;
}

TEST_F(HttpLoopbackTest, Status500IsAFailureWithItsStatus) {
    server.armFault(FaultRule::next(Fault::Status500));
    const Reply r = http.post(url(), "ns=echo");
    EXPECT_FALSE(r.succeeded);
    // An HTTP error still carries its status, while a refused connection reports 0 and an error
    // text.
    EXPECT_EQ(r.status, 500);
    EXPECT_TRUE(r.error.empty()) << "a complete reply is no transport error";
}

TEST_F(HttpLoopbackTest, CompletionsRunOnlyInsideADrainOnTheMainThread) {
    const std::size_t first = http.send(url(), "ns=echo&n=1");
    const std::size_t second = http.send(url(), "ns=echo&n=2");
    ASSERT_TRUE(http.client().waitUntilIdle(30));
    EXPECT_FALSE(http.replies()[first].ran) << "finished on the worker, but must wait for the main thread";
    EXPECT_FALSE(http.replies()[second].ran);
    // Both completions are queued and neither has run, which proves that the worker only posts
    // them.
    EXPECT_EQ(eng::MainThread::pending(), 2u);
    eng::MainThread::drain();
    for (std::size_t slot : {first, second}) {
        EXPECT_TRUE(http.replies()[slot].ran);
        EXPECT_EQ(http.replies()[slot].thread, std::this_thread::get_id());
    }
}

// A delay of 3 is counted in drains, not in time: the first three leave the completion waiting and
// the fourth runs it.
TEST_F(HttpLoopbackTest, DeliveryDelayHoldsACompletionForFixedDrains) {
    http.client().setDeliveryDelaySteps(3);
    const std::size_t slot = http.send(url(), "ns=echo");
    ASSERT_TRUE(http.client().waitUntilIdle(30));
    for (int drain = 0; drain < 3; ++drain) {
        eng::MainThread::drain();
        EXPECT_FALSE(http.replies()[slot].ran) << "drain " << drain;
    }
    eng::MainThread::drain();
    EXPECT_TRUE(http.replies()[slot].ran);
}

// Covers both places a completion can be at shutdown: already posted to the main thread, and still
// held by a transfer under way.
TEST_F(HttpLoopbackTest, NothingRunsAfterShutdown) {
    const std::size_t done = http.send(url(), "ns=echo");
    ASSERT_TRUE(http.client().waitUntilIdle(30));  // posted, not drained
    server.armFault(FaultRule::next(Fault::Stall));
    const std::size_t stalled = http.send(url(), "ns=echo");
    // Waits up to 5 s (500 times 10 ms) for the second request to reach the server, so that
    // shutdown really meets a transfer in flight.
    for (int i = 0; i < 500 && server.receivedCount() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    http.client().shutdown();  // must not wait for the stalled reply
    EXPECT_EQ(http.client().transfersInFlight(), 0u);
    for (int i = 0; i < 3; ++i) eng::MainThread::drain();
    EXPECT_FALSE(http.replies()[done].ran);
    EXPECT_FALSE(http.replies()[stalled].ran);
    // Both requests are dropped from the books as well, not merely left without a callback.
    EXPECT_EQ(http.client().awaitingCompletion(), 0u);

    EXPECT_TRUE(http.post(url(), "ns=echo").succeeded) << "a new worker serves later sends";
}

TEST_F(HttpLoopbackTest, RefusedConnectionIsAFailureWithErrorText) {
    // Taken while the server still runs, so the address is one that did listen a moment ago.
    const std::string gone = url();
    server.stop();
    const Reply r = http.post(gone, "ns=echo");
    // The completion still receives a response object, so callers may read its status and error
    // without a special case.
    EXPECT_TRUE(r.hasResponse);
    EXPECT_FALSE(r.succeeded);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.error.empty());
}

// A socket that accepts connections into its backlog but never reads: a
// reply that never comes, with no server thread that could outlive the test.
int silentListener(int& port) {
    // The port is left at 0, so the system picks a free one at bind, and getsockname reads back
    // which. The descriptor returned stays open for the caller; -1 means that bind or listen
    // failed.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(s, 4) != 0) return -1;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
    return s;
}

TEST(HttpExitTest, ProcessMayEndWithATransferInFlightAndNoShutdown) {
    // The threadsafe style starts the test binary afresh for the child, since forking a process
    // that already has threads could leave locks held.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child's exit code tells what happened: 3 when no listener could be made, 4 when the
    // transfer was not in flight after 200 ms, 0 when it was and std::exit still completed. A hang
    // or crash on the way out fails the test too.
    EXPECT_EXIT(
        {
            int port = 0;
            if (silentListener(port) < 0) std::_Exit(3);
            static LoopbackClient* http = new LoopbackClient(0);  // never destroyed: no shutdown
            http->send("http://127.0.0.1:" + std::to_string(port) + "/s1/api/index.php?", "ns=ping");
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            std::exit(http->client().transfersInFlight() == 1 ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace devserver
