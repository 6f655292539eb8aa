#pragma once
// The player's home: the first real scene after start-up and the one every
// other scene returns to. The layer is the pannable map; it sits in its own
// engine scene (`VillageScene::scene`) together with the full-screen layers
// that its set-up adds above the map.
//
// A home start is counted in loading steps: the 16 sprite sheets, the tick
// that starts the log-in, the log-in reply, the queued home request and
// three points of the home record reader make 22. The loading screen (a tip
// and a bar) stays until the tick after the count reaches the total; from
// then on 180 s without a touch end the scene. Those seconds are counted on
// the engine's monotonic clock: setting the device's time forward or back
// is not the player being away (the time in the background is).
//
// The scene's 0.1 s tick pumps the server link and the world. Maintenance, a
// request that failed for good, an inconsistent reply and inactivity each
// clean the scene up and switch to the error scene, whose button builds a
// new home scene.
//
// Where the operations are defined: the life cycle, loading, tick, touches
// and keys in VillageScene.cpp; the HUD and its wiring (`initHome`, the
// badges, the switches to battles and visits) in VillageHud.cpp; `setupHome`
// in VillageHome.cpp, the home record's reader in HomeRecord.cpp and the
// world built from it in HomeLoad.cpp; the build shop in
// VillageBuildShop.cpp; buying missing money and oil in
// VillageBuyMissing.cpp; the tutorial chain in VillageTutorial.cpp. Sign-up, log-in, the comic and the name
// dialog (`signup`, `login`, `enterName`, `showComic`) forward to
// LoginManager.
//
// Engine thread only: texture completions, server replies and timers all
// arrive there, so no member is locked.

#include <rapidjson/document.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/EventManager.h"
#include "core/PanZoomLayer.h"
#include "core/SceneHelper.h"
#include "engine/InputListener.h"
#include "engine/Ref.h"
#include "engine/Types.h"
#include "engine/ui/EditBox.h"
#include "village/LogItems.h"

namespace eng {
class Action;
class Label;
class Layer;
class Node;
class ProgressTimer;
class Scene;
class Sprite;
class Touch;
namespace ui {
class Button;
class Widget;
}  // namespace ui
}  // namespace eng

class Building;
struct HomeRecord;
class IArg;
class IGameObj;
class ModalLayer;
class MusicManager;
class SceneManager;
class Unit;

class VillageScene : public PanZoomLayer, public eng::ui::EditBoxDelegate {
public:
    // ---- Constants -------------------------------------------------------------
    static constexpr double kTickSeconds = 0.1;
    static constexpr double kStartDelaySeconds = 1.0;
    // More than this many seconds without a touch ends the scene.
    static constexpr std::int64_t kInactivitySeconds = 180;
    // Loading steps after the sprite sheets: the log-in step, the log-in reply, the
    // queued home request and three points of the home record reader.
    static constexpr int kLoadingStepsAfterSheets = 6;
    static constexpr double kDefaultClientVersion = 10.4;
    static constexpr const char* kTipsFile = "json/tips.j";
    static constexpr const char* kUsernameKey = "username";
    static constexpr const char* kPasswordKey = "password";
    static constexpr const char* kTickKey = "VillageScene.tick";
    static constexpr const char* kStartKey = "VillageScene.start";
    static constexpr const char* kPlayGamesCheckKey = "VillageScene.checkGooglePlayConnection";
    static constexpr double kPlayGamesCheckDelaySeconds = 20.0;
    // Local z-orders in the engine scene.
    static constexpr int kLoadingLayerZ = 100000;
    // A tap is a touch that ends less than this far from where it began, on
    // both axes.
    static constexpr float kTapSlop = 10;
    // Map zoom when the loading screen goes: from, to, over.
    static constexpr float kZoomFromScale = 0.4f;
    static constexpr float kZoomToScale = 0.6f;
    static constexpr double kZoomSeconds = 1.5;
    // Gem shop size for NotEnoughGem.
    static constexpr float kGemShopWidth = 880;
    static constexpr float kGemShopHeight = 500;

    // The sixteen sprite sheets, in loading order: picture and frame list.
    struct Sheet {
        const char* image;
        const char* frameList;
    };
    static const std::vector<Sheet>& spriteSheets();
    // The pictures loadCurrentTextures loads, in the order they are listed.
    static const std::vector<std::string>& extraTextures();

    // ---- Statics ---------------------------------------------------------------
    // The engine scene of the current home; set by createScene before the
    // layer is built. Empty once that scene is gone.
    static inline eng::WeakRef<eng::Scene> scene;
    // The first home record of the run has been read; the packaged tips are
    // then not read again.
    static inline bool firstSceneIsLoaded = false;
    // The loading tips of the run: the packaged ones, then those of the
    // first home record. The attack scene's loading screen shows them too.
    // The tips live with the other screen statics; the scene reads them here.
    static inline std::vector<std::string>& msgTips = SceneHelper::msgTips;

    // ---- Creation ----------------------------------------------------------------
    // A new engine scene holding a new home layer; the scene even when the
    // layer could not be made (logged), so a switch never gets none.
    static eng::Scene* createScene();
    // The layer with its loading screen, pooled; none when creation failed.
    static VillageScene* create();
    bool init() override;

    // Tells start-up how to make a home scene and how to clean a home layer
    // up (the error scene's retry).
    static void registerScene();
    // Runs cleanUp when the layer is a home layer; false otherwise.
    static bool cleanUpLayer(eng::Layer* layer);
    // The statics back to the start of a run (tests, a second start).
    static void resetStatics();

    // ---- Operations, in slot order -----------------------------------------------
    // 1.0 s after creation: starts loading the sheets.
    virtual void start(float dt);
    // Sign-up, log-in, name dialog: LoginManager's.
    virtual void signup();
    virtual void login(const std::string& username, const std::string& password);
    virtual void enterName();
    // Builds the world and the HUD; called once, by the log-in reply.
    virtual void initHome();
    // Queues the home request and counts a loading step.
    virtual void setupHome();
    // The comic for a new player; onEnd after its last page.
    virtual void showComic(std::function<void()> onEnd);
    virtual void showFeedBackPage();
    virtual void tick(float dt);
    // One loading step done; the total is fixed by the first one.
    virtual void loadingPartFinished();
    // The bar and the counter; on the tick after the last step, the end of
    // the loading screen.
    virtual void updateLoadingProgress();
    // The scene's tear-down before another scene is switched in.
    virtual void cleanUp();
    // The home tutorial chain (VillageTutorial.cpp): sets the world's flag
    // and step name; "start_tutorial" with the flag on starts the chain.
    virtual void SetupTutorialMode(bool mode, const std::string& state);
    // The chain's step names, in order.
    static constexpr const char* kTutorialStartState = "start_tutorial";
    static constexpr const char* kTutorialFirstState = "tut_start";
    static constexpr const char* kTutorialDefenseState = "defense_creation_tutorial";
    static constexpr const char* kTutorialUnitManagerState = "unit_manager_tutorial";
    static constexpr const char* kTutorialAttackState = "attack_tutorial";
    // Ends the process at once, exit status 0.
    virtual void endGame();
    virtual void loadCurrentTextures();
    virtual void loadTextures();
    virtual void loadTextures2(int index);
    virtual void _loadTextures();

    // ---- HUD (VillageHud.cpp) -------------------------------------------------------
    // The home's playlist with the stored volumes and mute modes.
    virtual void setMusicManager();
    // Badge operations of the HUD events; the payload is not read. A badge
    // exists at most once per button.
    void NewMessageAdded(IArg* payload);
    void NewAchievementAdded(IArg* payload);
    void NewClanChatMessageAdded(IArg* payload);
    void NewWarItemAdded(IArg* payload);
    void NewItemInShop(IArg* payload);
    void HideAchievementNewSign(IArg* payload);
    void HideShopNewSign(IArg* payload);
    void HideWarItem(IArg* payload);
    void HideChatSign(IArg* payload);
    // The attack button: leaves for the attack scene when a soldier of a
    // level above 0 with health is there; otherwise the toast
    // "no_units_available". Only while attackEnabled.
    void attack();
    void startWar(int userId);
    void startDuel(int duelId);
    // The revenge button of a defense-log row: the raid on its attacker.
    void startRevenge(int logId);
    void startVisit(int userId);
    // Pays the entry and leaves for the challenge; short of money, offers to
    // buy the rest and raises StartChallenge again once bought.
    void startChallenge(int challengeId, int cost);
    static bool hasUsableSoldier();
    void openUnitManager();
    // The logs page on a tab; its opening takes the messages badge away.
    void showLogsPage(int tab);
    void showMessageWindow(const std::string& title, const std::string& text);
    void showKickedWindow();
    void showAchievements();

    // ---- Buying missing money and oil (VillageBuyMissing.cpp) -----------------------
    // The listeners of the two buy-missing lists: a confirm box offering the
    // amount for gems; accepting pays, credits, tells the server and retries.
    void buyMissingMoney(int missing, EventManager::RetryCallback retry);
    void buyMissingOil(int missing, EventManager::RetryCallback retry);
    // One gem per started thousand.
    static int gemsForMissingAmount(int missing);

    // ---- Build shop (VillageBuildShop.cpp) ------------------------------------------
    // One type of the building table as the shop shows it, with the values of
    // the moment the shop was opened.
    struct ShopEntry {
        std::string type;
        std::string title;
        std::string description;
        int requiredOfficeLevel = 0;
        int officeLevel = 0;
        int allowed = 0;
        int built = 0;
        int price = 0;
        int buildTime = 0;
        // 1 other, 2 defense, 3 small business, 4 decoration; 0 none.
        int category = 0;
    };
    static ShopEntry shopEntryOf(const std::string& type, const rapidjson::Value& entry);
    // The shop window: four tabs of tiles (the function showBuildShop runs).
    void openBuildShop();
    // Recomputes shopNewItem and raises AddNewItemInShop or RemoveNewShopSign.
    void checkNewShopItems();
    void showShopItemInfo(const ShopEntry& item);
    // Puts a pending building of the type on the map (none when refused).
    Building* placeNewBuilding(const ShopEntry& item);
    // The pending building's confirmation: starts the build.
    bool confirmNewBuilding(Building* building);
    static bool tileReactsInTutorial(const std::string& type);

    // The reply to setupHome's request: reads the record into plain records
    // (HomeRecord.h), then builds the home from them. Public so that a record
    // can be fed without a server.
    void readHomeRecord(rapidjson::Document* record);

    // ---- Keys, edit box, game services ------------------------------------------
    // The exit question; accepting ends the engine's main loop.
    void onBackKeyClicked() override;
    // The back key asks whether to quit; accepting ends the process.
    void onKeyReleased(eng::KeyCode key) override;
    // The name box's return key does nothing: only OK submits the name.
    void returnPressed(eng::ui::EditBox* box) override;
    void menuCloseCallback(eng::Node* sender);
    // Reads the Play Games id; asks the host to connect again when there is
    // none, else tells the player they are signed in.
    void checkGooglePlayConnection(float dt);
    // Schedules checkGooglePlayConnection once, after 20 s.
    void scheduleGooglePlayCheck();
    // a + (r mod (b - a + 1)) for r uniform in 0..10000 (a cosmetic draw).
    static int randInt(int a, int b);

    // ---- Touches -------------------------------------------------------------------
    void onTouchesBegan(const std::vector<eng::Touch*>& touches) override;
    void onTouchesMoved(const std::vector<eng::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<eng::Touch*>& touches) override;
    void onTouchesCancelled(const std::vector<eng::Touch*>& touches) override;
    // The grid tile under a screen point: rounded to the nearest whole
    // numbers (touch began) or floored (moves and ends).
    eng::Vec2 screenToTile(eng::Vec2 screenPoint, bool rounded) const;

    // ---- Members, in declaration order ---------------------------------------------
    // Play Games player id as last read from the host.
    std::string playGamesId;
    double clientVersion = kDefaultClientVersion;
    // Last touch, or last tick while loading, on `eng::Clock::monotonicSeconds`
    // (not the wall clock, which the player or the network may set).
    double lastActivityTime = 0;
    // The maintenance handler ran: later consistency failures are ignored.
    bool maintenanceShown = false;
    std::string usernameKey = kUsernameKey;
    std::string passwordKey = kPasswordKey;
    // The map background; a child of this layer.
    eng::Sprite* bgSprite = nullptr;
    eng::RefPtr<eng::Layer> loadingLayer;
    // The game objects built from the home record; the scene owns them.
    std::vector<eng::RefPtr<Building>> ownBuildings;
    std::vector<eng::RefPtr<Unit>> ownUnits;
    std::vector<eng::RefPtr<IGameObj>> ownWeapons;
    int loadingTotal = -1;
    int loadingCount = 0;
    // The number of sprite sheets: the count at which the log-in starts.
    int loginStep = -1;
    eng::RefPtr<eng::ProgressTimer> loadingBar;
    eng::RefPtr<eng::Label> loadingLabel;
    // The world; made by initHome, owned (released by the destructor).
    SceneManager* sceneManager = nullptr;
    // Opens the build shop; installed by the HUD set-up.
    std::function<void()> showBuildShop;
    // Rows of the logs page, from the home record.
    std::vector<std::unique_ptr<AttackLogItem>> attackLogItems;
    std::vector<std::unique_ptr<DefendLogItem>> defendLogItems;
    std::vector<std::unique_ptr<DuelLogItem>> duelLogItems;
    std::vector<std::unique_ptr<MessageLogItem>> messageLogItems;
    // A one-finger drag was taken by the world: no panning until it ends.
    bool touchMoving = false;
    MusicManager* musicManager = nullptr;
    // Picture files waiting for _loadTextures, taken from the back.
    std::vector<std::string> pendingTextures;
    std::vector<std::string> sheetPlists;
    std::vector<std::string> sheetImages;
    // HUD buttons and their "new" badges, owned by the HUD layer; none until
    // the HUD makes them, and again once a button is taken off the HUD.
    eng::ui::Button* messagesButton = nullptr;
    eng::ui::Button* shopButton = nullptr;
    eng::ui::Button* achievementButton = nullptr;
    eng::ui::Button* attackButton = nullptr;
    eng::ui::Button* unitsButton = nullptr;
    eng::ui::Button* challengeButton = nullptr;
    eng::ui::Button* gunsButton = nullptr;
    eng::ui::Button* warButton = nullptr;
    eng::ui::Button* chatButton = nullptr;
    eng::ui::Button* settingsButton = nullptr;
    eng::Sprite* messagesBadge = nullptr;
    eng::Sprite* shopBadge = nullptr;
    eng::Sprite* achievementBadge = nullptr;
    eng::Sprite* chatBadge = nullptr;
    eng::Sprite* warBadge = nullptr;
    // The home record held unread rows of that log.
    bool newAttackLog = false;
    bool newDefendLog = false;
    bool newDuelLog = false;
    bool newMessageLog = false;
    // New items in each of the four build-shop categories.
    std::array<bool, 4> shopNewItem{};
    // The log-in reply's "hasGift".
    bool hasGift = false;
    // The unit management page's state.
    eng::Node* selectedUnitCard = nullptr;
    int tickedWeaponSlot = 0;
    eng::Action* upgradeStampBlink = nullptr;
    bool attackEnabled = false;
    eng::RefPtr<eng::Sprite> tipSprite;
    // Roads placed from the shop in tutorial mode.
    int tutorialRoadCount = 0;
    // The open shop window, and its tiles by type (as last opened).
    eng::WeakRef<ModalLayer> shopWindow;
    std::map<std::string, eng::WeakRef<eng::ui::Widget>> shopTiles;
    // A building placed from the shop whose build may start through a
    // purchase's retry rather than its confirm button; the home adopts it
    // once its build runs.
    eng::WeakRef<Building> placedBuilding;

    // Public only so makeObject can reach it; use create(). Defined with the
    // destructor, where the owned kinds are complete.
    VillageScene();

protected:
    // Releases the world, the log rows, then the own units, weapons and
    // buildings in that order, then the achievements' tiles.
    ~VillageScene() override;

    // Entering: the map's own handling, then the tick every 0.1 s. Leaving
    // only switches touch off; the tick and the actions go on.
    void onEnter() override;
    void onExit() override;

private:
    void buildLoadingScreen();
    void readTips();
    void listenToSceneEvents();
    // Cleans up and switches to an error scene with the text.
    void leaveForErrorScene(const std::string& text);
    void leaveForReplay(IArg* payload, int replayType);
    // initHome's parts (VillageHud.cpp).
    void listenToHudEvents();
    void listenToCounters();
    void buildHudButtons();
    // Cleans up, then makes the next scene and switches to it; without a
    // maker the home stays (logged), and a maker that makes none leads to a
    // new home. The scene is made after the clean-up because the clean-up
    // empties the request queue, which holds the new scene's set-up.
    void leaveFor(const std::function<eng::Scene*()>& create, const char* what);
    void offerMissing(int missing, EventManager::RetryCallback retry, bool oil);
    void wireShopTile(eng::ui::Widget* tile, const ShopEntry& item);
    // Takes the shop's reference of a placed building into ownBuildings once
    // its build has started.
    void adoptPlacedBuilding();
    // The world built from the home record (HomeLoad.cpp), step by step in
    // this order.
    void applyHomeRecord(const HomeRecord& home);
    void placeBuildings(const HomeRecord& home);
    // Thirty passers-by of four kinds, owned by the world.
    void placeTownsfolk();
    // The player's weapons, before the units that carry them.
    void placeWeapons(const HomeRecord& home);
    // The player's units; those above level 0 wander the map.
    void placeUnits(const HomeRecord& home);
    void restoreHealings(const HomeRecord& home);
    // The chat button, the gang events and the chat and gangs pages.
    void wireGangAndChat();
    void restoreJobs(const HomeRecord& home);
    // The window that tells of unread attacks on the base.
    void showDefendWarning();
    // The single-touch listener of the toast layer that counts every touch
    // as activity; made by initHome.
    eng::RefPtr<eng::SingleTouchListener> activityListener_;
    eng::RefPtr<eng::KeyListener> keyListener_;
};
