// The attack scene's battle step, timer, destruction display, collapse and
// result: everything between the first deployment and the result page.

#include <cmath>

#include "base/Building.h"
#include "base/FundManager.h"
#include "base/Job.h"
#include "base/OilManager.h"
#include "base/StructureManager.h"
#include "base/Unit.h"
#include "base/UnitManager.h"
#include "base/Weapon.h"
#include "base/WeaponManager.h"
#include "combat/IDefense.h"
#include "combat/ISoldier.h"
#include "combat/ScoutScene.h"
#include "combat/WinPage.h"
#include "core/Comm.h"
#include "core/ConfirmBox.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/IArg.h"
#include "core/ImplicitError.h"
#include "core/InfoLayer.h"
#include "core/Lang.h"
#include "core/MusicManager.h"
#include "core/SceneManager.h"
#include "core/ScoreLabel.h"
#include "engine/ActionsComposite.h"
#include "engine/ActionsInstant.h"
#include "engine/ActionsInterval.h"
#include "engine/Director.h"
#include "engine/Easing.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"

namespace {

constexpr const char* kTag = "attack";
constexpr const char* kCounterFont = "fonts/BitmapBerlinB.fnt";
// Both timer labels run their blink under this one action tag.
constexpr int kTimerBlinkTag = 3130;
constexpr int kBlinkAtSecond = 30;
// Sets the pace of destroyAll: with 10 buildings standing, the collapse takes 10 x 0.4 = 4 seconds
// and the result follows 2 seconds later, 6 in all.
constexpr double kCollapseGapSeconds = 0.4;
constexpr double kResultAfterCollapseSeconds = 2;
// Where each star lands, as x positions indexed by star number from zero.
constexpr float kStarPlaces[3] = {15, 50, 85};

// Anything but a JSON object with a boolean true under "success" counts as a refusal, including a
// null reply. The order of the tests matters: the member may only be looked up once the reply is
// known to be an object.
bool isSuccess(const rapidjson::Document* reply) {
    return reply && reply->IsObject() && reply->HasMember("success") && (*reply)["success"].IsBool() &&
           (*reply)["success"].GetBool();
}

// The answer to a result sent after the raid's scene was left: only a
// refusal matters, and it is the same consistency failure.
void onResultAfterLeaving(rapidjson::Document* reply) {
    if (!isSuccess(reply)) EventManager::onConsistencyFailed();
}

// Matches a request by its full body text, so the caller must pass the very string it gave to
// Comm::get. The lock is held for the whole walk, since the queue is shared under that mutex.
bool isQueued(const std::string& body) {
    std::lock_guard<std::mutex> guard(Comm::requestQueueMutex);
    for (const Comm::Request& request : Comm::requestQueue)
        if (request.first == body) return true;
    return false;
}

// A soldier without a weapon is priced as a pistol carrier, so the energy lookup has a type to
// work with.
std::string weaponTypeOf(ISoldier* soldier) {
    Weapon* weapon = soldier->getWeapon();
    return weapon ? weapon->type : std::string("pistol");
}

}  // namespace

// ---- One battle step -------------------------------------------------------------

void ScoutScene::tick(float dt) {
    // The logs and the link advance before the early returns below, so they keep running while the
    // scene is still loading and after the battle is over.
    eventLog.onTick(dt);
    eventLogCopy.onTick(dt);
    Comm::tick(dt);
    if (!loaded || !world) return;
    // Comes before the state test so that the percentage and stars go on rising during the
    // collapse, when attackState is already 2.
    UpdateDestructionLabel(AttackResult::destructionPercent(StructureManager::buildings));
    if (attackState == 2) return;
    if (world->implicitError) world->implicitError->tick(dt);

    // Snapshots: a building or unit may leave its list during its tick.
    bool officePresent = false;
    // Counts buildings other than ground ones. When it reaches zero there is nothing left to
    // attack.
    int standing = 0;
    for (Building* building : world->buildings.snapshot()) {
        // A frozen building spends the step on its freeze instead of acting. Of the rest only
        // defenses are ticked here; the office has its own tick below.
        if (building->freezeTime != 0)
            building->tickFreeze(dt);
        else if (dynamic_cast<IDefense*>(building))
            building->tick(dt);
        if (building->type == "office") {
            building->tick(dt);
            officePresent = true;
        }
        if (!building->isGround()) ++standing;
    }
    // With everything razed the attack ends, unless a log is still playing; then each step returns
    // here until playback is done.
    if (standing == 0) {
        if (!eventLog.playing) finishAttack();
        return;
    }
    // A base without an office collapses at once, by design: the office is
    // what holds a base together.
    if (!officePresent) {
        destroyAll();
        return;
    }
    for (Unit* unit : world->units.snapshot()) {
        if (unit->freezeTime != 0)
            unit->tickFreeze(dt);
        else
            unit->tick(dt);
    }

    // Decides whether the attacker can still do something. It walks UnitManager::units rather than
    // the world's list, because soldiers waiting in the unit bar count too.
    int alive = 0, deployed = 0, cheapest = 0;
    bool anyPrice = false;
    for (Unit* unit : UnitManager::units) {
        auto* soldier = dynamic_cast<ISoldier*>(unit);
        if (!soldier || !(soldier->GetCurrentHealth() > 0)) continue;
        ++alive;
        if (soldier->deployed) {
            ++deployed;
            continue;
        }
        // A soldier whose weapon has no group in the unit bar can never be
        // deployed; counting its price would keep a lost battle alive for
        // the whole timer.
        if (!canBeDeployed(soldier)) continue;
        const int price = WeaponManager::getEnergyForWeapon(weaponTypeOf(soldier));
        // anyPrice tells "no price seen yet" apart from a real price of 0. With prices 5, 3 and 4,
        // cheapest goes 5, 3, 3.
        if (!anyPrice || price < cheapest) cheapest = price;
        anyPrice = true;
    }
    // A living soldier on the field is enough by itself. Otherwise one waiting soldier must be
    // affordable: with nobody deployed, a cheapest price of 3 and energy for only 2, canAct is
    // false and the battle ends early.
    const bool canAct = alive > 0 && (deployed > 0 || (anyPrice && haveEnoughEnergy(cheapest)));
    // Before the start (any state but 1) and during playback the step goes on even if nobody can
    // act. The clock only runs in state 1.
    if (attackState != 1 || canAct || eventLog.playing) {
        if (attackState == 1) updateTimer(dt);
        // updateTimer may just have finished the attack and set the state to 2, in which case no
        // further tick is raised.
        if (attackState != 2) {
            // Clears the heals that ended in the previous dispatch before the next one starts, so
            // the listener list is not changed while it is being walked.
            removeEndedSpells();
            EventManager::Raise(EventManager::EventTick, new Float1Arg(dt));
        }
        return;
    }
    finishAttack();
}

// True if at least one group in the bar matches the soldier; an empty bar gives false.
bool ScoutScene::canBeDeployed(ISoldier* soldier) const {
    for (const SoldierGroup& group : groupList())
        if (matchesGroup(soldier, group)) return true;
    return false;
}

// ---- Timer -------------------------------------------------------------------------

void ScoutScene::updateTimer(float dt) {
    // The old value is kept to notice when a whole second is crossed. From 120.05 to 119.95 the
    // ceiling drops from 121 to 120 and the label is rewritten with 119; from 119.95 to 119.85 it
    // stays 120 and the text is left alone.
    const float before = remainingTime;
    remainingTime -= dt;
    // Also the path a confirmed surrender takes, since onSurrender sets the remaining time to 0
    // and leaves the ending to the next step.
    if (remainingTime <= 0) {
        finishAttack();
        return;
    }
    if (std::ceil(before) != std::ceil(remainingTime) && timerLabel)
        timerLabel->setString(Job::createLabel(static_cast<int>(remainingTime)));
    // The rounded time stays at 30 for many steps in a row. The flag lets the endless blink start
    // just once instead of piling up on the labels with every step.
    if (!timerBlinkStarted && HHelper::round(remainingTime) == kBlinkAtSecond) {
        timerBlinkStarted = true;
        for (eng::Label* label : {timerTitleLabel, timerLabel}) {
            if (!label) continue;
            label->runAction(eng::RepeatForever::create(eng::Sequence::create(
                                 {eng::TintTo::create(1, eng::Color3B(199, 0, 0)),
                                  eng::TintTo::create(1, eng::Color3B(255, 255, 255))})),
                             kTimerBlinkTag);
        }
    }
}

void ScoutScene::showBattleHud() {
    // Each piece is made only if it does not exist yet, so calling this again adds no duplicates.
    // Without a world or info layer nothing is built.
    eng::Layer* hud = world ? world->infoLayer : nullptr;
    if (!hud) return;
    const eng::Size visible = eng::Director::instance().visibleSize();
    const float centre = visible.width / 2;
    const float top = visible.height - 30;
    // Farsi reads right to left, so the pair is mirrored around the centre: the title goes to the
    // right and the time to the left. The anchors face the centre, so longer text grows outwards
    // and the 10 unit gap stays.
    const bool farsi = Lang::langKey == "fa";
    if (!timerTitleLabel) {
        timerTitleLabel =
            eng::Label::createWithSystemFont(Lang::getString("fight_timer"), "fonts/BerlinBFixed.ttf", 18);
        if (timerTitleLabel) {
            timerTitleLabel->enableOutline(eng::Color4B(0, 0, 0, 255), 2);
            timerTitleLabel->setAnchor(farsi ? eng::Vec2(0, 0.5f) : eng::Vec2(1, 0.5f));
            timerTitleLabel->setPosition(farsi ? centre + 5 : centre - 5, top);
            hud->addChild(timerTitleLabel);
        }
    }
    if (!timerLabel) {
        timerLabel = eng::Label::createWithBitmapFont(kCounterFont, "02:59");
        if (timerLabel) {
            timerLabel->setScale(0.8f);
            timerLabel->setAnchor(farsi ? eng::Vec2(1, 0.5f) : eng::Vec2(0, 0.5f));
            timerLabel->setPosition(farsi ? centre - 5 : centre + 5, top);
            hud->addChild(timerLabel);
        }
    }
    if (!surrenderButton) {
        surrenderButton =
            eng::ui::Button::create("buttons/btn_yellow.png", "buttons/btn_yellow_selected.png");
        if (surrenderButton) {
            surrenderButton->setTitleText(Lang::getString("surrender"));
            surrenderButton->setTitleFontSize(60);
            surrenderButton->setTitleColor(eng::Color3B(0, 0, 0));
            const float natural = surrenderButton->contentSize().width;
            // Scales the button to 120 units wide whatever the picture's size; a width of 0 would
            // divide by zero, so it keeps its scale.
            if (natural > 0) surrenderButton->setScale(120 / natural);
            surrenderButton->setPosition(900, 60);
            // The button belongs to the HUD layer and may outlive the scene, so its callback holds
            // only a weak handle.
            eng::WeakRef<ScoutScene> self(this);
            surrenderButton->setTouchCallback([self](eng::ui::Widget*, eng::ui::TouchEventType type) {
                if (type != eng::ui::TouchEventType::Ended) return;
                if (ScoutScene* raid = self.get()) raid->onSurrender();
            });
            hud->addChild(surrenderButton);
        }
    }
    // A surrender begun earlier does not carry over: the next press only arms the button again.
    surrenderArmed = false;
}

void ScoutScene::onSurrender() {
    // Surrender takes two presses. The first turns the button green with a confirm text and arms
    // it; the second sets the time to 0, which updateTimer turns into the finish. The tutorial
    // refuses both.
    if (tutorialMode) {
        EventManager::showError(Lang::getString("tut_must_win"));
        return;
    }
    if (surrenderArmed) remainingTime = 0;
    if (surrenderButton) {
        surrenderButton->loadNormalPicture("buttons/btn_green.png");
        surrenderButton->loadPressedPicture("buttons/btn_green_selected.png");
        surrenderButton->setTitleText(Lang::getString("confirm"));
    }
    surrenderArmed = true;
}

// ---- Destruction display -------------------------------------------------------------

void ScoutScene::UpdateDestructionLabel(float percent) {
    if (!destructionNode) return;
    auto* label = dynamic_cast<ScoreLabel*>(destructionNode->childByName("destruction_label"));
    const int whole = static_cast<int>(percent);
    // Skips the work only when the percentage is exactly the whole number the label is already
    // counting to. A fraction such as 42.5 passes on, and setScore gets 42.
    if (label && percent == static_cast<float>(label->getTarget())) return;
    if (label) label->setScore(whole);

    const eng::Size visible = eng::Director::instance().visibleSize();
    // Starts a star 70 units wide near the middle, holds it for 0.7 seconds, shrinks it to 30 and
    // then flies it along a curve to its place. If the frame is missing the star is skipped,
    // though starsShown still moves on.
    const auto flyStar = [&](int index) {
        eng::Sprite* star = eng::Sprite::createWithFrameName("star_on.png");
        if (!star) return;
        star->setAnchor(eng::Vec2(0.5f, 0.5f));
        const float width = star->contentSize().width;
        const float big = width > 0 ? 70 / width : 1;
        const float small = width > 0 ? 30 / width : 1;
        star->setScale(big);
        star->setPosition(visible.width / 2, 190);
        star->setName("flyingStar" + std::to_string(index + 1));
        destructionNode->addChild(star);
        star->runAction(eng::Sequence::create(
            {eng::Delay::create(0.7), eng::EaseCircleOut::create(eng::ScaleTo::create(0.3, small)),
             eng::EaseCircleOut::create(eng::BezierTo::create(0.7, eng::Vec2(visible.width / 2, 190),
                                                              eng::Vec2(visible.width / 4, 50),
                                                              eng::Vec2(kStarPlaces[index], 50)))}));
    };
    // The three tests run in order and each raises starsShown, so a jump from 40 to 100 percent
    // launches all three stars in one call. A star once shown is not launched again.
    if (percent >= 50 && starsShown < 1) {
        starsShown = 1;
        flyStar(0);
    }
    if (percent >= 75 && starsShown <= 1) {
        starsShown = 2;
        flyStar(1);
    }
    if (percent >= 100 && starsShown <= 2) {
        starsShown = 3;
        flyStar(2);
    }
}

// ---- Collapse --------------------------------------------------------------------------

void ScoutScene::destroyAll() {
    // State 2 stops tick from running the battle or calling this again. It does not block the
    // final finishAttack, which checks the separate finished flag.
    attackState = 2;
    world->pause();
    if (world->menuLayer) world->menuLayer->pause();
    std::vector<eng::Action*> steps;
    for (Building* building : world->buildings.snapshot()) {
        if (building->isGround()) continue;
        // A projectile in flight may destroy a building before its turn
        // comes; Destruct acts once, and the handle reads gone if the
        // building was freed meanwhile.
        eng::WeakRef<Building> handle(building);
        steps.push_back(eng::Call::create([handle] {
            if (Building* b = handle.get(); b && !b->destroyed) b->Destruct();
        }));
        steps.push_back(eng::Delay::create(kCollapseGapSeconds));
    }
    steps.push_back(eng::Delay::create(kResultAfterCollapseSeconds));
    eng::WeakRef<ScoutScene> self(this);
    steps.push_back(eng::Call::create([self] {
        if (ScoutScene* raid = self.get()) raid->finishAttack();
    }));
    // The sequence runs on this scene, not on the world, which was paused above.
    runAction(eng::Sequence::create(steps));
}

// ---- The result ------------------------------------------------------------------------

LootPools ScoutScene::lootPools() const {
    LootPools pools;
    pools.money = FundManager::funds;
    pools.moneyTotalStorage = FundManager::totalStorage;
    pools.oil = OilManager::oil;
    pools.oilTotalStorage = OilManager::totalStorage;
    return pools;
}

void ScoutScene::finishAttack() {
    // The timer, the last building, the collapse and the back key all lead here, and more than one
    // may do so in the same raid. The flag makes the first call count, so a single result is
    // scored and sent.
    if (finished) return;
    finished = true;
    // The finish event must be in the log before dumpEvents builds the request body below.
    eventLog.addFinish();
    eventLogCopy.addFinish();
    attackState = 2;
    if (world) {
        world->pause();
        if (world->menuLayer) world->menuLayer->pause();
    }
    result = AttackResult::score(StructureManager::buildings, UnitManager::units, lootPools());
    // A score above 100 is treated as a loss with 0 percent, and since result itself is changed,
    // the request body carries that 0 as well. Otherwise 50 is the border: 49.9 loses, 50 wins.
    if (result.percent > 100) {
        result.percent = 0;
        showLose(0);
    } else if (result.percent >= 50) {
        showWin(result.percent, result.stars, result.money, result.oil);
    } else {
        showLose(result.percent);
    }
    UpdateDestructionLabel(result.percent);
    finishAttackReq(AttackResult::finishBody(enemyId, result, eventLog.dumpEvents()));
    EventManager::Raise(EventManager::FirstWinLose, new NodeNameArg(WinPage::GetReturnButton(), ""), true);
}

void ScoutScene::finishAttackReq(const std::string& body) {
    // Body and flag are set before the request goes out, because keepResultAcrossCleanUp uses them
    // to find a result that is still waiting.
    resultBody = body;
    resultAnswered = false;
    eng::WeakRef<ScoutScene> self(this);
    Comm::get(body, [self](rapidjson::Document* reply) {
        ScoutScene* raid = self.get();
        if (!raid) {
            onResultAfterLeaving(reply);
            return;
        }
        // Set for a refusal too: the server has heard the result, so it need not be sent again.
        raid->resultAnswered = true;
        if (!isSuccess(reply)) {
            EventManager::onConsistencyFailed();
            return;
        }
        raid->finishAttackReqResponse(reply);
        // The player asked to leave during the raid; the game ends only now that the result has
        // been accepted.
        if (raid->quitAfterResult) eng::Director::instance().end();
    });
}

void ScoutScene::finishAttackReqResponse(rapidjson::Document*) {}

void ScoutScene::showWin(float percent, int stars, int money, int oil) {
    int respect = 0;
    // A win may come with 0 stars, and then it brings the same respect as a loss. A star count
    // outside 0 to 3 shows 0.
    switch (stars) {
        case 0:
            respect = respectLose;
            break;
        case 1:
            respect = respectWin1;
            break;
        case 2:
            respect = respectWin2;
            break;
        case 3:
            respect = respectWin3;
            break;
        default:
            break;
    }
    if (music) {
        music->StopPlaying();
        music->PlayForeGroundSound("sounds/victory.mp3");
    }
    eng::WeakRef<ScoutScene> self(this);
    WinPage::Show(world, stars, money, oil, percent, respect, [self] {
        if (ScoutScene* raid = self.get()) raid->goHome();
    });
}

void ScoutScene::showLose(float percent) {
    if (music) {
        music->StopPlaying();
        music->PlayForeGroundSound("sounds/lose.mp3");
    }
    eng::WeakRef<ScoutScene> self(this);
    // Stars and loot are passed as zero whatever the score held; only the percentage reached is
    // shown.
    WinPage::Show(world, 0, 0, 0, percent, respectLose, [self] {
        if (ScoutScene* raid = self.get()) raid->goHome();
    });
}

void ScoutScene::keepResultAcrossCleanUp() {
    // The queue is emptied on the way out; a result still waiting in it is
    // queued again for the next scene's link, so the server always hears it.
    if (!resultBody.empty() && !resultAnswered && isQueued(resultBody)) {
        Comm::cleanUp();
        Comm::get(resultBody, onResultAfterLeaving);
        return;
    }
    Comm::cleanUp();
}

void ScoutScene::onKeyReleased(eng::KeyCode key) {
    // Only the back key counts, and it asks before leaving. The weak handle is read when the
    // player answers, by which time the scene may be gone.
    if (key != eng::KeyCode::Back || !world) return;
    eng::WeakRef<ScoutScene> self(this);
    ConfirmBox::create(
        world, Lang::getString("are_you_sure"), Lang::getString("are_you_sure_exit"),
        [self] {
            ScoutScene* raid = self.get();
            // The start went out: the server holds a raid under way, so it
            // hears its result before the game ends.
            if (raid && raid->attackState == 1) {
                raid->quitAfterResult = true;
                raid->finishAttack();
                return;
            }
            // A result sent by an earlier confirmation is still on its way; its reply handler ends
            // the game, so this second confirmation does nothing.
            if (raid && raid->quitAfterResult && !raid->resultAnswered) return;
            eng::Director::instance().end();
        },
        false);
}
