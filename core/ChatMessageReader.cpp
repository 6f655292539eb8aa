#include "core/ChatMessageReader.h"

#include <string_view>

#include "engine/Log.h"
#include "engine/TextMetrics.h"

namespace {

constexpr const char* kTag = "comm";

// Every text of a message reaches the screen, and another player or a broken
// server wrote it: it is made valid UTF-8 before anything draws it.
std::string shownText(const rapidjson::Value& text) {
    return eng::toValidUtf8(std::string_view(text.GetString(), text.GetStringLength()));
}

// Reads the members of one element, logging each member that is missing
// (when required) or of the wrong type as "where"."member".
class ElementReader {
public:
    ElementReader(const rapidjson::Value& element, const std::string& context, const std::string& where)
        : element_(element), context_(context), where_(where) {}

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

private:
    const rapidjson::Value* find(const char* name, bool required) const {
        const auto it = element_.FindMember(name);
        if (it != element_.MemberEnd()) return &it->value;
        if (required) complain(name, "is missing");
        return nullptr;
    }

    void complain(const char* name, const char* what) const {
        eng::Log::warn(kTag, context_ + ": " + where_ + ".\"" + name + "\" " + what + "; using a default");
    }

    const rapidjson::Value& element_;
    const std::string& context_;
    const std::string& where_;
};

}  // namespace

bool isChatDonationType(const std::string& type) {
    return type == "donate" || type == "donate_oil" || type == "donate_money";
}

std::optional<ChatMessageFields> readChatMessage(const rapidjson::Value& element, const std::string& context,
                                                 const std::string& where) {
    if (!element.IsObject()) {
        eng::Log::warn(kTag, context + ": " + where + " is not an object; skipped");
        return std::nullopt;
    }
    // A message without text (null: withdrawn by the server) has nothing to
    // show; one whose text is of another type cannot be shown either.
    const auto text = element.FindMember("msg");
    if (text == element.MemberEnd() || text->value.IsNull()) return std::nullopt;
    if (!text->value.IsString()) {
        eng::Log::warn(kTag, context + ": " + where + ".\"msg\" is not a string; skipped");
        return std::nullopt;
    }

    // Members are read one statement each, in the record's order, so the log
    // lines of a bad message come in the same order on every compiler.
    const ElementReader read(element, context, where);
    ChatMessageFields fields;
    fields.msgId = read.intOr("msg_id", 0);
    fields.userId = read.intOr("user_id", 0);
    fields.username = read.stringOr("username", "");
    fields.date = read.stringOr("date", "");
    fields.time = read.int64Or("time", 0);
    fields.msg = shownText(text->value);
    fields.type = read.stringOr("type", "");
    fields.scope = read.stringOr("scope", "");
    const bool coffeeshop = fields.scope == "coffeeshop";
    if (!coffeeshop && isChatDonationType(fields.type)) {
        fields.currentEnergy = read.intOr("currentEnergy", 0);
        fields.maxEnergy = read.intOr("maxEnergy", 0);
        fields.cost = read.intOr("cost", 0);
        fields.donationPerClick = read.intOr("donation_per_click", 0);
    }
    fields.rank = coffeeshop ? read.stringOr("rank", "") : read.stringOr("rank", "member", false);
    if (coffeeshop) fields.coffeeshopId = read.intOr("coffeeshop_id", 0);
    return fields;
}
