// The HTTP client against the scripted transport: when completions run, in
// which order, what they carry, and what is never logged.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/HttpClient.h"
#include "engine/HttpScriptedTransport.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Ref.h"

namespace eng {
namespace {

using Answer = HttpScriptedTransport::Answer;

// Ends in a question mark with no query, because post() puts its parameters in the body. The URL
// must reach the transport exactly as written here.
constexpr const char* kEndpoint = "http://game.test/api/index.php?";

// What one completion saw, copied while it ran so that tests can check it after the response is
// gone. The two request pointers own nothing and serve for comparing addresses. The defaults are
// what remains when the completion gets a null response.
struct Seen {
    std::string sentBody;
    bool hasResponse = false;
    bool succeeded = false;
    int status = 0;
    std::string body;
    std::string error;
    std::string tag;
    HttpRequest* request = nullptr;
    HttpRequest* responseRequest = nullptr;
};

// Drives the process-wide client through a transport that answers only when a test or a rule tells
// it to. An answer posts the completion to the main-thread queue, and MainThread::drain() runs it,
// so a test sends, answers, drains and then looks at seen.
class HttpClientTest : public ::testing::Test {
protected:
    // The client and the queue outlive each test, so leftover work is discarded and every setting
    // a test may change is set again. A cap or delay of 0 means none.
    void SetUp() override {
        MainThread::bindToCurrentThread();
        MainThread::discardAll();
        transport = std::make_shared<HttpScriptedTransport>();
        client().setTransport(transport);
        client().setConnectTimeout(50);
        client().setReadTimeout(80);
        client().setTimeoutCap(0);
        client().setDeliveryDelaySteps(0);
    }

    // Completions capture the fixture, so none may run once it is gone. Shutdown comes first to
    // cancel what is in flight, then the queue is emptied, and last the pool drops its references
    // to the requests.
    void TearDown() override {
        client().shutdown();
        MainThread::discardAll();
        AutoreleasePool::drain();
    }

    static HttpClient& client() { return HttpClient::shared(); }

    // The returned pointer carries no ownership. The autorelease pool and the client keep the
    // request alive, so it may dangle once its completion has run and the pool has been drained.
    HttpRequest* post(const std::string& body, const std::string& url = kEndpoint) {
        HttpRequest* request = HttpRequest::create();
        request->setMethod(HttpMethod::Post);
        request->setUrl(url);
        request->setBody(body);
        request->setTag("Post");
        // The body is captured by value because the parameter is a reference that may end with the
        // call, long before the completion runs.
        request->setCompletion([this, body](HttpClient* from, HttpResponse* response) {
            EXPECT_EQ(from, &client());
            Seen s;
            s.sentBody = body;
            s.hasResponse = response != nullptr;
            if (response) {
                s.succeeded = response->succeeded();
                s.status = response->statusCode();
                s.body = response->body();
                s.error = response->errorText();
                s.responseRequest = response->request();
                s.tag = response->request()->tag();
            }
            // Recorded for a null response too, so the size of seen counts completions and its
            // order is the order they ran in.
            seen.push_back(s);
        });
        client().send(request);
        return request;
    }

    std::vector<std::string> seenBodies() const {
        std::vector<std::string> out;
        for (const Seen& s : seen) out.push_back(s.sentBody);
        return out;
    }

    std::shared_ptr<HttpScriptedTransport> transport;
    std::vector<Seen> seen;
};

TEST_F(HttpClientTest, CompletionRunsInALaterDrainNeverInsideSend) {
    // The rule answers while send is still running, the earliest moment an answer can come. A
    // completion called directly from there would fill seen before post returns.
    transport->whenBodyStartsWith("ns=ping", Answer::deliver(200, R"({"success":true})"));
    post("ns=ping");
    EXPECT_TRUE(seen.empty()) << "answered by a rule inside send, yet the completion must wait";
    EXPECT_EQ(MainThread::pending(), 1u);
    MainThread::drain();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].succeeded);
    EXPECT_EQ(seen[0].body, R"({"success":true})");
    EXPECT_EQ(seen[0].tag, "Post");
}

TEST_F(HttpClientTest, TestPicksTheDeliveryOrder) {
    post("ns=a");
    post("ns=b");
    post("ns=c");
    // The index is the position in send order and does not shift as others are answered: after 2
    // and 0, the request still open is 1.
    EXPECT_TRUE(transport->deliver(2, 200, "{}"));
    EXPECT_TRUE(transport->deliver(0, 200, "{}"));
    MainThread::drain();
    EXPECT_EQ(seenBodies(), (std::vector<std::string>{"ns=c", "ns=a"}));
    EXPECT_EQ(transport->unanswered(), std::vector<std::size_t>{1});
    EXPECT_EQ(client().awaitingCompletion(), 1u);
    EXPECT_FALSE(transport->deliver(0, 200, "{}")) << "a request is answered once";
}

TEST_F(HttpClientTest, NoResponseNeverCompletesAndShieldsFromLaterRules) {
    // Rules are tried in the order added and the first match decides. The withheld answer counts
    // as a match, so the catch-all rule below handles ns=other but never gets ns=ping.
    transport->whenBodyContains("ns=ping", Answer::noResponse());
    transport->addRule([](const HttpTransfer&) { return std::optional<Answer>(Answer::deliver(200, "{}")); });
    post("ns=ping");
    post("ns=other");
    // The withheld request keeps the client busy, so the wait runs out after 0.05 s and reports
    // false.
    EXPECT_FALSE(client().waitUntilIdle(0.05));
    EXPECT_EQ(client().transfersInFlight(), 1u);
    for (int i = 0; i < 5; ++i) MainThread::drain();
    EXPECT_EQ(seenBodies(), std::vector<std::string>{"ns=other"});
    EXPECT_FALSE(transport->deliver(0, 200, "{}")) << "a withheld request stays unanswered";
    EXPECT_EQ(client().awaitingCompletion(), 1u);
}

TEST_F(HttpClientTest, WaitUntilIdleReturnsOnceTheCompletionIsPosted) {
    post("ns=a");
    EXPECT_FALSE(client().waitUntilIdle(0.01));
    transport->deliver(0, 200, "{}");
    // A wait of 0 still succeeds, because idle looks at transfers in flight and not at completions
    // waiting in the queue.
    EXPECT_TRUE(client().waitUntilIdle(0));
    EXPECT_TRUE(seen.empty()) << "idle means posted, not run";
    MainThread::drain();
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(HttpClientTest, RecordsTheTimeOutsInForceAtSend) {
    struct Case {
        double connect, read, cap;
        double effectiveConnect, effectiveRead;
    };
    // The cap limits each time-out separately, and 0 stands for no limit on either side. With 50,
    // 80 and a cap of 60 the results are 50 and 60. With 0 and a cap of 5 the result is 5, where a
    // plain minimum would give 0 and leave the transfer unlimited.
    const Case cases[] = {
        {50, 80, 0, 50, 80},                     // the game's own limits
        {50, 80, 3, 3, 3},                       // a test cap shortens both
        {50, 80, 60, 50, 60}, {0, 80, 5, 5, 5},  // no limit, capped
        {50, 0, 0, 50, 0},
    };
    for (const Case& c : cases) {
        client().setConnectTimeout(c.connect);
        client().setReadTimeout(c.read);
        client().setTimeoutCap(c.cap);
        post("ns=ping");
    }
    client().setConnectTimeout(1);  // later changes leave sent transfers alone
    ASSERT_EQ(transport->requestCount(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        // The configured values are kept beside the effective ones, so the transfer shows both
        // what was set and what applies.
        const HttpTransfer t = transport->request(i);
        EXPECT_EQ(t.connectTimeoutSeconds, cases[i].connect);
        EXPECT_EQ(t.readTimeoutSeconds, cases[i].read);
        EXPECT_EQ(t.timeoutCapSeconds, cases[i].cap);
        EXPECT_EQ(t.effectiveConnectTimeoutSeconds(), cases[i].effectiveConnect);
        EXPECT_EQ(t.effectiveReadTimeoutSeconds(), cases[i].effectiveRead);
        EXPECT_EQ(t.method, HttpMethod::Post);
        EXPECT_EQ(t.url, kEndpoint);
    }
}

TEST_F(HttpClientTest, BodyIsSentByteForByte) {
    // The array is 20 bytes with its terminator, so taking one off gives 19, while strlen would
    // stop at 12. The percent signs, ampersands, plus and space would change if the body were
    // encoded again on its way.
    static const char bytes[] = "ns=x&d=%26%%\0&&\xff+ =";
    const std::string body(bytes, sizeof bytes - 1);
    HttpRequest* request = post(body);
    EXPECT_EQ(request->body().size(), 19u) << "the zero byte and all after it are kept";
    EXPECT_EQ(transport->request(0).body, body);
}

TEST_F(HttpClientTest, SuccessMeansStatus200To299) {
    const struct {
        int status;
        bool succeeded;
    } cases[] = {{199, false}, {200, true},  {204, true}, {299, true},
                 {300, false}, {404, false}, {500, false}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        post("ns=" + std::to_string(i));
        // Each pass sends one request and answers it at once, so i is both its transport index and
        // its later place in seen.
        transport->deliver(i, cases[i].status, "reply");
    }
    MainThread::drain();
    ASSERT_EQ(seen.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].status);
        EXPECT_EQ(seen[i].succeeded, cases[i].succeeded);
        EXPECT_EQ(seen[i].status, cases[i].status);
        EXPECT_EQ(seen[i].body, "reply") << "every reply body reaches the game";
        // Even a 404 or 500 leaves the error text empty: the text tells of a transfer that failed,
        // not of a server that replied with an error status.
        EXPECT_TRUE(seen[i].error.empty());
    }
}

TEST_F(HttpClientTest, ResponseCarriesTheSentRequest) {
    HttpRequest* request = post("ns=ping");
    transport->deliver(0, 200, "{}");
    MainThread::drain();
    ASSERT_EQ(seen.size(), 1u);
    // Compared by address: the response leads back to the very object that was sent, not to a
    // copy, which is how a completion can read its tag.
    EXPECT_EQ(seen[0].responseRequest, request);
}

TEST_F(HttpClientTest, FailureCarriesErrorTextAndNullResponseIsPassedOn) {
    post("ns=a");
    post("ns=b");
    transport->fail(0, "Connection refused");
    // Unlike a failure, which brings a response with status 0 and an error text, this brings no
    // response at all. A completion must therefore test the pointer before it reads anything.
    transport->answer(1, Answer::nullResponse());
    MainThread::drain();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].hasResponse);
    EXPECT_FALSE(seen[0].succeeded);
    EXPECT_EQ(seen[0].status, 0);
    EXPECT_EQ(seen[0].error, "Connection refused");
    EXPECT_FALSE(seen[1].hasResponse);
}

TEST_F(HttpClientTest, DeliveryDelayCountsDrains) {
    // A delay of n lets n drains pass and runs the completion in the next one, so a delay of 3
    // means the fourth drain. The transport keeps its earlier requests, hence requestCount() - 1
    // for the newest.
    for (int delay : {0, 1, 3}) {
        SCOPED_TRACE(delay);
        seen.clear();
        client().setDeliveryDelaySteps(delay);
        post("ns=ping");
        transport->deliver(transport->requestCount() - 1, 200, "{}");
        for (int drain = 0; drain < delay; ++drain) {
            MainThread::drain();
            EXPECT_TRUE(seen.empty()) << "drain " << drain;
        }
        MainThread::drain();
        EXPECT_EQ(seen.size(), 1u);
    }
}

TEST_F(HttpClientTest, NothingRunsAfterShutdown) {
    // Sets up one request at each stage a shutdown can meet. This one has used one of its two
    // delay drains, so the four drains after the shutdown would be more than enough to run it if
    // it had survived.
    client().setDeliveryDelaySteps(2);
    post("ns=counting");  // posted, counting down its delay
    transport->deliver(0, 200, "{}");
    MainThread::drain();
    client().setDeliveryDelaySteps(0);
    post("ns=posted");  // posted, not yet drained
    transport->deliver(1, 200, "{}");
    post("ns=inflight");  // still in flight

    client().shutdown();
    EXPECT_FALSE(transport->deliver(2, 200, "{}")) << "cancelled by the shutdown";
    for (int i = 0; i < 4; ++i) MainThread::drain();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(client().awaitingCompletion(), 0u);
    EXPECT_TRUE(client().waitUntilIdle(0));

    post("ns=again");  // the client is usable after a shutdown
    // The index is 3 because the transport's record of requests goes on across the shutdown.
    transport->deliver(3, 200, "{}");
    MainThread::drain();
    EXPECT_EQ(seenBodies(), std::vector<std::string>{"ns=again"});
}

TEST_F(HttpClientTest, HoldsTheRequestUntilItsCompletionHasRun) {
    // Drained before counting, so that objects left in the pool by earlier work do not vanish
    // later and upset the baseline.
    AutoreleasePool::drain();
    const std::size_t requests = LiveObjects::count("eng::HttpRequest");
    const std::size_t responses = LiveObjects::count("eng::HttpResponse");
    post("ns=ping");
    AutoreleasePool::drain();  // the sender's reference is gone
    // With the pool's reference gone, the one extra live request is held by the client while it
    // waits for an answer.
    EXPECT_EQ(LiveObjects::count("eng::HttpRequest"), requests + 1);
    transport->deliver(0, 200, "{}");
    MainThread::drain();
    AutoreleasePool::drain();
    EXPECT_EQ(LiveObjects::count("eng::HttpRequest"), requests);
    EXPECT_EQ(LiveObjects::count("eng::HttpResponse"), responses);
}

TEST_F(HttpClientTest, ACompletionMayResendAndTheRetryWaitsForTheNextDrain) {
    transport->whenBodyStartsWith("ns=", Answer::fail("timed out"));
    int attempts = 0;
    // Captures itself and the counter by reference, so both locals must live until the last drain.
    // The third call returns before sending, which ends the chain at three requests.
    HttpRequest::Completion retry = [&](HttpClient* c, HttpResponse*) {
        if (++attempts >= 3) return;
        HttpRequest* again = HttpRequest::create();
        again->setUrl(kEndpoint);
        again->setBody("ns=ping");
        again->setCompletion(retry);
        c->send(again);
    };
    HttpRequest* first = HttpRequest::create();
    first->setUrl(kEndpoint);
    first->setBody("ns=ping");
    first->setCompletion(retry);
    client().send(first);
    for (int drain = 1; drain <= 3; ++drain) {
        // The rule answers each resend at once, so its completion is queued while this drain is
        // still running. A drain that also ran new arrivals would make all three attempts in the
        // first pass.
        MainThread::drain();
        EXPECT_EQ(attempts, drain);
    }
    EXPECT_EQ(transport->requestCount(), 3u);
}

// A null request is logged and dropped before it gets to the transport.
TEST_F(HttpClientTest, SendWithoutRequestIsIgnored) {
    LogCapture log;
    client().send(nullptr);
    EXPECT_EQ(transport->requestCount(), 0u);
    EXPECT_TRUE(log.contains("send without a request"));
}

TEST_F(HttpClientTest, LogShowsMethodUrlLengthAndStatusButNoSecrets) {
    LogCapture log;
    // These parameters are 32 characters long, the number looked for below: the log may give a
    // body's length but not its content.
    post("ns=login&u=bob&p=hunter2&t=tok3n");
    transport->deliver(0, 200, R"({"success":true,"token":"fr3sh","password":"hunter2"})");
    // No method is set here, and the log line expected below shows that GET is the default. Its
    // secrets sit in the URL, so the query has to be cut from the failure message too.
    HttpRequest* get = HttpRequest::create();
    get->setUrl("http://game.test/api/index.php?t=tok3n&p=hunter2");
    client().send(get);
    transport->fail(1, "Connection refused");
    MainThread::drain();

    EXPECT_TRUE(log.contains("POST http://game.test/api/index.php?"));
    EXPECT_TRUE(log.contains("32 bytes"));
    EXPECT_TRUE(log.contains("answered 200"));
    EXPECT_TRUE(
        log.contains("GET http://game.test/api/index.php?[query omitted] failed: Connection refused"));
    // Goes through all captured lines, so a secret from the body, the query or the reply is caught
    // whichever step logged it.
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
        EXPECT_EQ(line.find("tok3n"), std::string::npos) << line;
        EXPECT_EQ(line.find("fr3sh"), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace eng
