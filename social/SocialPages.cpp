#include "social/SocialPages.h"

#include "social/ClanChatManager.h"
#include "social/ClanSearchPages.h"
#include "social/ClansPageManager.h"
#include "social/GangRequests.h"
#include "social/RankingManager.h"
#include "social/LogsPage.h"
#include "social/ProfileManager.h"
#include "social/ResourceDonation.h"
#include "village/PageServices.h"

void SocialPages::install() {
    ClanChatManager::install();
    GangRequests::install();
    ClansPageManager::install();
    ClanSearchPages::install();
    RankingManager::install();
    LogsPage::install();
    ProfileManager::install();
    // A restart empties the chat's statics through this slot; the logs and
    // profile pages' go with them.
    PageServices::ClanChatReset = [] {
        ClanChatManager::reset();
        LogsPage::reset();
        ProfileManager::reset();
        ResourceDonation::reset();
    };
}
