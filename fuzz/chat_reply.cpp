// The chat's fetch replies and the gang reply, read into their records: any
// body is taken or refused whole, a bad message is skipped, every text that
// may reach the screen is valid UTF-8, and a gang is only ever read with a
// non-zero id from a reply that says the player has one.
#include <string>

#include "engine/Json.h"
#include "fuzz/support/FuzzSupport.h"
#include "social/ChatReplies.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    rapidjson::Document reply;
    const bool parsed = eng::parseJson(reply, fuzz::text(data, size));
    const rapidjson::Value* value = parsed ? &reply : nullptr;
    const bool succeeded = social::replySucceeded(value);

    const auto messages = social::readChatFetchReply(value);
    FUZZ_CHECK(!messages || succeeded);
    if (messages) {
        FUZZ_CHECK(reply["messages"].IsArray() && messages->size() <= reply["messages"].Size());
        for (const ChatMessageFields& m : *messages) {
            FUZZ_CHECK(fuzz::validUtf8(m.username) && fuzz::validUtf8(m.msg) && fuzz::validUtf8(m.date) &&
                       fuzz::validUtf8(m.type) && fuzz::validUtf8(m.scope) && fuzz::validUtf8(m.rank));
            FUZZ_CHECK(m.scope != "coffeeshop" || (m.currentEnergy == 0 && m.maxEnergy == 0 && m.cost == 0));
        }
    }

    const auto clan = social::readCurrentClanReply(value);
    FUZZ_CHECK(!clan || succeeded);
    if (clan && clan->id != 0) {
        FUZZ_CHECK(reply["hasClan"].IsTrue());
        const rapidjson::Value& list = reply["clan"];
        const auto members = list.FindMember("members");
        // Never more members than the reply lists, each title valid text.
        FUZZ_CHECK(clan->members.empty() || (members != list.MemberEnd() && members->value.IsArray() &&
                                             clan->members.size() <= members->value.Size()));
        for (const social::ClanMember& member : clan->members) FUZZ_CHECK(fuzz::validUtf8(member.title));
    }
    if (clan && clan->id == 0)
        FUZZ_CHECK(clan->title.empty() && clan->description.empty() && !clan->isAdmin &&
                   clan->members.empty());
    return 0;
}
