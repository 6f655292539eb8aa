// The gang search and information, join and coffeeshop action, ranking and
// coffeeshop replies, read into their records: nothing is read from a reply
// that did not succeed, no record holds more rows than its reply's array,
// and every text that reaches a label is valid UTF-8.
#include <string>

#include "engine/Json.h"
#include "engine/TextMetrics.h"
#include "fuzz/support/FuzzSupport.h"
#include "social/ChatReplies.h"
#include "social/SocialReplies.h"

namespace {

// Gives the row limit the checks below hold a record to. Anything but an array under that name
// counts as 0, so "clans": 5 demands an empty list. FindMember needs an object, hence the first
// test.
rapidjson::SizeType sizeOf(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject()) return 0;
    const auto it = object.FindMember(name);
    return it != object.MemberEnd() && it->value.IsArray() ? it->value.Size() : 0;
}

// Returns a reference into the document, or to a static null that outlives the call, so a lookup
// can be chained through an absent member.
const rapidjson::Value& member(const rapidjson::Value& object, const char* name) {
    static const rapidjson::Value kNull;
    if (!object.IsObject()) return kNull;
    const auto it = object.FindMember(name);
    return it == object.MemberEnd() ? kNull : it->value;
}

// Repairing text that is already valid changes nothing, so any difference means bad bytes got
// through.
bool valid(const std::string& text) {
    return eng::toValidUtf8(text) == text;
}

template <class Rows>
void checkTitles(const Rows& rows) {
    for (const auto& row : rows) FUZZ_CHECK(valid(row.title));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    rapidjson::Document reply;
    const bool parsed = eng::parseJson(reply, fuzz::text(data, size));
    // A body that fails to parse goes to the readers as a null pointer, so they are exercised
    // without a reply too.
    const rapidjson::Value* value = parsed ? &reply : nullptr;
    // The yardstick for every reader below: each must give a record exactly when this is true.
    const bool succeeded = social::replySucceeded(value);

    const auto gangs = social::readClanSearchReply(value);
    FUZZ_CHECK(gangs.has_value() == succeeded);
    if (gangs) {
        // An upper limit, not an equality: a reader may leave rows out.
        FUZZ_CHECK(gangs->size() <= sizeOf(reply, "clans"));
        checkTitles(*gangs);
    }

    const auto info = social::readClanInfoReply(value);
    FUZZ_CHECK(info.has_value() == succeeded);
    if (info) {
        FUZZ_CHECK(valid(info->title) && valid(info->description));
        // Without a "clan" object the limit is 0, so the member list must be empty.
        FUZZ_CHECK(info->members.size() <= sizeOf(member(reply, "clan"), "members"));
        checkTitles(info->members);
    }

    const auto action = social::readActionReply(value);
    FUZZ_CHECK(action.has_value() == succeeded);
    // Checked one way only: a true "done" the record leaves unset passes.
    if (action && action->done) FUZZ_CHECK(reply["done"].IsTrue());

    // The same reply is read under both names, with the same limits.
    for (const char* fifth : {"level", "member_count"}) {
        const auto ranking = social::readRankingReply(value, fifth);
        FUZZ_CHECK(ranking.has_value() == succeeded);
        if (!ranking) continue;
        FUZZ_CHECK(ranking->top.size() <= sizeOf(reply, "ranking"));
        FUZZ_CHECK(ranking->mine.size() <= sizeOf(reply, "ranking_me"));
        checkTitles(ranking->top);
        checkTitles(ranking->mine);
    }

    const auto shops = social::readCoffeeshopListReply(value);
    FUZZ_CHECK(shops.has_value() == succeeded);
    if (shops) {
        FUZZ_CHECK(shops->size() <= sizeOf(reply, "coffeeshops"));
        checkTitles(*shops);
    }

    const auto shop = social::readCoffeeshopInfoReply(value);
    FUZZ_CHECK(shop.has_value() == succeeded);
    if (shop) {
        FUZZ_CHECK(valid(shop->title) && valid(shop->description));
        // Here "members" sits at the top of the reply, not inside a nested object as for a gang.
        FUZZ_CHECK(shop->members.size() <= sizeOf(reply, "members"));
        checkTitles(shop->members);
    }
    return 0;
}
