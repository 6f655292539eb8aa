#include "village/VillageScene.h"

#include <rapidjson/document.h>

#include <cmath>
#include <sstream>
#include <utility>

#include "base/ArmyPages.h"
#include "base/Building.h"
#include "base/JobManager.h"
#include "base/PushHooks.h"
#include "base/SceneTearDown.h"
#include "base/StructureManager.h"
#include "base/TableReleases.h"
#include "base/Unit.h"
#include "base/UnitManager.h"
#include "base/UnitManagerPage.h"
#include "base/WeaponManager.h"
#include "core/Comm.h"
#include "core/ConfirmBox.h"
#include "core/ErrorScene.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/HostInterface.h"
#include "core/IArg.h"
#include "core/ImplicitError.h"
#include "core/InfoLayer.h"
#include "core/Lang.h"
#include "core/MusicManager.h"
#include "core/SceneHelper.h"
#include "core/SceneLoader.h"
#include "core/SceneManager.h"
#include "core/SceneRegistry.h"
#include "core/TipBoard.h"
#include "engine/ActionsInterval.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Easing.h"
#include "engine/FileUtils.h"
#include "engine/Json.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/ProgressTimer.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/SecureStore.h"
#include "engine/Settings.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/Touch.h"
#include "engine/ui/ImageView.h"
#include "village/FeedbackPages.h"
#include "village/FreeGemGift.h"
#include "village/LoginManager.h"
#include "village/PageServices.h"
#include "village/SettingsPage.h"

namespace {

constexpr const char* kTag = "home";

constexpr const char* kBackgroundPicture = "loading.jpg";
constexpr const char* kBarEmptyPicture = "loadingBarEmpty.png";
constexpr const char* kBarFullPicture = "loadingBarFull.png";

// The loading screen's layout, in design units of the 1024-wide screen.
constexpr float kScreenCentreX = 512;
constexpr eng::Vec2 kVersionPosition{20, 20};
constexpr int kVersionFontSize = 48;
constexpr float kBarY = 100;
constexpr float kBarWidth = 300;
constexpr int kCounterFontSize = 38;

// The engine's key code of the back key (escape on a desktop).
constexpr eng::KeyCode kBackKey = eng::KeyCode::Back;

// The version as the loading screen and the counter show it: the client
// version over 10 in the default stream form (10.4 reads 1.04).
std::string versionNumberText(double clientVersion) {
    std::ostringstream text;
    text << clientVersion / 10;
    return text.str();
}

// The inactivity time-out's clock: a jump of the wall clock must neither end
// a home the player is using nor keep an idle one alive.
double now() {
    return eng::Clock::monotonicSeconds();
}

}  // namespace

// ---- Tables ---------------------------------------------------------------------

const std::vector<VillageScene::Sheet>& VillageScene::spriteSheets() {
    // One sheet loads at a time, in this order.
    static const std::vector<Sheet> sheets = {
        {"units/citizen/citizen-1.png", "units/citizen/citizen-1.plist"},
        {"units/units0.png", "units/units0.plist"},
        {"buildings/buildings0.pvr.ccz", "buildings/buildings0.plist"},
        {"buildings/buildings1.pvr.ccz", "buildings/buildings1.plist"},
        {"buildings/buildings2.pvr.ccz", "buildings/buildings2.plist"},
        {"buildings/buildings3.pvr.ccz", "buildings/buildings3.plist"},
        {"bg0.pvr.ccz", "bg0.plist"},
        {"bg1.pvr.ccz", "bg1.plist"},
        {"icons3/icons0.png", "icons3/icons0.plist"},
        {"icons3/icons1.png", "icons3/icons1.plist"},
        {"buildings/turret_fire.pvr.ccz", "buildings/turret_fire.plist"},
        {"buildings/explosion0.pvr.ccz", "buildings/explosion0.plist"},
        {"buildings/explosion1.pvr.ccz", "buildings/explosion1.plist"},
        {"weapons/bazooka/bazooka_bullet.png", "weapons/bazooka/bazooka_bullet.plist"},
        {"units/dying.pvr.ccz", "units/dying.plist"},
        {"units/units_icons.pvr.ccz", "units/units_icons.plist"},
    };
    return sheets;
}

const std::vector<std::string>& VillageScene::extraTextures() {
    static const std::vector<std::string> pictures = {
        "buildings/ground2.png", "buildings/ground3.png", "buildings/ground4.png",
        "buildings/ground5.png", "buildings/ground6.png", "modal/frame.png",
        "modal/title_bar.png",   "bars/moneyEmpty.png",   "bars/moneyFull.png",
    };
    return pictures;
}

// ---- Creation -------------------------------------------------------------------

eng::Scene* VillageScene::createScene() {
    eng::Scene* engineScene = eng::Scene::create();
    if (!engineScene) return nullptr;
    // The layer's creation adds its loading screen to this scene, so the
    // static is set first.
    scene = engineScene;
    VillageScene* layer = create();
    if (layer)
        engineScene->addChild(layer);
    else
        eng::Log::error(kTag, "the home layer could not be built; the scene stays empty");
    return engineScene;
}

VillageScene* VillageScene::create() {
    return eng::makeObject<VillageScene>();
}

bool VillageScene::init() {
    if (!PanZoomLayer::init()) return false;
    lastActivityTime = now();
    Lang::initLang();
    usernameKey = kUsernameKey;
    passwordKey = kPasswordKey;
    messagesBadge = shopBadge = achievementBadge = chatBadge = warBadge = nullptr;
    newAttackLog = newDefendLog = newDuelLog = newMessageLog = false;
    shopNewItem.fill(false);
    hasGift = false;
    maintenanceShown = false;
    selectedUnitCard = nullptr;
    tickedWeaponSlot = 0;
    sceneManager = nullptr;

    loadingLayer = eng::Layer::create();
    if (!loadingLayer) return false;
    Comm::doPing = true;
    buildLoadingScreen();
    if (eng::Scene* engineScene = scene.get())
        engineScene->addChild(loadingLayer.get(), kLoadingLayerZ);
    else
        eng::Log::warn(kTag, "no home scene to show the loading screen in");

    readTips();
    loadingCount = 0;
    loginStep = -1;
    loadingTotal = -1;

    eng::Sprite* barEmpty = eng::Sprite::create(kBarEmptyPicture);
    eng::Sprite* barFull = eng::Sprite::create(kBarFullPicture);
    if (barFull) loadingBar = eng::ProgressTimer::create(barFull);
    const float barScale =
        barEmpty && barEmpty->contentSize().width > 0 ? kBarWidth / barEmpty->contentSize().width : 1.0f;
    if (barEmpty) {
        barEmpty->setPosition(kScreenCentreX, kBarY);
        barEmpty->setScale(barScale);
        loadingLayer->addChild(barEmpty);
    }
    if (loadingBar) {
        loadingBar->setKind(eng::ProgressTimer::Kind::Bar);
        loadingBar->setMidpoint(eng::Vec2(0, 0));
        loadingBar->setBarChangeRate(eng::Vec2(1, 0));
        loadingBar->setPercentage(static_cast<float>(loadingCount));
        loadingBar->setPosition(kScreenCentreX, kBarY);
        loadingBar->setScale(barScale);
        loadingLayer->addChild(loadingBar.get());
    }
    loadingLabel = createSystemFontLabel(" 0 / 100 " + versionNumberText(clientVersion), kCounterFontSize,
                                         eng::Size(), true);
    if (loadingLabel) {
        loadingLabel->setAnchor(eng::Vec2(0.5f, 0.5f));
        loadingLabel->setPosition(kScreenCentreX, kBarY);
        loadingLabel->setVisible(false);
        loadingLayer->addChild(loadingLabel.get());
    }

    listenToSceneEvents();
    scheduleOnce([this](double dt) { start(static_cast<float>(dt)); }, kStartKey, kStartDelaySeconds);
    return true;
}

void VillageScene::buildLoadingScreen() {
    eng::ui::ImageView* background = eng::ui::ImageView::create(kBackgroundPicture);
    if (background) {
        background->setAnchor(eng::Vec2(0, 0));
        background->setPosition(0, 0);
        // Nothing under the loading screen may be touched while it shows.
        background->setTouchEnabled(true);
        background->setSwallowTouches(true);
        loadingLayer->addChild(background);
    }

    const std::string versionText = Lang::getString("version") + ": " + versionNumberText(clientVersion);
    if (eng::Label* version = createSystemFontLabel(versionText, kVersionFontSize, eng::Size(), true)) {
        version->setAnchor(eng::Vec2(0, 0));
        version->setPosition(kVersionPosition);
        loadingLayer->addChild(version);
    }

    tipSprite = TipBoard::create();
    if (!tipSprite) return;
    loadingLayer->addChild(tipSprite.get());
}

void VillageScene::readTips() {
    if (!firstSceneIsLoaded) {
        const eng::FileUtils::TextResult file = eng::FileUtils::readText(kTipsFile);
        rapidjson::Document tips;
        if (!file.found) {
            eng::Log::warn(kTag, std::string("no tips: \"") + kTipsFile + "\" not found");
        } else if (!eng::parseJson(tips, file.text) || !tips.IsObject()) {
            eng::Log::warn(kTag, std::string("no tips: \"") + kTipsFile + "\" is not a JSON object");
        } else {
            for (const auto& member : tips.GetObject()) {
                if (member.value.IsString())
                    msgTips.emplace_back(member.value.GetString(), member.value.GetStringLength());
                else
                    eng::Log::warn(kTag,
                                   std::string("tip \"") + member.name.GetString() + "\" is not a text");
            }
        }
    }
    TipBoard::showRandomTip(tipSprite.get());
}

void VillageScene::listenToSceneEvents() {
    // The bus outlives the scene until a clean-up empties it, so every
    // handler holds the scene weakly.
    eng::WeakRef<VillageScene> self(this);
    EventManager::Listen(EventManager::Maintenance, [self](IArg* payload) {
        VillageScene* home = self.get();
        if (!home) return;
        home->maintenanceShown = true;
        const auto* seconds = dynamic_cast<Int1Arg*>(payload);
        const std::string text = HHelper::ReplaceStringPieceBy(
            Lang::getString("server_maintenance"), "%XXX%", Job::createLabel(seconds ? seconds->value : 0));
        home->leaveForErrorScene(text);
    });
    EventManager::onConsistencyFailedListeners.push_back([self] {
        VillageScene* home = self.get();
        // After a maintenance notice the link's later failures are its echo:
        // one switch is enough.
        if (!home || home->maintenanceShown) return;
        home->leaveForErrorScene(Lang::getString("consistency_failed"));
    });
    EventManager::Listen(EventManager::ConnectionFailed, [self](IArg*) {
        if (VillageScene* home = self.get()) home->leaveForErrorScene(Lang::getString("connection_fail"));
    });
    EventManager::Listen(EventManager::NotEnoughGem, [self](IArg*) {
        VillageScene* home = self.get();
        if (!home) return;
        EventManager::showError(Lang::getString("not_enough_gem"));
        PageServices::buyGemShowView(home->sceneManager, eng::Size(kGemShopWidth, kGemShopHeight));
    });
    const std::pair<const std::string*, int> replays[] = {
        {&EventManager::ChangeToWatchReplayScene, 0},
        {&EventManager::WatchChallengeReplay, 1},
        {&EventManager::WatchWarReplay, 2},
        {&EventManager::WatchDuelReplay, 3},
    };
    for (const auto& [event, replayType] : replays) {
        const int type = replayType;
        EventManager::Listen(*event, [self, type](IArg* payload) {
            if (VillageScene* home = self.get()) home->leaveForReplay(payload, type);
        });
    }
}

void VillageScene::leaveForErrorScene(const std::string& text) {
    cleanUp();
    SceneLoader::getInstance()->Switch(ErrorScene::createScene(text, nullptr));
}

void VillageScene::leaveForReplay(IArg* payload, int replayType) {
    const auto* logId = dynamic_cast<Int1Arg*>(payload);
    if (!logId) return;
    // The replay scene registers itself with core; until it does, the home
    // stays, with nothing torn down. The scene is made after the clean-up,
    // which empties the request queue its set-up request goes into.
    if (!SceneRegistry::hasReplayScene()) {
        eng::Log::warn(kTag, "no replay scene to show log " + std::to_string(logId->value));
        return;
    }
    cleanUp();
    SceneLoader::getInstance()->Switch(SceneRegistry::createReplayScene(logId->value, replayType));
}

void VillageScene::registerScene() {
    SceneRegistry::registerHomeScene([] { return createScene(); },
                                     [](eng::Layer* layer) { return cleanUpLayer(layer); });
    // The ping's server counts of money and oil reach the resource managers
    // through the link's hooks; the home is where the game starts, so it
    // connects them once here.
    PushHooks::install();
    TableReleases::install();
    // The army's pages: the office's hire page, the weaponry's page and the
    // HUD's unit management page.
    ArmyPages::install();
    PageServices::UnitManagerShow = ArmyPages::showUnitManager;
    // The home's own pages behind the HUD's slots.
    PageServices::SettingsShow = [](SceneManager* world) { SettingsPage::Show(world); };
    PageServices::FreeGemGiftShow = [](VillageScene* home) { FreeGemGift::Show(home); };
}

bool VillageScene::cleanUpLayer(eng::Layer* layer) {
    auto* home = dynamic_cast<VillageScene*>(layer);
    if (!home) return false;
    home->cleanUp();
    return true;
}

void VillageScene::resetStatics() {
    scene = nullptr;
    firstSceneIsLoaded = false;
    msgTips.clear();
}

VillageScene::VillageScene() = default;

VillageScene::~VillageScene() {
    // A building still waiting for its place holds the shop's reference.
    if (Building* pending = placedBuilding.get()) {
        placedBuilding = nullptr;
        if (sceneManager) sceneManager->remove(pending);
        pending->release();
    }
    if (sceneManager) {
        sceneManager->release();
        sceneManager = nullptr;
    }
    attackLogItems.clear();
    defendLogItems.clear();
    duelLogItems.clear();
    messageLogItems.clear();
    ownUnits.clear();
    ownWeapons.clear();
    // Soldiers hired and weapons built in this home, which no home record
    // had listed yet.
    UnitManager::hiredUnits.clear();
    WeaponManager::builtWeapons.clear();
    ownBuildings.clear();
    PageServices::achievementCleanUp();
}

// ---- Life cycle -------------------------------------------------------------------

void VillageScene::onEnter() {
    PanZoomLayer::onEnter();
    resume();
    schedule([this](double dt) { tick(static_cast<float>(dt)); }, kTickKey, kTickSeconds);
}

void VillageScene::onExit() {
    // Unlike the plain map layer, the home keeps its tick and its actions
    // while it is off stage: a pending reply or a loading sheet still
    // reaches it behind the scene loader's clouds.
    setTouchEnabled(false);
}

void VillageScene::start(float) {
    loadTextures();
}

void VillageScene::loadingPartFinished() {
    loadingTotal = loginStep + kLoadingStepsAfterSheets;
    ++loadingCount;
}

void VillageScene::updateLoadingProgress() {
    if (loadingBar && loadingTotal != 0)
        loadingBar->setPercentage(static_cast<float>(loadingCount) / static_cast<float>(loadingTotal) *
                                  100.0f);
    if (loadingLabel)
        loadingLabel->setString(std::to_string(loadingCount) + " / " + std::to_string(loadingTotal));
    if (loadingTotal < 1 || loadingTotal > 9999 || loadingCount != loadingTotal) return;

    eng::Layer* screen =
        sceneManager && sceneManager->loadingLayer ? sceneManager->loadingLayer : loadingLayer.get();
    if (screen && screen->parent()) screen->removeFromParent(true);
    setScale(kZoomFromScale);
    runAction(eng::EaseBackOut::create(eng::ScaleTo::create(kZoomSeconds, kZoomToScale)));
    resume();
    setTouchEnabled(true);
    if (musicManager) musicManager->StartPlay();
    EventManager::Raise(EventManager::SetupHomeComplete);
    PageServices::homeSetUpComplete(sceneManager);
}

void VillageScene::tick(float dt) {
    // Capture the time once, so the whole tick agrees about it.
    const double moment = now();
    if (loadingCount < loadingTotal) {
        lastActivityTime = moment;
        updateLoadingProgress();
    } else if (moment - lastActivityTime > kInactivitySeconds) {
        cleanUp();
        SceneLoader::getInstance()->Switch(
            ErrorScene::createScene(Lang::getString("you_are_inactive"), nullptr));
    }

    if (loadingCount == loadingTotal) {
        updateLoadingProgress();
        // One above the total, so the end of the loading runs once.
        ++loadingCount;
    }

    if (loadingCount == loginStep) {
        loadingPartFinished();
        const std::string name = eng::Settings::shared().getString(usernameKey);
        const std::string password = eng::SecureStore::active().get(passwordKey);
        if (name.empty())
            signup();
        else
            login(name, password);
    }

    Comm::tick(dt);

    if (!sceneManager) return;
    adoptPlacedBuilding();
    // Snapshots: a building or unit may leave its list during its tick.
    for (Building* building : sceneManager->buildings.snapshot()) building->tick(dt);
    for (Unit* unit : sceneManager->units.snapshot()) unit->tick(dt);
    JobManager::tick(dt);
    if (sceneManager->implicitError) sceneManager->implicitError->tick(dt);
}

void VillageScene::cleanUp() {
    EventManager::Raise(EventManager::BeforeSceneChange, nullptr, true);
    unschedule(kTickKey);
    emptySceneLists(sceneManager);
    // The unit page's widgets and its stamp's blink go with the scene.
    UnitManagerPage::reset();
    Comm::cleanUp();
    // The arrow bobs forever, and a running action keeps its sprite alive
    // past the node it points at.
    if (sceneManager) sceneManager->hideTutorialPointerArrow();
}

void VillageScene::endGame() {
    eng::Director::instance().exitProcess(0);
}

void VillageScene::menuCloseCallback(eng::Node*) {
    endGame();
}

// ---- Sign-in: the log-in code does the work --------------------------------------

void VillageScene::signup() {
    LoginManager::signup(this);
}

void VillageScene::login(const std::string& username, const std::string& password) {
    LoginManager::login(this, username, password);
}

void VillageScene::enterName() {
    LoginManager::enterName(this);
}

void VillageScene::showComic(std::function<void()> onEnd) {
    LoginManager::showComic(this, std::move(onEnd));
}

void VillageScene::showFeedBackPage() {
    FeedbackPage::Show(this);
}

// ---- Sprite sheets and textures ----------------------------------------------------

void VillageScene::loadTextures() {
    for (const Sheet& sheet : spriteSheets()) {
        sheetImages.emplace_back(sheet.image);
        sheetPlists.emplace_back(sheet.frameList);
    }
    loginStep = static_cast<int>(sheetImages.size());
    loadTextures2(0);
}

void VillageScene::loadTextures2(int index) {
    if (index < 0 || index >= static_cast<int>(sheetImages.size())) return;
    const auto i = static_cast<std::size_t>(index);
    eng::WeakRef<VillageScene> self(this);
    // A sheet that fails still completes: it counts as loaded and the next
    // one starts, so the loading screen never waits for ever.
    eng::TextureCache::addAsync(sheetImages[i], [self, index, i](eng::Texture* texture) {
        VillageScene* home = self.get();
        if (!home) return;
        if (!texture)
            eng::Log::warn(kTag, "sprite sheet \"" + home->sheetImages[i] + "\" could not be loaded");
        eng::SpriteFrameCache::addFrameList(home->sheetPlists[i]);
        home->loadingPartFinished();
        home->loadTextures2(index + 1);
    });
}

void VillageScene::loadCurrentTextures() {
    StructureManager::getStructuresInfo();
    for (const std::string& picture : extraTextures()) pendingTextures.push_back(picture);
    _loadTextures();
}

void VillageScene::_loadTextures() {
    while (!pendingTextures.empty()) {
        const std::string picture = pendingTextures.back();
        pendingTextures.pop_back();
        eng::TextureCache::add(picture);
    }
}

// ---- Keys, edit box, game services ------------------------------------------------

void VillageScene::onBackKeyClicked() {
    if (!sceneManager) return;
    ConfirmBox::create(
        sceneManager, Lang::getString("are_you_sure"), Lang::getString("are_you_sure_exit"),
        [] { eng::Director::instance().end(); }, false);
}

void VillageScene::onKeyReleased(eng::KeyCode key) {
    if (key != kBackKey) return;
    // The exit question needs the world's windows; before the log-in has
    // built them the back key does nothing.
    if (!sceneManager) return;
    eng::WeakRef<VillageScene> self(this);
    ConfirmBox::create(
        sceneManager, Lang::getString("are_you_sure"), Lang::getString("are_you_sure_exit"),
        [self] {
            if (VillageScene* home = self.get()) home->endGame();
        },
        false);
}

void VillageScene::returnPressed(eng::ui::EditBox*) {}

void VillageScene::checkGooglePlayConnection(float) {
    playGamesId = HostInterface::getPlayGamesPlayerId();
    if (playGamesId.empty()) {
        HostInterface::connectToPlayGames();
        return;
    }
    EventManager::showError(Lang::getString("is_signed_to_google_play"));
}

void VillageScene::scheduleGooglePlayCheck() {
    scheduleOnce([this](double dt) { checkGooglePlayConnection(static_cast<float>(dt)); }, kPlayGamesCheckKey,
                 kPlayGamesCheckDelaySeconds);
}

int VillageScene::randInt(int a, int b) {
    eng::RandomEngine random = eng::Random::makeEngine(eng::RandomUse::Cosmetic);
    const int r = random.uniformInt(0, 10000);
    const int span = b - a + 1;
    if (span <= 0) return a;
    return a + r % span;
}

// ---- Touches ----------------------------------------------------------------------

eng::Vec2 VillageScene::screenToTile(eng::Vec2 screenPoint, bool rounded) const {
    const float layerScale = scale() != 0 ? scale() : 1.0f;
    const eng::Vec2 q((screenPoint.x - positionX()) / layerScale / SceneHelper::kTileEdge,
                      (screenPoint.y - positionY()) / layerScale / SceneHelper::kTileEdge);
    const eng::Vec2 grid = SceneHelper::isoToTwoD(q);
    if (rounded) return eng::Vec2(std::floor(grid.x + 0.5f), std::floor(grid.y + 0.5f));
    return eng::Vec2(std::floor(grid.x), std::floor(grid.y));
}

void VillageScene::onTouchesBegan(const std::vector<eng::Touch*>& touches) {
    lastActivityTime = now();
    PanZoomLayer::onTouchesBegan(touches);
    if (touches.size() != 1 || !sceneManager) return;
    sceneManager->notifyTouchBegin(screenToTile(touches[0]->location(), true), touches);
}

void VillageScene::onTouchesMoved(const std::vector<eng::Touch*>& touches) {
    if (touches.size() == 2) {
        PanZoomLayer::onTouchesMoved(touches);
        return;
    }
    if (touches.size() != 1) return;
    bool taken = false;
    if (sceneManager) {
        const eng::Vec2 previous = screenToTile(touches[0]->previousLocation(), false);
        const eng::Vec2 current = screenToTile(touches[0]->location(), false);
        taken = sceneManager->notifyTouchMove(previous, current, touches);
    }
    if (touchMoving || taken) {
        // The world has the finger: the map stays put until it lifts.
        touchMoving = true;
        return;
    }
    PanZoomLayer::onTouchesMoved(touches);
}

void VillageScene::onTouchesEnded(const std::vector<eng::Touch*>& touches) {
    PanZoomLayer::onTouchesEnded(touches);
    if (touches.size() == 1 && sceneManager) {
        const eng::Touch* touch = touches[0];
        const eng::Vec2 tile = screenToTile(touch->location(), false);
        const eng::Vec2 travel = touch->location() - touch->startLocation();
        if (touchMoving) {
            sceneManager->notifyTouchMoveFinished(tile, touches, false);
        } else if (std::fabs(travel.x) < kTapSlop && std::fabs(travel.y) < kTapSlop) {
            // The HUD hears a tap first, except while a new building waits
            // for its place: then every tap belongs to the map.
            const bool consumed = !sceneManager->pendingPlacement && sceneManager->infoLayer &&
                                  sceneManager->infoLayer->offerTap(touch->location());
            if (!consumed) sceneManager->notifyTouchEnd(tile, touches, false);
        }
    }
    touchMoving = false;
}

void VillageScene::onTouchesCancelled(const std::vector<eng::Touch*>& touches) {
    // A cancel is the map's business only, and the map ends a cancelled
    // gesture without throwing itself on (the app went to the background, a
    // window took the fingers). A drag the world had stays marked until the
    // next touch ends.
    PanZoomLayer::onTouchesCancelled(touches);
}
