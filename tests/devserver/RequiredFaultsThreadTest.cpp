// The stand-in server's fault switches as the game meets them: under the
// game's own time-outs (no test cap that could turn a hang-up into a
// time-out), and with the completion arriving only inside a frame step.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <thread>

#include "devserver/DevServer.h"
#include "devserver/support/LoopbackClient.h"
#include "engine/Director.h"
#include "engine/testing/Harness.h"

namespace devserver {
namespace {

using testsupport::LoopbackClient;
using testsupport::Reply;

std::string pong() {
    return R"({"success":true})";
}

struct GameLimitsCase {
    const char* label;
    Fault fault;
    void (*check)(const Reply&);
};

// No cap: the client keeps the game's 50 s connect and 80 s read limits, so
// each failure must come from the fault itself.
class FaultsUnderGameLimits : public ::testing::TestWithParam<GameLimitsCase> {
protected:
    void SetUp() override {
        server.route("ping", [](const DevRequest&, DevServer&) { return pong(); });
        ASSERT_TRUE(server.start());
    }

    eng::testing::Harness harness;
    DevServer server;
    LoopbackClient http{0};
};

TEST_P(FaultsUnderGameLimits, TheClientSeesTheFailureTheSwitchModels) {
    const GameLimitsCase& c = GetParam();
    if (c.fault == Fault::Stall) {
        // A stall outlasts whatever read time-out the client has; a short
        // one keeps the test quick without a cap.
        http.client().setReadTimeout(1.0);
    }
    server.armFault(FaultRule::next(c.fault).withMaintenanceSeconds(120));
    const Reply faulted = http.post(server.endpointUrl(2), "ns=ping");
    ASSERT_TRUE(faulted.ran);
    c.check(faulted);
    http.client().setReadTimeout(80);
    EXPECT_EQ(http.post(server.endpointUrl(2), "ns=ping").body, pong()) << "service resumes";
}

void expectHangUpNotTimeOut(const Reply& r) {
    ASSERT_TRUE(r.hasResponse);
    EXPECT_FALSE(r.succeeded);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(r.error.find("timed out"), std::string::npos) << "a hang-up fails at once: " << r.error;
}

void expectReadTimeOut(const Reply& r) {
    ASSERT_TRUE(r.hasResponse);
    EXPECT_FALSE(r.succeeded);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.error.find("timed out"), std::string::npos) << r.error;
}

void expectStatus500(const Reply& r) {
    EXPECT_FALSE(r.succeeded);
    EXPECT_EQ(r.status, 500);
    EXPECT_TRUE(r.error.empty()) << r.error;
}

void expectNotJson(const Reply& r) {
    EXPECT_TRUE(r.succeeded);
    EXPECT_EQ(r.status, 200);
    EXPECT_FALSE(r.body.empty());
    rapidjson::Document doc;
    doc.Parse(r.body.c_str());
    EXPECT_TRUE(doc.HasParseError()) << r.body;
}

void expectMaintenance(const Reply& r) {
    EXPECT_TRUE(r.succeeded);
    rapidjson::Document doc;
    doc.Parse(r.body.c_str());
    ASSERT_TRUE(doc.IsObject()) << r.body;
    ASSERT_TRUE(doc.HasMember("maintenance") && doc["maintenance"].IsBool()) << r.body;
    EXPECT_TRUE(doc["maintenance"].GetBool());
    ASSERT_TRUE(doc.HasMember("time") && doc["time"].IsInt()) << r.body;
    EXPECT_EQ(doc["time"].GetInt(), 120);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultsUnderGameLimits,
    ::testing::Values(GameLimitsCase{"CloseConnection", Fault::CloseConnection, expectHangUpNotTimeOut},
                      GameLimitsCase{"Stall", Fault::Stall, expectReadTimeOut},
                      GameLimitsCase{"Status500", Fault::Status500, expectStatus500},
                      GameLimitsCase{"NotJson", Fault::NotJson, expectNotJson},
                      GameLimitsCase{"Maintenance", Fault::Maintenance, expectMaintenance}),
    [](const ::testing::TestParamInfo<GameLimitsCase>& info) { return info.param.label; });

// A reply that has arrived changes nothing until the director steps, and a
// director in the background holds it back too.
TEST(LoopbackCompletions, RunOnlyInsideAFrameStepOnTheMainThread) {
    eng::testing::Harness harness;
    DevServer server;
    server.route("ping", [](const DevRequest&, DevServer&) { return pong(); });
    ASSERT_TRUE(server.start());
    LoopbackClient http;

    // Matched by name: the two transfers may reach the server in any order.
    server.armFault(FaultRule::matching(Fault::Status500, "doomed"));
    const std::size_t failed = http.send(server.endpointUrl(1), "ns=doomed");
    const std::size_t answered = http.send(server.endpointUrl(1), "ns=ping");
    ASSERT_TRUE(http.client().waitUntilIdle(30));
    EXPECT_FALSE(http.replies()[failed].ran);
    EXPECT_FALSE(http.replies()[answered].ran);

    harness.director().pause();
    harness.stepFrames(3);
    EXPECT_FALSE(http.replies()[failed].ran) << "a paused director runs no completion";
    EXPECT_FALSE(http.replies()[answered].ran);

    harness.director().resume();
    harness.stepFrames(1);
    for (std::size_t slot : {failed, answered}) {
        SCOPED_TRACE(slot);
        ASSERT_TRUE(http.replies()[slot].ran);
        EXPECT_EQ(http.replies()[slot].thread, std::this_thread::get_id());
    }
    EXPECT_EQ(http.replies()[failed].status, 500);
    EXPECT_FALSE(http.replies()[failed].succeeded);
    EXPECT_EQ(http.replies()[answered].body, pong());
}

}  // namespace
}  // namespace devserver
