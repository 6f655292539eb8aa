/*
 * Issues session tokens and guards routes with them. A token goes into the SessionBook of the
 * server's shared state, and requireEnvelope wraps a handler so that a request is first held
 * against that book by checkEnvelope. The overload that takes a SessionBook does no locking, so
 * its caller must already hold the state lock. The ping is installed behind the same guard and
 * answers with empty lists.
 */
#include "devserver/CoreRoutes.h"

#include <utility>

#include "devserver/JsonReply.h"
#include "engine/Log.h"

namespace devserver {
namespace {

constexpr const char* kTag = "devserver";

}  // namespace

std::string issueSessionToken(SessionBook& book, const std::string& username) {
    // Numbered, so runs are repeatable; the fixed tail holds the characters
    // that must survive the form encoding.
    std::string token = "dv" + std::to_string(++book.issued) + "+Zk/q=";
    // The first entry ends the unchecked phase, since checkEnvelope reports NoSession only while
    // this map is empty. Earlier tokens stay valid, so one user may hold several.
    book.userByToken[token] = username;
    return token;
}

std::string issueSessionToken(DevServer& server, const std::string& username) {
    auto state = server.lockState();
    return issueSessionToken(state.get<SessionBook>(), username);
}

const char* envelopeCheckName(EnvelopeCheck check) {
    switch (check) {
        case EnvelopeCheck::NoSession:
            return "no session";
        case EnvelopeCheck::Accepted:
            return "accepted";
        case EnvelopeCheck::Missing:
            return "envelope missing";
        case EnvelopeCheck::Repeated:
            return "envelope repeated";
        case EnvelopeCheck::WrongToken:
            return "wrong token";
        case EnvelopeCheck::WrongUser:
            return "wrong user";
    }
    return "?";
}

EnvelopeCheck checkEnvelope(const DevRequest& request, const SessionBook& book) {
    if (book.userByToken.empty()) return EnvelopeCheck::NoSession;
    int tokens = 0;
    int users = 0;
    // Counted over all pairs, since a lookup by name yields one value and would hide a repeated
    // field.
    for (const FormFields::Pair& pair : request.form.pairs()) {
        tokens += pair.first == "t" ? 1 : 0;
        users += pair.first == "u" ? 1 : 0;
    }
    // Missing is reported before Repeated: two "t" fields without a "u" give Missing.
    if (tokens == 0 || users == 0) return EnvelopeCheck::Missing;
    if (tokens > 1 || users > 1) return EnvelopeCheck::Repeated;
    const auto it = book.userByToken.find(request.form.get("t"));
    if (it == book.userByToken.end()) return EnvelopeCheck::WrongToken;
    if (it->second != request.form.get("u")) return EnvelopeCheck::WrongUser;
    return EnvelopeCheck::Accepted;
}

DevServer::Handler requireEnvelope(DevServer::Handler handler) {
    return [inner = std::move(handler)](const DevRequest& request, DevServer& server) -> std::string {
        EnvelopeCheck check;
        {
            auto state = server.lockState();
            check = checkEnvelope(request, state.get<SessionBook>());
        }
        if (check != EnvelopeCheck::NoSession && check != EnvelopeCheck::Accepted) {
            eng::Log::warn(kTag, eng::Log::outside(request.name()) + " refused: " + envelopeCheckName(check));
            return successReply(false);
        }
        // Calling an empty std::function would throw, so a wrapped empty handler answers failure
        // instead.
        return inner ? inner(request, server) : successReply(false);
    };
}

rapidjson::Document emptyPingReply() {
    rapidjson::Document reply(rapidjson::kObjectType);
    // A caller that adds members to the returned reply must use that reply's own allocator,
    // because it owns their memory.
    auto& allocator = reply.GetAllocator();
    reply.AddMember("success", true, allocator);
    reply.AddMember("messages", rapidjson::Value(rapidjson::kArrayType), allocator);
    reply.AddMember("donationUpdates", rapidjson::Value(rapidjson::kArrayType), allocator);
    reply.AddMember("notifications", rapidjson::Value(rapidjson::kArrayType), allocator);
    reply.AddMember("system_messages", rapidjson::Value(rapidjson::kArrayType), allocator);
    return reply;
}

void installCoreRoutes(DevServer& server) {
    server.route("ping",
                 requireEnvelope([](const DevRequest&, DevServer&) { return jsonText(emptyPingReply()); }));
}

}  // namespace devserver
