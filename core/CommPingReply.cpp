// The ping reply: the server's push channel. Everything the server wants the
// running game to know arrives here every few seconds (chat traffic, toasts,
// popups, and its own count of the player's oil and money), so a reply is
// read defensively: one bad element is logged and skipped, and the rest of
// the reply still gets through. Logs name members and positions only, never
// a text: chat messages and notices are other players' words.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/ChatMessageReader.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/IArg.h"
#include "engine/Log.h"
#include "engine/TextMetrics.h"

namespace {

constexpr const char* kTag = "comm";

// Every text of this reply may reach the screen (a chat line, a sender's
// name, a toast, a popup), and another player or a broken server wrote it:
// it is made valid UTF-8 before anything draws it.
std::string shownText(const rapidjson::Value& text) {
    return eng::toValidUtf8(std::string_view(text.GetString(), text.GetStringLength()));
}

// Logs name members and positions only (see ChatMessageReader.h).
std::string textOrEmpty(const rapidjson::Value& element, const char* name, const std::string& where) {
    const auto it = element.FindMember(name);
    const char* fault = it == element.MemberEnd() ? "is missing"
                        : !it->value.IsString()   ? "is not a string"
                                                  : nullptr;
    if (fault) {
        eng::Log::warn(kTag, "ping reply: " + where + ".\"" + name + "\" " + fault + "; using a default");
        return std::string();
    }
    return shownText(it->value);
}

// The array under name; a missing one counts as empty, and so does one of
// another type (logged).
const rapidjson::Value* arrayMember(const rapidjson::Value& reply, const char* name) {
    const auto it = reply.FindMember(name);
    if (it == reply.MemberEnd()) return nullptr;
    if (it->value.IsArray()) return &it->value;
    eng::Log::warn(kTag, std::string("ping reply: \"") + name + "\" is not an array; ignored");
    return nullptr;
}

std::string position(const char* array, rapidjson::SizeType index) {
    return std::string(array) + "[" + std::to_string(index) + "]";
}

void raiseChatMessage(const rapidjson::Value& element, const std::string& where) {
    std::optional<ChatMessageFields> read = readChatMessage(element, "ping reply", where);
    if (!read) return;
    ChatMessageFields& m = *read;
    EventManager::Raise(
        EventManager::SendChatMessage,
        new ChatPackArg(m.msgId, m.userId, std::move(m.username), std::move(m.msg), std::move(m.date), m.time,
                        std::move(m.type), std::move(m.scope), m.currentEnergy, m.maxEnergy, m.cost,
                        m.donationPerClick, std::move(m.rank), m.coffeeshopId,
                        /*refreshList=*/true, /*refreshFlag=*/false));
}

void raiseDonationUpdate(const rapidjson::Value& element, const std::string& where) {
    if (!element.IsInt()) {
        eng::Log::warn(kTag, "ping reply: " + where + " is not a message id; skipped");
        return;
    }
    EventManager::Raise(EventManager::RemoveChatItemByMessageId, new Int1Arg(element.GetInt()));
}

void showNotification(const rapidjson::Value& element, const std::string& where) {
    const auto text =
        element.IsObject() ? element.FindMember("msg") : rapidjson::Value::ConstMemberIterator();
    if (!element.IsObject() || text == element.MemberEnd() || !text->value.IsString()) {
        eng::Log::warn(kTag, "ping reply: " + where + " has no \"msg\" text; skipped");
        return;
    }
    EventManager::showError(shownText(text->value));
}

void raiseSystemMessage(const rapidjson::Value& element, const std::string& where) {
    if (!element.IsObject()) {
        eng::Log::warn(kTag, "ping reply: " + where + " is not an object; skipped");
        return;
    }
    std::string title = textOrEmpty(element, "title", where);
    std::string text = textOrEmpty(element, "msg", where);
    EventManager::Raise(EventManager::MsgReceived, new String2Arg(std::move(title), std::move(text)));
}

// The server's count under name, handed to its handler. A count that is
// missing or not an int changes nothing: keeping the local value is safe,
// the next ping brings the count again. A missing one is only a debug line:
// a server that does not know the account yet leaves the counts out, and
// would otherwise fill the log every few seconds.
void passServerCount(const rapidjson::Value& reply, const char* name,
                     const Comm::ServerCountHandler& handler) {
    const auto it = reply.FindMember(name);
    if (it == reply.MemberEnd()) {
        eng::Log::debug(kTag, std::string("no \"") + name + "\" in the ping reply; kept local");
        return;
    }
    if (!it->value.IsInt()) {
        eng::Log::warn(kTag, std::string("ping reply: \"") + name + "\" is not an int; kept local");
        return;
    }
    if (!handler) {
        eng::Log::debug(kTag, std::string("ping reply: no handler for \"") + name + "\"; dropped");
        return;
    }
    handler(it->value.GetInt());
}

template <class Handle>
void forEachElement(const rapidjson::Value& reply, const char* array, Handle handle) {
    const rapidjson::Value* elements = arrayMember(reply, array);
    if (!elements) return;
    for (rapidjson::SizeType i = 0; i < elements->Size(); ++i) handle((*elements)[i], position(array, i));
}

}  // namespace

void Comm::onPingReply(rapidjson::Document* reply) {
    const bool succeeded = reply && reply->IsObject() && reply->HasMember("success") &&
                           (*reply)["success"].IsBool() && (*reply)["success"].GetBool();
    if (!succeeded) {
        // The timer stays run out, so the next idle tick pings again.
        pingFinished = true;
        EventManager::onConsistencyFailed();
        return;
    }
    const rapidjson::Value& body = *reply;
    // Taken as the reply arrives: a request the walk's own listeners queue
    // answers the push and is no change the counts missed.
    const bool countsStale = requestQueuedSincePing();
    // Array order is the server's order of arrival; the chat lists append in
    // the order they hear the events.
    forEachElement(body, "messages", raiseChatMessage);
    forEachElement(body, "donationUpdates", raiseDonationUpdate);
    forEachElement(body, "notifications", showNotification);
    forEachElement(body, "system_messages", raiseSystemMessage);
    // Oil before money. Each handler takes the difference to its own local
    // value, and neither count changes the other, so both differences are
    // the ones taken when the reply arrived.
    if (countsStale) {
        eng::Log::debug(kTag, "a request queued after the ping changes the counts; kept local");
    } else {
        passServerCount(body, "oil", serverOilHandler);
        passServerCount(body, "fund", serverFundsHandler);
    }
    rearmPing();
}
