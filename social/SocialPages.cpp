#include "social/SocialPages.h"

#include "social/ClanChatManager.h"
#include "social/ClanMembership.h"
#include "social/GangRequests.h"
#include "village/PageServices.h"

void SocialPages::install() {
    ClanChatManager::install();
    GangRequests::install();
    // Until the gangs window is built, its set-up is the fetch of the
    // player's gang that it starts with.
    PageServices::ClansPageSetUp = [](SceneManager*) { ClanMembership::FetchCurrentClan(); };
}
