#include "social/SocialPages.h"

#include "social/ClanChatManager.h"
#include "social/ClanSearchPages.h"
#include "social/ClansPageManager.h"
#include "social/GangRequests.h"
#include "social/RankingManager.h"

void SocialPages::install() {
    ClanChatManager::install();
    GangRequests::install();
    ClansPageManager::install();
    ClanSearchPages::install();
    RankingManager::install();
}
