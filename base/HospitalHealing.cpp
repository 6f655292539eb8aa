// The hospital's healing queue: paying for wounded units, taking them out
// again, finishing with gems, the notification for the end of it all, and
// the healing page.

#include <algorithm>
#include <string>
#include <vector>

#include "base/FundManager.h"
#include "base/GemManager.h"
#include "base/Hospital.h"
#include "base/Job.h"
#include "base/JobManager.h"
#include "base/ReplyCheck.h"
#include "base/Unit.h"
#include "base/UnitFactory.h"
#include "base/UnitManager.h"
#include "core/Comm.h"
#include "core/ConfirmBox.h"
#include "core/EventManager.h"
#include "core/HGridView.h"
#include "core/HHelper.h"
#include "core/Lang.h"
#include "core/LocalNotification.h"
#include "core/ModalLayer.h"
#include "core/SceneManager.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItemSprite.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "engine/ui/ImageView.h"

namespace {

const eng::Color4B kBlack(0, 0, 0, 255);
const eng::Color4B kWhite(255, 255, 255, 255);

// Shared reply handler of the requests in this file. By the time it runs the queue, the money and
// the grids have already changed locally, and nothing here rolls them back: a reply that
// replySucceeded rejects raises the consistency failure instead.
void checkReply(rapidjson::Document* reply) {
    if (!replySucceeded(reply)) EventManager::onConsistencyFailed();
}

// Boxes of the page carry the unit's serial as their tag, while the server requests use getId();
// this turns a tag back into a unit. Linear search, null when no unit has the serial.
Unit* unitOfSerial(int serial) {
    for (Unit* unit : UnitManager::units)
        if (unit->serial == serial) return unit;
    return nullptr;
}

// Position of the box with this tag, or -1 for a null grid or a tag that is not there. An index is
// good only until the grid changes, so callers look it up right before they remove or add a box.
int indexOfTag(HGridView* grid, int tag) {
    if (!grid) return -1;
    const auto& items = grid->getItems();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i]->tag() == tag) return static_cast<int>(i);
    return -1;
}

// The yes/no window of the scene (or the tests' stand-in for it).
void askToConfirm(SceneManager* scene, const std::string& text, std::function<void()> onAccept) {
    const std::string title = Lang::getString("are_you_sure");
    // The hook wins even when there is no scene. With neither hook nor scene the question is
    // dropped and onAccept never runs.
    if (JobManager::askConfirmation) {
        JobManager::askConfirmation(scene, title, text, std::move(onAccept));
        return;
    }
    if (scene) ConfirmBox::create(scene, title, text, std::move(onAccept), false);
}

// The translated text holds the placeholder %XXX% where the number of gems goes.
std::string gemText(int gems) {
    return HHelper::ReplaceStringPieceBy(Lang::getString("finish_job_using_gem"), "%XXX%",
                                         std::to_string(gems));
}

// Builds a button scaled to the given width with its proportions kept; it may be null, which the
// callers test. Children added later are laid out in the picture's own size and shrink with it: on
// a picture 400 wide, width 120 gives scale 0.3, so a child 140 wide shows as 42.
eng::MenuItemSprite* pictureButton(const char* normal, const char* pressed, float width,
                                   std::function<void()> onTap) {
    eng::MenuItemSprite* item =
        eng::MenuItemSprite::create(eng::Sprite::create(normal), eng::Sprite::create(pressed), nullptr,
                                    [onTap](eng::MenuItem*) { onTap(); });
    // A picture without a width would make this a division by zero, so it keeps its scale.
    if (item && item->contentSize().width > 0) item->setScale(width / item->contentSize().width);
    return item;
}

}  // namespace

// The op comes last, so callers append further parameters such as "&unitId=" straight to the
// result.
std::string Hospital::request(const std::string& op) {
    return "ns=StructureManager&m=execCommandOnStructure&structureId=" + std::to_string(getId()) +
           "&op=" + op;
}

int Hospital::totalTimeToHeal() {
    if (!job) return 0;
    // The front unit counts through the job's remaining time, its fraction cut off, which is why
    // the loop starts at 1. With 40.7 seconds left and two more units of 60 and 45 seconds the
    // answer is 40 + 60 + 45 = 145.
    int total = static_cast<int>(job->remainingSeconds);
    for (std::size_t i = 1; i < queue.size(); ++i) total += calculateHealingTime(queue[i]);
    return total;
}

void Hospital::configureNotification() {
    // The old notice goes first, so a queue that changed has one notice at its new time, and a
    // queue that ran empty has none. The id must be the same in both calls.
    LocalNotification::cancel(-getId());
    const int total = totalTimeToHeal();
    if (total > 0) LocalNotification::show(Lang::getString("heal_completed"), total, -getId());
}

eng::ui::Widget* Hospital::CreateItem(Unit* unit, bool hideCost) {
    return UnitFactory::CreateItem(unit, hideCost, calculateHealingCost(unit), calculateHealingTime(unit));
}

// Payment comes before any change: when it fails, the grid, the strip and the queue stay as they
// were and the answer is false. After it, the order of the steps matters, as noted below.
bool Hospital::addToHealingQueue(Unit* unit, int gridIndex, bool send) {
    if (!unit) return false;
    const int cost = calculateHealingCost(unit);
    if (!FundManager::deductMoney(cost)) {
        const eng::WeakRef<Hospital> self(this);
        const eng::WeakRef<Unit> patient(unit);
        // Asks for the missing part alone: a price of 300 with 120 in the fund asks for 180. The
        // retry runs the whole method again, with the price and the box's index worked out afresh,
        // since both may have changed meanwhile. It sends its own request whatever send was,
        // because this call has answered false and a healAll batch leaves the unit out.
        EventManager::onBuyMissingMoney(cost - FundManager::funds, [self, patient] {
            Hospital* hospital = self.get();
            Unit* unit = patient.get();
            if (hospital && unit)
                hospital->addToHealingQueue(unit, indexOfTag(hospital->woundedGrid.get(), unit->serial),
                                            true);
        });
        return false;
    }
    // An index of -1 (page closed, or no box for the unit) skips the removal; the unit is queued
    // all the same.
    if (HGridView* grid = woundedGrid.get();
        grid && gridIndex >= 0 && gridIndex < static_cast<int>(grid->getItems().size()))
        grid->removeItem(gridIndex);
    // The box goes into the strip before heal() can start the unit, because buildPagePanel takes
    // the strip's first box away for the unit at the front.
    addItemToQueue2(unit);
    queue.push_back(unit);
    // healAll passes false and reports its units together in one request.
    if (send)
        Comm::get(request("addToHealingQueue") + "&unitId=" + std::to_string(unit->getId()), checkReply);
    heal();
    // Must follow heal(): totalTimeToHeal answers 0 without a job, so for the first unit of an
    // empty queue an earlier call would plan no notice.
    configureNotification();
    return true;
}

// Works from the boxes on the open page, so it does nothing when the page is closed or shows no
// wounded unit.
void Hospital::healAll() {
    HGridView* grid = woundedGrid.get();
    if (!grid || grid->getItems().empty()) return;
    // The boxes leave the grid as their units are queued: walk a copy.
    std::vector<Unit*> wounded;
    for (const auto& box : grid->getItems())
        if (Unit* unit = unitOfSerial(box->tag())) wounded.push_back(unit);
    // The whole sum is tested before the first unit is paid for, so short money leaves nothing
    // half queued. Prices of 40, 60 and 100 with 150 in the fund ask for 50, and the retry starts
    // over from the grid as it is then.
    int sum = 0;
    for (Unit* unit : wounded) sum += calculateHealingCost(unit);
    if (FundManager::funds < sum) {
        const eng::WeakRef<Hospital> self(this);
        EventManager::onBuyMissingMoney(sum - FundManager::funds, [self] {
            if (Hospital* hospital = self.get()) hospital->healAll();
        });
        return;
    }
    std::string ids;
    for (Unit* unit : wounded) {
        // The index is searched again for each unit because every removal shifts the boxes behind
        // it. A unit that could not be paid for is left out of the ids, which end up as a list
        // such as "4,7,9".
        if (!addToHealingQueue(unit, indexOfTag(woundedGrid.get(), unit->serial), false)) continue;
        if (!ids.empty()) ids += ",";
        ids += std::to_string(unit->getId());
    }
    Comm::get(request("addToHealingQueueAll") + "&ids=" + ids, checkReply);
}

// Both callers pass the unit of a queue box, and the refund for a waiting unit relies on that. The
// price is worked out from the unit's present health, not remembered from when it was paid.
bool Hospital::removeFromHealingQueue(Unit* unit) {
    if (!unit || unit->GetCurrentHealth() == unit->GetTotalHealth()) return false;
    if (job && job->target == unit) {
        // The cancel handler refunds, takes the unit out and starts the next.
        JobManager::cancelJob(job, false);
    } else {
        FundManager::addMoney(calculateHealingCost(unit), false);
    }
    // For a waiting unit this is the actual removal. After a cancel the unit is already out, and
    // the erase then finds nothing to remove.
    queue.erase(std::remove(queue.begin(), queue.end(), unit), queue.end());
    Comm::get(request("removeFromHealingQueue") + "&unitId=" + std::to_string(unit->getId()), checkReply);
    // Comes after the removal and any start of the next unit, so the notice is planned from the
    // new total.
    configureNotification();
    return true;
}

// Three ways through: without a running healing the base class handles its own kind of job; with
// force the request alone is sent, and neither gems nor the job are touched here; otherwise the
// player is asked and the work happens in the answer.
void Hospital::finishJobUsingGem(int unitId, bool force) {
    if (!healing || !job) {
        Building::finishJobUsingGem(0, force);
        return;
    }
    // Fixed when the question opens: the player pays the number shown in the text, even if the
    // healing has moved on by the time of the answer.
    const int gems = GemManager::calculateGemRequiredForTime(static_cast<int>(job->remainingSeconds));
    if (force) {
        Comm::get(request("healUsingGem") + "&gemAmount=" + std::to_string(gems), checkReply);
        return;
    }
    const eng::WeakRef<Hospital> self(this);
    askToConfirm(sceneManager, gemText(gems), [self, unitId, gems] {
        Hospital* hospital = self.get();
        if (!hospital) return;
        // The healing may have ended, or moved on to the next unit, while
        // the question was open: the gems are for the unit the player chose.
        Job* running = hospital->job;
        if (!running || !running->target || running->target->getId() != unitId) return;
        // Gems are taken before the job is touched, so a player without enough of them keeps a
        // healing that runs on unchanged.
        if (!GemManager::deductGem(gems)) {
            EventManager::Raise(EventManager::NotEnoughGem);
            return;
        }
        // Zeroing the time leaves the healing itself to the job's normal end instead of doing it
        // here. The page's mirror job keeps its own clock and needs the same, or its panel would
        // count on.
        running->remainingSeconds = 0;
        if (Job* page = hospital->pageJob.get()) page->remainingSeconds = 0;
        Comm::get(hospital->request("healUsingGem") + "&gemAmount=" + std::to_string(gems), checkReply);
    });
}

void Hospital::healQueueUsingGem() {
    // This price is for the question's text. The one taken is worked out again on the answer,
    // because the queue may have grown, shrunk or advanced while the question was open.
    const int asked = GemManager::calculateGemRequiredForTime(totalTimeToHeal());
    const eng::WeakRef<Hospital> self(this);
    askToConfirm(sceneManager, gemText(asked), [self] {
        Hospital* hospital = self.get();
        if (!hospital) return;
        const int gems = GemManager::calculateGemRequiredForTime(hospital->totalTimeToHeal());
        if (!GemManager::deductGem(gems)) {
            EventManager::Raise(EventManager::NotEnoughGem);
            return;
        }
        // The unit in treatment is skipped below, as its job still has to end. Without a job this
        // is null and the loop heals all of the queue.
        IGameObj* runningTarget = hospital->job ? hospital->job->target : nullptr;
        const std::vector<Unit*> waiting = hospital->queue;
        for (Unit* unit : waiting)
            if (unit != runningTarget) unit->SetCurrentHealth(unit->GetTotalHealth());
        // The strip holds the waiting units; the box of the one being healed was moved to the
        // panel by buildPagePanel.
        if (HGridView* strip = hospital->queueStrip.get()) strip->removeAllChildren();
        // The running job's end heals its own unit and finds the queue empty.
        hospital->queue.clear();
        if (hospital->job) hospital->job->remainingSeconds = 0;
        if (Job* page = hospital->pageJob.get()) page->remainingSeconds = 0;
        Comm::get(hospital->request("healAllUsingGem") + "&gemAmount=" + std::to_string(gems), checkReply);
        // With the queue empty and the job at 0 seconds the total is 0, so this just cancels the
        // planned notice.
        hospital->configureNotification();
    });
}

// ---- The healing page ---------------------------------------------------------

eng::ui::Widget* Hospital::unitBox(Unit* unit, bool hideCost,
                                   std::function<void(Hospital*, Unit*, eng::ui::Widget*)> onTap) {
    eng::ui::Widget* box = CreateItem(unit, hideCost);
    if (!box) return nullptr;
    // The tag is how indexOfTag and unitOfSerial tie a box to its unit; a box without it could not
    // be found for removal.
    box->setTag(unit->serial);
    box->setTouchEnabled(true);
    const eng::WeakRef<Hospital> self(this);
    const eng::WeakRef<Unit> patient(unit);
    box->setTouchCallback([self, patient, onTap](eng::ui::Widget* sender, eng::ui::TouchEventType type) {
        // A touch reports several phases; acting on its end alone makes one tap run onTap once.
        if (type != eng::ui::TouchEventType::Ended) return;
        Hospital* hospital = self.get();
        Unit* unit = patient.get();
        if (hospital && unit) onTap(hospital, unit, sender);
    });
    return box;
}

// Puts a unit's box, with its price, into the wounded grid; a tap on it pays and queues the unit.
// While the page is closed the grid reference is empty and the call does nothing, so callers need
// not test for the page.
void Hospital::addItemToQueue1(Unit* unit) {
    HGridView* grid = woundedGrid.get();
    if (!grid || !unit) return;
    eng::ui::Widget* box = unitBox(unit, false, [](Hospital* hospital, Unit* unit, eng::ui::Widget* sender) {
        hospital->addToHealingQueue(unit, indexOfTag(hospital->woundedGrid.get(), sender->tag()), true);
    });
    if (!box) return;
    // Newest units first: after every box of a higher serial.
    int index = 0;
    for (const auto& item : grid->getItems())
        if (item->tag() > unit->serial) ++index;
    grid->addItem(box, index);
}

// The counterpart for the queue strip: the box hides the price, and a tap takes the unit out and
// gives it back to the wounded grid. Nothing happens while the page is closed.
void Hospital::addItemToQueue2(Unit* unit) {
    HGridView* strip = queueStrip.get();
    if (!strip || !unit) return;
    eng::ui::Widget* box = unitBox(unit, true, [](Hospital* hospital, Unit* unit, eng::ui::Widget* sender) {
        if (!hospital->removeFromHealingQueue(unit)) return;
        if (HGridView* strip = hospital->queueStrip.get()) {
            // Searched by tag at this moment, because boxes before it may have left since it was
            // added. Removing the box may end the sender, so the code after it uses the unit and
            // the hospital alone.
            const int index = indexOfTag(strip, sender->tag());
            if (index >= 0) strip->removeItem(index);
        }
        hospital->addItemToQueue1(unit);
    });
    if (!box) return;
    // Appending keeps the strip in the order of the queue, which buildPagePanel needs when it
    // drops item 0 for the front unit.
    strip->addItem(box, static_cast<int>(strip->getItems().size()));
    strip->scrollToRight(1);
}

// Does nothing when no mirror job is set or it has already left the job list.
void Hospital::endPageJob() {
    Job* page = pageJob.get();
    // Cleared before the callbacks run, so that anything they call finds no mirror job and can
    // build a new panel.
    pageJob = nullptr;
    if (!page || !JobManager::isRunning(page)) return;
    page->showsProgress = false;
    // The cancel callback is closePanel from buildPagePanel, which takes the panel off the page.
    // Removal from the list comes last because the callback and the finish listeners still use the
    // job.
    if (page->onCancel) page->onCancel();
    EventManager::jobFinish(page);
    JobManager::removeJob(page);
}

// Needs an open page, a job and a queued unit, and refuses while a mirror job exists, so a second
// call adds no second panel.
void Hospital::buildPagePanel() {
    ModalLayer* page = healingPage.get();
    if (!page || !job || queue.empty() || pageJob.get()) return;
    Unit* unit = queue.front();
    // The front unit moves from the strip to the panel; its box would otherwise show twice.
    if (HGridView* strip = queueStrip.get(); strip && !strip->getItems().empty()) strip->removeItem(0);
    eng::Node* panel = eng::Node::create();
    panel->setPosition(480, 140);
    const eng::WeakRef<Hospital> self(this);
    const eng::WeakRef<Unit> patient(unit);

    if (eng::ui::Widget* box = CreateItem(unit, true)) {
        if (box->contentSize().width > 0) box->setScale(200 / box->contentSize().width);
        box->setPosition(0, 30);
        box->setTag(unit->serial);
        box->setTouchEnabled(true);
        // Tapping the unit in treatment cancels its healing through removeFromHealingQueue and
        // returns its box to the wounded grid.
        box->setTouchCallback([self, patient](eng::ui::Widget*, eng::ui::TouchEventType type) {
            if (type != eng::ui::TouchEventType::Ended) return;
            Hospital* hospital = self.get();
            Unit* unit = patient.get();
            if (hospital && unit && hospital->removeFromHealingQueue(unit)) hospital->addItemToQueue1(unit);
        });
        panel->addChild(box);
    }
    // Copied for the finish button, so the tap names the unit this panel shows. finishJobUsingGem
    // compares it with the job's target when the player accepts.
    const int unitId = unit->getId();
    // Stays null when the button cannot be made; the mirror job then has no label to update and
    // skips it.
    eng::Label* price = nullptr;
    if (eng::MenuItemSprite* finish =
            pictureButton("buttons/btn_yellow.png", "buttons/btn_yellow_selected.png", 120, [self, unitId] {
                if (Hospital* h = self.get()) h->finishJobUsingGem(unitId, false);
            })) {
        finish->setPosition(260, 80);
        if (eng::Sprite* gem = eng::Sprite::createWithFrameName("gem_icon.png")) {
            if (gem->contentSize().width > 0) gem->setScale(140 / gem->contentSize().width);
            gem->setPosition(280, 110);
            finish->addChild(gem);
        }
        price = eng::Label::createWithSystemFont(
            std::to_string(GemManager::calculateGemRequiredForTime(static_cast<int>(job->remainingSeconds))),
            Lang::TEXT_FONT, 72);
        price->enableOutline(kBlack, 2);
        price->setPosition(120, 110);
        finish->addChild(price);
        panel->addChild(eng::Menu::create({finish}));
    }
    if (eng::MenuItemSprite* all =
            pictureButton("buttons/btn_green.png", "buttons/btn_green_selected.png", 120, [self] {
                if (Hospital* h = self.get()) h->healQueueUsingGem();
            })) {
        all->setPosition(260, 140);
        if (eng::Sprite* gem = eng::Sprite::createWithFrameName("gem_icon.png")) {
            if (gem->contentSize().width > 0) gem->setScale(140 / gem->contentSize().width);
            gem->setPosition(280, 110);
            all->addChild(gem);
        }
        if (eng::Label* caption =
                createSystemFontLabel(Lang::getString("heal_all"), 48, eng::Size(), false)) {
            caption->setTextColor(kBlack);
            caption->enableOutline(kWhite, 2);
            caption->setPosition(120, 110);
            all->addChild(caption);
        }
        panel->addChild(eng::Menu::create({all}));
    }

    // The page can close and take these nodes with it while a callback still waits, hence weak
    // references.
    const eng::WeakRef<eng::Node> panelRef(panel);
    const eng::WeakRef<eng::Label> priceRef(price);
    // Used for both the end and the cancel of the mirror job. Clearing pageJob is what lets
    // buildPagePanel make the next unit's panel.
    auto closePanel = [self, panelRef] {
        if (eng::Node* node = panelRef.get()) node->removeFromParent(true);
        if (Hospital* h = self.get()) h->pageJob = nullptr;
    };
    // The mirror heals nobody: it has its own id, and its callbacks close the panel or rewrite the
    // gem price. It takes the full time and what the real job has left, so a page opened late in a
    // 60 second healing starts at, say, 20 seconds left rather than at 60.
    Job* mirror = new Job(
        JobManager::getNewJid(), unit, static_cast<float>(calculateHealingTime(unit)), job->remainingSeconds,
        Job::emptyData(), "Hospital::heal", closePanel, closePanel, [priceRef](Job* self) {
            if (eng::Label* label = priceRef.get())
                label->setString(std::to_string(
                    GemManager::calculateGemRequiredForTime(static_cast<int>(self->remainingSeconds))));
        });
    JobManager::addJob(mirror);
    mirror->configureJob();
    mirror->showsProgress = true;
    if (mirror->bar) mirror->bar->setScale(0.16f, 0.6f);
    if (mirror->barBackground) mirror->barBackground->setScale(0.16f, 0.6f);
    if (mirror->barNode) {
        mirror->barNode->setAnchor(eng::Vec2(0, 0));
        mirror->barNode->setPosition(90, 30);
        // The bar hangs on the panel, so it leaves the page together with it.
        panel->addChild(mirror->barNode.get());
    }
    pageJob = mirror;
    page->addChild(panel);
}

ModalLayer* Hospital::openHealingPage() {
    if (!sceneManager) return nullptr;
    // A reference left from an earlier page would make buildPagePanel refuse to build a panel on
    // the new one.
    pageJob = nullptr;
    ModalLayer* page = sceneManager->createModalLayer(false);
    if (!page) return nullptr;
    page->setTitle(Lang::getString("heal_units"));
    page->setSize(860, 500);
    healingPage = page;
    pageOpen = true;
    // Stretches a picture to 360 by 370 whatever its proportions, with its lower left corner at
    // the given point.
    auto background = [page](const char* file, eng::Vec2 at) {
        if (eng::ui::ImageView* image = eng::ui::ImageView::create(file)) {
            const eng::Size size = image->contentSize();
            if (size.width > 0 && size.height > 0) {
                image->setScaleX(360 / size.width);
                image->setScaleY(370 / size.height);
            }
            image->setAnchor(eng::Vec2(0, 0));
            image->setPosition(at);
            page->addChild(image);
        }
    };
    background("menu/bg2.png", eng::Vec2(40, 20));
    background("menu/bg2_hospital.png", eng::Vec2(460, 20));
    if (eng::Sprite* arrow = eng::Sprite::createWithFrameName("arrow.png")) {
        if (arrow->contentSize().width > 0) arrow->setScale(80 / arrow->contentSize().width);
        arrow->setPosition(430, 80);
        page->addChild(arrow);
    }
    HGridView* grid = HGridView::create();
    grid->setContentSize(eng::Size(340, 310));
    // Three cells of 110 need 330 of the 340 width.
    grid->columns = 3;
    grid->cellSize = eng::Size(110, 110);
    grid->setBounceEnabled(true);
    grid->setPosition(45, 25);
    woundedGrid = grid;
    HGridView* strip = HGridView::create();
    strip->setContentSize(eng::Size(320, 120));
    // One row that grows sideways; four cells of 80 fill the visible 320.
    strip->columns = 0;
    strip->rows = 1;
    strip->cellSize = eng::Size(80, 80);
    strip->setBounceEnabled(true);
    strip->setDirection(eng::ui::ScrollDirection::Horizontal);
    strip->setPosition(480, 30);
    queueStrip = strip;
    // Needs woundedGrid and queueStrip set above, since the two add methods reach the grids
    // through them. A wounded unit that is already queued goes to the strip alone.
    for (Unit* unit : UnitManager::units)
        if (unit->GetTotalHealth() > unit->GetCurrentHealth() &&
            std::find(queue.begin(), queue.end(), unit) == queue.end())
            addItemToQueue1(unit);
    for (Unit* unit : queue) addItemToQueue2(unit);
    page->addChild(grid);
    page->addChild(strip);
    strip->jumpToRight();

    const eng::WeakRef<Hospital> self(this);
    if (eng::MenuItemSprite* all =
            pictureButton("buttons/btn_yellow.png", "buttons/btn_yellow_selected.png", 130, [self] {
                if (Hospital* h = self.get()) h->healAll();
            })) {
        all->setPosition(210, 370);
        if (eng::Label* caption = createSystemFontLabel(Lang::getString("heal_all"), 62, eng::Size(), true)) {
            caption->setTextColor(kBlack);
            caption->setPosition(190, 110);
            all->addChild(caption);
        }
        page->addChild(eng::Menu::create({all}));
    }
    // Always lets the page close and uses the question to tidy up. Removing the mirror job here
    // keeps it from running on for a page that is gone.
    page->canClose = [self] {
        if (Hospital* h = self.get()) {
            // The page's own job goes without its callbacks; the healing runs on.
            if (Job* mirror = h->pageJob.get()) JobManager::removeJob(mirror);
            h->pageJob = nullptr;
            h->pageOpen = false;
        }
        EventManager::Clean(EventManager::BeforeModalClosed);
        return true;
    };
    // Last, when the page, its grid and its strip are in place for whatever healing starts now.
    heal();
    return page;
}
