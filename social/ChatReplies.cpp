/*
 * Turns parsed server replies into plain records and changes no game state. Each reader asks
 * replySucceeded first and answers nullopt on failure, then takes its fields through small helpers
 * that put a default in place of a missing or wrongly typed value. So nullopt means the reply is
 * of no use, while a default record is a real answer, such as a player without a gang or a refused
 * request.
 */
#include "social/ChatReplies.h"

#include "engine/Log.h"
#include "engine/TextMetrics.h"

namespace social {

namespace {

constexpr const char* kTag = "chat";

// The value must already be an object, as FindMember requires one. Only a JSON true counts: 1 or
// "true" reads as false.
bool isTrue(const rapidjson::Value& object, const char* name) {
    const auto it = object.FindMember(name);
    return it != object.MemberEnd() && it->value.IsBool() && it->value.GetBool();
}

// Gang and member texts reach the screen: bytes that are not UTF-8 are
// shown as replacement characters, never handed to the labels as they came.
std::string textOf(const rapidjson::Value& object, const char* name) {
    const auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsString()) return std::string();
    // The length is passed along so that a zero byte inside the string does not cut the text
    // short.
    return eng::toValidUtf8(std::string_view(it->value.GetString(), it->value.GetStringLength()));
}

// A number with a fraction or outside the int range fails IsInt and also reads as 0, so 3000000000
// gives 0.
int intOf(const rapidjson::Value& object, const char* name) {
    const auto it = object.FindMember(name);
    return it != object.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : 0;
}

std::vector<ClanMember> readMembers(const rapidjson::Value& clan) {
    std::vector<ClanMember> members;
    const auto list = clan.FindMember("members");
    if (list == clan.MemberEnd() || !list->value.IsArray()) return members;
    for (const rapidjson::Value& element : list->value.GetArray()) {
        if (!element.IsObject()) {
            eng::Log::warn(kTag, "gang reply: a member that is not an object");
            continue;
        }
        ClanMember member;
        member.id = intOf(element, "id");
        member.title = textOf(element, "title");
        member.level = intOf(element, "level");
        member.respect = intOf(element, "respect");
        member.banned = isTrue(element, "banned");
        members.push_back(std::move(member));
    }
    return members;
}

}  // namespace

bool replySucceeded(const rapidjson::Value* reply) {
    // The order matters: null is ruled out before the type is asked for, and the type before the
    // member lookup.
    return reply && reply->IsObject() && isTrue(*reply, "success");
}

std::optional<std::vector<ChatMessageFields>> readChatFetchReply(const rapidjson::Value* reply) {
    if (!replySucceeded(reply)) return std::nullopt;
    const auto array = reply->FindMember("messages");
    if (array == reply->MemberEnd() || !array->value.IsArray()) {
        eng::Log::warn(kTag, "chat reply: \"messages\" is missing or not an array");
        return std::nullopt;
    }
    std::vector<ChatMessageFields> messages;
    // Runs by index because the position goes into the path given to the message reader, such as
    // "messages[2]".
    for (rapidjson::SizeType i = 0; i < array->value.Size(); ++i) {
        std::optional<ChatMessageFields> message =
            readChatMessage(array->value[i], "chat reply", "messages[" + std::to_string(i) + "]");
        if (message) messages.push_back(std::move(*message));
    }
    return messages;
}

std::optional<CurrentClan> readCurrentClanReply(const rapidjson::Value* reply) {
    if (!replySucceeded(reply)) return std::nullopt;
    CurrentClan clan;
    // Having no gang is a successful answer: the record goes back with id 0, not as nullopt.
    if (!isTrue(*reply, "hasClan")) return clan;
    const auto object = reply->FindMember("clan");
    if (object == reply->MemberEnd() || !object->value.IsObject()) {
        eng::Log::warn(kTag, "gang reply: \"hasClan\" without a \"clan\" object");
        return std::nullopt;
    }
    const rapidjson::Value& value = object->value;
    const auto id = value.FindMember("id");
    // An id of 0 is refused because callers would take the record for "no gang".
    if (id == value.MemberEnd() || !id->value.IsInt() || id->value.GetInt() == 0) {
        eng::Log::warn(kTag, "gang reply: \"clan\".\"id\" is missing, not an int or 0");
        return std::nullopt;
    }
    clan.id = id->value.GetInt();
    clan.title = textOf(value, "title");
    clan.description = textOf(value, "desc");
    clan.isAdmin = isTrue(value, "isAdmin");
    clan.isPrivate = isTrue(value, "isPrivate");
    clan.warReady = isTrue(value, "warReady");
    clan.members = readMembers(value);
    return clan;
}

}  // namespace social

namespace social {

namespace {

// Answers 0 for anything unusable, so one comparison covers all cases: 5 gives 5, while 0, -3, "5"
// and a missing member give 0.
int positiveInt(const rapidjson::Value& object, const char* name) {
    const auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsInt() || it->value.GetInt() < 1) return 0;
    return it->value.GetInt();
}

}  // namespace

std::optional<RequestAnswer> readRequestReply(const rapidjson::Value* reply) {
    if (!replySucceeded(reply)) return std::nullopt;
    RequestAnswer answer;
    if (!isTrue(*reply, "accept")) return answer;
    answer.value = positiveInt(*reply, "val");
    answer.messageId = positiveInt(*reply, "id");
    if (answer.value == 0 || answer.messageId == 0) {
        eng::Log::warn(kTag, "request reply: accepted without a positive \"val\" and \"id\"");
        // A fresh record, so that a half-read answer, say a value of 50 without an id, leaves
        // nothing behind.
        return RequestAnswer{};
    }
    answer.accepted = true;
    return answer;
}

std::optional<bool> readDonationReply(const rapidjson::Value* reply) {
    if (!replySucceeded(reply)) return std::nullopt;
    // A successful reply without "done" answers false, which callers can tell from the nullopt of
    // a failed one.
    return isTrue(*reply, "done");
}

}  // namespace social
