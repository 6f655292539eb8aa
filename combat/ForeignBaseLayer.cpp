/*
 * Shows another player's base on a pannable map and takes the viewer from the loading screen to
 * the map and back out again. `initForeignBase` creates the layers, the world and the listeners;
 * the derived scene then reports its loading parts, and the last one hands over to
 * `finishLoading`. A one-finger touch that hardly moves is offered to the HUD first and then to
 * the map as a tile. The ways to another scene share one order: give back the action manager,
 * clean up, switch. The world lives until the destructor releases it.
 */
#include "combat/ForeignBaseLayer.h"

#include <cmath>

#include "base/HudHooks.h"
#include "base/Job.h"
#include "base/JobManager.h"
#include "base/SceneTearDown.h"
#include "base/StructureManager.h"
#include "base/Unit.h"
#include "base/UnitManager.h"
#include "base/WeaponManager.h"
#include "combat/BattleRandom.h"
#include "combat/BattleTextures.h"
#include "core/Comm.h"
#include "core/ConfirmBox.h"
#include "core/ErrorLayer.h"
#include "core/ErrorScene.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/IArg.h"
#include "core/ImplicitError.h"
#include "core/InfoLayer.h"
#include "core/Lang.h"
#include "core/MusicManager.h"
#include "core/SceneHelper.h"
#include "core/SceneLoader.h"
#include "core/SceneManager.h"
#include "core/TipBoard.h"
#include "engine/ActionsInterval.h"
#include "engine/Director.h"
#include "engine/Easing.h"
#include "engine/InputDispatcher.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/MenuItem.h"
#include "engine/ProgressTimer.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "village/VillageScene.h"

namespace {

constexpr const char* kTag = "battle";

constexpr const char* kLoadingPicture = "attack.jpg";
constexpr const char* kBarEmptyPicture = "loadingBarEmpty.png";
constexpr const char* kBarFullPicture = "loadingBarFull.png";
constexpr float kScreenCentreX = 512;
constexpr float kBarY = 100;
constexpr float kBarWidth = 300;

constexpr const char* kBackgroundFrame = "bg_attack.jpg";
constexpr int kBackgroundZ = -1001;
// With the picture anchored at the middle of its bottom edge and scaled to 3500 wide, it covers x
// from -1750 to 1750 and rises from y -430. The pan bounds start at that same corner with the same
// width, so a change to one of them needs the same change to the others.
constexpr eng::Vec2 kBackgroundPosition{0, -430};
constexpr float kBackgroundWidth = 3500;
constexpr eng::Rect kPanBounds{-1750, -430, 3500, 2771};
constexpr float kMinScale = 0.3f;
constexpr float kMaxScale = 1.3f;
constexpr eng::Vec2 kFirstPosition{800, -100};
constexpr float kFirstScale = 0.6f;
constexpr float kZoomFromScale = 0.4f;
constexpr double kZoomSeconds = 1.5;

constexpr const char* kBattleTrack = "sounds/preattack.mp3";

}  // namespace

// Six parts of 14 give 84 and the last adds 16. These shares must go on adding up to
// `kLoadingTotal`, because `loadingPartFinished` waits for exactly that sum.
int ForeignBaseLayer::loadingShare(int part) {
    if (part >= 0 && part <= 5) return 14;
    if (part == 6) return 16;
    return 0;
}

// The action manager goes back first, which covers a layer that is destroyed without passing
// through `goHome`.
ForeignBaseLayer::~ForeignBaseLayer() {
    returnActionManager();
    // A deployed soldier is listed in the world without a reference of the
    // world's own; it is taken off before its owner frees it, so the world's
    // release never reads a freed soldier.
    if (world)
        for (Unit* unit : world->units.snapshot())
            if (unit->isSoldier()) world->units.remove(unit);
    // The scene owns these objects, so they are freed while the world they were built into still
    // exists; the world goes last.
    built.clear();
    if (world) {
        world->release();
        world = nullptr;
    }
}

// Runs once, before any loading part is reported. It returns false when the base layer or one of
// the new layers can't be made, and `world` is then still null. Without an engine scene the layers
// are created but not attached.
bool ForeignBaseLayer::initForeignBase() {
    if (!PanZoomLayer::init()) return false;
    Lang::initLang();
    // No ping while another base is shown: the home turns it on again.
    Comm::doPing = false;
    eng::Scene* scene = engineScene();

    eng::Layer* menuLayer = eng::Layer::create();
    loadingLayer = eng::Layer::create();
    ImplicitError* toastLayer = ImplicitError::create();
    InfoLayer* hud = InfoLayer::create();
    eng::Layer* popupLayer = eng::Layer::create();
    if (!menuLayer || !loadingLayer || !toastLayer || !hud || !popupLayer) return false;
    hud->setTouchEnabled(true);
    // The world is handed all six layers, so they have to exist before this line. This class holds
    // the world by a plain pointer until the destructor calls `release`.
    world = new SceneManager(loadingLayer.get(), this, hud, menuLayer, popupLayer, toastLayer);
    // Drags of another player's buildings are refused by the world itself.
    world->readOnly = true;
    HudHooks::install();
    if (eng::Node* fund = hud->childByName("fundNode")) fund->setVisible(false);
    if (eng::Node* oil = hud->childByName("oilNode")) oil->setVisible(false);
    if (world->gemGroup) world->gemGroup->setVisible(false);
    if (scene) {
        menuLayer->setPosition(0, 0);
        scene->addChild(menuLayer, kMenuLayerZ);
        scene->addChild(toastLayer, kToastLayerZ);
    }

    buildLoadingScreen();
    // At 100000 the loading screen hides the HUD (4000) and the menu (3000), while popups (200000)
    // and toasts (300000) still show above it, even during loading.
    if (scene) scene->addChild(loadingLayer.get(), kLoadingLayerZ);

    eng::WeakRef<ForeignBaseLayer> self(this);
    keyListener_ = eng::KeyListener::create();
    keyListener_->onKeyReleased = [self](eng::KeyCode key) {
        if (ForeignBaseLayer* layer = self.get()) layer->onKeyReleased(key);
    };
    eng::InputDispatcher::instance().addFixedListener(keyListener_.get(), kKeyboardPriority, this);

    if (eng::Sprite* background = eng::Sprite::createWithFrameName(kBackgroundFrame)) {
        background->setName("bgSprite");
        background->setAnchor(eng::Vec2(0.5f, 0));
        addChild(background, kBackgroundZ);
        background->setPosition(kBackgroundPosition);
        const float width = background->contentSize().width;
        // A picture 1750 wide gets scale 2. One that reports no width keeps its own scale, which
        // avoids a division by zero.
        if (width > 0) background->setScale(kBackgroundWidth / width);
    }
    if (scene) {
        hud->setPosition(0, 0);
        scene->addChild(hud, kHudLayerZ);
        popupLayer->setPosition(0, 0);
        scene->addChild(popupLayer, kPopupLayerZ);
    }
    // With the anchor at the origin, the layer's position is where map point (0, 0) lies on the
    // screen; `screenToTile` depends on that.
    setAnchor(eng::Vec2(0, 0));
    SetPanBoundsRect(kPanBounds);
    SetMinScale(kMinScale);
    SetMaxScale(kMaxScale);
    setPosition(kFirstPosition);
    setScale(kFirstScale);
    // No touches until the base is there.
    setTouchEnabled(false);

    listenToCounters();

    music = MusicManager::GetSingleInstance();
    // The previous scene's tracks are dropped and the battle track is only queued here;
    // `finishLoading` starts it.
    music->StopPlaying();
    music->ClearAllMusics();
    music->PushNewMusic(kBattleTrack);
    music->ApplyStoredSettings(eng::Settings::shared());
    return true;
}

// Each picture is optional: a missing one is left out and loading goes on. Without the full bar
// `loadingBar` stays null, which `loadingPartFinished` allows for.
void ForeignBaseLayer::buildLoadingScreen() {
    if (eng::Sprite* background = eng::Sprite::create(kLoadingPicture)) {
        background->setAnchor(eng::Vec2(0, 0));
        background->setPosition(0, 0);
        loadingLayer->addChild(background);
    }
    if (eng::Sprite* board = TipBoard::create()) {
        TipBoard::showRandomTip(board);
        loadingLayer->addChild(board);
    }
    eng::Sprite* barEmpty = eng::Sprite::create(kBarEmptyPicture);
    // The empty bar's width sets the scale for both bars, so they stay aligned: at 600 wide both
    // get 0.5. A missing or zero-width picture gives 1.
    const float barScale =
        barEmpty && barEmpty->contentSize().width > 0 ? kBarWidth / barEmpty->contentSize().width : 1.0f;
    if (barEmpty) {
        barEmpty->setPosition(kScreenCentreX, kBarY);
        barEmpty->setScale(barScale);
        loadingLayer->addChild(barEmpty);
    }
    if (eng::Sprite* barFull = eng::Sprite::create(kBarFullPicture)) {
        loadingBar = eng::ProgressTimer::create(barFull);
        if (loadingBar) {
            loadingBar->setKind(eng::ProgressTimer::Kind::Bar);
            // With the midpoint at the left and change along x only, the bar fills from left to
            // right.
            loadingBar->setMidpoint(eng::Vec2(0, 0));
            loadingBar->setBarChangeRate(eng::Vec2(1, 0));
            loadingBar->setPercentage(0);
            loadingBar->setPosition(kScreenCentreX, kBarY);
            loadingBar->setScale(barScale);
            loadingLayer->addChild(loadingBar.get());
        }
    }
    loadingProgress = 0;
}

void ForeignBaseLayer::listenToCounters() {
    eng::WeakRef<ForeignBaseLayer> self(this);
    // Looks the world up at the moment of each event, so a listener that outlives the layer gets
    // null instead of an old pointer.
    auto worldOf = [self]() -> SceneManager* {
        ForeignBaseLayer* layer = self.get();
        return layer ? layer->world : nullptr;
    };
    EventManager::onConsistencyFailedListeners.push_back([worldOf] {
        SceneManager* w = worldOf();
        ErrorLayer* box = w ? w->createError() : nullptr;
        if (!box) return;
        box->setText(kInconsistencyText);
        if (eng::MenuItemImage* ok = box->getOkButton())
            ok->setCallback([](eng::MenuItem*) { eng::Director::instance().end(); });
    });
    // A request that failed for good, or maintenance, ends the visit or raid
    // the way the home ends: the error scene, whose button builds a new home.
    auto leaveForError = [self](const std::string& text) {
        ForeignBaseLayer* layer = self.get();
        if (!layer) return;
        // Actions must be back on the scheduler before the switch, or the next scene's actions
        // would not be stepped by it.
        layer->returnActionManager();
        layer->cleanUp();
        SceneLoader::getInstance()->Switch(ErrorScene::createScene(text, nullptr));
    };
    EventManager::Listen(EventManager::ConnectionFailed,
                         [leaveForError](IArg*) { leaveForError(Lang::getString("connection_fail")); });
    EventManager::Listen(EventManager::Maintenance, [leaveForError](IArg* payload) {
        // A missing payload, or one of another type, makes the cast null and the message then
        // shows a time of 0.
        const auto* seconds = dynamic_cast<Int1Arg*>(payload);
        leaveForError(HHelper::ReplaceStringPieceBy(Lang::getString("server_maintenance"), "%XXX%",
                                                    Job::createLabel(seconds ? seconds->value : 0)));
    });
    HudHooks::listenToCounters(worldOf);
}

void ForeignBaseLayer::onEnter() {
    PanZoomLayer::onEnter();
    // Set after the base class has entered, so its own touch setting does not win. Entering again
    // after loading turns touches on.
    setTouchEnabled(loaded);
}

// ---- Texture preloading -------------------------------------------------------------

void ForeignBaseLayer::loadCurrentTextures() {
    BattleTextures::queueCurrent(pendingTextures);
    _loadTextures();
}

void ForeignBaseLayer::loadTextures() {
    BattleTextures::queueAll(pendingTextures);
    _loadTextures();
}

void ForeignBaseLayer::_loadTextures() {
    BattleTextures::load(pendingTextures);
}

// ---- Loading -----------------------------------------------------------------------

void ForeignBaseLayer::loadingPartFinished(int part) {
    bool complete = false;
    {
        // The lock covers only the sum and the bar. `finishLoading` runs after it is released,
        // because `onLoaded` is overridable and `std::mutex` must not be locked twice by one
        // thread.
        std::lock_guard<std::mutex> lock(loadingMutex());
        // Reports that arrive after the map is shown are dropped.
        if (loaded) return;
        loadingProgress += loadingShare(part);
        if (loadingBar) loadingBar->setPercentage(static_cast<float>(loadingProgress * 100 / kLoadingTotal));
        // The test is for equality, so each part has to report exactly once. Part 0 reported twice
        // would take the full sum to 114 and step over 100.
        complete = loadingProgress == kLoadingTotal;
    }
    if (complete) finishLoading();
}

void ForeignBaseLayer::finishLoading() {
    if (loadingLayer && loadingLayer->parent()) loadingLayer->removeFromParent(true);
    setScale(kZoomFromScale);
    // The map grows from 0.4 to 0.6 in 1.5 seconds, swinging slightly past the end value before it
    // settles.
    runAction(eng::EaseBackOut::create(eng::ScaleTo::create(kZoomSeconds, kFirstScale)));
    resume();
    setTouchEnabled(true);
    if (music) music->StartPlay();
    // Set before `onLoaded`, so an override already sees the base as loaded.
    loaded = true;
    onLoaded();
}

// Needs a world, so `initForeignBase` must have succeeded. The created objects are kept in
// `built`, which must outlive their use by the world.
void ForeignBaseLayer::buildBase(const VictimBaseRecord& record, const VictimBase::Options& options) {
    enemyId = record.enemyId;
    if (world->nameLabel) world->nameLabel->setString(record.name);
    if (world->gangLabel) world->gangLabel->setString(record.clan);
    VictimBase::build(world, record, options, built);
    // Respect and level go out through the listener lists, so the listeners have to be registered
    // before this call.
    EventManager::onRespectChangeListeners.notifyEach(record.respect);
    EventManager::onLevelChangeListeners.notifyEach(record.level);
    if (!record.clan.empty())
        if (eng::Node* back = world->infoLayer->childByName("nameBack")) back->setVisible(true);
}

void ForeignBaseLayer::showSetupFailure(const std::string& why) {
    eng::Log::warn(kTag, "the base could not be loaded: " + why);
    // Later failures are only logged, so a second box never covers the first.
    if (setupFailed) return;
    setupFailed = true;
    ErrorLayer* box = world ? world->createError() : nullptr;
    eng::WeakRef<ForeignBaseLayer> self(this);
    auto home = [self] {
        if (ForeignBaseLayer* layer = self.get()) layer->goHome();
    };
    // With no box there is no button to press, so the player is taken home at once.
    if (!box) {
        home();
        return;
    }
    box->setText(Lang::getString("base_not_available"));
    if (eng::MenuItemImage* ok = box->getOkButton()) ok->setCallback([home](eng::MenuItem*) { home(); });
}

// ---- Leaving -----------------------------------------------------------------------

void ForeignBaseLayer::returnActionManager() {
    if (!steppingActions) return;
    steppingActions = false;
    eng::Director& director = eng::Director::instance();
    director.scheduler().attachActionManager(&director.actionManager());
}

// Clean-up runs before the new village scene is created, so what the new scene registers is not
// emptied with the old lists.
void ForeignBaseLayer::goHome() {
    returnActionManager();
    if (SceneManager::GetTutorialMode()) SceneManager::SetTutorialMode(false, "");
    cleanUp();
    SceneLoader::getInstance()->Switch(VillageScene::createScene());
}

// Empties lists only; `world` stays valid afterwards, until the destructor.
void ForeignBaseLayer::cleanUpLists() {
    BattleRandom::stop();
    emptySceneLists(world);
}

// ---- Keys and touches ----------------------------------------------------------------

void ForeignBaseLayer::onBackKeyClicked() {
    onKeyReleased(eng::KeyCode::Back);
}

// Confirming the box ends the whole app; it does not lead home.
void ForeignBaseLayer::onKeyReleased(eng::KeyCode key) {
    if (key != eng::KeyCode::Back || !world) return;
    ConfirmBox::create(
        world, Lang::getString("are_you_sure"), Lang::getString("are_you_sure_exit"),
        [] { eng::Director::instance().end(); }, false);
}

// Undoes the layer's position and scale, then turns the isometric point into grid coordinates. A
// scale of 0 counts as 1 to avoid dividing by zero. Flooring sends -0.5 to tile -1, where a plain
// cast would give 0 and make a touch just off the map hit its edge.
eng::Vec2 ForeignBaseLayer::screenToTile(eng::Vec2 screenPoint) const {
    const float layerScale = scale() != 0 ? scale() : 1.0f;
    const eng::Vec2 q((screenPoint.x - positionX()) / layerScale / SceneHelper::kTileEdge,
                      (screenPoint.y - positionY()) / layerScale / SceneHelper::kTileEdge);
    const eng::Vec2 grid = SceneHelper::isoToTwoD(q);
    return eng::Vec2(std::floor(grid.x), std::floor(grid.y));
}

void ForeignBaseLayer::onTouchesBegan(const std::vector<eng::Touch*>& touches) {
    touchMoved_ = false;
    PanZoomLayer::onTouchesBegan(touches);
}

void ForeignBaseLayer::onTouchesMoved(const std::vector<eng::Touch*>& touches) {
    // One finger pans, two pan and zoom, more are ignored; nothing on the
    // map is ever dragged here.
    if (touches.size() > 2) return;
    PanZoomLayer::onTouchesMoved(touches);
}

void ForeignBaseLayer::onTouchesEnded(const std::vector<eng::Touch*>& touches) {
    // The base class ends its pan or zoom first, whether or not this turns out to be a tap.
    PanZoomLayer::onTouchesEnded(touches);
    if (touches.size() != 1 || !world) return;
    const eng::Touch* touch = touches[0];
    const eng::Vec2 travel = touch->location() - touch->startLocation();
    // Each axis is checked alone, from first to last touch point: a travel of (9, 9) is still a
    // tap, (10, 0) is not.
    if (std::fabs(travel.x) >= kTapSlop || std::fabs(travel.y) >= kTapSlop) return;
    if (world->infoLayer && world->infoLayer->offerTap(touch->location())) return;
    onMapTap(screenToTile(touch->location()), touches);
}

// Ends the gesture as a lifted finger would, but never counts as a tap.
void ForeignBaseLayer::onTouchesCancelled(const std::vector<eng::Touch*>& touches) {
    PanZoomLayer::onTouchesEnded(touches);
}

void ForeignBaseLayer::onMapTap(eng::Vec2 tile, const std::vector<eng::Touch*>& touches) {
    // `onTouchesEnded` has already checked that there is a world; another caller must do the same.
    world->notifyTouchEnd(tile, touches, true);
}
