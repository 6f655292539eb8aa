/*
 * Turns the home's live state into four lines of text, for resources, buildings, soldiers and
 * jobs. The figures are read straight from the managers' static members, and nothing in the game
 * is changed. Each list is first gathered as strings and then goes through join, so an empty list
 * still yields its line.
 */
#include "app/HomeReport.h"

#include <cmath>
#include <map>
#include <mutex>

#include "base/Building.h"
#include "base/FundManager.h"
#include "base/GemManager.h"
#include "base/Job.h"
#include "base/JobManager.h"
#include "base/OilManager.h"
#include "base/StructureManager.h"
#include "base/Unit.h"
#include "base/UnitManager.h"

namespace app {
namespace {

// The comma is added only once text holds something: "a" and "b" give "a, b", and an empty list
// gives "none".
std::string join(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text.empty() ? "none" : text;
}

// The object's runtime class picks the wording; a target that is neither a building nor a unit is
// still told by its id.
std::string describeTarget(const IGameObj* target) {
    if (!target) return "nothing";
    if (auto* building = dynamic_cast<const Building*>(target))
        return building->type + " #" + std::to_string(building->id);
    if (auto* unit = dynamic_cast<const Unit*>(target)) return unit->type + " #" + std::to_string(unit->id);
    return "object #" + std::to_string(target->id);
}

}  // namespace

std::vector<std::string> describeHome() {
    std::vector<std::string> lines;
    lines.push_back("home: money " + std::to_string(FundManager::funds) + "/" +
                    std::to_string(FundManager::totalStorage) + ", oil " + std::to_string(OilManager::oil) +
                    "/" + std::to_string(OilManager::totalStorage) + ", gems " +
                    std::to_string(GemManager::gems));

    // Levels stay in the order of StructureManager::buildings: two buildings of one type at levels
    // 3 and 1 read "x2 (levels 3 1)".
    std::map<std::string, std::vector<std::string>> levelsByType;
    for (const Building* building : StructureManager::buildings)
        levelsByType[building->type].push_back(std::to_string(building->level));
    std::vector<std::string> buildings;
    for (const auto& [type, levels] : levelsByType) {
        std::string levelText;
        for (const std::string& level : levels) levelText += (levelText.empty() ? "" : " ") + level;
        buildings.push_back(type + " x" + std::to_string(levels.size()) + " (levels " + levelText + ")");
    }
    lines.push_back("home: buildings " + join(buildings));

    std::vector<std::string> soldiers;
    for (Unit* unit : UnitManager::units)
        soldiers.push_back(unit->type + " #" + std::to_string(unit->id) + " \"" + unit->title + "\" level " +
                           std::to_string(unit->level) + ", health " +
                           std::to_string(static_cast<int>(unit->currentHealth)) + "/" +
                           std::to_string(static_cast<int>(unit->totalHealth)) + ", carries " +
                           unit->firstWeaponType());
    lines.push_back("home: soldiers " + join(soldiers));

    std::vector<std::string> jobs;
    // Held until the function returns, so code that takes the same mutex can't change the list
    // under the loop.
    std::lock_guard<std::recursive_mutex> lock(JobManager::jobsMutex);
    // Seconds are rounded up, so a job with 0.2 s to go reads 1 and not 0.
    for (const Job* job : JobManager::jobs)
        jobs.push_back(describeTarget(job->target) + " " +
                       std::to_string(static_cast<int>(std::ceil(job->remainingSeconds))) + " s left");
    lines.push_back("home: jobs " + join(jobs));
    return lines;
}

}  // namespace app
