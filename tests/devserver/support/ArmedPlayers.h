#pragma once
// Players of the stand-in server's raid tests: accounts player1, player2, ...
// in the order of their names, each with a base under a small office table
// and a soldier of his own (41 for player1 and so on), so a replay that
// deploys that soldier is a raid he fought.

#include <initializer_list>

#include "devserver/AccountRoutes.h"
#include "devserver/BaseRoutes.h"
#include "devserver/SharedState.h"

namespace testsupport {

inline void addArmedPlayers(devserver::SharedState::Lock& lock, std::initializer_list<const char*> names) {
    devserver::BaseBook& bases = lock.get<devserver::BaseBook>();
    bases.table = devserver::parseStructureTable(R"({"office": {"upgrades": {"1": {"fundStorage": 2000}}}})");
    for (const char* name : names) {
        devserver::Account& account = lock.get<devserver::AccountBook>().createAccount();
        account.name = name;
        devserver::BaseUnit soldier;
        soldier.id = 40 + account.userId;
        soldier.type = "male";
        bases.account(account.username).units.push_back(soldier);
    }
}

}  // namespace testsupport
