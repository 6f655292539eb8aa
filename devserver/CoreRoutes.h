#pragma once
// The stand-in server's side of the session envelope, and the ping.
//
// Once the server has issued a session token (the log-in route does, and
// tests may call `issueSessionToken`), every request of a route wrapped with
// `requireEnvelope` must end in the envelope the game appends: exactly one
// "t" naming an issued token and exactly one "u" naming that token's user.
// Anything else answers {"success": false}, as the live server does, so a
// client that loses, repeats or garbles its envelope is caught. Before any
// token was issued requests pass unchecked: the game sends no envelope then.
// The log-in route itself is not wrapped: it is how a token is obtained.
//
// "ns=ping" answers an empty push: {"success": true} with empty
// "messages", "donationUpdates", "notifications" and "system_messages".
// It carries no "fund" or "oil": the stand-in keeps no money of its own, and
// a reader must never take a missing amount for 0. An area that keeps money
// replaces the route and builds on `emptyPingReply`.

#include <rapidjson/document.h>

#include <cstdint>
#include <map>
#include <string>

#include "devserver/DevServer.h"

namespace devserver {

// The sessions handed out, in the server's shared state.
struct SessionBook {
    // Token -> the user name it was issued to.
    std::map<std::string, std::string> userByToken;
    // Tokens issued so far; numbers the next one.
    std::uint64_t issued = 0;
};

// A fresh token for `username`, remembered from now on. Tokens look like
// base64 and contain "+", "/" and "=", so a client that forgets to
// form-encode them garbles them and is refused.
std::string issueSessionToken(SessionBook& book, const std::string& username);
// The same, taking the state lock (for tests; a handler already holding the
// lock uses the overload above).
std::string issueSessionToken(DevServer& server, const std::string& username);

enum class EnvelopeCheck {
    NoSession,  // no token issued yet: nothing to check
    Accepted,
    Missing,     // no "t" or no "u"
    Repeated,    // more than one "t" or "u"
    WrongToken,  // "t" names no issued token
    WrongUser,   // "u" is not the token's user
};

const char* envelopeCheckName(EnvelopeCheck check);
EnvelopeCheck checkEnvelope(const DevRequest& request, const SessionBook& book);

// A handler that first checks the envelope and answers {"success": false}
// (with a log line naming the request, never the token) when it fails; the
// inner handler then never runs. It takes the state lock only for the check,
// so the inner handler may take it again.
DevServer::Handler requireEnvelope(DevServer::Handler handler);

// The ping's reply with empty push members.
rapidjson::Document emptyPingReply();

// Installs "ns=ping".
void installCoreRoutes(DevServer& server);

}  // namespace devserver
