// The stand-in server as the game's HTTP client sees it: routing, the three
// endpoints, the shared state, and each fault switch arriving as the failure
// it models.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "devserver/DevServer.h"
#include "devserver/GameRoutes.h"
#include "devserver/JsonReply.h"
#include "devserver/support/LoopbackClient.h"
#include "engine/Log.h"

namespace devserver {
namespace {

using testsupport::LoopbackClient;
using testsupport::Reply;

// Puts the name in unescaped, so it must hold no quote or backslash. Tests compare whole bodies:
// reply("ping") is {"success":true,"who":"ping"}.
std::string reply(const std::string& who) {
    return R"({"success":true,"who":")" + who + "\"}";
}

class DevServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        installGameRoutes(server);
        // Registered after installGameRoutes, which brings a ping of its own; the later route
        // wins, and the tests rely on getting this answer. These routes are not wrapped in an
        // envelope check.
        server.route("ping", [](const DevRequest&, DevServer&) { return reply("ping"); });
        server.route("login",
                     [](const DevRequest& r, DevServer&) { return reply("login:" + r.form.get("u")); });
        server.route("UserManager", "setupHome",
                     [](const DevRequest&, DevServer&) { return reply("setupHome"); });
        ASSERT_TRUE(server.start());
    }

    Reply post(const std::string& body, int endpoint = 1) {
        return http.post(server.endpointUrl(endpoint), body);
    }

    DevServer server;
    LoopbackClient http;
};

TEST_F(DevServerTest, EndpointsArePrefixesEndingInAQuestionMark) {
    // The port is known only once the server runs, so the expected prefix is built from it here.
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    EXPECT_EQ(server.endpointUrls(),
              (std::array<std::string, 3>{base + "/s1/api/index.php?", base + "/s2/api/index.php?",
                                          base + "/s3/api/index.php?"}));
}

TEST_F(DevServerTest, RoutesByNsAndMOrByNsAlone) {
    const struct {
        const char* body;
        const char* answer;
    } cases[] = {
        {"ns=ping", "ping"},
        {"ns=login&u=bob&p=hunter2", "login:bob"},
        {"ns=UserManager&m=setupHome&id=3", "setupHome"},
        {"m=setupHome&ns=UserManager", "setupHome"},
        {"ns=ping&m=", "ping"},  // an empty "m" is no "m"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const Reply r = post(c.body);
        EXPECT_TRUE(r.succeeded);
        EXPECT_EQ(r.body, reply(c.answer));
    }
}

TEST_F(DevServerTest, UnknownRequestsAnswerFailureAndAreLoggedByNameOnly) {
    eng::LogCapture log;
    for (const char* body : {"ns=UserManager&m=steal&p=hunter2", "ns=ghost&t=tok3n", "p=hunter2"}) {
        SCOPED_TRACE(body);
        const Reply r = post(body);
        // An unknown name is still a successful HTTP exchange; the failure is told only in the
        // JSON.
        EXPECT_TRUE(r.succeeded);
        rapidjson::Document doc;
        doc.Parse(r.body.c_str());
        ASSERT_TRUE(doc.IsObject());
        EXPECT_FALSE(doc["success"].GetBool());
    }
    EXPECT_TRUE(log.contains("unknown request UserManager.steal"));
    EXPECT_TRUE(log.contains("unknown request ghost"));
    EXPECT_TRUE(log.contains("unknown request (no ns)"));
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
        EXPECT_EQ(line.find("tok3n"), std::string::npos) << line;
    }
}

TEST_F(DevServerTest, RecordsEachBodyWithItsEndpoint) {
    post("ns=ping", 2);
    post("ns=login&u=a%20b", 3);
    post("ns=UserManager&m=setupHome", 1);
    // post() waits for its reply before the next request goes out, so the records come in sending
    // order: endpoints 2, 3, 1.
    const std::vector<ReceivedRequest> got = server.received();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].endpoint, 2);
    EXPECT_EQ(got[1].endpoint, 3);
    EXPECT_EQ(got[2].endpoint, 1);
    EXPECT_EQ(got[1].body, "ns=login&u=a%20b") << "recorded as sent, before decoding";
    EXPECT_EQ(got[1].name, "login");
    EXPECT_EQ(got[2].name, "UserManager.setupHome");
    EXPECT_FALSE(got[0].fault.has_value());
    server.clearReceived();
    EXPECT_EQ(server.receivedCount(), 0u);
}

TEST_F(DevServerTest, AThrowingHandlerAnswersFailure) {
    // Added while the server is running. The return type is spelled out because a lambda that only
    // throws would deduce void. The exception text holds a password so that the log check below
    // has something to catch.
    server.route("Broken", "always",
                 [](const DevRequest&, DevServer&) -> std::string { throw std::runtime_error("p=hunter2"); });
    eng::LogCapture log;
    const Reply r = post("ns=Broken&m=always");
    EXPECT_EQ(r.body, successReply(false));
    EXPECT_TRUE(log.contains("handler of Broken.always threw"));
    EXPECT_FALSE(log.contains("hunter2"));
}

TEST_F(DevServerTest, HandlersShareStateUnderOneLock) {
    struct Counter {
        int value = 0;
    };
    server.route("Counter", "bump", [](const DevRequest&, DevServer& s) {
        // The guard lives until the handler returns, so the increment and the read of its result
        // are one step. The first get finds a Counter at 0, making the first answer 1.
        auto state = s.lockState();
        return std::to_string(++state.get<Counter>().value);
    });
    constexpr int kRequests = 12;
    // send() does not wait, so the requests can overlap. 1 + i % 3 cycles through endpoints 1, 2,
    // 3, giving each four of the twelve and showing that they share one state.
    for (int i = 0; i < kRequests; ++i) http.send(server.endpointUrl(1 + i % 3), "ns=Counter&m=bump");
    http.settle();
    std::vector<int> answers;
    for (const Reply& r : http.replies()) answers.push_back(std::stoi(r.body));
    // Replies may finish in any order, but sorted they must read 1 to 12. A lost update would show
    // up as a repeated number.
    std::sort(answers.begin(), answers.end());
    for (int i = 0; i < kRequests; ++i) EXPECT_EQ(answers[i], i + 1) << "each bump saw the one before it";
    // The lock is a temporary that ends with this statement, so the test no longer holds it when
    // resetState runs.
    EXPECT_EQ(server.lockState().get<Counter>().value, kRequests);
    server.resetState();
    EXPECT_EQ(server.lockState().get<Counter>().value, 0);
}

// One row of the fault table: the fault to arm and the check its reply must pass. The label
// becomes part of the test name, so it must be unique and made of letters, digits or underscores.
struct FaultCase {
    const char* label;
    Fault fault;
    void (*check)(const Reply&);
};

// Adds the parameter to the existing fixture, so each fault runs against a fresh server with the
// same routes.
class DevServerFaultTest : public DevServerTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(DevServerFaultTest, ClientSeesTheModelledFailureOnceThenNormalService) {
    const FaultCase& c = GetParam();
    // A stall lasts past any read time-out; the cap ends it within seconds.
    http.client().setTimeoutCap(1.5);
    // The 600 seconds are set for every fault, but just expectMaintenance looks for them in the
    // reply.
    server.armFault(FaultRule::next(c.fault).withMaintenanceSeconds(600));
    const Reply faulted = post("ns=ping");
    c.check(faulted);
    EXPECT_EQ(post("ns=ping").body, reply("ping")) << "the switch was armed for one request";
    const std::vector<ReceivedRequest> got = server.received();
    ASSERT_EQ(got.size(), 2u);
    // The record holds an optional, so this fails both when no fault was noted and when another
    // one was.
    EXPECT_EQ(got[0].fault, c.fault);
    EXPECT_EQ(got[0].body, "ns=ping") << "a faulted body is still recorded";
}

// The client does deliver a response object, but with status 0 and an error text, because no HTTP
// status ever arrived.
void expectHangUp(const Reply& r) {
    EXPECT_TRUE(r.hasResponse);
    EXPECT_FALSE(r.succeeded);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.error.empty());
}

// A time-out looks like a hang-up in every field except the error text, so that text alone tells
// the two apart.
void expectTimeOut(const Reply& r) {
    expectHangUp(r);
    EXPECT_NE(r.error.find("timed out"), std::string::npos) << r.error;
}

void expectStatus500(const Reply& r) {
    EXPECT_FALSE(r.succeeded);
    EXPECT_EQ(r.status, 500);
}

void expectNotJson(const Reply& r) {
    EXPECT_TRUE(r.succeeded) << "whether a body parses is the game's call";
    rapidjson::Document doc;
    doc.Parse(r.body.c_str());
    EXPECT_TRUE(doc.HasParseError()) << r.body;
}

// A fatal assertion leaves only this helper, not the test that called it. It guards the lookups
// below, which need an object.
void expectMaintenance(const Reply& r) {
    EXPECT_TRUE(r.succeeded);
    rapidjson::Document doc;
    doc.Parse(r.body.c_str());
    ASSERT_TRUE(doc.IsObject()) << r.body;
    EXPECT_TRUE(doc["maintenance"].GetBool());
    EXPECT_EQ(doc["time"].GetInt(), 600);
}

INSTANTIATE_TEST_SUITE_P(Faults, DevServerFaultTest,
                         ::testing::Values(FaultCase{"CloseConnection", Fault::CloseConnection, expectHangUp},
                                           FaultCase{"Stall", Fault::Stall, expectTimeOut},
                                           FaultCase{"Status500", Fault::Status500, expectStatus500},
                                           FaultCase{"NotJson", Fault::NotJson, expectNotJson},
                                           FaultCase{"Maintenance", Fault::Maintenance, expectMaintenance}),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.label; });

TEST_F(DevServerTest, FaultsCanTargetOneRequestName) {
    // Without a count the rule stays armed until clearFaults. The next one has an empty second
    // name, since login is routed by "ns" alone, and a count of 1, so it is spent after one match.
    server.armFault(FaultRule::matching(Fault::Status500, "UserManager", "setupHome"));
    server.armFault(FaultRule::matching(Fault::Maintenance, "login", {}, 1).withMaintenanceSeconds(30));
    EXPECT_EQ(post("ns=UserManager&m=setupHome").status, 500);
    // Neither rule names ping, so it is served normally and uses up no count.
    EXPECT_TRUE(post("ns=ping").succeeded);
    EXPECT_EQ(post("ns=UserManager&m=setupHome").status, 500) << "armed for every match";
    EXPECT_NE(post("ns=login&u=bob").body.find("\"time\":30"), std::string::npos);
    EXPECT_EQ(post("ns=login&u=bob").body, reply("login:bob")) << "armed for one match";
    server.clearFaults();
    EXPECT_EQ(post("ns=UserManager&m=setupHome").body, reply("setupHome"));
}

TEST_F(DevServerTest, FaultsForTheNextRequestsCountDown) {
    server.armFault(FaultRule::next(Fault::Status500, 2));
    EXPECT_EQ(post("ns=ping").status, 500);
    // The rule names no request, so ping and login both draw on its count of 2, and the third
    // request is served.
    EXPECT_EQ(post("ns=login").status, 500);
    EXPECT_EQ(post("ns=ping").status, 200);
}

TEST_F(DevServerTest, StopEndsAStallAtOnce) {
    http.client().setTimeoutCap(0);  // only the server's stop can end this one
    server.armFault(FaultRule::next(Fault::Stall));
    // Must be send(), not post(): the reply comes only after stop(), so waiting for it here would
    // never reach that call.
    http.send(server.endpointUrl(1), "ns=ping");
    // Waits up to 500 times 10 ms, about five seconds, for the server to record the request.
    // Stopping earlier could meet a request that had not arrived, and no stall would be tested.
    for (int i = 0; i < 500 && server.receivedCount() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(server.receivedCount(), 1u);
    server.stop();
    EXPECT_FALSE(server.isRunning());
    // The bounded wait turns a stall that outlives the stop into a failed check on "ran" instead
    // of a hung test.
    http.settle(10);
    ASSERT_TRUE(http.replies()[0].ran);
    expectHangUp(http.replies()[0]);
}

TEST_F(DevServerTest, RestartsOnAFreshPort) {
    // Taken before the stop, so the next post goes to the port the server has given up.
    const std::string oldUrl = server.endpointUrl(1);
    server.stop();
    const Reply refused = http.post(oldUrl, "ns=ping");
    EXPECT_FALSE(refused.succeeded);
    EXPECT_FALSE(refused.error.empty());
    ASSERT_TRUE(server.start());
    // post() asks for the URL again and so picks up the new port. The answer shows that routes
    // survive a stop and start.
    EXPECT_EQ(post("ns=ping").body, reply("ping"));
}

}  // namespace
}  // namespace devserver
