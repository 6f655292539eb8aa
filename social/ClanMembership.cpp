#include "social/ClanMembership.h"

#include "base/UserManager.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "social/ChatReplies.h"

void ClanMembership::FetchCurrentClan() {
    Comm::get("ns=ClanManager&m=getCurrentClan", [](rapidjson::Document* reply) {
        const std::optional<social::CurrentClan> clan = social::readCurrentClanReply(reply);
        if (!clan) {
            EventManager::onConsistencyFailed();
            return;
        }
        UserManager::SetUpClan(clan->id, clan->title, clan->description, clan->isAdmin, clan->isPrivate,
                               clan->warReady);
    });
}
