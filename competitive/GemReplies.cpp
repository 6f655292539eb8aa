/*
 * Turns JSON from the server and from protected storage into plain records, and writes the
 * purchase list back to JSON. The readers share two helpers: member() finds a value or yields a
 * JSON null, and gemFigure() accepts or rejects a number. Since that null fails the type tests,
 * absent and mistyped members take the same path and leave a default. The list's reader and writer
 * must agree on the three member names, or stored purchases are lost.
 */
#include "competitive/GemReplies.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/Json.h"
#include "engine/Log.h"

namespace {

constexpr const char* kTag = "gems";

// The result refers into `object`, or to one shared null, so it must not outlive the document. The
// object test has to come first, because FindMember may only be called on an object.
const rapidjson::Value& member(const rapidjson::Value& object, const char* name) {
    static const rapidjson::Value kNull;
    if (!object.IsObject()) return kNull;
    auto it = object.FindMember(name);
    return it == object.MemberEnd() ? kNull : it->value;
}

// A gem figure: an int of 0 or more.
std::optional<int> gemFigure(const rapidjson::Value& value) {
    // IsInt also turns away fractions and numbers too large for an int: 250 passes, while 2.5,
    // 3000000000 and "250" give none.
    if (!value.IsInt() || value.GetInt() < 0) return std::nullopt;
    return value.GetInt();
}

}  // namespace

bool parseOutsideJson(rapidjson::Document& doc, std::string_view text) {
    return eng::parseJson(doc, text);
}

bool replySucceeded(const rapidjson::Value& reply) {
    return member(reply, "success").IsTrue();
}

PurchaseReply readPurchaseReply(const rapidjson::Value& reply) {
    PurchaseReply out;
    out.success = replySucceeded(reply);
    const rapidjson::Value& done = member(reply, "done");
    // Only a real boolean replaces the default of true.
    if (done.IsBool()) out.done = done.GetBool();
    // Stays optional instead of becoming 0, so that onReply() can tell a credit of 0 from a reply
    // that names no figure.
    out.gems = gemFigure(member(reply, "gem"));
    const rapidjson::Value& errorId = member(reply, "error_id");
    if (errorId.IsString()) out.errorId.assign(errorId.GetString(), errorId.GetStringLength());
    return out;
}

VideoRewardReply readVideoRewardReply(const rapidjson::Value& reply) {
    VideoRewardReply out;
    out.success = replySucceeded(reply);
    // There is no other amount to fall back on here, so an unusable figure becomes 0.
    out.amount = gemFigure(member(reply, "amount")).value_or(0);
    return out;
}

CouponReply readCouponReply(const rapidjson::Value& reply) {
    CouponReply out;
    out.success = replySucceeded(reply);
    out.claimed = member(reply, "claimed").IsTrue();
    out.gems = gemFigure(member(reply, "gem")).value_or(0);
    return out;
}

AchievementClaimReply readAchievementClaimReply(const rapidjson::Value& reply) {
    AchievementClaimReply out;
    out.success = replySucceeded(reply);
    out.gems = gemFigure(member(reply, "gem"));
    return out;
}

std::vector<PendingPurchase> readPendingPurchases(std::string_view text) {
    std::vector<PendingPurchase> out;
    // Empty text simply means nothing is pending; returning here keeps it from being logged as a
    // damaged list.
    if (text.empty()) return out;
    rapidjson::Document doc;
    if (!parseOutsideJson(doc, text) || !doc.IsArray()) {
        eng::Log::error(kTag, "the stored purchases are not a list; read as none");
        return out;
    }
    for (const rapidjson::Value& entry : doc.GetArray()) {
        const rapidjson::Value& token = member(entry, "token");
        if (!token.IsString()) {
            eng::Log::warn(kTag, "a stored purchase without a token is skipped");
            continue;
        }
        PendingPurchase purchase;
        purchase.token.assign(token.GetString(), token.GetStringLength());
        // A bad amount does not cost the entry: with its token kept, the purchase can still be
        // sent, with amount 0.
        purchase.amount = gemFigure(member(entry, "amount")).value_or(0);
        const rapidjson::Value& service = member(entry, "service");
        if (service.IsString()) purchase.service.assign(service.GetString(), service.GetStringLength());
        out.push_back(std::move(purchase));
    }
    return out;
}

std::string writePendingPurchases(const std::vector<PendingPurchase>& purchases) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartArray();
    for (const PendingPurchase& purchase : purchases) {
        writer.StartObject();
        writer.Key("amount");
        writer.Int(purchase.amount);
        writer.Key("token");
        // Passing the length keeps a text whole even if it holds a zero byte; the reader uses
        // GetStringLength for the same reason.
        writer.String(purchase.token.c_str(), static_cast<rapidjson::SizeType>(purchase.token.size()));
        writer.Key("service");
        writer.String(purchase.service.c_str(), static_cast<rapidjson::SizeType>(purchase.service.size()));
        writer.EndObject();
    }
    writer.EndArray();
    return std::string(buffer.GetString(), buffer.GetSize());
}
