#include "social/SocialPages.h"

#include "social/ClanChatManager.h"
#include "social/ClansPageManager.h"
#include "social/GangRequests.h"
#include "social/RankingManager.h"

void SocialPages::install() {
    ClanChatManager::install();
    GangRequests::install();
    ClansPageManager::install();
    RankingManager::install();
}
