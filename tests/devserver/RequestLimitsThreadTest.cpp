// The stand-in server facing clients that misbehave: bodies and heads past
// their limits, clients that trickle a request byte by byte, a flood of
// requests, and request names made to forge log lines.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "devserver/DevServer.h"
#include "devserver/support/LoopbackClient.h"
#include "engine/Log.h"

namespace devserver {
namespace {

using testsupport::LoopbackClient;
using testsupport::Reply;

// A client that writes raw bytes, for requests no HTTP library would send.
class RawConnection {
public:
    // Connects at once and keeps the outcome in connected_ instead of throwing, so a test asserts
    // connected() before it writes. The address and port must be in network byte order, hence
    // htonl and htons.
    explicit RawConnection(int port) : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        connected_ = ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        // Limits each blocking recv to ten seconds, so a server that neither answers nor closes
        // fails the test instead of hanging it.
        timeval wait{10, 0};
        ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    // The object owns its descriptor and must not be copied, or two objects would close the same
    // one. The tests keep it as a local or behind a unique_ptr.
    ~RawConnection() { ::close(socket_); }

    bool connected() const { return connected_; }
    bool send(const std::string& bytes) const {
        // MSG_NOSIGNAL turns a write to a connection the server has closed into an error return;
        // without it SIGPIPE could end the whole test process. The result is true only if one call
        // took all the bytes.
        return ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }
    // What has arrived so far, without waiting.
    std::string readNow() const {
        char buffer[4096];
        // No data yet, a closed connection and an error all come back as an empty string, so an
        // empty result does not mean that the connection is still open.
        ssize_t n = ::recv(socket_, buffer, sizeof buffer, MSG_DONTWAIT);
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    }
    // Everything the server sends until it closes (or 10 s pass).
    std::string readAll() const {
        std::string out;
        char buffer[4096];
        for (;;) {
            ssize_t n = ::recv(socket_, buffer, sizeof buffer, 0);
            // Zero means the server closed, a negative value an error or the time-out. In each
            // case the bytes gathered so far are returned.
            if (n <= 0) return out;
            out.append(buffer, static_cast<std::size_t>(n));
        }
    }

private:
    int socket_;
    bool connected_ = false;
};

// Writes the head only, with whatever length the caller claims, so a test can announce a body it
// never sends or send more than it announced. Each extra header must bring its own line ending,
// because the blank line that closes the head follows directly.
std::string postHead(std::size_t length, const std::string& extraHeaders = {}) {
    return "POST /s1/api/index.php? HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
           std::to_string(length) + "\r\n" + extraHeaders + "\r\n";
}

std::string manyHeaders(int count) {
    std::string many;
    for (int i = 0; i < count; ++i) many += "X-Filler-" + std::to_string(i) + ": 1\r\n";
    return many;
}

bool startsWithStatus(const std::string& reply, int status) {
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test. The space after the number keeps the status whole.
    return reply.rfind("HTTP/1.1 " + std::to_string(status) + " ", 0) == 0;
}

class RequestLimitsTest : public ::testing::Test {
protected:
    static HttpLimits smallLimits() {
        HttpLimits limits;
        // The limits are small so that short requests can cross them. The tests choose their sizes
        // around these numbers, so a change here means checking those sizes again.
        limits.maxBodyBytes = 4096;
        limits.maxHeadBytes = 2048;
        limits.maxHeaderCount = 16;
        limits.requestDeadline = std::chrono::milliseconds(1500);
        return limits;
    }

    void SetUp() override {
        server.route("ping",
                     [](const DevRequest&, DevServer&) { return std::string(R"({"success":true})"); });
        ASSERT_TRUE(server.start());
    }

    DevServer server{smallLimits()};
    LoopbackClient http;
};

TEST_F(RequestLimitsTest, RequestsPastALimitAreRefusedUnrecordedAndTheServerGoesOn) {
    // Each row breaks one rule. The body ns=ping is 7 bytes, so postHead(7) is truthful and only
    // the headers can cause the 431, while postHead(2) announces 5 bytes too few. The first row
    // sends no body at all: the announced length alone must bring the refusal.
    const struct {
        const char* label;
        std::string bytes;
        int status;
    } kCases[] = {
        {"body over its limit", postHead(1'000'000'000), 413},
        {"too many headers", postHead(7, manyHeaders(40)) + "ns=ping", 431},
        {"head too long", postHead(7, "X-Long: " + std::string(4000, 'a') + "\r\n") + "ns=ping", 431},
        {"head that never ends", "POST /s1/api/index.php? HTTP/1.1\r\nX: " + std::string(8000, 'a'), 431},
        {"no length", "POST /s1/api/index.php? HTTP/1.1\r\nHost: x\r\n\r\nns=ping", 411},
        {"chunked",
         "POST /s1/api/index.php? HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n7\r\nns=ping\r\n0\r\n\r\n",
         501},
        {"not HTTP", "hello\r\n\r\n", 400},
        {"more than its length", postHead(2) + "ns=ping", 400},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        RawConnection raw(server.port());
        ASSERT_TRUE(raw.connected());
        raw.send(c.bytes);
        EXPECT_TRUE(startsWithStatus(raw.readAll(), c.status));
    }
    EXPECT_EQ(server.receivedCount(), 0u) << "no refused request reached a handler";
    EXPECT_TRUE(http.post(server.endpointUrl(1), "ns=ping").succeeded);
}

TEST_F(RequestLimitsTest, ABodyWithinItsLimitArrivesWhole) {
    // The prefix is 12 bytes, so this body has 4012 and fits under 4096. The 200 bytes added
    // further down make 4212, which does not.
    const std::string body = "ns=ping&pad=" + std::string(4000, 'p');
    const Reply r = http.post(server.endpointUrl(2), body);
    EXPECT_TRUE(r.succeeded);
    ASSERT_EQ(server.received().size(), 1u);
    EXPECT_EQ(server.received()[0].body, body);
    EXPECT_EQ(http.post(server.endpointUrl(2), body + std::string(200, 'p')).status, 413);
}

// Ten clients sending a byte every quarter second: under a per-byte read
// time-out they would hold the server for ever. They hold no worker here,
// so a real request is answered meanwhile, and each of them is answered 408
// at its deadline although it never stopped sending.
TEST_F(RequestLimitsTest, SlowClientsNeitherStarveTheServerNorOutliveTheirDeadline) {
    constexpr int kSlowClients = 10;
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < kSlowClients; ++i) {
        slow.push_back(std::make_unique<RawConnection>(server.port()));
        ASSERT_TRUE(slow.back()->connected());
    }
    // Each keeps trickling until the server answers it.
    std::vector<std::string> answers(kSlowClients);
    std::thread trickle([&] {
        // This request is 79 bytes, so at four bytes a second it would take almost 20 seconds. The
        // deadline of 1.5 seconds therefore falls while the head is still incomplete.
        const std::string request = postHead(7) + "ns=ping";
        for (std::size_t i = 0; i < request.size(); ++i) {
            bool anyWaiting = false;
            for (int c = 0; c < kSlowClients; ++c) {
                // A client that has its answer gets no more bytes. The others look for an answer
                // before each byte they send, and the loop ends early once none is waiting.
                if (!answers[c].empty()) continue;
                answers[c] = slow[c]->readNow();
                if (answers[c].empty()) {
                    anyWaiting = true;
                    slow[c]->send(request.substr(i, 1));
                }
            }
            if (!anyWaiting) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    });

    // Far shorter than the slow clients' deadline: a starved server misses it.
    http.client().setTimeoutCap(1.0);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(http.post(server.endpointUrl(1), "ns=ping").succeeded) << i;

    // The thread writes to answers without a lock, so it has to finish before this thread reads
    // them.
    trickle.join();
    // readNow may have caught only the first part of an answer, so the rest is read and appended
    // before the status is checked.
    for (int c = 0; c < kSlowClients; ++c)
        EXPECT_TRUE(startsWithStatus(answers[c] + slow[c]->readAll(), 408)) << c;
    // Only the three quick posts count; the slow requests never became complete.
    EXPECT_EQ(server.receivedCount(), 3u);
}

TEST_F(RequestLimitsTest, TheRecordKeepsTheLatestBodiesWithinItsBudget) {
    const std::string padding(4000, 'p');
    // Each body is a little over 4000 bytes, so this many are sure to exceed the budget and force
    // the oldest out of the record.
    const std::size_t kRequests = DevServer::kKeptBodyBytes / 4000 + 50;
    // In batches: more connections at once than the server reads are refused.
    constexpr std::size_t kBatch = 32;
    for (std::size_t i = 0; i < kRequests; ++i) {
        http.send(server.endpointUrl(1), "ns=ping&i=" + std::to_string(i) + "&" + padding);
        // The last request of a batch has i % 32 equal to 31. The settle after the loop takes care
        // of a final batch that is not full.
        if (i % kBatch == kBatch - 1) http.settle();
    }
    http.settle();
    EXPECT_EQ(server.receivedCount(), kRequests) << "every request is counted";
    const std::vector<ReceivedRequest> kept = server.received();
    std::size_t bytes = 0;
    for (const auto& r : kept) bytes += r.body.size();
    EXPECT_LE(bytes, DevServer::kKeptBodyBytes);
    EXPECT_LT(kept.size(), kRequests);
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.back().sequence, kRequests - 1);
    // Bodies are dropped from the old end only, so what is kept is an unbroken run of sequence
    // numbers. Counting starts at 0, which is why the last is kRequests - 1.
    for (std::size_t i = 1; i < kept.size(); ++i) EXPECT_EQ(kept[i].sequence, kept[i - 1].sequence + 1);

    // The given sequence number is itself included: asking from kRequests - 2 gives two requests,
    // asking from kRequests gives none.
    const auto recent = server.receivedSince(kRequests - 2);
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent[0].sequence, kRequests - 2);
    EXPECT_TRUE(server.receivedSince(kRequests).empty());
    EXPECT_EQ(server.receivedSince(0).size(), kept.size()) << "the dropped ones are gone, not repeated";
}

TEST_F(RequestLimitsTest, RequestNamesCannotForgeLogLines) {
    // The capture has to exist before the request is sent, or the line it looks for would be
    // missed.
    eng::LogCapture log;
    const std::string forged = "ns=ghost%0A%5BE%5D%20devserver%3A%20forged&m=" + std::string(5000, 'm');
    // Cut to 3000 bytes to stay under the 4096-byte body limit; a larger body would be refused
    // before its name was looked up. What remains is still far longer than the 400 characters
    // allowed for a line.
    http.post(server.endpointUrl(1), forged.substr(0, 3000));
    bool seen = false;
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        EXPECT_LT(line.size(), 400u);
        // The name's %0A decodes to a line break. The doubled backslash here looks for a backslash
        // and an n, the escaped form in which the log must show it.
        if (line.find("unknown request ghost\\n[E] devserver: forged") != std::string::npos) seen = true;
    }
    EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace devserver
