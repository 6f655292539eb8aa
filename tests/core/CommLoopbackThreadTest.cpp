// The server link end to end: real HTTP through the engine's libcurl worker
// to the stand-in server on loopback, with short time-outs. Each frame waits
// for the transfer it started, so the run is the same every time however
// fast the server answers.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Comm.h"
#include "core/EventManager.h"
#include "devserver/CoreRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/FormFields.h"
#include "devserver/GameRoutes.h"
#include "devserver/JsonReply.h"
#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "engine/MainThread.h"
#include "support/LinkEvents.h"

namespace {

using devserver::DevRequest;
using devserver::DevServer;
using devserver::Fault;
using devserver::FaultRule;

// Both the director and the link advance by this step, so a ping timer set to 0.05 s runs out
// within a single tick.
constexpr float kTick = 0.1f;

// What a callback saw, copied out because the test looks at it after the callback has returned. An
// n of -1 means the reply carried no integer n.
struct SeenReply {
    bool success = false;
    int n = -1;
    // The server's request count at the moment of the callback, which shows whether a later
    // request had already left.
    std::size_t receivedWhenCalled = 0;
};

class CommLoopbackTest : public ::testing::Test {
protected:
    // The order matters: old deliveries and link state go first, the routes are in place before
    // the server starts, and the endpoints can be set only once the running server has its URLs.
    // The event recorder comes after clearAll, which would remove it.
    void SetUp() override {
        eng::Director::instance().reset();
        eng::MainThread::discardAll();
        client().setTransport(nullptr);
        // Only a bound for a broken test; the link's own limits are shorter.
        client().setTimeoutCap(10);
        // With no delay, a finished transfer is delivered on the very next director step, which
        // the frame-by-frame checks below count on.
        client().setDeliveryDelaySteps(0);
        Comm::reset();
        Comm::connectTimeoutSeconds = 2;
        Comm::readTimeoutSeconds = 2;

        devserver::installGameRoutes(server);
        // The envelope check wraps the handler, so a refused token is answered without an n, while
        // an accepted request gets its own number back.
        server.route("Test", "echo", devserver::requireEnvelope([](const DevRequest& request, DevServer&) {
                         rapidjson::Document reply(rapidjson::kObjectType);
                         reply.AddMember("success", true, reply.GetAllocator());
                         reply.AddMember("n", static_cast<int>(request.form.getInt("n", -1)),
                                         reply.GetAllocator());
                         return devserver::jsonText(reply);
                     }));
        ASSERT_TRUE(server.start());
        const auto urls = server.endpointUrls();
        ASSERT_EQ(Comm::setEndpoints(urls[0], urls[1], urls[2]), 3);

        EventManager::clearAll();
        linkevents::record(events);
    }

    // The client shuts down before the server stops, so no transfer is left running against a
    // closed server. Deliveries still waiting are then discarded, because the echo callbacks hold
    // a pointer to this fixture.
    void TearDown() override {
        client().shutdown();
        eng::MainThread::discardAll();
        server.stop();
        Comm::reset();
        EventManager::clearAll();
        eng::Director::instance().reset();
    }

    static eng::HttpClient& client() { return eng::HttpClient::shared(); }

    // One scene tick, then the wait for the transfer it started, so the next
    // frame step delivers its completion.
    void frame() {
        eng::Director::instance().step(kTick);
        Comm::tick(kTick);
        // The 15 s bound lies well above the link's 2 s limits, so even a stalled transfer ends by
        // its own time-out first.
        EXPECT_TRUE(client().waitUntilIdle(15)) << "a transfer outlived its time-outs";
    }
    // The condition is tested before each frame, so one that already holds costs no frame. The
    // default of 60 frames is 6 s of link time, however long the transfers really take.
    void runUntil(const std::function<bool()>& done, int maxFrames = 60) {
        for (int i = 0; i < maxFrames && !done(); ++i) frame();
        EXPECT_TRUE(done()) << "not done after " << maxFrames << " frames";
    }
    // Runs extra frames after the expected result, so that a second callback or a late reply would
    // have time to show up.
    void settle(int count = 5) {
        for (int i = 0; i < count; ++i) frame();
    }

    void echo(int n) {
        Comm::get("ns=Test&m=echo&n=" + std::to_string(n), [this](rapidjson::Document* reply) {
            SeenReply seen;
            seen.receivedWhenCalled = server.receivedCount();
            auto success = reply->FindMember("success");
            // The type is tested before GetBool, since rapidjson asserts when a value is read as
            // the wrong type.
            seen.success =
                success != reply->MemberEnd() && success->value.IsBool() && success->value.GetBool();
            auto n = reply->FindMember("n");
            if (n != reply->MemberEnd() && n->value.IsInt()) seen.n = n->value.GetInt();
            replies.push_back(seen);
        });
    }

    // Endpoint numbers in order of arrival, counted from 1, so a retry shows up as a step to the
    // next number.
    std::vector<int> endpointsReceived() const {
        std::vector<int> out;
        for (const auto& r : server.received()) out.push_back(r.endpoint);
        return out;
    }

    DevServer server;
    std::vector<std::string> events;
    std::vector<SeenReply> replies;
};

TEST_F(CommLoopbackTest, TwoQueuedRequestsGoOutOneAfterTheOther) {
    echo(1);
    echo(2);
    runUntil([this] { return replies.size() == 2; });
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].n, 1);
    EXPECT_EQ(replies[1].n, 2);
    // A count of 1 inside the first callback proves that the second request was still held back
    // then.
    EXPECT_EQ(replies[0].receivedWhenCalled, 1u) << "the second request left before the first reply was in";
    const auto received = server.received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].body, "ns=Test&m=echo&n=1");
    EXPECT_EQ(received[1].body, "ns=Test&m=echo&n=2");
    EXPECT_EQ(events, (std::vector<std::string>{"FineConnection", "FineConnection"}));
}

TEST_F(CommLoopbackTest, ThreeFailuresThenSuccessBackOnTheFirstEndpoint) {
    // The faults are used up in the order they are armed: the closed connection meets endpoint 1,
    // the 500 endpoint 2 and the stall endpoint 3. The fourth attempt wraps round to endpoint 1
    // and finds no fault left.
    server.armFault(FaultRule::next(Fault::CloseConnection));
    server.armFault(FaultRule::next(Fault::Status500));
    server.armFault(FaultRule::next(Fault::Stall));  // ended by the 2 s read time-out
    echo(7);
    runUntil([this] { return !replies.empty(); });
    EXPECT_EQ(endpointsReceived(), (std::vector<int>{1, 2, 3, 1}));
    EXPECT_EQ(events, (std::vector<std::string>{"WeakConnection", "WeakConnection", "WeakConnection",
                                                "FineConnection"}));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].n, 7);
    settle();
    EXPECT_EQ(replies.size(), 1u) << "the callback runs once";
}

TEST_F(CommLoopbackTest, FourFailuresDropTheRequestAndTheNextStartsOnTheFirstEndpoint) {
    // Four faults cover the first attempt and its three retries, after which the request is given
    // up.
    server.armFault(FaultRule::next(Fault::Status500, 4));
    echo(1);
    // The wait is on the event, because a dropped request does not run its callback.
    runUntil([this] { return !events.empty() && events.back() == "ConnectionFailed"; });
    EXPECT_EQ(events, (std::vector<std::string>{"WeakConnection", "WeakConnection", "WeakConnection",
                                                "ConnectionFailed"}));
    EXPECT_TRUE(replies.empty());
    EXPECT_EQ(Comm::timeoutCounter, 0);

    echo(2);
    runUntil([this] { return !replies.empty(); });
    // The last 1 is the new request. Had the failed one left its position behind, this one would
    // have started on endpoint 2.
    EXPECT_EQ(endpointsReceived(), (std::vector<int>{1, 2, 3, 1, 1}));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].n, 2);
}

TEST_F(CommLoopbackTest, EnvelopeIsAbsentBeforeATokenAndSentOnceOnRetries) {
    echo(1);
    runUntil([this] { return replies.size() == 1; });
    ASSERT_EQ(server.receivedCount(), 1u);
    EXPECT_EQ(server.received()[0].body, "ns=Test&m=echo&n=1");

    // The token has to come from this server, which refuses those it did not issue. It is
    // form-encoded in the expected body because the link encodes it on sending.
    const std::string token = devserver::issueSessionToken(server, "amir");
    Comm::token = token;
    Comm::username = "amir";
    server.armFault(FaultRule::next(Fault::CloseConnection));
    echo(2);
    runUntil([this] { return replies.size() == 2; });
    const std::string withEnvelope = "ns=Test&m=echo&n=2&t=" + devserver::formEncode(token) + "&u=amir";
    const auto received = server.received();
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[1].body, withEnvelope);
    // If a retry added the envelope to text that already had it, t and u would appear twice here.
    EXPECT_EQ(received[2].body, withEnvelope) << "the retry carries the envelope once";
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_TRUE(replies[1].success) << "the server accepted the encoded token";
    EXPECT_EQ(replies[1].n, 2);

    // A token the server never issued is refused, and the callback hears it.
    Comm::token = "forged";
    echo(3);
    runUntil([this] { return replies.size() == 3; });
    EXPECT_FALSE(replies[2].success);
    EXPECT_EQ(replies[2].n, -1) << "the refused request never reached its handler";
}

TEST_F(CommLoopbackTest, MaintenanceReplyRaisesMaintenanceInsteadOfCallingBack) {
    server.armFault(FaultRule::next(Fault::Maintenance).withMaintenanceSeconds(600));
    echo(1);
    runUntil([this] { return events.size() == 2; });
    // FineConnection comes first because the transfer itself succeeded; the maintenance notice is
    // found only when the reply is read.
    EXPECT_EQ(events, (std::vector<std::string>{"FineConnection", "Maintenance 600"}));
    settle();
    EXPECT_TRUE(replies.empty());
}

TEST_F(CommLoopbackTest, NonJsonReplyIsAConsistencyFailure) {
    server.armFault(FaultRule::next(Fault::NotJson));
    echo(1);
    runUntil([this] { return events.size() == 2; });
    // An unreadable body is no connection fault: the link reports a fine connection, then the
    // failure, and does not try another endpoint.
    EXPECT_EQ(events, (std::vector<std::string>{"FineConnection", "ConsistencyFailed"}));
    settle();
    EXPECT_TRUE(replies.empty());
}

TEST_F(CommLoopbackTest, CleanUpWithARequestInFlightStillDeliversItsReply) {
    echo(1);
    echo(2);
    echo(3);
    // The step and tick are made by hand because frame() would wait for the transfer, and cleanUp
    // is to run before that wait.
    eng::Director::instance().step(kTick);
    Comm::tick(kTick);  // the first request is on the wire
    Comm::cleanUp();
    ASSERT_TRUE(client().waitUntilIdle(15));
    settle();
    // The one reply belongs to the request already sent; requests 2 and 3 were still queued when
    // cleanUp ran.
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].n, 1);
    EXPECT_EQ(server.receivedCount(), 1u) << "queued requests must be dropped";
    EXPECT_FALSE(Comm::inUse);
}

TEST_F(CommLoopbackTest, PingRoundTripRearmsTheTimer) {
    Comm::token = devserver::issueSessionToken(server, "amir");
    Comm::username = "amir";
    Comm::doPing = true;
    Comm::pingTimer = 0.05f;
    frame();
    ASSERT_EQ(server.receivedCount(), 1u);
    EXPECT_EQ(server.received()[0].name, "ping");
    // A bare step delivers the ping's answer without a link tick after it, so the re-armed timer
    // can be compared with the full interval exactly.
    eng::Director::instance().step(kTick);
    EXPECT_EQ(events, (std::vector<std::string>{"Passed5Seconds", "FineConnection"}));
    EXPECT_TRUE(Comm::pingFinished);
    EXPECT_FLOAT_EQ(Comm::pingTimer, Comm::kPingIntervalSeconds);

    // A ping the server refuses is a consistency failure and goes out again.
    Comm::token = "forged";
    Comm::pingTimer = 0.05f;
    Comm::tick(kTick);
    ASSERT_TRUE(client().waitUntilIdle(15));
    // The step in this frame delivers the refusal and the tick after it sends the next ping, hence
    // the last Passed5Seconds. That ping's own answer is not delivered before the check.
    frame();
    EXPECT_EQ(events, (std::vector<std::string>{"Passed5Seconds", "FineConnection", "Passed5Seconds",
                                                "FineConnection", "ConsistencyFailed", "Passed5Seconds"}));
}

// ---- A ping that meets a fault ------------------------------------------------------

struct PingFault {
    // Becomes part of the test's name, so it must be unique and hold only characters googletest
    // accepts there.
    const char* label;
    Fault kind;
    // How many matching requests in a row meet the fault; 4 uses up the first attempt and all its
    // retries.
    int count;
    // The faulted ping's requests, its retries on the next endpoints included.
    std::size_t requests;
    // What the link raised about the faulted ping, after its Passed5Seconds.
    std::vector<std::string> events;
};

class PingFaultTest : public CommLoopbackTest, public ::testing::WithParamInterface<PingFault> {};

// Whatever becomes of one ping, the timer comes back and the next ping goes
// out on time: a ping left unfinished would silence the push channel for
// the rest of the session.
TEST_P(PingFaultTest, TheTimerComesBackAndTheNextPingIsAnswered) {
    const PingFault& c = GetParam();
    Comm::token = devserver::issueSessionToken(server, "amir");
    Comm::username = "amir";
    Comm::doPing = true;
    // The rule matches requests named "ping" only. The 600 seconds are set for each case but show
    // up only in the events of the maintenance one.
    server.armFault(FaultRule::matching(c.kind, "ping", {}, c.count).withMaintenanceSeconds(600));
    Comm::pingTimer = 0.05f;
    std::vector<std::string> expected = {"Passed5Seconds"};
    expected.insert(expected.end(), c.events.begin(), c.events.end());
    runUntil([&] { return events.size() >= expected.size(); }, 200);
    EXPECT_EQ(events, expected);
    EXPECT_TRUE(Comm::pingFinished);
    // The frame that delivers the outcome also ticks the link, which can take 0.1 s off the fresh
    // timer. Two ticks of slack allow for that and still rule out a timer re-armed long ago.
    EXPECT_GT(Comm::pingTimer, Comm::kPingIntervalSeconds - 2 * kTick) << "the timer came back just now";
    const std::size_t faulted = server.receivedCount();
    EXPECT_EQ(faulted, c.requests);

    server.clearFaults();
    events.clear();
    // The server's count rises while the answer is still on its way, so pingFinished is awaited as
    // well. The frame limit is one full ping interval plus ten spare frames.
    runUntil([&] { return server.receivedCount() > faulted && Comm::pingFinished; },
             static_cast<int>(Comm::kPingIntervalSeconds / kTick) + 10);
    const std::vector<devserver::ReceivedRequest> got = server.received();
    EXPECT_EQ(got.back().name, "ping");
    EXPECT_FALSE(got.back().fault.has_value());
    EXPECT_EQ(events, (std::vector<std::string>{"Passed5Seconds", "FineConnection"}));
}

// The request counts follow from the retry rule. One closed or stalled connection costs a second
// request, four closed ones cost four, and a reply that arrives but is unusable costs no retry.
INSTANTIATE_TEST_SUITE_P(
    Faults, PingFaultTest,
    ::testing::Values(
        PingFault{"Closed", Fault::CloseConnection, 1, 2, {"WeakConnection", "FineConnection"}},
        PingFault{"ClosedOnEveryEndpoint",
                  Fault::CloseConnection,
                  4,
                  4,
                  {"WeakConnection", "WeakConnection", "WeakConnection", "ConnectionFailed"}},
        // Past the link's 2 s read limit, then answered on the next endpoint.
        PingFault{"StalledPastItsTimeOut", Fault::Stall, 1, 2, {"WeakConnection", "FineConnection"}},
        PingFault{"NotJson", Fault::NotJson, 1, 1, {"FineConnection", "ConsistencyFailed"}},
        PingFault{"Maintenance", Fault::Maintenance, 1, 1, {"FineConnection", "Maintenance 600"}}),
    [](const ::testing::TestParamInfo<PingFault>& info) { return info.param.label; });

}  // namespace
