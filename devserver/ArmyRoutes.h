#pragma once
// The stand-in server's side of the player's army: hiring soldiers at the
// office, training them at the gym, building weapons at the weaponry,
// handing weapons to soldiers, and the hospitals' healing queues. Every
// action is checked and charged as the live server does, from the packaged
// units and weapons tables and the base's building table, in the account
// state the base area keeps (BaseBook), so a restart finds the army as the
// game left it.
//
// Routes, every one behind requireEnvelope:
//   StructureManager.execCommandOnStructure, op=buildUnit
//       clientjid, unitType, structureId (the office)
//       -> {"success", "jid", "unitid" (strings), "name", "health",
//           "shootingAccuracy", "speed"}; one hire at a time, within the
//       office level's allowance, the level-1 money price
//   StructureManager.execCommandOnStructure, op=buildWeapon
//       clientjid, weaponType, structureId (the weaponry)
//       -> {"success", "jid", "weaponid" (strings)}; one build at a time,
//       within the weaponry level's requirement and allowance, money
//   UnitManager.upgradeUnit            clientjid, unitId -> {"success", "jid"}
//       a hired soldier below its top level; a gym free of unit upgrades and
//       of its own build or upgrade, at the next level's "office_level"
//   WeaponManager.assignWeaponToUnit   unitId, weaponId (-1: none) -> {"success"}
//       a built weapon the soldier's type may carry and no other soldier
//       carries first
//   StructureManager.execCommandOnStructure, structureId (a hospital) and
//       op=addToHealingQueue unitId / addToHealingQueueAll ids (comma list) /
//       removeFromHealingQueue unitId / healUsingGem gemAmount /
//       healAllUsingGem gemAmount -> {"success"}; healing costs and times by
//       the game's formulas, a waiting unit's price back when it leaves, gem
//       prices checked against the remaining time
//
// Hire and weapon jobs are BaseJobs of the base area: a cancel gives half
// the money back and takes the unit or weapon away; their end raises the
// level to 1.

#include <string>

#include <rapidjson/document.h>

namespace devserver {

class DevServer;
struct BaseAccount;
struct BaseBook;
struct BaseUnit;
struct DevRequest;

// Whether the execCommandOnStructure op is one of the army's.
bool isArmyOp(const std::string& op);
// The answer to an army request (an op above or the UnitManager and
// WeaponManager routes), the account's due jobs and healings settled by the
// caller.
std::string answerArmyRequest(BaseAccount& account, const rapidjson::Value& structures,
                              const DevRequest& request, double nowSeconds);
// Heals, at `nowSeconds`, the units whose healing has ended and starts the
// next of each queue.
void settleHealings(BaseAccount& account, const rapidjson::Value& structures, double nowSeconds);
// A soldier's full health: its factor times the units table's health of
// its level, rounded as the game's unit factory rounds it.
int totalHealthOf(const BaseUnit& unit);

void installArmyRoutes(DevServer& server);

}  // namespace devserver
