#pragma once
// The stand-in server's side of the home scene: the home record.
//
// Route, behind requireEnvelope:
//   UserManager.setupHome  -> the home record of the account "u", every
//       member the game reads: "success"; "funds" (money, oil and gems with
//       their capacities and totals, the same book the building routes
//       charge); the server's "tips"; "levelAndRespect" (the account's
//       experience, respect and fights won); the four logs (the account's
//       messages; no attacks, defences or duels happen here yet); the three
//       game tables as JSON text ("structuresInfo", "unitsInfo",
//       "weaponsInfo", from the packaged files); "structures" (with each
//       small business's seconds since its last collection); the last troop
//       request time; "weapons"; "units" (the unit records with their
//       health now and weapon ids); "hostpitalQueue" (sic, the server's
//       spelling) with each hospital's queue and the healing's time left;
//       "activeJobs" (building, unit and weapon jobs still running, with the
//       time left by eng::Clock); "achievements" holds the stars the account
//       has claimed (GemRoutes.h).
//
// A new account's home is the base area's starting base (an office, a
// soldier with a pistol, a welcome message), so the first home after a
// sign-up already shows them.

#include <rapidjson/document.h>

#include <map>
#include <string>

namespace devserver {

class DevServer;
struct BaseAccount;
struct BaseBook;

// The record's JSON text for `user`, with job time read at `nowSeconds`; the
// account's due jobs are settled first. `claimedStars` are the account's
// claimed achievement stars by key. The route calls it under the state
// lock; tests call it directly.
std::string answerSetupHome(BaseBook& book, const std::string& user, double nowSeconds,
                            const std::map<std::string, int>& claimedStars = {});

// Members of the record for one account: "funds" (money, oil and gems with
// capacities and totals), "structures" ({"structures": [...]}), "weapons"
// and "units" (with each unit's health now). The battle routes' snapshots
// of a base and the raider's army use the same.
rapidjson::Value fundsRecordOf(const BaseAccount& account, const rapidjson::Value& table,
                               rapidjson::Document::AllocatorType& a);
rapidjson::Value structuresRecordOf(const BaseAccount& account, double nowSeconds,
                                    rapidjson::Document::AllocatorType& a);
rapidjson::Value weaponsRecordOf(const BaseAccount& account, rapidjson::Document::AllocatorType& a);
rapidjson::Value unitsRecordOf(const BaseAccount& account, rapidjson::Document::AllocatorType& a);

// Installs "ns=UserManager&m=setupHome".
void installVillageRoutes(DevServer& server);

}  // namespace devserver
