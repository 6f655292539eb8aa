// The stand-in server's reader of request heads, on bytes alone: what it
// waits for, what it takes, and what it refuses before any body is read.

#include <gtest/gtest.h>

#include <string>

#include "devserver/HttpListener.h"

namespace devserver {
namespace {

using State = RequestHead::State;

// Small bounds, so that a case can cross one by a single step: five headers against 4, a length of
// 101 against 100.
HttpLimits limits() {
    HttpLimits l;
    l.maxHeadBytes = 256;
    l.maxHeaderCount = 4;
    l.maxBodyBytes = 100;
    return l;
}

TEST(HttpHeadTest, AWholeHeadGivesTheRequestAndWhereItsBodyIs) {
    const std::string bytes =
        "POST /s2/api/index.php? HTTP/1.1\r\nhost: x\r\ncontent-length:  7 \r\nExpect: "
        "100-continue\r\n\r\nns=ping";
    const RequestHead head = readRequestHead(bytes, limits());
    ASSERT_EQ(head.state, State::Complete);
    EXPECT_EQ(head.method, "POST");
    EXPECT_EQ(head.target, "/s2/api/index.php?");
    // bodyStart is an offset into the bytes passed in, just past the blank line.
    EXPECT_EQ(bytes.substr(head.bodyStart), "ns=ping");
    // Taken from the header, not from the bytes at hand. The name is in lower case and the value
    // has spaces around it, and neither may matter.
    EXPECT_EQ(head.bodyLength, 7u);
    EXPECT_TRUE(head.expectsContinue);
}

TEST(HttpHeadTest, APartOfAHeadWaitsForMore) {
    const std::string whole = "POST / HTTP/1.1\r\nContent-Length: 0\r\n\r\n";
    // Each proper prefix, from the empty one to the one that lacks just the last "\n".
    for (std::size_t n = 0; n < whole.size(); ++n)
        EXPECT_EQ(readRequestHead(whole.substr(0, n), limits()).state, State::Incomplete) << n;
    EXPECT_EQ(readRequestHead(whole, limits()).state, State::Complete);
}

// The first case has no blank line yet: it must be refused and not reported Incomplete, or a peer
// could make the reader buffer without end. The twenty-digit length is 2^64, which would wrap to 0
// in 64 bits and pass for an empty body.
TEST(HttpHeadTest, HeadsPastALimitOrMalformedAreRefusedWithTheirStatus) {
    const struct {
        const char* label;
        std::string bytes;
        int status;
    } kCases[] = {
        {"head over its size, unfinished", "POST / HTTP/1.1\r\nX: " + std::string(300, 'a'), 431},
        {"head over its size", "POST / HTTP/1.1\r\nX: " + std::string(300, 'a') + "\r\n\r\n", 431},
        {"five headers", "POST / HTTP/1.1\r\nA: 1\r\nB: 1\r\nC: 1\r\nD: 1\r\nContent-Length: 0\r\n\r\n", 431},
        {"body over its limit", "POST / HTTP/1.1\r\nContent-Length: 101\r\n\r\n", 413},
        {"a length of twenty digits", "POST / HTTP/1.1\r\nContent-Length: 18446744073709551616\r\n\r\n", 400},
        {"a negative length", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
        {"two lengths that differ", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", 400},
        {"no length", "POST / HTTP/1.1\r\n\r\n", 411},
        {"chunked", "POST / HTTP/1.1\r\ntransfer-encoding: chunked\r\n\r\n", 501},
        {"no colon", "POST / HTTP/1.1\r\nContent-Length 0\r\n\r\n", 400},
        {"no version", "POST /\r\n\r\n", 400},
        {"nothing before the blank line", "\r\n\r\n", 400},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        const RequestHead head = readRequestHead(c.bytes, limits());
        EXPECT_EQ(head.state, State::Refused);
        // The status is what the client would be sent, so each kind of refusal is told apart.
        EXPECT_EQ(head.status, c.status);
    }
}

}  // namespace
}  // namespace devserver
