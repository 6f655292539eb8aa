#pragma once
// Connects the ping reply of the server link to the managers of oil and
// money: the link sits below the village's economy and cannot reach it, so
// the economy hands it these two handlers once, at start-up.

class PushHooks {
public:
    // Sets Comm::serverOilHandler to OilManager::reconcileWithServer and
    // Comm::serverFundsHandler to FundManager::reconcileWithServer. Calling it
    // again changes nothing.
    static void install();
    // Empties both handlers (tests, and a process that tears the game down).
    static void uninstall();
};
