/*
 * Runs a raid from the request for an opponent through scouting to the fixed battle steps.
 * Creation builds the HUD and sends the set-up request; the reply fills the loot pools, seeds the
 * battle's random numbers and builds the base, and onLoaded then hands the action manager to
 * update. From there update turns frame time into equal steps, and a tap only leaves a tile for
 * the next step to deploy on. The static scene and mode belong to the newest raid, so an old raid
 * has to be cleaned up before another is created. Callbacks hold the layer weakly, because a reply
 * or a touch can arrive after it has gone.
 */
#include "combat/ScoutScene.h"

#include "base/Building.h"
#include "base/FundManager.h"
#include "base/OilManager.h"
#include "base/Unit.h"
#include "combat/AttackVariants.h"
#include "combat/BattleRandom.h"
#include "combat/IDefense.h"
#include "combat/ReplayScene.h"
#include "combat/VictimBase.h"
#include "combat/VisitScene.h"
#include "core/Comm.h"
#include "core/ConfirmBox.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/ImplicitError.h"
#include "core/InfoLayer.h"
#include "core/Lang.h"
#include "core/SceneLoader.h"
#include "core/SceneManager.h"
#include "core/SceneRegistry.h"
#include "core/ScoreLabel.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutReader.h"
#include "village/PageServices.h"

namespace {

constexpr const char* kTag = "attack";
constexpr const char* kCounterFont = "fonts/BitmapBerlinB.fnt";
constexpr const char* kTextFont = "fonts/BerlinBFixed.ttf";
constexpr int kButtonFontSize = 60;
constexpr float kScreenWidth = 1024;

}  // namespace

eng::ui::Button* ScoutScene::hudButton(eng::Node* hud, const std::string& picture, const std::string& pressed,
                                       const std::string& title, eng::Vec2 anchor, eng::Vec2 position,
                                       float width, std::function<void()> action) {
    eng::ui::Button* button = eng::ui::Button::create(picture, pressed);
    if (!button) {
        eng::Log::warn(kTag, "button \"" + picture + "\" could not be made");
        return nullptr;
    }
    button->setTitleText(Lang::getString(title));
    button->setTitleFontSize(kButtonFontSize);
    button->setTitleColor(eng::Color3B(0, 0, 0));
    // The scale brings the picture to the asked width: a picture 240 wide with a width of 120 gets
    // 0.5. A picture without width keeps its own scale, which avoids a division by zero.
    const float natural = button->contentSize().width;
    if (natural > 0) button->setScale(width / natural);
    button->setAnchor(anchor);
    button->setPosition(position);
    // Acts on the end of a touch only, so the other touch events of the same press do not trigger
    // the action as well.
    button->setTouchCallback([action](eng::ui::Widget*, eng::ui::TouchEventType type) {
        if (type == eng::ui::TouchEventType::Ended && action) action();
    });
    hud->addChild(button);
    return button;
}

// ---- Creation ---------------------------------------------------------------------

eng::Scene* ScoutScene::createScene(bool tutorial) {
    eng::Scene* engineScene = eng::Scene::create();
    if (!engineScene) return nullptr;
    // The layer's set-up adds its layers to this scene, so the static is set first.
    scene = engineScene;
    // The mode also has to be set before the layer exists, because setupHome reads it while the
    // layer is being initialised.
    tutorialMode = tutorial;
    if (ScoutScene* layer = create())
        engineScene->addChild(layer, 0, kLayerName);
    else
        eng::Log::error(kTag, "the attack layer could not be built; the scene stays empty");
    return engineScene;
}

ScoutScene* ScoutScene::create() {
    return eng::makeObject<ScoutScene>();
}

void ScoutScene::registerScene() {
    resetStatics();
    SceneRegistry::registerAttackScene([](bool tutorial) { return createScene(tutorial); },
                                       [](eng::Layer* layer) { return cleanUpLayer(layer); });
    VisitScene::registerScene();
    ReplayScene::registerScene();
    AttackVariants::registerAll();
}

bool ScoutScene::cleanUpLayer(eng::Layer* layer) {
    // The cast keeps layers of other kinds untouched and reports them with false.
    auto* raid = dynamic_cast<ScoutScene*>(layer);
    if (!raid) return false;
    // The action manager is given back before the clean-up, the same order that next keeps.
    raid->returnActionManager();
    raid->cleanUp();
    return true;
}

void ScoutScene::resetStatics() {
    scene = nullptr;
    tutorialMode = false;
    BattleRandom::stop();
}

bool ScoutScene::init() {
    // Nothing below runs without the foreign base, since initHome uses world without checking it.
    if (!initForeignBase()) return false;
    respectWin1 = respectWin2 = respectWin3 = respectLose = 0;
    energy = 0;
    flareCost = healCost = freezeCost = 2;
    spellMode = 0;
    attackState = 0;
    starsShown = 0;
    startPressed = surrenderArmed = pendingDeploy = false;
    finished = resultAnswered = quitAfterResult = timerBlinkStarted = false;
    resultBody.clear();
    selectedSoldier = nullptr;
    nextSpellTag = 0;
    endedSpellTags.clear();
    firstPlacementPending = true;
    eventLog = ReplayManager();
    eventLogCopy = ReplayManager();
    // Everything a battle changes is put back before initHome and start, as the set-up reply adds
    // to these values; addEnergy, for one, counts up from the 0 set here.
    fixedStep.reset();
    initHome();
    loadingPartFinished(0);
    start();
    return true;
}

void ScoutScene::start() {
    setupHome();
}

// Builds the HUD before any data of the opponent is known, so its counters start empty or at 0 and
// the set-up reply fills in the rest. Pictures that cannot be loaded are left out and the
// remaining parts are still placed.
void ScoutScene::initHome() {
    eng::Layer* hud = world->infoLayer;

    energyNode = eng::Node::create();
    if (eng::Sprite* bar = eng::Sprite::create("bars/moneyEmpty.png")) {
        // Scales the bar to 100 units wide whatever the picture's size; a picture 250 wide gets
        // 0.4.
        if (bar->contentSize().width > 0) bar->setScale(100 / bar->contentSize().width);
        energyNode->addChild(bar, 8);
    }
    if (eng::Sprite* icon = eng::Sprite::createWithFrameName("energy.png")) {
        if (icon->contentSize().width > 0) icon->setScale(60 / icon->contentSize().width);
        icon->setPosition(-10, 15);
        energyNode->addChild(icon, 11);
    }
    if (ScoreLabel* label = ScoreLabel::create("$", kCounterFont, 0, eng::TextHAlign::Center, eng::Vec2())) {
        label->setName("label");
        label->setPosition(30, 3);
        label->setScale(0.8f);
        energyNode->addChild(label, 10);
    }
    // This comes to x 864 on the 1024 wide screen.
    energyNode->setPosition(kScreenWidth - 100 - 60, 120);
    energyNode->setVisible(false);
    hud->addChild(energyNode);

    destructionNode = eng::Node::create();
    if (eng::Label* text = eng::Label::createWithSystemFont(Lang::getString("destruction"), kTextFont, 20)) {
        text->setAnchor(eng::Vec2(0, 0.5f));
        text->setPosition(0, 20);
        destructionNode->addChild(text, 10);
    }
    if (ScoreLabel* label = ScoreLabel::create("$", kCounterFont, 0, eng::TextHAlign::Center, eng::Vec2())) {
        label->setName("destruction_label");
        label->setScale(0.8f);
        label->setScore(0);
        label->setPosition(60, 20);
        destructionNode->addChild(label, 10);
    }
    // Three unlit stars, each scaled to 30 units wide and dimmed to an opacity of 150 of 255.
    for (float x : {15.0f, 50.0f, 85.0f})
        if (eng::Sprite* star = eng::Sprite::createWithFrameName("star_off.png")) {
            if (star->contentSize().width > 0) star->setScale(30 / star->contentSize().width);
            star->setPosition(x, 50);
            star->setOpacity(150);
            destructionNode->addChild(star);
        }
    destructionNode->setPosition(25, 120);
    hud->addChild(destructionNode);

    flareMarker = eng::Node::create();
    // The largest 32-bit order value keeps the marker above the layer's other children.
    addChild(flareMarker, 2147483647);

    eng::WeakRef<ScoutScene> self(this);
    // Wraps a plain function so that it runs only while the raid still exists; a button that
    // outlives the layer then does nothing.
    auto onRaid = [self](void (*action)(ScoutScene*)) {
        return [self, action] {
            if (ScoutScene* raid = self.get()) action(raid);
        };
    };
    nextButton =
        hudButton(hud, "buttons/btn_red.png", "buttons/btn_red_selected.png", "next", eng::Vec2(0.5f, 0.5f),
                  eng::Vec2(900, 60), 120, onRaid([](ScoutScene* raid) { raid->next(); }));
    startButton = hudButton(hud, "buttons/btn_green.png", "buttons/btn_green_selected.png", "start_attack",
                            eng::Vec2(0.5f, 0), eng::Vec2(830, 110), 200,
                            onRaid([](ScoutScene* raid) { raid->startAttack(); }));
    homeButton = hudButton(hud, "buttons/btn_yellow.png", "buttons/btn_yellow_selected.png", "home",
                           eng::Vec2(0.5f, 0.5f), eng::Vec2(760, 60), 120, onRaid([](ScoutScene* raid) {
                               // The flag is cleared before leaving, so a second tap during the
                               // change of scene is ignored.
                               if (!raid->homeAllowed) return;
                               raid->homeAllowed = false;
                               // Marks the raid as ended before goHome starts to take the scene
                               // down.
                               raid->attackState = 2;
                               raid->goHome();
                           }));
    nextAllowed = homeAllowed = true;
    listenToSpells();
}

// ---- The set-up --------------------------------------------------------------------

void ScoutScene::setupHome() {
    std::string body = kSetupRequest;
    if (tutorialMode) body += "&tutorial=yes";
    sendSetup(body);
}

void ScoutScene::sendSetup(const std::string& body) {
    // The reply may come after the player has left, so the layer is looked up again when it
    // arrives and a late reply is dropped.
    eng::WeakRef<ScoutScene> self(this);
    Comm::get(body, [self](rapidjson::Document* reply) {
        ScoutScene* raid = self.get();
        if (!raid) return;
        if (!reply) {
            raid->setupRefused("no reply");
            return;
        }
        raid->setupHome2(*reply);
    });
    // Part 1 stands for the request being handed over, not for its answer; the later parts are
    // reported by setupHome2.
    loadingPartFinished(1);
}

void ScoutScene::setupRefused(const std::string& why) {
    showSetupFailure(why);
}

// Turns the accepted reply into a playable base. The record is read completely first, so a refused
// reply leaves the raid's own values as init set them. After that the order matters: the pools
// come before the rewards panel, and the seed before the base.
void ScoutScene::setupHome2(const rapidjson::Value& reply) {
    VictimBaseRecord record;
    std::string why;
    if (!VictimBase::read(reply, record, why)) {
        setupRefused(why);
        return;
    }
    respectWin1 = record.respectWin1;
    respectWin2 = record.respectWin2;
    respectWin3 = record.respectWin3;
    respectLose = record.respectLose;
    addEnergy(record.energy);
    loadingPartFinished(2);
    FundManager::setupFunds(record.funds, record.totalStorage, 0);
    OilManager::setupOil(record.oil, record.totalOilStorage, 0);
    showRewards(record);
    loadingPartFinished(3);
    // The battle's draws (the citizens' tiles first) follow from the base
    // itself, so a replay of this raid draws the same numbers.
    battleSeed = BattleRandom::seedOf(record.buildingKeys);
    // The generator starts ahead of buildBase, so that draws made during the building already come
    // from the seeded sequence.
    BattleRandom::start(battleSeed);
    VictimBase::Options options;
    options.tutorial = tutorialMode;
    options.battle = true;
    buildBase(record, options);
    _showUnits2();
    listenForDestruction();
    loadingPartFinished(4);
    loadingPartFinished(6);
    loadingPartFinished(5);
}

void ScoutScene::showRewards(const VictimBaseRecord& record) {
    eng::Layer* hud = world ? world->infoLayer : nullptr;
    if (!hud) return;
    eng::ui::Widget* panel = eng::ui::LayoutReader::read("rewards.json");
    if (!panel) {
        // The raid goes on without its panel; the HUD counters show the pools.
        eng::Log::warn(kTag, "the rewards panel layout could not be read");
        return;
    }
    // An earlier panel is removed only once the new layout has been read, so repeated calls do not
    // stack panels and a failed read keeps the old one.
    if (rewardsPanel) rewardsPanel->removeFromParent();
    rewardsPanel = panel;
    panel->setPosition(10, 350);
    panel->setTouchEnabled(false);
    hud->addChild(panel);

    const eng::Color4B black(0, 0, 0, 255);
    // Used as the icon's height when the title is missing or has no height of its own.
    float labelHeight = 30;
    if (eng::Label* title =
            eng::Label::createWithSystemFont(Lang::getString("rewards") + ":", kTextFont, 30)) {
        title->enableOutline(black, 2);
        title->setAnchor(eng::Vec2(0, 0.5f));
        if (eng::ui::Widget* placeholder = eng::ui::LayoutReader::find(panel, "lblRewards")) {
            // The placeholder only lends its position, which has to be taken before it is removed.
            // The title then takes over its name.
            title->setPosition(placeholder->position());
            placeholder->removeFromParent();
        }
        title->setName("lblRewards");
        panel->addChild(title);
        if (title->contentSize().height > 0) labelHeight = title->contentSize().height;
    }
    HHelper::SetText(eng::ui::LayoutReader::find(panel, "lblFund"), std::to_string(record.funds), black);
    HHelper::SetText(eng::ui::LayoutReader::find(panel, "lblOil"), std::to_string(record.oil), black);

    const eng::Vec2 iconAt(23, -15);
    if (eng::Sprite* icon = eng::Sprite::createWithFrameName("respect_icon.png")) {
        icon->setAnchor(eng::Vec2(0.5f, 0.5f));
        // The icon is made as tall as the title: a picture 72 high beside a title of 36 gets 0.5.
        if (icon->contentSize().height > 0) icon->setScale(labelHeight / icon->contentSize().height);
        icon->setPosition(iconAt);
        panel->addChild(icon);
    }
    // Places a number to the right of the icon's centre. With the icon at x 23, the offsets 25 and
    // 60 put the two numbers at x 48 and 83.
    const auto respectText = [&](int value, eng::Color4B color, float dx, const char* name) {
        eng::Label* text = eng::Label::createWithSystemFont(std::to_string(value), kTextFont, 20);
        if (!text) return;
        text->setName(name);
        text->setTextColor(color);
        text->enableOutline(black, 1);
        text->setAnchor(eng::Vec2(0, 0.5f));
        text->setPosition(iconAt.x + dx, iconAt.y);
        panel->addChild(text);
    };
    // Red shows the respect at stake in a defeat, green the value of respectWin3; the two smaller
    // win values are not shown here.
    respectText(record.respectLose, eng::Color4B(255, 0, 0, 255), 25, "respectLose");
    respectText(record.respectWin3, eng::Color4B(30, 164, 70, 255), 60, "respectWin3");
}

void ScoutScene::onLoaded() {
    // From here on only this scene steps the actions, on the fixed step.
    eng::Director& director = eng::Director::instance();
    // Left on the scheduler, the actions would be stepped there and again by update, and would run
    // too fast.
    director.scheduler().detachActionManager();
    steppingActions = true;
    // Drops time gathered so far, so that the battle starts from an empty accumulator.
    fixedStep.reset();
    battleClockRunning = false;
    // Both logs count from 0 again here, which makes the recorded ticks independent of how long
    // the loading took.
    eventLog.tickCount = 0;
    eventLogCopy.tickCount = 0;
    startTutorialChain();
}

void ScoutScene::goHome() {
    // The static outlives this layer, so the mode is ended before the base class leaves the scene.
    tutorialMode = false;
    ForeignBaseLayer::goHome();
}

// ---- Frames and ticks ----------------------------------------------------------------

void ScoutScene::update(double dt) {
    if (!loaded) {
        // The set-up request has to go out while the loading screen shows.
        Comm::tick(static_cast<float>(dt));
        return;
    }
    // The first frame after loading only starts the clock and its time is thrown away, since it
    // may contain the loading work.
    if (!battleClockRunning) {
        battleClockRunning = true;
        return;
    }
    // Speed changes the number of steps, not their length. From an empty accumulator, a frame of
    // 0.03 s at speed 3 feeds 0.09 s, which is 5 steps of 1/60 s with about 0.007 s kept for the
    // next frame.
    const int steps = fixedStep.advance(dt * playbackSpeed);
    eng::ActionManager& actions = eng::Director::instance().actionManager();
    for (int i = 0; i < steps; ++i) {
        // Deploying at the start of a step, not in the touch handler, ties the deployment to a
        // definite tick that a replay can repeat. The flag is cleared first, so one tap deploys
        // once even when the frame holds several steps.
        if (pendingDeploy) {
            pendingDeploy = false;
            deploy2(pendingTile);
        }
        // Actions move before the battle logic looks at them. Swapping the two would change what
        // each tick sees and so the outcome.
        if (steppingActions) actions.step(FixedStep::kStepSeconds);
        tick(static_cast<float>(FixedStep::kStepSeconds));
        // A step may have left the scene (home, next, the error scene).
        if (!loaded || !world) return;
        if (onTicked) onTicked(*this);
    }
}

void ScoutScene::cleanUp() {
    // Raised while the lists are still filled, so listeners can still reach the raid's objects.
    EventManager::Raise(EventManager::BeforeSceneChange, nullptr, true);
    cleanUpLists();
    keepResultAcrossCleanUp();
    // From here update only pumps the server link, and a step loop that is still running stops at
    // its next check.
    loaded = false;
}

// ---- Buttons and taps ----------------------------------------------------------------

void ScoutScene::next() {
    if (!nextAllowed) return;
    // Cleared at once, so a second tap cannot start a second change of scene.
    nextAllowed = false;
    returnActionManager();
    // The old raid must be cleaned up before createScene, which points the static scene at the new
    // one; afterwards engineScene would give this layer the wrong scene.
    cleanUp();
    attackState = 2;
    SceneLoader::getInstance()->Switch(createScene(false));
}

// A virtual step of its own, so that a replay can replace it. The id is appended to the request,
// so 57 ends it with "enemyId=57".
void ScoutScene::startAttackReq(int id) {
    sendStart(kStartRequest + std::to_string(id));
}

void ScoutScene::sendStart(const std::string& body) {
    Comm::get(body, [](rapidjson::Document* reply) {
        // Only an object whose "success" is the boolean true counts as accepted. No reply, a
        // missing field or a number such as 1 is treated as a refusal.
        const bool ok = reply && reply->IsObject() && reply->HasMember("success") &&
                        (*reply)["success"].IsBool() && (*reply)["success"].GetBool();
        if (!ok) EventManager::onConsistencyFailed();
    });
}

void ScoutScene::onBackKeyClicked() {
    if (!world) return;
    eng::WeakRef<ScoutScene> self(this);
    ConfirmBox::create(
        world, Lang::getString("are_you_sure"), Lang::getString("are_you_sure_exit_attack"),
        [self] {
            // The box can be answered after the raid has gone, hence the check. Setting the time
            // to 0 leaves the ending to the battle's own timer and does not tear anything down
            // inside the callback.
            if (ScoutScene* raid = self.get()) raid->remainingTime = 0;
        },
        false);
}

void ScoutScene::onMapTap(eng::Vec2 tile, const std::vector<eng::Touch*>& touches) {
    // Before the start button is pressed, a tap goes to the world as an ordinary touch, for
    // scouting.
    if (!startPressed) {
        world->notifyTouchEnd(tile, touches, true);
        return;
    }
    // Both ends belong to the map: (0, 41) is accepted, while (42, 0) and (-1, 5) show the error
    // and leave a waiting deployment as it was.
    if (tile.x < 0 || tile.x > 41 || tile.y < 0 || tile.y > 41) {
        EventManager::showError(Lang::getString("cannot_deploy_here"));
        return;
    }
    // Only one tile is remembered, so a second tap before the next step replaces the first.
    pendingTile = tile;
    pendingDeploy = true;
}
