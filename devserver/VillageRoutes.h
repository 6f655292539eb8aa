#pragma once
// The stand-in server's side of the home scene: the home record.
//
// Route, behind requireEnvelope:
//   UserManager.setupHome  -> the home record of the account "u": "success",
//       "funds" (money, oil and gems with their capacities and totals, the
//       same book the building routes charge), "structures" (the account's
//       buildings as building records), "activeJobs" (its building jobs
//       still running, with the time left by eng::Clock) and every other
//       member of the record present and empty: no tips, no log rows, no
//       units or weapons, no healings, level and respect 0; "achievements"
//       holds the stars the account has claimed (GemRoutes.h).
//
// A new account's home is the base area's starting home (one office), so
// the first home after a sign-up already shows the office.

#include <map>
#include <string>

namespace devserver {

class DevServer;
struct BaseBook;

// The record's JSON text for `user`, with job time read at `nowSeconds`; the
// account's due jobs are settled first. `claimedStars` are the account's
// claimed achievement stars by key. The route calls it under the state
// lock; tests call it directly.
std::string answerSetupHome(BaseBook& book, const std::string& user, double nowSeconds,
                            const std::map<std::string, int>& claimedStars = {});

// Installs "ns=UserManager&m=setupHome".
void installVillageRoutes(DevServer& server);

}  // namespace devserver
