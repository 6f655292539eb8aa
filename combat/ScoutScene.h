#pragma once
// The raid on another player's base. The scene asks the server for an
// opponent ("setupHomeForAttack"), rebuilds the victim's base behind the
// loading screen, lets the player scout it (pan, zoom, inspect buildings),
// move on to the next opponent or go home, and press the start button that
// opens the deployment. Deployment, the battle rules, the result and the
// variants build on this class by its virtual operations.
//
// Frames and ticks: until the base has loaded the engine steps the action
// manager and the scene only pumps the server link. From then on the scene
// takes the action manager off the scheduler and runs the battle on a fixed
// step (FixedStep): every frame's time goes into the accumulator, and each
// whole step of 1/60 s steps the actions and runs `tick` with exactly that
// step, so a raid and its replay see the same ticks whatever the frame rate
// (a replay at speed n feeds n times the frame time). Tick 0 is the first
// step after loading; the battle's generator (BattleRandom) starts then too,
// seeded from the victim's buildings.
//
// Ownership: the scene owns the victim's buildings, the attacker's soldiers
// and weapons and the citizens through `built` (one reference each), the
// world holds its own references to the citizens and bridges, soldiers hold
// their weapons; nothing is deleted beside a retain.

#include <rapidjson/document.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "combat/AttackResult.h"
#include "combat/FixedStep.h"
#include "combat/ForeignBaseLayer.h"
#include "combat/ReplayManager.h"
#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {
class Label;
class Node;
class Scene;
namespace ui {
class Button;
class ImageView;
class ScrollView;
class Widget;
}  // namespace ui
class Label;
}  // namespace eng

class IGameObj;
class ISoldier;

// One card of the unit bar: the attacker's soldiers of one unit type with
// one weapon type.
struct SoldierGroup {
    std::string unitType;
    std::string weaponType;
    // The card in the unit bar (the bar owns it); its tag counts the
    // soldiers of the group that can still be deployed.
    eng::ui::Widget* card = nullptr;
};

class ScoutScene : public ForeignBaseLayer {
public:
    static constexpr const char* kLayerName = "mainLayer";
    static constexpr const char* kSetupRequest = "ns=UserManager&m=setupHomeForAttack";
    static constexpr const char* kStartRequest = "ns=AttackManager&m=startAttack&enemyId=";
    static constexpr float kAttackSeconds = 180;
    static constexpr int kEnergyPerBuilding = 3;
    // Unit bar cards: the space each takes in the bar, and the look of an
    // empty group.
    static constexpr float kCardStep = 80;
    static constexpr std::uint8_t kEmptyCardOpacity = 120;
    static constexpr float kCardHealthBarWidth = 262.2f;

    // ---- Statics -------------------------------------------------------------------
    // The engine scene of the current raid.
    static inline eng::WeakRef<eng::Scene> scene;
    static inline bool tutorialMode = false;
    static inline std::mutex loadingMutex_;
    // Runs after every battle step of a raid or a replay, with the scene;
    // empty in play. Tests and the runner hang the per-tick digest on it.
    static inline std::function<void(ScoutScene&)> onTicked;

    // ---- Creation ------------------------------------------------------------------
    // A new engine scene with a new raid layer named "mainLayer"; the scene
    // even when the layer could not be made (logged).
    static eng::Scene* createScene(bool tutorial);
    static ScoutScene* create();
    bool init() override;
    // Fills the registry's attack slot (and the home's visit slot) at
    // start-up, replacing the stand-in; beside CombatKinds::registerAll.
    static void registerScene();
    // Runs the raid's clean-up when the layer is a raid; false otherwise.
    static bool cleanUpLayer(eng::Layer* layer);
    static void resetStatics();

    // ---- Operations, in slot order -----------------------------------------------------
    virtual void start();
    virtual void initHome();
    void setupHome() override;
    void setupHome2(const rapidjson::Value& reply) override;
    // One battle step of FixedStep::kStepSeconds.
    void tick(float dt) override;
    void cleanUp() override;
    // The deployment at a tapped tile, run at the start of the next step
    // (and by the replay): the selected soldier enters the map for its
    // weapon's energy; the first one starts the attack.
    virtual void deploy2(eng::Vec2 tile);
    // The start-attack button: from now on a tap on the map deploys.
    virtual void startAttack();
    virtual void startAttackReq(int enemyId);
    // The attack itself begins (the first successful deployment, after the
    // start button, once): the music, the timer, the surrender and spell
    // buttons, the fleeing citizens and the server's start request.
    virtual void beginAttack();
    virtual void addEnergy(int n);
    // The unit bar: one card per soldier group, at the end of the set-up.
    virtual void _showUnits2();
    void updateEnergyLabel();
    // Makes the group's card the selected one and its best soldier the next
    // to enter; an empty group's card only turns grey.
    void selectGroup(eng::ui::Widget* card);
    // The spell buttons show no spell chosen.
    void unselectSpellButtons();

    // The groups of the bar, in bar order (WeaponManager::offeredSoldierKinds).
    static std::vector<SoldierGroup> groupList();
    // A soldier of UnitManager::units with a weapon, alive and not deployed
    // that belongs to the group.
    static bool matchesGroup(ISoldier* soldier, const SoldierGroup& group);
    // The group's candidate with the most health (then the higher level;
    // then the earlier one); none when the group is empty.
    static ISoldier* bestCandidate(const SoldierGroup& group);
    // The energy a soldier costs: its weapon type's (a pistol's without one).
    static int priceOf(ISoldier* soldier);
    // A HUD button acting when a touch on it ends; none (logged) when its
    // picture is missing.
    static eng::ui::Button* hudButton(eng::Node* hud, const std::string& picture, const std::string& pressed,
                                      const std::string& title, eng::Vec2 anchor, eng::Vec2 position,
                                      float width, std::function<void()> action);
    // The next button: a new raid on another opponent; nothing is charged.
    virtual void next();

    // The frame entry: pending deployment, then as many fixed steps as the
    // accumulated time holds.
    void update(double dt) override;
    void onMapTap(eng::Vec2 tile, const std::vector<eng::Touch*>& touches) override;
    // Ends the tutorial raid's mode, then leaves as every battle scene does.
    void goHome() override;
    // The guided first raid (ScoutSceneTutorial.cpp): armed when the base has
    // loaded in tutorial mode; each step listens for the event of the next.
    void startTutorialChain();
    void tutorialStep(int step, eng::Node* node);
    // The map layer's back-key hook: asks whether to end the attack; yes
    // runs the timer out, which ends the attack at its next step. The
    // scene's own key handler asks whether to quit the game instead.
    void onBackKeyClicked() override;
    // The game's quit question. Accepted during an attack whose start went
    // out, the result is sent first (as the timer's end would) and the game
    // ends once it is answered.
    void onKeyReleased(eng::KeyCode key) override;

    // ---- The battle: timer, destruction, end (ScoutSceneBattle.cpp) -------------------
    virtual void updateTimer(float dt);
    virtual void UpdateDestructionLabel(float percent);
    // The office has fallen: every remaining building collapses, 0.4 s apart,
    // and the result follows 2 s after the last.
    virtual void destroyAll();
    // The surrender button: the first tap arms it, the second runs the timer
    // out; in the tutorial it only reminds the player to win.
    virtual void onSurrender();
    // The timer labels and the surrender button of an attack that started.
    void showBattleHud();
    // Whether the unit bar offers a group for the soldier's weapon.
    bool canBeDeployed(ISoldier* soldier) const;
    // The tear-down's emptying of the request queue, keeping a result that
    // is still waiting in it.
    void keepResultAcrossCleanUp();

    // ---- The result (ScoutSceneBattle.cpp) -----------------------------------------------
    virtual void finishAttack();
    virtual void finishAttackReq(const std::string& body);
    virtual void finishAttackReqResponse(rapidjson::Document* reply);
    virtual void showWin(float percent, int stars, int money, int oil);
    virtual void showLose(float percent);
    // The pools and storages the raid can win, as the set-up gave them.
    LootPools lootPools() const;

    // ---- Spells (ScoutSceneSpells.cpp) -------------------------------------------------
    // The heal and freeze clouds' scale: 252 by 184.8 units over the file's
    // start size; (1, 1) for a start size of 0 or none.
    static eng::Vec2 spellCloudScale(float startSize);
    // The spell buttons of an attack that started: flare always, heal and
    // freeze in debug mode.
    void showSpellButtons();
    virtual void selectSpell(int mode);
    // A tap with no soldier selected during the attack: the selected spell,
    // paid with energy.
    void castSpell(eng::Vec2 tile);
    virtual void deployFlare(eng::Vec2 tile);
    virtual void deployHeal(eng::Vec2 tile);
    virtual void deployFreeze(eng::Vec2 tile);
    void removeFlare(eng::Node* node);
    // The listeners of the robots' arrival (registered by initHome).
    void listenToSpells();
    void startHeal(eng::Vec2 tile);
    void startFreeze(eng::Vec2 tile);
    // Drops the tick listeners of heals that ran out (between dispatches).
    void removeEndedSpells();
    // A spell button was pressed: the unit bar shows no group selected.
    virtual void onSpellSelected();
    bool deductEnergy(int n);
    bool haveEnoughEnergy(int n) const { return energy >= n; }

    // ---- Members -------------------------------------------------------------------
    int respectWin1 = 0;
    int respectWin2 = 0;
    int respectWin3 = 0;
    int respectLose = 0;
    int energy = 0;
    int flareCost = 2;
    int healCost = 2;
    int freezeCost = 2;
    int spellMode = 0;
    // 0 scouting, 1 attacking, 2 ended.
    int attackState = 0;
    float remainingTime = 0;
    bool pendingDeploy = false;
    eng::Vec2 pendingTile;
    int starsShown = 0;
    bool startPressed = false;
    bool surrenderArmed = false;
    bool nextAllowed = false;
    bool homeAllowed = false;
    bool firstPlacementPending = true;
    ReplayManager eventLog;
    ReplayManager eventLogCopy;
    FixedStep fixedStep;
    // Frame time is multiplied by this before it is accumulated (the
    // replay's speed, 1..4).
    int playbackSpeed = 1;
    // The seed of the battle's generator, from the victim's buildings.
    std::uint32_t battleSeed = 0;
    eng::Node* flareMarker = nullptr;
    eng::Node* energyNode = nullptr;
    eng::Node* destructionNode = nullptr;
    eng::ui::Button* nextButton = nullptr;
    eng::ui::Button* startButton = nullptr;
    eng::ui::Button* homeButton = nullptr;
    // The unit bar and its groups, in bar order.
    eng::ui::ScrollView* unitBar = nullptr;
    std::vector<SoldierGroup> groups;
    eng::ui::Widget* selectedGroup = nullptr;
    // The loot and respect at stake, on the HUD from the set-up on.
    eng::ui::Widget* rewardsPanel = nullptr;
    // The battle's HUD, made when the attack starts.
    eng::Label* timerTitleLabel = nullptr;
    eng::Label* timerLabel = nullptr;
    eng::ui::Button* surrenderButton = nullptr;
    eng::ui::ImageView* flareButton = nullptr;
    eng::ui::ImageView* healButton = nullptr;
    eng::ui::ImageView* freezeButton = nullptr;
    bool timerBlinkStarted = false;
    // Tick-listener tags of the heals under way; ended ones wait here until
    // the dispatch that ended them is over.
    static constexpr int kSpellTagBase = 41090000;
    int nextSpellTag = 0;
    std::vector<int> endedSpellTags;
    // The finished raid's score and its result request, kept until the
    // server answered it, so leaving the scene never loses it.
    AttackScore result;
    std::string resultBody;
    bool resultAnswered = false;
    bool quitAfterResult = false;
    // finishAttack has run: one result per raid.
    bool finished = false;
    // The soldier the next deployment places; null while a spell is chosen.
    Unit* selectedSoldier = nullptr;
    // The battle clock runs from the first frame after the one in which the
    // base loaded: the loading frame's time is not battle time.
    bool battleClockRunning = false;

protected:
    eng::Scene* engineScene() const override { return scene.get(); }
    std::mutex& loadingMutex() const override { return loadingMutex_; }
    void onLoaded() override;
    // Sends a set-up request whose accepted reply goes to setupHome2; a
    // missing or refused one to setupRefused. Reports loading part 1.
    void sendSetup(const std::string& body);
    // Sends a start request; a refusal is a consistency failure.
    static void sendStart(const std::string& body);
    // The base cannot be had: an error box whose button leads home.
    virtual void setupRefused(const std::string& why);
    // Every destroyed building (dynamite apart) gives 3 energy.
    void listenForDestruction();
    // Shows the soldier's level and health on the group's card.
    void showSoldierOnCard(eng::ui::Widget* card, ISoldier* soldier);
    // The first card in bar order with soldiers left, or none.
    eng::ui::Widget* firstCardWithSoldiers() const;
    const SoldierGroup* groupOf(eng::ui::Widget* card) const;
    void showCardBox(eng::ui::Widget* card, bool selected);
    // Builds `rewardsPanel` from the set-up's pools and respect values.
    virtual void showRewards(const VictimBaseRecord& record);
};
