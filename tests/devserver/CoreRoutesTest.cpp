// The envelope check and the token book on their own, without a server:
// every verdict, and tokens that only survive a client that encodes them.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "devserver/CoreRoutes.h"
#include "devserver/FormFields.h"

namespace devserver {
namespace {

// Parses the body itself, so each case is raw form text and goes through the same decoding that
// turns an encoded token back into the issued one.
EnvelopeCheck check(const SessionBook& book, const std::string& body) {
    DevRequest request;
    request.body = body;
    request.form = FormFields::parse(body);
    return checkEnvelope(request, book);
}

TEST(EnvelopeCheckTest, EveryVerdict) {
    SessionBook book;
    // Has to run before a token is issued: with an empty book "ns=x" gives NoSession, while the
    // same body in the table below gives Missing.
    EXPECT_EQ(check(book, "ns=x"), EnvelopeCheck::NoSession);
    const std::string t = formEncode(issueSessionToken(book, "amir"));
    const struct {
        std::string body;
        EnvelopeCheck verdict;
    } cases[] = {
        {"ns=x&t=" + t + "&u=amir", EnvelopeCheck::Accepted},
        {"ns=x", EnvelopeCheck::Missing},
        {"ns=x&u=amir", EnvelopeCheck::Missing},
        {"ns=x&t=" + t, EnvelopeCheck::Missing},
        {"ns=x&t=" + t + "&t=" + t + "&u=amir", EnvelopeCheck::Repeated},
        {"ns=x&t=" + t + "&u=amir&u=amir", EnvelopeCheck::Repeated},
        {"ns=x&t=nope&u=amir", EnvelopeCheck::WrongToken},
        {"ns=x&t=&u=amir", EnvelopeCheck::WrongToken},
        {"ns=x&t=" + t + "&u=Amir", EnvelopeCheck::WrongUser},
    };
    for (const auto& c : cases) EXPECT_EQ(check(book, c.body), c.verdict) << c.body;
}

TEST(SessionBookTest, IssuedTokensAreDistinctAndNeedEncoding) {
    SessionBook book;
    std::set<std::string> tokens;
    // Odd turns issue to amir and even ones to sara, so both users get several tokens. The set
    // drops duplicates, so a size of 5 proves that no two were equal.
    for (int i = 0; i < 5; ++i) tokens.insert(issueSessionToken(book, i % 2 ? "amir" : "sara"));
    EXPECT_EQ(tokens.size(), 5u);
    EXPECT_EQ(book.userByToken.size(), 5u);
    // Encoding must change every token, so a client that sends one raw cannot pass by luck.
    for (const std::string& token : tokens) EXPECT_NE(formEncode(token), token) << token;
}

}  // namespace
}  // namespace devserver
