/*
 * Runs the hospital: its pictures, menu, badge and the healing of queued units one at a time. heal
 * starts a job for the unit at the front of the queue; when that job finishes or is cancelled, the
 * same closing step removes the unit, clears the hospital's job state and calls heal again, until
 * the queue is empty. The healing flag tells such a job from a build or an upgrade, which the menu
 * depends on. The badge is worked out separately from the health of all units, on job events and
 * building hooks.
 */
#include "base/Hospital.h"

#include "base/BuildingLinks.h"
#include "base/FundManager.h"
#include "base/Job.h"
#include "base/JobManager.h"
#include "base/StructureManager.h"
#include "base/Unit.h"
#include "base/UnitManager.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/Lang.h"
#include "engine/Menu.h"

namespace {
constexpr int kBadgeFontSize = 80;
}

Hospital::Hospital(SceneManager* scene, int id, int level, eng::Vec2 location)
    : Building(scene, id, level, "hospital", location) {
    auto check = [this] { CheckAndShowNewItem(); };
    listenToJobFinishWhileAlive(check);
    listenWhileAlive(EventManager::SetupHomeComplete, check);
    listenWhileAlive(EventManager::OnJobStarted, check);
}

void Hospital::updateSprite(bool) {
    size = eng::Vec2(4, 4);
    Building::updateSprite("hospital-" + std::to_string(level) + ".png", false);
    // The pictures are framed differently, so each range of levels has its own anchor and scale.
    if (level <= 2) {
        applyLooks(eng::Vec2(0.5f, -0.05f), footprintScale() * 1.2f);
    } else if (level <= 4) {
        applyLooks(eng::Vec2(0.5f, -0.3f), footprintScale() * 0.75f);
    } else {
        applyLooks(eng::Vec2(0.5f, -0.15f), footprintScale());
    }
}

eng::Node* Hospital::createMenu(bool readOnly) {
    if (readOnly || queue.empty()) {
        eng::Node* menu = Building::createMenu(readOnly);
        if (readOnly) return menu;
        // A healing job occupies the hospital much as construction does; the healing flag keeps
        // the heal entry available then, while a real build or upgrade hides it.
        if (!underConstruction || healing)
            appendEntry(menu, menuEntry("heal.png", "heal_pressed.png", true, [](Building* b) {
                            b->deselect();
                            static_cast<Hospital*>(b)->showHealingMenu();
                        }));
        return menu;
    }
    // While units wait, a job of the queue runs on the hospital: cancel and
    // gem entries would act on the healing, so the menu offers neither.
    eng::Node* menu = eng::Menu::create();
    appendEntry(menu, menuEntry("info.png", "info_pressed.png", true, [](Building* b) {
                    b->deselect();
                    b->showInfo();
                }));
    // The upgrade entry is left out at the top level.
    if (!underConstruction && level < StructureManager::getMaxLevel(type))
        appendEntry(menu, menuEntry("upgrade.png", "upgrade_pressed.png", true, [](Building* b) {
                        b->deselect();
                        b->showUpgrade();
                    }));
    if (!underConstruction || healing)
        appendEntry(menu, menuEntry("heal.png", "heal_pressed.png", true, [](Building* b) {
                        b->deselect();
                        static_cast<Hospital*>(b)->showHealingMenu();
                    }));
    return menu;
}

void Hospital::onUpgradeComplete() {
    Building::onUpgradeComplete();
    CheckAndShowNewItem();
}

void Hospital::onUpgradeCancelled() {
    Building::onUpgradeCancelled();
    CheckAndShowNewItem();
}

void Hospital::onBuildComplete() {
    Building::onBuildComplete();
    CheckAndShowNewItem();
}

void Hospital::onBuildCancelled() {
    Building::onBuildCancelled();
    CheckAndShowNewItem();
}

void Hospital::onBuildStarted() {
    Building::onBuildStarted();
    CheckAndShowNewItem();
}

void Hospital::onUpgradeStart() {
    CheckAndShowNewItem();
}

eng::Node* Hospital::showInfo() {
    return Building::showInfo();
}

void Hospital::showHealingMenu() {
    BuildingLinks::open(BuildingLinks::healingMenu, "healing page", this);
}

void Hospital::CheckAndShowNewItem() {
    bool wounded = false;
    // Every unit counts here, soldier or not, and one missing any health is enough.
    for (Unit* unit : UnitManager::units)
        if (unit->GetCurrentHealth() < unit->GetTotalHealth()) wounded = true;
    // A running job hides the badge even while units are wounded; the check made when a job
    // finishes can bring it back.
    if (!wounded || NoticeBadge::hasRunningJob(this, false)) {
        badge.remove(this);
        return;
    }
    badge.create(this, Lang::getString("heal"), kBadgeFontSize, NoticeBadge::Style());
}

// ---- Healing -------------------------------------------------------------------

namespace {

// The cast drops any fraction, so 99.6 missing counts as 99.
int missingHealth(Unit* unit) {
    return static_cast<int>(unit->GetTotalHealth() - unit->GetCurrentHealth());
}

}  // namespace

// One unit of money for each 20 missing health: 500 missing costs 25.
int Hospital::calculateHealingCost(Unit* unit) {
    if (!unit) return 0;
    return HHelper::round(static_cast<float>(missingHealth(unit)) / 20);
}

// Each 10 missing health takes 1.5 seconds, on top of a fixed 30, and each hospital level takes 5
// percent off. With 500 missing that is 75 + 30 = 105 seconds; at level 3, 85 percent of it is
// 89.25, cut to 89. The level is that of the first hospital in the list, not necessarily this one.
int Hospital::calculateHealingTime(Unit* unit) {
    if (!unit) return 0;
    const int t = HHelper::round(static_cast<float>(missingHealth(unit)) / 10 * 1.5f) + 30;
    const std::vector<Building*> hospitals = StructureManager::getBuildingsByType("hospital");
    const int level = hospitals.empty() ? 0 : hospitals.front()->level;
    return static_cast<int>(static_cast<float>(t) * (static_cast<float>(100 - 5 * level) / 100));
}

void Hospital::heal() {
    if (queue.empty()) return;
    // Only one job runs at a time, so a call during a job just rebuilds the panel and leaves the
    // queue waiting.
    if (job) {
        buildPagePanel();
        return;
    }
    Unit* unit = queue.front();
    const float seconds = static_cast<float>(calculateHealingTime(unit));
    // The cost is fixed at the start, so a cancel gives back this amount even if the unit's health
    // has changed since.
    const int cost = calculateHealingCost(unit);
    eng::WeakRef<Hospital> self(this);
    eng::WeakRef<Unit> patient(unit);
    // Both ends take the unit out of the queue and start the next one; only
    // a healing that ran its course restores the health.
    auto end = [self, patient](bool healed) {
        Hospital* hospital = self.get();
        if (!hospital) return;
        Unit* unit = patient.get();
        if (unit && healed) unit->SetCurrentHealth(unit->GetTotalHealth());
        // The front is removed only if it is still this patient; otherwise a queue changed in the
        // meantime would lose another unit.
        if (!hospital->queue.empty() && hospital->queue.front() == unit)
            hospital->queue.erase(hospital->queue.begin());
        // The job must be cleared before heal is called below, or heal would take the hospital for
        // busy and never start the next unit.
        hospital->setJob(nullptr);
        hospital->setUnderConstruction(false);
        hospital->healing = false;
        hospital->endPageJob();
        hospital->heal();
    };
    Job* healingJob = new Job(
        JobManager::getNewJid(), unit, seconds, seconds, Job::emptyData(), "Hospital::heal",
        [end] { end(true); },
        [end, cost] {
            // The refund is a clamped add: only what fits under the money capacity is given back.
            FundManager::addMoney(cost, false);
            end(false);
        });
    // The id is replaced before addJob, so the manager receives the job under its final id.
    healingJob->jid = kHealingJid;
    healingJob->parent = this;
    JobManager::addJob(healingJob);
    healing = true;
    setJob(healingJob);
    hideConstruction();
    buildPagePanel();
}
