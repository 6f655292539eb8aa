#include "devserver/GameRoutes.h"

#include "devserver/AccountRoutes.h"
#include "devserver/BaseRoutes.h"
#include "devserver/BattleRoutes.h"
#include "devserver/ChallengeRoutes.h"
#include "devserver/ChatRoutes.h"
#include "devserver/ClanRoutes.h"
#include "devserver/CoffeeshopRoutes.h"
#include "devserver/CoreRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/DonationRoutes.h"
#include "devserver/DuelRoutes.h"
#include "devserver/FriendlyDuelRoutes.h"
#include "devserver/GangRoutes.h"
#include "devserver/GemRoutes.h"
#include "devserver/LogRoutes.h"
#include "devserver/PeripheryRoutes.h"
#include "devserver/PingRoute.h"
#include "devserver/RankingRoutes.h"
#include "devserver/VillageRoutes.h"
#include "devserver/WarLogRoutes.h"
#include "devserver/WarRoutes.h"

namespace devserver {

void installGameRoutes(DevServer& server) {
    // One call per game area goes here as the areas are built; a request no
    // area serves answers {"success": false} as unknown.
    installCoreRoutes(server);
    installBaseRoutes(server);
    installAccountRoutes(server);
    installVillageRoutes(server);
    installGemRoutes(server);
    installBattleRoutes(server);
    installChatRoutes(server);
    installGangRoutes(server);
    // The raid variants (after the battle area, whose raids they are).
    installChallengeRoutes(server);
    installWarRoutes(server);
    installDuelRoutes(server);
    installClanRoutes(server);
    installCoffeeshopRoutes(server);
    installRankingRoutes(server);
    installFriendlyDuelRoutes(server);
    installDonationRoutes(server);
    installLogRoutes(server);
    installWarLogRoutes(server);
    installPeripheryRoutes(server);
    // One ping for every area that adds to its reply.
    installPingRoute(server);
}

}  // namespace devserver
