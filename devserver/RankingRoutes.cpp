/*
 * Builds the player and gang leaderboards. The handler takes the state lock, answerRankingRequest
 * picks players or gangs by namespace, and each of these turns its book into Entry rows with the
 * asker's own row marked. rankingReply then sorts the rows and writes both lists, the only
 * difference between the boards being the name of the fifth member.
 */
#include "devserver/RankingRoutes.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <vector>

#include "devserver/AccountRoutes.h"
#include "devserver/ChatRoutes.h"
#include "devserver/CoreRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/JsonReply.h"
#include "devserver/SocialAnswers.h"

namespace devserver {

namespace {

struct Entry {
    int id = 0;
    std::string title;
    int respect = 0;
    // The level of a player, the member count of a gang.
    int fifth = 0;
    bool own = false;
};

std::string rankingReply(std::vector<Entry> entries, const char* fifthKey) {
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.respect != b.respect ? a.respect > b.respect : a.id < b.id;
    });
    rapidjson::Document reply(rapidjson::kObjectType);
    auto& allocator = reply.GetAllocator();
    const auto row = [&](std::size_t index) {
        const Entry& entry = entries[index];
        rapidjson::Value out(rapidjson::kObjectType);
        // Ranks are positions after the sort, counted from 1, so entries with equal respect still
        // get different ranks.
        out.AddMember("rank", static_cast<int>(index + 1), allocator);
        out.AddMember("id", entry.id, allocator);
        out.AddMember("title", rapidjson::Value(entry.title.c_str(), allocator), allocator);
        out.AddMember("respect", entry.respect, allocator);
        // The key is referenced and not copied, so it has to live until jsonText has run; both
        // callers pass literals.
        out.AddMember(rapidjson::StringRef(fifthKey), entry.fifth, allocator);
        out.AddMember("highlight", entry.own, allocator);
        return out;
    };
    const std::size_t top = std::min(entries.size(), static_cast<std::size_t>(kRankingTop));
    rapidjson::Value ranking(rapidjson::kArrayType);
    for (std::size_t i = 0; i < top; ++i) ranking.PushBack(row(i), allocator);
    rapidjson::Value around(rapidjson::kArrayType);
    const auto own = std::find_if(entries.begin(), entries.end(), [](const Entry& e) { return e.own; });
    // When no entry is the asker's own, this equals the size of the list and the check below
    // leaves the second list empty.
    const std::size_t at = static_cast<std::size_t>(own - entries.begin());
    if (own != entries.end() && at >= top) {
        // Starting no earlier than the first row below the top keeps a row from appearing in both
        // lists. With 30 entries and the own one at index 21, from is max(20, 19) = 20 and to is
        // 24, which gives ranks 21 to 24.
        const std::size_t from = std::max(top, at > kRankingAround ? at - kRankingAround : 0);
        const std::size_t to = std::min(entries.size(), at + kRankingAround + 1);
        for (std::size_t i = from; i < to; ++i) around.PushBack(row(i), allocator);
    }
    reply.AddMember("success", true, allocator);
    reply.AddMember("ranking", ranking, allocator);
    reply.AddMember("ranking_me", around, allocator);
    return jsonText(reply);
}

std::string players(SharedState::Lock& state, const std::string& user) {
    // The names are copied first, so the loop that calls playerCard does not iterate over the
    // account map itself.
    std::vector<std::string> users;
    for (const auto& [name, account] : state.get<AccountBook>().accounts) users.push_back(name);
    std::vector<Entry> entries;
    for (const std::string& name : users) {
        const PlayerCard card = playerCard(state, name);
        entries.push_back({card.userId, card.title, card.respect, card.level, name == user});
    }
    return rankingReply(std::move(entries), "level");
}

std::string gangs(SharedState::Lock& state, const std::string& user) {
    ChatBook& chat = state.get<ChatBook>();
    const int ownGang = chat.member(user).gangId;
    std::vector<Entry> entries;
    for (const auto& [id, gang] : chat.gangs) {
        // A gang without members gets no row and takes up no rank.
        if (gang.members.empty()) continue;
        int respect = 0;
        for (const auto& [member, leads] : gang.members) respect += playerCard(state, member).respect;
        entries.push_back({id, gang.title, respect, static_cast<int>(gang.members.size()), id == ownGang});
    }
    return rankingReply(std::move(entries), "member_count");
}

}  // namespace

bool isRankingRoute(const DevRequest& request) {
    return request.m == "getRanking" && (request.ns == "UserManager" || request.ns == "ClanManager");
}

std::string answerRankingRequest(SharedState::Lock& state, const DevRequest& request) {
    const std::string user = request.form.get("u");
    if (request.ns == "UserManager") return players(state, user);
    if (request.ns == "ClanManager") return gangs(state, user);
    // Only a caller that passes another namespace gets here; isRankingRoute tells beforehand
    // whether a request fits.
    return successReply(false);
}

void installRankingRoutes(DevServer& server) {
    const DevServer::Handler handler = requireEnvelope([](const DevRequest& request, DevServer& s) {
        // Held for the whole answer, because the rows are gathered from several books that must
        // not change between reads.
        auto state = s.lockState();
        return answerRankingRequest(state, request);
    });
    server.route("UserManager", "getRanking", handler);
    server.route("ClanManager", "getRanking", handler);
}

}  // namespace devserver
