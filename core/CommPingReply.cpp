// The ping reply: the server's push channel. Everything the server wants the
// running game to know arrives here every few seconds (chat traffic, toasts,
// popups, and its own count of the player's oil and money), so a reply is
// read defensively: one bad element is logged and skipped, and the rest of
// the reply still gets through. Logs name members and positions only, never
// a text: chat messages and notices are other players' words.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/IArg.h"
#include "engine/Log.h"
#include "engine/TextMetrics.h"

namespace {

constexpr const char* kTag = "comm";

// The chat message types that carry a donation request's progress.
bool isDonationType(const std::string& type) {
    return type == "donate" || type == "donate_oil" || type == "donate_money";
}

// Every text of this reply may reach the screen (a chat line, a sender's
// name, a toast, a popup), and another player or a broken server wrote it:
// it is made valid UTF-8 before anything draws it.
std::string shownText(const rapidjson::Value& text) {
    return eng::toValidUtf8(std::string_view(text.GetString(), text.GetStringLength()));
}

// Reads the members of one element of a reply array, logging each member
// that is missing (when required) or of the wrong type as "where"."member".
class ElementReader {
public:
    ElementReader(const rapidjson::Value& element, std::string where)
        : element_(element), where_(std::move(where)) {}

    int intOr(const char* name, int fallback, bool required = true) const {
        const rapidjson::Value* value = find(name, required);
        if (!value) return fallback;
        if (value->IsInt()) return value->GetInt();
        complain(name, "is not an int");
        return fallback;
    }

    std::int64_t int64Or(const char* name, std::int64_t fallback) const {
        const rapidjson::Value* value = find(name, true);
        if (!value) return fallback;
        if (value->IsInt64()) return value->GetInt64();
        complain(name, "is not a 64-bit int");
        return fallback;
    }

    std::string stringOr(const char* name, const std::string& fallback, bool required = true) const {
        const rapidjson::Value* value = find(name, required);
        if (!value) return fallback;
        if (value->IsString()) return shownText(*value);
        complain(name, "is not a string");
        return fallback;
    }

    const std::string& where() const { return where_; }

private:
    const rapidjson::Value* find(const char* name, bool required) const {
        const auto it = element_.FindMember(name);
        if (it != element_.MemberEnd()) return &it->value;
        if (required) complain(name, "is missing");
        return nullptr;
    }

    void complain(const char* name, const char* what) const {
        eng::Log::warn(kTag, "ping reply: " + where_ + ".\"" + name + "\" " + what + "; using a default");
    }

    const rapidjson::Value& element_;
    std::string where_;
};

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
    if (!element.IsObject()) {
        eng::Log::warn(kTag, "ping reply: " + where + " is not an object; skipped");
        return;
    }
    // A message without text (null: withdrawn by the server) has nothing to
    // show; one whose text is of another type cannot be shown either.
    const auto text = element.FindMember("msg");
    if (text == element.MemberEnd() || text->value.IsNull()) return;
    if (!text->value.IsString()) {
        eng::Log::warn(kTag, "ping reply: " + where + ".\"msg\" is not a string; skipped");
        return;
    }

    // Every member is read into a local first, in the record's order, so the
    // log lines of a bad message come in the same order on every compiler
    // (argument evaluation order is not fixed).
    const ElementReader read(element, where);
    const int msgId = read.intOr("msg_id", 0);
    const int userId = read.intOr("user_id", 0);
    const std::string username = read.stringOr("username", "");
    const std::string date = read.stringOr("date", "");
    const std::int64_t time = read.int64Or("time", 0);
    const std::string type = read.stringOr("type", "");
    const std::string scope = read.stringOr("scope", "");
    const bool coffeeshop = scope == "coffeeshop";
    // Coffeeshop chats have no donation requests, so their energies, cost and
    // per-tap amount are always 0 whatever the type says.
    const bool donation = !coffeeshop && isDonationType(type);
    const auto donationInt = [&](const char* name) { return donation ? read.intOr(name, 0) : 0; };
    const int currentEnergy = donationInt("currentEnergy");
    const int maxEnergy = donationInt("maxEnergy");
    const int cost = donationInt("cost");
    const int donationPerClick = donationInt("donation_per_click");
    // Members of global and gang chats may come without a rank: they are
    // plain members then.
    const std::string rank = coffeeshop ? read.stringOr("rank", "") : read.stringOr("rank", "member", false);
    const int coffeeshopId = coffeeshop ? read.intOr("coffeeshop_id", 0) : 0;

    EventManager::Raise(
        EventManager::SendChatMessage,
        new ChatPackArg(msgId, userId, username, shownText(text->value), date, time, type, scope,
                        currentEnergy, maxEnergy, cost, donationPerClick, rank, coffeeshopId,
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
    const ElementReader read(element, where);
    std::string title = read.stringOr("title", "");
    std::string text = read.stringOr("msg", "");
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
    // Array order is the server's order of arrival; the chat lists append in
    // the order they hear the events.
    forEachElement(body, "messages", raiseChatMessage);
    forEachElement(body, "donationUpdates", raiseDonationUpdate);
    forEachElement(body, "notifications", showNotification);
    forEachElement(body, "system_messages", raiseSystemMessage);
    // Oil before money. Each handler takes the difference to its own local
    // value, and neither count changes the other, so both differences are
    // the ones taken when the reply arrived.
    passServerCount(body, "oil", serverOilHandler);
    passServerCount(body, "fund", serverFundsHandler);
    rearmPing();
}
