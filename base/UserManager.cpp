/*
 * Stores the player's gang and coffeeshop values and then raises the matching event. The fields
 * are written before the raise, so a listener that reads them finds the new state.
 */
#include "base/UserManager.h"

#include "core/EventManager.h"

void UserManager::SetUpClan(int clanId, const std::string& clanTitle, const std::string& clanDescription,
                            bool isAdminOfClan, bool isClanPrivate, bool clanWarReady) {
    _clanId = clanId;
    _clanTitle = clanTitle;
    _clanDescription = clanDescription;
    _isAdminOfClan = isAdminOfClan;
    _isClanPrivate = isClanPrivate;
    warReady = clanWarReady;
    EventManager::Raise(clanId != 0 ? EventManager::JoinClan : EventManager::LeaveClan);
}

void UserManager::SetMyCafeId(int cafeId) {
    if (cafeId <= 0) return;
    _cafeId = cafeId;
    EventManager::Raise(EventManager::myCafeWasBuilt);
}

// Clears the gang fields directly instead of through SetUpClan, so no LeaveClan is raised and
// listeners are not told of the change.
void UserManager::reset() {
    userId = 0;
    hasWar = false;
    hasDuel = false;
    hasClan = false;
    isAdmin = false;
    enableReport = false;
    canChangeNameFree = false;
    changeNameGem = 0;
    Level = 1;
    Respect = 0;
    _clanId = 0;
    _clanTitle.clear();
    _clanDescription.clear();
    _isAdminOfClan = false;
    _isClanPrivate = false;
    warReady = false;
    _cafeId = 0;
}
