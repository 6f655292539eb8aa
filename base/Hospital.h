#pragma once
// Heals wounded units one at a time. Its badge says "heal" while a unit is
// wounded; while units wait in its queue its menu offers no cancel or gem
// entries.

#include <functional>
#include <string>
#include <vector>

#include "base/Building.h"
#include "base/Job.h"
#include "base/NoticeBadge.h"
#include "core/HGridView.h"
#include "core/ModalLayer.h"
#include "engine/Ref.h"

namespace eng::ui {
class Widget;
}

class Unit;

class Hospital : public Building {
public:
    Hospital(SceneManager* scene, int id, int level, eng::Vec2 location);

    eng::Node* createMenu(bool readOnly) override;
    void onUpgradeComplete() override;
    void onUpgradeCancelled() override;
    void onBuildComplete() override;
    void onBuildCancelled() override;
    using Building::updateSprite;
    void updateSprite(bool notifyNeighbours) override;
    void onBuildStarted() override;
    void onUpgradeStart() override;
    eng::Node* showInfo() override;

    virtual void showHealingMenu();

    // Starts healing the first queued unit when no healing runs: a job of
    // calculateHealingTime seconds on the unit, hosted by the hospital. When
    // it ends the unit is at full health and leaves the queue, and the next
    // one starts; a cancel refunds the price and the unit leaves the queue
    // as it is.
    virtual void heal();
    // Money for the missing health: round(missing / 20).
    static int calculateHealingCost(Unit* unit);
    // Seconds: round(missing / 10 x 1.5) + 30, less 5 % per level of the
    // first hospital.
    static int calculateHealingTime(Unit* unit);

    void CheckAndShowNewItem();

    // ---- The healing queue (HospitalHealing.cpp) ----------------------------
    // Seconds until everything queued is healed: what the running healing has
    // left plus the full time of every unit after it; 0 while none runs.
    int totalTimeToHeal();
    // Re-plans the device notice "heal_completed" (id minus the hospital's).
    void configureNotification();
    // Pays for and queues one unit; short money offers to buy the rest and
    // queues it on the retry. Answers whether it was queued.
    bool addToHealingQueue(Unit* unit, int gridIndex, bool send);
    // Pays for and queues every unit of the page's wounded grid, or none.
    void healAll();
    // Takes a unit out, its price back (through the job's cancel when it is
    // the one being healed). False for a unit at full health.
    bool removeFromHealingQueue(Unit* unit);
    // Finishes the running healing with gems after asking; the gems are
    // taken only when the healing still is the unit's the player chose.
    void finishJobUsingGem(int unitId, bool force) override;
    // Heals the whole queue with gems after asking.
    void healQueueUsingGem();
    // The unit's box with its healing price and time.
    eng::ui::Widget* CreateItem(Unit* unit, bool hideCost);
    // The page: the wounded units, the queue and the running healing's panel.
    ModalLayer* openHealingPage();
    void addItemToQueue1(Unit* unit);
    void addItemToQueue2(Unit* unit);

    // The page while it is open.
    eng::WeakRef<HGridView> woundedGrid;
    eng::WeakRef<HGridView> queueStrip;
    eng::WeakRef<ModalLayer> healingPage;
    // The page's own job that mirrors the running healing (bar, gem price).
    eng::WeakRef<Job> pageJob;
    bool pageOpen = false;

    // The server job id every healing carries; the client ids are the job
    // list's own, so that ending one never touches another's notification.
    static constexpr int kHealingJid = 1;

    // Units waiting or being healed, in queue order (not owned).
    std::vector<Unit*> queue;
    // A healing job runs.
    bool healing = false;
    NoticeBadge badge;

private:
    // The request text of an op on this hospital.
    std::string request(const std::string& op);
    // A unit's box of the page (tagged with its serial) whose tap runs onTap
    // while the hospital and the unit live.
    eng::ui::Widget* unitBox(Unit* unit, bool hideCost,
                             std::function<void(Hospital*, Unit*, eng::ui::Widget*)> onTap);
    // The running healing's panel on the open page, with its mirror job.
    void buildPagePanel();
    // Ends the mirror job as the running one ended (its panel goes).
    void endPageJob();
};
