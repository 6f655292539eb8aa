// The server link over the scripted transport: queue order, the envelope,
// the endpoint rotation on failures, what each kind of reply leads to, the
// ping timer, clean-up, and what the link never does (hold a lock while
// listeners run, log a secret, recurse into a deep reply).

#include "core/Comm.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/EventManager.h"
#include "core/IArg.h"
#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "engine/HttpScriptedTransport.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Ref.h"
#include "support/LinkEvents.h"

namespace {

using Answer = eng::HttpScriptedTransport::Answer;

// Three different hosts, so a recorded URL alone tells which endpoint a try used.
constexpr const char* kOne = "http://one.test/api/index.php?";
constexpr const char* kTwo = "http://two.test/api/index.php?";
constexpr const char* kThree = "http://10.0.0.3/api/index.php?";
constexpr const char* kOk = R"({"success":true})";
// Ten frames make one second, so the ping tests count time in frames: 199 frames are 19.9 seconds.
constexpr float kTick = 0.1f;

// The link, the HTTP client, the main-thread queue and the event manager are all shared by the
// whole process. The fixture therefore clears them before and after each test, and gives the
// client a transport that answers only when a test tells it to.
class CommTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::instance().reset();
        eng::MainThread::discardAll();
        transport = std::make_shared<eng::HttpScriptedTransport>();
        client().setTransport(transport);
        // With the cap at 0 a transfer carries the link's own limits, which the time-out test
        // reads back as 50 and 80 seconds.
        client().setTimeoutCap(0);
        client().setDeliveryDelaySteps(0);
        Comm::reset();
        // The return value is the number of addresses accepted, so 3 means that none was refused.
        ASSERT_EQ(Comm::setEndpoints(kOne, kTwo, kThree), 3);
        EventManager::clearAll();
        // Recording starts last, on an event manager that has just been cleared, so nothing raised
        // during set-up is in the list.
        linkevents::record(events);
    }

    // The recording listeners write into this fixture's vector and the recorded callbacks hold its
    // address. Both have to be gone before the fixture is destroyed.
    void TearDown() override {
        client().setTransport(nullptr);
        eng::MainThread::discardAll();
        Comm::reset();
        EventManager::clearAll();
        eng::Director::instance().reset();
    }

    static eng::HttpClient& client() { return eng::HttpClient::shared(); }

    // One scene tick: the frame step delivers what the transport finished,
    // then the scene pumps the link.
    void frame(float dt = kTick) {
        // Step has to come before tick. It runs the completion that frees the link, so the tick of
        // the same frame can send the next request. The other way round, each follow-up would go
        // out one frame later than the tests expect.
        eng::Director::instance().step(dt);
        Comm::tick(dt);
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) frame();
    }

    // Makes a callback that notes its label, so the order of the replies can be compared as a
    // list. It captures the fixture, so it must not outlive the test. A failed ASSERT inside it
    // leaves only the lambda, and the test body goes on.
    Comm::Callback record(std::string label) {
        return [this, label = std::move(label)](rapidjson::Document* reply) {
            ASSERT_NE(reply, nullptr);
            EXPECT_TRUE(reply->IsObject());
            replies.push_back(label);
        };
    }

    std::size_t sent() const { return transport->requestCount(); }
    // Needs at least one request: the count is unsigned, so with nothing sent the subtraction
    // wraps to a huge index.
    std::size_t last() const { return transport->requestCount() - 1; }
    std::string body(std::size_t i) const { return transport->request(i).body; }
    std::vector<std::string> urls() const {
        std::vector<std::string> out;
        for (const auto& transfer : transport->requests()) out.push_back(transfer.url);
        return out;
    }
    // Compares the whole body, so a ping with an envelope appended would not be counted. Retries
    // are counted one by one, because each try is a transfer of its own.
    std::size_t pingsSent() const {
        std::size_t n = 0;
        for (const auto& transfer : transport->requests()) n += transfer.body == Comm::kPingRequest ? 1 : 0;
        return n;
    }

    std::shared_ptr<eng::HttpScriptedTransport> transport;
    // Holds the events in the order they were raised, with the argument in the text where there is
    // one, as in "Maintenance 600".
    std::vector<std::string> events;
    std::vector<std::string> replies;
};

TEST_F(CommTest, RequestsGoOutOneAtATimeInQueueOrder) {
    Comm::get("ns=first", record("first"));
    Comm::get("ns=second", record("second"));
    frame();
    ASSERT_EQ(sent(), 1u);
    EXPECT_EQ(body(0), "ns=first");
    EXPECT_EQ(transport->request(0).method, eng::HttpMethod::Post);
    EXPECT_EQ(transport->request(0).url, kOne);

    // Nothing has been delivered yet, so request 0 stays in flight through these five frames and
    // the second has to wait.
    frames(5);
    EXPECT_EQ(sent(), 1u) << "a second request went out while the first was in flight";

    transport->deliver(0, 200, kOk);
    frame();  // the completion runs in the step, the tick then sends the next
    EXPECT_EQ(replies, (std::vector<std::string>{"first"}));
    ASSERT_EQ(sent(), 2u);
    EXPECT_EQ(body(1), "ns=second");

    transport->deliver(1, 200, kOk);
    // One frame would be enough for the reply; the extra ones show that an empty queue sends
    // nothing more.
    frames(3);
    EXPECT_EQ(replies, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(sent(), 2u);
    EXPECT_EQ(events, (std::vector<std::string>{"FineConnection", "FineConnection"}));
}

// Nothing leaves before the first frame, so the urgent request can still pass the two queued
// earlier. Queued as a, b, c, they go out as c, a, b.
TEST_F(CommTest, UrgentRequestGoesToTheFront) {
    Comm::get("ns=a", nullptr);
    Comm::get("ns=b", nullptr);
    Comm::get("ns=c", nullptr, true);
    // Each frame first finishes the previous reply and then sends request i, so the deliver call
    // has a transfer to answer.
    for (std::size_t i = 0; i < 3; ++i) {
        frame();
        transport->deliver(i, 200, kOk);
    }
    frame();
    ASSERT_EQ(sent(), 3u);
    EXPECT_EQ(body(0), "ns=c");
    EXPECT_EQ(body(1), "ns=a");
    EXPECT_EQ(body(2), "ns=b");
}

// The callback calls Comm::get while the link is still working through a reply. The new request
// has to go out in the tick of that same frame, so the link must be free again by then.
TEST_F(CommTest, ReplyCallbackMayQueueTheNextRequest) {
    Comm::get("ns=first", [this](rapidjson::Document*) { Comm::get("ns=followUp", record("followUp")); });
    frame();
    transport->deliver(0, 200, kOk);
    frame();
    ASSERT_EQ(sent(), 2u);
    EXPECT_EQ(body(1), "ns=followUp");
    transport->deliver(1, 200, kOk);
    frame();
    EXPECT_EQ(replies, (std::vector<std::string>{"followUp"}));
}

// ---- Failures and the endpoint rotation ----------------------------------------------------------

struct RetryCase {
    // Number of tries that fail before a good reply is offered.
    int failures;
    std::vector<std::string> urls;
    std::vector<std::string> events;
    // How often the request's callback must run: once after a success, not at all when the request
    // is dropped.
    int callbacks;
};

class CommRetryTest : public CommTest, public ::testing::WithParamInterface<RetryCase> {};

// Try number i, counted from 0, goes to endpoint i modulo 3. With three failures the URLs are one,
// two, three and one again, and the fourth try succeeds. With four failures that fourth try fails
// too, and the request is dropped with ConnectionFailed.
TEST_P(CommRetryTest, FailedTriesRotateThroughTheEndpoints) {
    const RetryCase& c = GetParam();
    Comm::token = "tok";
    Comm::username = "amir";
    int calls = 0;
    Comm::get("ns=UserManager&m=setupHome", [&calls](rapidjson::Document*) { ++calls; });
    frame();
    for (int i = 0; i < c.failures; ++i) {
        // Both kinds of failure count: no reply at all, and a reply whose
        // status is not 2xx (whatever its body).
        if (i % 2 == 0) {
            transport->fail(last(), "connection reset");
        } else {
            transport->deliver(last(), 500, kOk);
        }
        // The step handles the failure and the tick sends the retry, so last() names a fresh
        // transfer on the next pass.
        frame();
    }
    // After the fourth failure no fifth try goes out, so there is no open transfer left to answer.
    if (c.failures <= Comm::kMaxRetries) transport->deliver(last(), 200, kOk);
    frame();

    EXPECT_EQ(urls(), c.urls);
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(calls, c.callbacks);
    // The counter returns to zero after a success and after a drop alike; otherwise the next
    // request would start in the middle of the rotation.
    EXPECT_EQ(Comm::timeoutCounter, 0);
    // A retry must repeat the first body exactly. An envelope added again on each try would show
    // up here as a longer body.
    for (std::size_t i = 1; i < sent(); ++i) EXPECT_EQ(body(i), body(0)) << "try " << i;

    // The next request starts again on the first endpoint.
    Comm::get("ns=next", nullptr);
    frame();
    EXPECT_EQ(transport->request(last()).url, kOne);
    EXPECT_EQ(body(last()), "ns=next&t=tok&u=amir");
}

// The last two rows list the same four URLs. They differ only in how the fourth try ends, which
// decides between FineConnection with a callback and ConnectionFailed without one.
INSTANTIATE_TEST_SUITE_P(
    Rotation, CommRetryTest,
    ::testing::Values(RetryCase{0, {kOne}, {"FineConnection"}, 1},
                      RetryCase{1, {kOne, kTwo}, {"WeakConnection", "FineConnection"}, 1},
                      RetryCase{
                          2, {kOne, kTwo, kThree}, {"WeakConnection", "WeakConnection", "FineConnection"}, 1},
                      RetryCase{3,
                                {kOne, kTwo, kThree, kOne},
                                {"WeakConnection", "WeakConnection", "WeakConnection", "FineConnection"},
                                1},
                      RetryCase{4,
                                {kOne, kTwo, kThree, kOne},
                                {"WeakConnection", "WeakConnection", "WeakConnection", "ConnectionFailed"},
                                0}));

// A missing response object counts neither as a success nor as a failed try. There is no retry,
// and the second transfer is already the next request, on the first endpoint.
TEST_F(CommTest, NoResponseObjectDropsTheReplyAndFreesTheLink) {
    Comm::get("ns=lost", record("lost"));
    Comm::get("ns=after", record("after"));
    frame();
    transport->answer(0, Answer::nullResponse());
    frame();
    EXPECT_TRUE(replies.empty());
    EXPECT_TRUE(events.empty()) << "nothing is raised for a missing response";
    EXPECT_EQ(Comm::timeoutCounter, 0);
    ASSERT_EQ(sent(), 2u) << "the link must be free again";
    EXPECT_EQ(body(1), "ns=after");
    EXPECT_EQ(transport->request(1).url, kOne);
}

// ---- The envelope and the transfer limits --------------------------------------------------------

TEST_F(CommTest, EnvelopeIsAbsentBeforeATokenAndAppendedOnceAfter) {
    Comm::username = "amir";  // a user name alone does not make an envelope
    Comm::get("ns=login&u=amir&p=x", nullptr);
    frame();
    EXPECT_EQ(body(0), "ns=login&u=amir&p=x");
    transport->deliver(0, 200, kOk);
    frame();

    // These values hold characters that would break a form body if sent raw: an unescaped & would
    // start a new parameter. Encoded, + becomes %2B, / becomes %2F, = becomes %3D, & becomes %26
    // and a space becomes +.
    Comm::token = "a+b/c=";
    Comm::username = "Bob Smith&co";
    Comm::get("ns=Shop&m=buy&id=3", nullptr);
    frame();
    transport->fail(last(), "timed out");
    frame();
    transport->fail(last(), "timed out");
    frame();
    ASSERT_EQ(sent(), 4u);
    // Transfers 1 to 3 are the first try and its two retries, and all must carry exactly one
    // envelope.
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_EQ(body(i), "ns=Shop&m=buy&id=3&t=a%2Bb%2Fc%3D&u=Bob+Smith%26co");
}

TEST_F(CommTest, EveryTransferCarriesTheLinkTimeOuts) {
    Comm::get("ns=a", nullptr);
    frame();
    EXPECT_EQ(transport->request(0).connectTimeoutSeconds, 50);
    EXPECT_EQ(transport->request(0).readTimeoutSeconds, 80);
    transport->deliver(0, 200, kOk);

    // Changed between two requests to show that the limits are read for each transfer and not
    // fixed once at the start.
    Comm::connectTimeoutSeconds = 2;
    Comm::readTimeoutSeconds = 3;
    Comm::get("ns=b", nullptr);
    frame();
    EXPECT_EQ(transport->request(1).connectTimeoutSeconds, 2);
    EXPECT_EQ(transport->request(1).readTimeoutSeconds, 3);
    EXPECT_EQ(transport->request(1).url, kOne);
}

// ---- What each reply leads to --------------------------------------------------------------------

TEST_F(CommTest, EachKindOfReplyTakesItsPath) {
    // The brackets are balanced, so depth is the only reason to refuse these two bodies. Code that
    // recursed once per level would need 200000 nested calls and could run out of stack.
    const std::string deepArray = std::string(200000, '[') + std::string(200000, ']');
    std::string deepObject;
    for (int i = 0; i < 200000; ++i) deepObject += R"({"a":)";
    deepObject += "1" + std::string(200000, '}');
    // 500 levels must still pass, so the depth limit lies somewhere between 500 and 200000.
    std::string shallowEnough;
    for (int i = 0; i < 500; ++i) shallowEnough += R"({"a":)";
    shallowEnough += "1" + std::string(500, '}');

    const struct {
        const char* name;
        // A std::string and not a char pointer, because two rows contain a NUL byte and a pointer
        // would end the body there, hiding the junk behind it.
        std::string body;
        bool callback;
        // Only the JSON boolean true starts maintenance; the text "true" and the number 1 go to
        // the callback. A missing or non-numeric time becomes 0, 90.7 is cut to 90, and 1e12 is
        // held at 2147483647, the largest 32-bit int.
        std::vector<std::string> events;
    } cases[] = {
        {"success", kOk, true, {"FineConnection"}},
        {"failure is the callback's call", R"({"success":false})", true, {"FineConnection"}},
        {"maintenance", R"({"maintenance":true,"time":600})", false, {"FineConnection", "Maintenance 600"}},
        {"maintenance off", R"({"maintenance":false,"success":true})", true, {"FineConnection"}},
        {"maintenance as text", R"({"maintenance":"true"})", true, {"FineConnection"}},
        {"maintenance as number", R"({"maintenance":1})", true, {"FineConnection"}},
        {"maintenance without time", R"({"maintenance":true})", false, {"FineConnection", "Maintenance 0"}},
        {"maintenance time as text",
         R"({"maintenance":true,"time":"soon"})",
         false,
         {"FineConnection", "Maintenance 0"}},
        {"maintenance time too big",
         R"({"maintenance":true,"time":1e12})",
         false,
         {"FineConnection", "Maintenance 2147483647"}},
        {"maintenance time fraction",
         R"({"maintenance":true,"time":90.7})",
         false,
         {"FineConnection", "Maintenance 90"}},
        {"html", "<html><body>Fatal error</body></html>", false, {"FineConnection", "ConsistencyFailed"}},
        {"empty", "", false, {"FineConnection", "ConsistencyFailed"}},
        {"trailing text", R"({"success":true} x)", false, {"FineConnection", "ConsistencyFailed"}},
        {"array", "[1,2]", false, {"FineConnection", "ConsistencyFailed"}},
        {"string", R"("ok")", false, {"FineConnection", "ConsistencyFailed"}},
        {"number", "42", false, {"FineConnection", "ConsistencyFailed"}},
        {"null", "null", false, {"FineConnection", "ConsistencyFailed"}},
        {"deep array", deepArray, false, {"FineConnection", "ConsistencyFailed"}},
        {"deep object", deepObject, false, {"FineConnection", "ConsistencyFailed"}},
        {"object within the depth limit", shallowEnough, true, {"FineConnection"}},
        {"junk after a NUL",
         std::string(kOk) + '\0' + "junk",
         false,
         {"FineConnection", "ConsistencyFailed"}},
        {"NUL at the end", std::string(kOk) + '\0', false, {"FineConnection", "ConsistencyFailed"}},
        {"whitespace around", " \t\r\n" + std::string(kOk) + "\n ", true, {"FineConnection"}},
        {"byte-order mark", "\xEF\xBB\xBF" + std::string(kOk), true, {"FineConnection"}},
        {"two byte-order marks",
         "\xEF\xBB\xBF\xEF\xBB\xBF" + std::string(kOk),
         false,
         {"FineConnection", "ConsistencyFailed"}},
        {"lone 0xEF", "\xEF" + std::string(kOk), false, {"FineConnection", "ConsistencyFailed"}},
        {"lone 0xBB", "\xBB" + std::string(kOk), false, {"FineConnection", "ConsistencyFailed"}},
        {"lone 0xBF", "\xBF" + std::string(kOk), false, {"FineConnection", "ConsistencyFailed"}},
        {"cut byte-order mark",
         "\xEF\xBB" + std::string(kOk),
         false,
         {"FineConnection", "ConsistencyFailed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        replies.clear();
        Comm::get("ns=x", record("x"));
        frame();
        transport->deliver(last(), 200, c.body);
        frame();
        EXPECT_EQ(replies.size(), c.callback ? 1u : 0u);
        EXPECT_EQ(events, c.events);
        // Whichever path the reply took, the link has to be free afterwards, or the next row's
        // request would never be sent.
        EXPECT_FALSE(Comm::inUse);
    }
}

// A null callback still gets the usual handling: the reply is accepted and FineConnection is
// raised, but there is nothing to call.
TEST_F(CommTest, EmptyCallbackIsAllowed) {
    Comm::get("ns=fireAndForget", nullptr);
    frame();
    transport->deliver(0, 200, kOk);
    frame();
    EXPECT_EQ(events, (std::vector<std::string>{"FineConnection"}));
}

// ---- The ping --------------------------------------------------------------------------------------

TEST_F(CommTest, PingsTwentySecondsAfterStartThenFiveAfterEachReply) {
    Comm::doPing = true;
    // 199 frames are 19.9 seconds, just short of the first ping. Two more make 20.1, which leaves
    // a margin for rounding in the summed float steps.
    frames(199);
    EXPECT_EQ(sent(), 0u);
    EXPECT_TRUE(events.empty());
    frames(2);
    ASSERT_EQ(sent(), 1u);
    EXPECT_EQ(body(0), "ns=ping");
    EXPECT_EQ(events, (std::vector<std::string>{"Passed5Seconds"}));
    EXPECT_FALSE(Comm::pingFinished);

    transport->deliver(0, 200, R"({"success":true,"messages":[]})");
    // Only the step runs here, without a tick, so the timer can be read at exactly 5 before a tick
    // takes 0.1 off it.
    eng::Director::instance().step(kTick);
    EXPECT_TRUE(Comm::pingFinished);
    EXPECT_FLOAT_EQ(Comm::pingTimer, 5.0f);
    Comm::tick(kTick);
    // With the tick above this makes 49 ticks, or 4.9 seconds since the reply, so no ping yet. The
    // two frames further down bring it to 5.1.
    frames(48);
    EXPECT_EQ(sent(), 1u);
    frames(2);
    EXPECT_EQ(sent(), 2u);
    EXPECT_EQ(pingsSent(), 2u);
    EXPECT_EQ(events, (std::vector<std::string>{"Passed5Seconds", "FineConnection", "Passed5Seconds"}));
}

TEST_F(CommTest, PingTimerStandsStillWhileARequestIsInFlight) {
    Comm::doPing = true;
    Comm::get("ns=slow", nullptr);
    frame();
    const float timer = Comm::pingTimer;
    // The timer still counts in the tick that sends the request: one tick is already gone.
    EXPECT_FLOAT_EQ(timer, Comm::kFirstPingDelaySeconds - kTick);
    frames(500);
    // An exact comparison is right here, since the timer must not be touched at all during the 50
    // seconds of waiting.
    EXPECT_EQ(Comm::pingTimer, timer);
    EXPECT_EQ(sent(), 1u);
    EXPECT_TRUE(events.empty());
}

TEST_F(CommTest, NoPingWhileOffThenAtOnceWhenSwitchedOn) {
    // 100 seconds with the ping off. The timer keeps falling below zero, which is why switching
    // the ping on sends one in the very next tick.
    frames(1000);
    EXPECT_LT(Comm::pingTimer, 0);
    EXPECT_EQ(sent(), 0u);
    EXPECT_TRUE(events.empty()) << "no Passed5Seconds without the ping either";
    Comm::doPing = true;
    frame();
    ASSERT_EQ(sent(), 1u);
    EXPECT_EQ(body(0), "ns=ping");
    EXPECT_EQ(events, (std::vector<std::string>{"Passed5Seconds"}));
    frames(100);
    EXPECT_EQ(sent(), 1u) << "one ping outstanding at a time";
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(CommTest, PingWaitsBehindRequestsQueuedBeforeIt) {
    Comm::doPing = true;
    // Less than one tick, so the first frame runs the timer out. The ping is then queued in the
    // same tick that sends the earlier request, and has to wait behind it.
    Comm::pingTimer = 0.05f;
    Comm::get("ns=earlier", nullptr);
    frame();
    transport->deliver(0, 200, kOk);
    frame();
    ASSERT_EQ(sent(), 2u);
    EXPECT_EQ(body(0), "ns=earlier");
    EXPECT_EQ(body(1), "ns=ping");
}

// A ping whose reply never reaches the ping handler still re-arms the
// timer, so the push channel comes back.
TEST_F(CommTest, PingThatNeverReachesItsHandlerStillRearms) {
    const struct {
        const char* name;
        // One answer for each try of the ping; four failures use up the first try and its three
        // retries.
        std::vector<Answer> answers;
        std::string lastEvent;
    } cases[] = {
        {"dropped after its retries",
         {Answer::fail("reset"), Answer::fail("reset"), Answer::fail("reset"), Answer::fail("reset")},
         "ConnectionFailed"},
        {"maintenance", {Answer::deliver(200, R"({"maintenance":true,"time":60})")}, "Maintenance 60"},
        {"not JSON", {Answer::deliver(200, "<html></html>")}, "ConsistencyFailed"},
        {"not an object", {Answer::deliver(200, "[]")}, "ConsistencyFailed"},
        {"no response", {Answer::nullResponse()}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a fresh link. The reset also brings back the built-in endpoints, so the
        // test ones have to be set again.
        Comm::reset();
        ASSERT_EQ(Comm::setEndpoints(kOne, kTwo, kThree), 3);
        Comm::doPing = true;
        Comm::pingTimer = 0.05f;
        events.clear();
        // The transport keeps its list of transfers from row to row, so pings are counted from
        // this point.
        const std::size_t before = pingsSent();

        frame();
        ASSERT_EQ(pingsSent(), before + 1);
        for (std::size_t i = 0; i < c.answers.size(); ++i) {
            transport->answer(last(), c.answers[i]);
            eng::Director::instance().step(kTick);
            // The tick sends the retry that the next answer is for. It is left out after the last
            // answer, so the checks below see the timer before it has counted down.
            if (i + 1 < c.answers.size()) Comm::tick(kTick);
        }
        EXPECT_TRUE(Comm::pingFinished);
        EXPECT_FLOAT_EQ(Comm::pingTimer, Comm::kPingIntervalSeconds);
        if (!c.lastEvent.empty()) {
            ASSERT_FALSE(events.empty());
            EXPECT_EQ(events.back(), c.lastEvent);
        }
        Comm::tick(kTick);
        // Together with the tick above this is 5.2 seconds, just past the ping interval.
        frames(51);
        // For the dropped ping this is four tries plus the new one, so five more than before.
        EXPECT_EQ(pingsSent(), before + c.answers.size() + 1) << "the next ping did not follow";
        transport->withhold(last());
    }
}

// The ping handler accepts only the boolean true as success, not the text "true" or the number 1.
// Unlike the cases above, the reply does reach the handler, which leaves the timer run out.
TEST_F(CommTest, PingReplyWithoutSuccessIsRejectedAndPingsAgainNextTick) {
    for (const char* reply : {R"({"success":false})", "{}", R"({"success":"true"})", R"({"success":1})"}) {
        SCOPED_TRACE(reply);
        Comm::reset();
        ASSERT_EQ(Comm::setEndpoints(kOne, kTwo, kThree), 3);
        Comm::doPing = true;
        Comm::pingTimer = 0.05f;
        events.clear();
        frame();
        transport->deliver(last(), 200, reply);
        // One frame does both: the step raises FineConnection and ConsistencyFailed, then the tick
        // finds the timer below zero and the link free, and pings again.
        frame();
        EXPECT_EQ(events, (std::vector<std::string>{"Passed5Seconds", "FineConnection", "ConsistencyFailed",
                                                    "Passed5Seconds"}));
        EXPECT_EQ(body(last()), "ns=ping") << "the timer stays run out, so the next idle tick pings";
        EXPECT_LT(Comm::pingTimer, 0);
        transport->withhold(last());
    }
}

TEST_F(CommTest, PingHandlerToleratesANullReply) {
    // Set by hand as if a ping were outstanding, so the check below shows that the handler itself
    // ends it.
    Comm::pingFinished = false;
    Comm::onPingReply(nullptr);
    EXPECT_TRUE(Comm::pingFinished);
    EXPECT_EQ(events, (std::vector<std::string>{"ConsistencyFailed"}));
}

// ---- Clean-up ---------------------------------------------------------------------------------------

TEST_F(CommTest, CleanUpDropsTheQueueButNotTheRequestInFlight) {
    Comm::get("ns=inFlight", record("inFlight"));
    frame();
    transport->fail(0, "reset");
    frame();  // retried on the second endpoint: in flight again, one failure counted
    ASSERT_EQ(sent(), 2u);

    auto capture = std::make_shared<int>(0);
    std::weak_ptr<int> watch = capture;
    Comm::get("ns=queued1", [capture](rapidjson::Document*) { ++*capture; });
    Comm::get("ns=queued2", [capture](rapidjson::Document*) { ++*capture; });
    // From here only the queued callbacks own the integer, so the weak pointer expires exactly
    // when both of them have been destroyed.
    capture.reset();
    Comm::pingTimer = 3.0f;
    Comm::cleanUp();
    EXPECT_TRUE(watch.expired()) << "the dropped callbacks must be destroyed";
    EXPECT_TRUE(Comm::requestQueue.empty());
    EXPECT_TRUE(Comm::inUse);
    // The count belongs to the request still in flight. Clearing it would put its next retry on
    // the wrong endpoint and allow it too many tries.
    EXPECT_EQ(Comm::timeoutCounter, 1);
    EXPECT_EQ(Comm::pingTimer, 3.0f);
    EXPECT_EQ(Comm::domain2, kTwo);

    // The callback of the request in flight was not in the queue, so it still runs, while the two
    // dropped requests are never sent.
    transport->deliver(1, 200, kOk);
    frames(10);
    EXPECT_EQ(replies, (std::vector<std::string>{"inFlight"}));
    EXPECT_EQ(sent(), 2u);
}

TEST_F(CommTest, CleanUpOfAQueuedPingLetsTheNextScenePingAgain) {
    Comm::doPing = true;
    Comm::pingTimer = 0.05f;
    Comm::get("ns=earlier", nullptr);
    frame();  // "earlier" in flight, the ping queued behind it
    ASSERT_FALSE(Comm::pingFinished);
    Comm::cleanUp();
    // The queued ping was thrown away and no reply will ever come for it. If it still counted as
    // outstanding, no later tick would send another.
    EXPECT_TRUE(Comm::pingFinished);
    transport->deliver(0, 200, kOk);
    frame();
    ASSERT_EQ(sent(), 2u);
    EXPECT_EQ(body(1), "ns=ping");
    EXPECT_EQ(events, (std::vector<std::string>{"Passed5Seconds", "FineConnection", "Passed5Seconds"}));
}

// ---- Locks, logs, endpoints ----------------------------------------------------------------------

TEST_F(CommTest, ListenersRunWithNoLinkLockHeld) {
    std::vector<std::string> heldDuring;
    auto check = [&heldDuring](const std::string& what) {
        // try_lock answers false for a mutex held by anyone, this thread too.
        if (Comm::requestQueueMutex.try_lock()) {
            Comm::requestQueueMutex.unlock();
        } else {
            heldDuring.push_back(what + ": queue lock");
        }
        if (Comm::inUseMutex.try_lock()) {
            Comm::inUseMutex.unlock();
        } else {
            heldDuring.push_back(what + ": in-use lock");
        }
    };
    for (const std::string* event :
         {&EventManager::FineConnection, &EventManager::WeakConnection, &EventManager::ConnectionFailed,
          &EventManager::Maintenance, &EventManager::Passed5Seconds}) {
        EventManager::Listen(*event, [check, name = *event](IArg*) { check(name); });
    }
    // ConsistencyFailed has a listener list of its own, whose functions take no argument, so it
    // cannot go through the loop above.
    EventManager::onConsistencyFailedListeners.push_back([check] { check("ConsistencyFailed"); });

    Comm::doPing = true;
    Comm::pingTimer = 0.05f;
    frame();  // Passed5Seconds, ping sent
    for (int i = 0; i < 4; ++i) {
        transport->fail(last(), "reset");
        frame();  // WeakConnection x3, then ConnectionFailed
    }
    // The dropped ping has just re-armed its timer, and these replies take well under five
    // seconds, so no second ping gets into the event list.
    for (const char* reply : {R"({"maintenance":true,"time":5})", "oops", kOk}) {
        Comm::get("ns=x", nullptr);
        frame();
        transport->deliver(last(), 200, reply);
        frame();
    }
    EXPECT_EQ(events, (std::vector<std::string>{"Passed5Seconds", "WeakConnection", "WeakConnection",
                                                "WeakConnection", "ConnectionFailed", "FineConnection",
                                                "Maintenance 5", "FineConnection", "ConsistencyFailed",
                                                "FineConnection"}));
    // The front element exists only when the check fails, and GoogleTest evaluates the streamed
    // message only then.
    EXPECT_TRUE(heldDuring.empty()) << heldDuring.front();
}

// Leads the link through the paths that are likely to log: no reply, a bad status, a body that is
// not JSON, and maintenance. The password sits in the request text and the token in the envelope,
// so logging a whole body would give both away.
TEST_F(CommTest, SecretsNeverReachTheLog) {
    eng::LogCapture log;
    // The lowest level lets the detailed lines through as well, so they are checked too.
    eng::Log::setMinLevel(eng::LogLevel::Debug);
    Comm::token = "s3cr3t-token";
    Comm::username = "amir";
    Comm::get("ns=login&u=amir&p=hunter2", nullptr);
    frame();
    transport->fail(0, "reset");
    frame();
    transport->deliver(1, 500, "");
    frame();
    transport->deliver(2, 200, "not json");
    frame();
    Comm::get("ns=x&p=hunter2", nullptr);
    frame();
    transport->deliver(3, 200, R"({"maintenance":true,"time":1})");
    frame();
    // The level is shared by the whole process, so it is put back before the checks.
    eng::Log::setMinLevel(eng::LogLevel::Info);

    // Also proves that the capture works; with an empty log the loop below would pass without
    // checking anything.
    EXPECT_TRUE(log.contains("login")) << "failures are logged by request name";
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;
        EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
        EXPECT_EQ(line.find("t="), std::string::npos) << line;
        EXPECT_EQ(line.find("p="), std::string::npos) << line;
    }
}

TEST_F(CommTest, OnlyWellFormedHttpUrlsAreEndpoints) {
    // The scheme may be in capitals, and the host must not be empty. A port must be a number from
    // 1 to 65535, so 0, 65536 and "8o" are refused. A percent sign needs two hex digits: %20
    // passes, %zz and %4 do not. User names, spaces, control characters and non-ASCII hosts are
    // refused.
    const struct {
        const char* url;
        bool accepted;
    } cases[] = {
        {"http://api.example.com/api/index.php?", true},
        {"https://api.example.com/api/index.php?", true},
        {"HTTPS://Api.Example.com/", true},
        {"http://127.0.0.1:40123/s1/api/index.php?", true},
        {"http://[::1]:8080/api/index.php?", true},
        {"http://host", true},
        {"http://host/a%20b?x=1&y=2", true},
        {"", false},
        {"api.example.com/api/index.php?", false},
        {"ftp://api.example.com/", false},
        {"javascript:alert(1)", false},
        {"http://", false},
        {"http:///api/index.php?", false},
        {"http://:80/", false},
        {"http://host:/", false},
        {"http://host:0/", false},
        {"http://host:65536/", false},
        {"http://host:8o/", false},
        {"http://a..b/", false},
        {"http://user:pw@host/", false},
        {"http://ho st/", false},
        {"http://host/a b", false},
        {"http://host/\n", false},
        {"http://host/%zz", false},
        {"http://host/%4", false},
        {"http://h\xc3\xb6st/", false},
        {"http://[::1/", false},
        {"http://[zz]/", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Comm::isEndpointUrl(c.url), c.accepted) << c.url;
}

// Each address is judged on its own. One good address replaces the first endpoint, while the
// malformed one and the empty one leave theirs as they were and are named in the log.
TEST_F(CommTest, BadEndpointsFromAReplyKeepTheOldOnes) {
    eng::LogCapture log;
    EXPECT_EQ(Comm::setEndpoints("https://new.example.com/api/index.php?", "not a url", ""), 1);
    EXPECT_EQ(Comm::domain, "https://new.example.com/api/index.php?");
    EXPECT_EQ(Comm::domain2, kTwo);
    EXPECT_EQ(Comm::domain3, kThree);
    EXPECT_TRUE(log.contains("server2"));
    EXPECT_TRUE(log.contains("server3"));
}

TEST_F(CommTest, ResetRestoresTheCompiledInEndpoints) {
    // SetUp has put the test endpoints in place, so the comparison below can only hold if the
    // reset really replaces them.
    Comm::reset();
    EXPECT_EQ(Comm::domain, Comm::kDefaultDomain);
    EXPECT_EQ(Comm::domain2, Comm::kDefaultDomain2);
    EXPECT_EQ(Comm::domain3, Comm::kDefaultDomain3);
    // The built-in addresses have to meet the same rule as those from a reply.
    for (const std::string* url : {&Comm::domain, &Comm::domain2, &Comm::domain3})
        EXPECT_TRUE(Comm::isEndpointUrl(*url)) << *url;
}

}  // namespace
