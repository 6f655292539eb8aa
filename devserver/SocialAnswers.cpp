/*
 * Helpers shared by handlers that show players or answer social requests: they gather an account
 * and its home into a PlayerCard, test texts, and build replies. refusedReply answers "success"
 * false, while declinedReply answers "success" true with "done" false; both log the reason.
 * Functions that read state use the lock the caller already holds.
 */
#include "devserver/SocialAnswers.h"

#include "devserver/AccountRoutes.h"
#include "devserver/BaseRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/JsonReply.h"
#include "engine/Log.h"

#include <algorithm>
#include <cctype>

namespace devserver {

PlayerCard playerCard(SharedState::Lock& state, const std::string& user) {
    PlayerCard card;
    // The user key serves as the title unless the account has a name of its own.
    card.title = user;
    if (const Account* account = state.get<AccountBook>().find(user)) {
        card.userId = account->userId;
        if (!account->name.empty()) card.title = account->name;
    }
    BaseBook& bases = state.get<BaseBook>();
    // A user without a home keeps the card's default level and respect.
    if (bases.hasAccount(user)) {
        const BaseAccount& base = bases.account(user);
        card.level = playerLevelForExperience(base.experience);
        card.respect = base.respect;
    }
    return card;
}

// Scans all accounts, since the book is keyed by user and not by id; an empty text means that no
// account has the id.
std::string userWithId(SharedState::Lock& state, long long userId) {
    if (userId <= 0) return std::string();
    for (const auto& [user, account] : state.get<AccountBook>().accounts)
        if (account.userId == userId) return user;
    return std::string();
}

rapidjson::Value cardJson(const PlayerCard& card, rapidjson::Document::AllocatorType& allocator) {
    rapidjson::Value out(rapidjson::kObjectType);
    out.AddMember("id", card.userId, allocator);
    out.AddMember("title", rapidjson::Value(card.title.c_str(), allocator), allocator);
    out.AddMember("level", card.level, allocator);
    out.AddMember("respect", card.respect, allocator);
    return out;
}

bool lengthWithin(const std::string& text, std::size_t least, std::size_t most) {
    // Counts UTF-8 code points by skipping continuation bytes: "é" is the two bytes C3 A9 and
    // counts as one. Both bounds are inclusive.
    std::size_t points = 0;
    for (unsigned char byte : text)
        if ((byte & 0xC0) != 0x80) ++points;
    return points >= least && points <= most;
}

bool titleMatches(const std::string& title, const std::string& wanted) {
    // The casts are needed because std::tolower is undefined for negative values, which a plain
    // char can hold for non-ASCII bytes.
    const auto same = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    return std::search(title.begin(), title.end(), wanted.begin(), wanted.end(), same) != title.end();
}

std::string refusedReply(const DevRequest& request, const char* why) {
    eng::Log::info("devserver", request.name() + " refused: " + why);
    return successReply(false);
}

std::string doneReply(bool done, std::initializer_list<std::pair<const char*, int>> numbers) {
    rapidjson::Document reply(rapidjson::kObjectType);
    auto& allocator = reply.GetAllocator();
    reply.AddMember("success", true, allocator);
    reply.AddMember("done", done, allocator);
    // The names are referenced and not copied, so they must stay alive until jsonText returns.
    for (const auto& [name, value] : numbers) reply.AddMember(rapidjson::StringRef(name), value, allocator);
    return jsonText(reply);
}

std::string declinedReply(const DevRequest& request, const char* why,
                          std::initializer_list<std::pair<const char*, int>> numbers) {
    eng::Log::info("devserver", request.name() + " declined: " + why);
    return doneReply(false, numbers);
}

}  // namespace devserver
