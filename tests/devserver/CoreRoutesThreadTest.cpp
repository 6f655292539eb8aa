// The stand-in server's session envelope and ping, over real HTTP: before a
// token exists nothing is checked; after, only a request carrying one issued
// token and its user gets through.

#include "devserver/CoreRoutes.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <atomic>
#include <string>

#include "devserver/DevServer.h"
#include "devserver/FormFields.h"
#include "devserver/GameRoutes.h"
#include "devserver/support/LoopbackClient.h"
#include "engine/Log.h"

namespace devserver {
namespace {

using testsupport::LoopbackClient;
using testsupport::Reply;

class CoreRoutesTest : public ::testing::Test {
protected:
    // Routes go in before the server starts. If the start fails, the fatal assertion here keeps
    // the test body from running against a dead server.
    void SetUp() override {
        installGameRoutes(server);
        // A route of some other area, wrapped the same way, that counts the
        // requests that reach it.
        server.route("Test", "count", requireEnvelope([this](const DevRequest&, DevServer&) {
                         // Runs only when requireEnvelope lets the request through, so the count
                         // tells a refusal made before the handler from one made after it. It is
                         // atomic because it may be bumped on a thread other than the test's.
                         ++reached;
                         return std::string(R"({"success":true})");
                     }));
        ASSERT_TRUE(server.start());
    }

    // Uses EXPECT because gtest's fatal assertions need a function returning void. After a failure
    // the caller still gets a document, perhaps not an object, which succeeded() tolerates. Parse
    // copies its strings, so the document outlives the reply body.
    rapidjson::Document post(const std::string& body) {
        const Reply r = http.post(server.endpointUrl(1), body);
        EXPECT_TRUE(r.succeeded) << r.error;
        rapidjson::Document doc;
        doc.Parse(r.body.c_str());
        EXPECT_TRUE(doc.IsObject()) << r.body;
        return doc;
    }
    // The order of the tests matters: rapidjson asserts on a member lookup in a non-object and on
    // GetBool of a non-bool. A missing or mistyped "success" counts as false.
    static bool succeeded(const rapidjson::Document& reply) {
        return reply.IsObject() && reply.HasMember("success") && reply["success"].IsBool() &&
               reply["success"].GetBool();
    }

    DevServer server;
    LoopbackClient http;
    std::atomic<int> reached{0};
};

TEST_F(CoreRoutesTest, PingAnswersAnEmptyPush) {
    EXPECT_TRUE(server.hasRoute("ping"));
    const rapidjson::Document reply = post("ns=ping");
    EXPECT_TRUE(succeeded(reply));
    for (const char* member : {"messages", "donationUpdates", "notifications", "system_messages"}) {
        // Fatal, because indexing a missing member on the next line would trip rapidjson's own
        // assertion.
        ASSERT_TRUE(reply.HasMember(member)) << member;
        EXPECT_TRUE(reply[member].IsArray() && reply[member].Empty()) << member;
    }
    EXPECT_FALSE(reply.HasMember("fund")) << "the stand-in keeps no money to report";
    EXPECT_FALSE(reply.HasMember("oil"));
}

TEST_F(CoreRoutesTest, BeforeAnyTokenNothingIsChecked) {
    for (const char* body : {"ns=Test&m=count", "ns=Test&m=count&t=whatever&u=x", "ns=ping"})
        EXPECT_TRUE(succeeded(post(body))) << body;
    // Two of the three bodies go to Test.count and the third to ping, so the count is 2. One of
    // those two carries a token nobody issued and still passes.
    EXPECT_EQ(reached, 2);
}

TEST_F(CoreRoutesTest, AfterATokenOnlyTheRightEnvelopePasses) {
    const std::string token = issueSessionToken(server, "amir");
    // A second session lets the table pair each valid token with the other user, which shows that
    // a token is tied to its own user and not just known to the book.
    const std::string other = issueSessionToken(server, "sara");
    const std::string t = formEncode(token);
    const struct {
        std::string body;
        bool accepted;
    } cases[] = {
        {"ns=Test&m=count&t=" + t + "&u=amir", true},
        {"ns=Test&m=count&t=" + formEncode(other) + "&u=sara", true},
        {"ns=Test&m=count", false},
        {"ns=Test&m=count&u=amir", false},
        {"ns=Test&m=count&t=" + t, false},
        {"ns=Test&m=count&t=forged&u=amir", false},
        {"ns=Test&m=count&t=" + t + "&u=sara", false},
        {"ns=Test&m=count&t=" + formEncode(other) + "&u=amir", false},
        // The raw token: "+" decodes as a space, so it no longer matches.
        {"ns=Test&m=count&t=" + token + "&u=amir", false},
        // The envelope appended twice.
        {"ns=Test&m=count&t=" + t + "&u=amir&t=" + t + "&u=amir", false},
    };
    int expectedReached = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(succeeded(post(c.body)), c.accepted);
        // Rises to 2 over the two accepted rows and stays there for the eight refused ones, so the
        // row that leaks through to the handler is named by the trace.
        expectedReached += c.accepted ? 1 : 0;
        EXPECT_EQ(reached, expectedReached) << "a refused request reached its handler";
    }
    EXPECT_TRUE(succeeded(post("ns=ping&t=" + t + "&u=amir")));
    EXPECT_FALSE(succeeded(post("ns=ping"))) << "the ping is checked too";
}

TEST_F(CoreRoutesTest, RefusalsAreLoggedWithoutTheToken) {
    const std::string token = issueSessionToken(server, "amir");
    eng::LogCapture log;
    // The token is valid but was issued to amir, so the refusal is about the user, and the log has
    // a real token it could have leaked.
    post("ns=Test&m=count&t=" + formEncode(token) + "&u=sara");
    EXPECT_TRUE(log.contains("Test.count refused: wrong user"));
    for (const std::string& line : log.lines()) EXPECT_EQ(line.find(token), std::string::npos) << line;
}

}  // namespace
}  // namespace devserver
