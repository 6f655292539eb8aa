/*
 * Asks the server for the player's current gang and passes a reply that could be read on to
 * UserManager.
 */
#include "social/ClanMembership.h"

#include "base/UserManager.h"
#include "core/Comm.h"
#include "core/EventManager.h"

void ClanMembership::FetchCurrentClan() {
    // Apply's result is dropped here; the request matters for what SetUpClan stores.
    Comm::get("ns=ClanManager&m=getCurrentClan", [](rapidjson::Document* reply) { Apply(reply); });
}

std::optional<social::CurrentClan> ClanMembership::Apply(const rapidjson::Value* reply) {
    std::optional<social::CurrentClan> clan = social::readCurrentClanReply(reply);
    if (!clan) {
        EventManager::onConsistencyFailed();
        return std::nullopt;
    }
    UserManager::SetUpClan(clan->id, clan->title, clan->description, clan->isAdmin, clan->isPrivate,
                           clan->warReady);
    return clan;
}
