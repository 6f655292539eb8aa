/*
 * Fills and empties two static handler slots in Comm; after uninstall both stay null until install
 * runs again.
 */
#include "base/PushHooks.h"

#include "base/FundManager.h"
#include "base/OilManager.h"
#include "core/Comm.h"

void PushHooks::install() {
    Comm::serverOilHandler = &OilManager::reconcileWithServer;
    Comm::serverFundsHandler = &FundManager::reconcileWithServer;
}

void PushHooks::uninstall() {
    Comm::serverOilHandler = nullptr;
    Comm::serverFundsHandler = nullptr;
}
