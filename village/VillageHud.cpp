// The home's HUD and its wiring (initHome): the layers above the map, the
// music, the map's limits and background, the HUD buttons with their "new"
// badges, the counters' listeners and the switches to the battle and visit
// scenes. The home record fills the world afterwards (VillageHome.cpp).
//
// Pages that later parts build are reached through PageServices' slots
// (village/PageServices.h) and the scene registry (core/SceneRegistry.h); an
// empty slot is a page that is not there: the button does nothing but log.

#include <climits>
#include <cmath>
#include <string>

#include "base/BuildingLinks.h"
#include "base/FundManager.h"
#include "base/HudHooks.h"
#include "base/Job.h"
#include "base/StructureManager.h"
#include "base/Unit.h"
#include "base/UnitManager.h"
#include "base/UserManager.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/IArg.h"
#include "core/ImplicitError.h"
#include "core/InfoLayer.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/MusicManager.h"
#include "core/MyDebugger.h"
#include "core/SceneHelper.h"
#include "core/SceneLoader.h"
#include "core/SceneManager.h"
#include "core/SceneRegistry.h"
#include "engine/Clock.h"
#include "engine/InputDispatcher.h"
#include "engine/InputListener.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "village/FeedbackPages.h"
#include "village/PageServices.h"
#include "village/VillageScene.h"

namespace {

constexpr const char* kTag = "home";

// Local z-orders of the home's layers in its engine scene: the map at 0, the
// menu of the selected object, the HUD, windows, the loading screen, and the
// toasts above everything.
constexpr int kMenuLayerZ = 3000;
constexpr int kHudLayerZ = 4000;
constexpr int kPopupLayerZ = 99999;
constexpr int kToastLayerZ = INT_MAX;

// The map: its pannable area, zoom limits and first view.
constexpr eng::Rect kPanBounds{-1750, -430, 3500, 2771};
// The first scale of 0.6 lies between these limits; keep it there when changing them.
constexpr float kMinScale = 0.3f;
constexpr float kMaxScale = 1.3f;
constexpr eng::Vec2 kFirstPosition{470, -500};
constexpr float kFirstScale = 0.6f;

constexpr const char* kBackgroundFrame = "bg7.jpg";
// A z-order below zero, to keep the picture behind what the scene draws on the map.
constexpr int kBackgroundZ = -1001;
// Matches kPanBounds: the sprite is anchored at the middle of its lower edge, so y -430 is the
// bottom of the pannable area and a width of 3500 reaches from x -1750 to 1750. Change these
// values together with the bounds.
constexpr eng::Vec2 kBackgroundPosition{0, -430};
constexpr float kBackgroundWidth = 3500;

constexpr const char* kBadgeFrame = "newItem.png";
// The chat badge is brought to this width; the other badges keep the size of their frame.
constexpr float kChatBadgeWidth = 40;

// The home's playlist; some tracks come round twice on purpose.
const char* const kHomeTracks[] = {
    "sounds/bg_music.mp3", "sounds/bg4.mp3", "sounds/bg1.mp3", "sounds/bg4.mp3",
    "sounds/bg_music.mp3", "sounds/bg2.mp3", "sounds/bg4.mp3",
};

// A HUD button: the same frame in all three states, scaled to the width,
// acting when a touch on it ends.
eng::ui::Button* hudButton(eng::Layer* hud, const char* frame, eng::Vec2 anchor, eng::Vec2 position,
                           float width, std::function<void()> action) {
    // Returns null when the button cannot be made, so whoever keeps the pointer must test it
    // before use.
    eng::ui::Button* button = eng::ui::Button::create(frame, frame, frame, eng::ui::PictureSource::Frame);
    if (!button) {
        eng::Log::warn(kTag, std::string("HUD button \"") + frame + "\" could not be made");
        return nullptr;
    }
    // The scale is the wanted width over the frame's own, for both axes: a frame 200 wide with a
    // width of 100 gets 0.5. A frame without width keeps its scale, which avoids a division by
    // zero.
    const float natural = button->contentSize().width;
    if (natural > 0) button->setScale(width / natural);
    button->setAnchor(anchor);
    button->setPosition(position);
    // The action may be empty, as it is for the chat button. The test is needed because calling an
    // empty std::function throws.
    button->setTouchCallback([action](eng::ui::Widget*, eng::ui::TouchEventType type) {
        if (type == eng::ui::TouchEventType::Ended && action) action();
    });
    hud->addChild(button);
    return button;
}

}  // namespace

// ---- initHome -----------------------------------------------------------------

void VillageScene::initHome() {
    // Builds the world once: sceneManager doubles as the mark that this has happened, so a second
    // call logs and leaves. The order matters: layers first, then the manager that receives them,
    // then the listeners and buttons that reach the world through it.
    eng::Scene* engineScene = scene.get();
    if (sceneManager || !engineScene) {
        eng::Log::warn(kTag,
                       sceneManager ? "the home is built already" : "no home scene to build the home in");
        return;
    }

    // The stacking comes from the z-orders and not from the order of adding, so the HUD and popup
    // layers can join the engine scene later, after the background.
    eng::Layer* menuLayer = eng::Layer::create();
    engineScene->addChild(menuLayer, kMenuLayerZ);
    ImplicitError* toastLayer = ImplicitError::create();
    engineScene->addChild(toastLayer, kToastLayerZ);
    InfoLayer* hudLayer = InfoLayer::create();
    hudLayer->setTouchEnabled(true);
    eng::Layer* popupLayer = eng::Layer::create();

    // Every touch counts as activity, wherever it lands; the listener claims
    // the touch only to hear it and lets it through to the HUD and the map.
    eng::WeakRef<VillageScene> self(this);
    activityListener_ = eng::SingleTouchListener::create();
    activityListener_->setSwallowsTouches(false);
    // The time comes from a monotonic clock, so a change of the device's date or time does not
    // shift it.
    activityListener_->onTouchBegan = [self](eng::Touch*) {
        if (VillageScene* home = self.get()) home->lastActivityTime = eng::Clock::monotonicSeconds();
        return true;
    };
    // Tied to the toast layer because that layer has the highest z-order in the scene, above the
    // HUD and the windows.
    eng::InputDispatcher::instance().addSceneGraphListener(activityListener_.get(), toastLayer);

    // From here on the guard at the top stops a second build. The listeners and buttons below need
    // this object: buildHudButtons takes the HUD layer from it and makes nothing without it.
    sceneManager = new SceneManager(loadingLayer.get(), this, hudLayer, menuLayer, popupLayer, toastLayer);
    // The counters' level and respect are the player's, which the building
    // rules test; the icons tell the managers' storage totals.
    HudHooks::install();

    setMusicManager();
    // Registered before the home record fills the world, because the SetupHomeComplete handler
    // sets the shop's first new-item flags.
    listenToHudEvents();

    keyListener_ = eng::KeyListener::create();
    keyListener_->onKeyReleased = [self](eng::KeyCode key) {
        if (VillageScene* home = self.get()) home->onKeyReleased(key);
    };
    eng::InputDispatcher::instance().addFixedListener(keyListener_.get(), kKeyboardPriority, this);

    bgSprite = eng::Sprite::createWithFrameName(kBackgroundFrame);
    // A missing frame costs the picture only; the rest of the home is built without it.
    if (bgSprite) {
        bgSprite->setName("bgSprite");
        bgSprite->setAnchor(eng::Vec2(0.5f, 0));
        addChild(bgSprite, kBackgroundZ);
        bgSprite->setPosition(kBackgroundPosition);
        // Scaled to the map's width whatever the picture's size: one 1750 wide gets a scale of 2.
        const float width = bgSprite->contentSize().width;
        if (width > 0) bgSprite->setScale(kBackgroundWidth / width);
    }
    touchMoving = false;

    engineScene->addChild(hudLayer, kHudLayerZ);
    engineScene->addChild(popupLayer, kPopupLayerZ);

    setAnchor(eng::Vec2(0, 0));
    SetPanBoundsRect(kPanBounds);
    SetMinScale(kMinScale);
    SetMaxScale(kMaxScale);
    setPosition(kFirstPosition);
    setScale(kFirstScale);

    listenToCounters();
    // Comes after the manager exists, since the buttons are added to its infoLayer.
    buildHudButtons();

    // The on-screen log window of a development build; no build sets the
    // switch, so in play it is never made.
    if (SceneHelper::DEBUGMODE) {
        // An instance from an earlier home is dropped first, so that the new one is given this
        // home's world.
        MyDebugger::DeleteInstance();
        MyDebugger::getInstance();
        MyDebugger::SetDebugMode(SceneHelper::DEBUGMODE, sceneManager);
    }
}

// The manager is a single shared instance, so tracks queued by another scene must be stopped and
// cleared, or the home's would be added behind them. The stored sound settings are applied last,
// once the list is filled.
void VillageScene::setMusicManager() {
    musicManager = MusicManager::GetSingleInstance();
    musicManager->StopPlaying();
    musicManager->ClearAllMusics();
    for (const char* track : kHomeTracks) musicManager->PushNewMusic(track);
    musicManager->ApplyStoredSettings(eng::Settings::shared());
}

// The bus outlives the scene until a clean-up empties it, so every handler
// holds the scene weakly.
void VillageScene::listenToHudEvents() {
    eng::WeakRef<VillageScene> self(this);
    using Operation = void (VillageScene::*)(IArg*);
    // Pairs each event with the method that answers it. The badge methods take a payload they do
    // not use because they have to share this one signature.
    const std::pair<const std::string*, Operation> badges[] = {
        {&EventManager::AddNewAchievement, &VillageScene::NewAchievementAdded},
        {&EventManager::RemoveNewAchievementSign, &VillageScene::HideAchievementNewSign},
        {&EventManager::AddNewMessage, &VillageScene::NewMessageAdded},
        {&EventManager::AddNewItemInShop, &VillageScene::NewItemInShop},
        {&EventManager::RemoveNewShopSign, &VillageScene::HideShopNewSign},
        {&EventManager::NewChatNotificationReceived, &VillageScene::NewClanChatMessageAdded},
        {&EventManager::AddNewItemInWar, &VillageScene::NewWarItemAdded},
        {&EventManager::RemoveNewItemInWar, &VillageScene::HideWarItem},
        {&EventManager::RemoveNewChatSign, &VillageScene::HideChatSign},
    };
    for (const auto& [event, operation] : badges) {
        // A plain copy, because a structured binding such as operation cannot be captured by a
        // lambda in C++17.
        const Operation op = operation;
        EventManager::Listen(*event, [self, op](IArg* payload) {
            if (VillageScene* home = self.get()) (home->*op)(payload);
        });
    }
    // The cast gives null for a payload of another type as well as for none, and such an event is
    // ignored. The other handlers with payloads below follow the same pattern.
    EventManager::Listen(EventManager::MsgReceived, [self](IArg* payload) {
        VillageScene* home = self.get();
        const auto* texts = dynamic_cast<String2Arg*>(payload);
        if (home && texts) home->showMessageWindow(texts->first, texts->second);
    });
    // The first value is the challenge's id and the second its cost. startChallenge raises this
    // event again itself, as the retry after the missing money has been bought.
    EventManager::Listen(EventManager::StartChallenge, [self](IArg* payload) {
        VillageScene* home = self.get();
        const auto* values = dynamic_cast<Int2Arg*>(payload);
        if (home && values) home->startChallenge(values->value1, values->value2);
    });
    EventManager::Listen(EventManager::UserKickedFromClan, [self](IArg*) {
        if (VillageScene* home = self.get()) home->showKickedWindow();
    });
    // The shop's new-item flags follow the buildings and the office level.
    EventManager::Listen(EventManager::SetupHomeComplete, [self](IArg*) {
        VillageScene* home = self.get();
        if (!home) return;
        home->checkNewShopItems();
        RatePrompt::offerAfterLoad(home);
    });
    // A finished building changes the built counts, so a type may have reached its limit and the
    // badge may have to go.
    EventManager::Listen(EventManager::BuildingCreationComplete, [self](IArg*) {
        if (VillageScene* home = self.get()) home->checkNewShopItems();
    });
    // An office upgrade refreshes the badges and may offer the rate prompt.
    EventManager::Listen(EventManager::BuildingUpgradeComplete, [self](IArg* payload) {
        if (VillageScene* home = self.get()) RatePrompt::onBuildingUpgraded(home, payload);
    });
}

void VillageScene::listenToCounters() {
    eng::WeakRef<VillageScene> self(this);
    // Looks the world up at each call instead of storing the pointer; the answer is null once the
    // scene is gone.
    auto world = [self]() -> SceneManager* {
        VillageScene* home = self.get();
        return home ? home->sceneManager : nullptr;
    };
    HudHooks::listenToCounters(world);
    // The receiving end of a payment that falls short, such as the one in startChallenge: the
    // missing amount and the retry go on to the offer to pay with gems.
    EventManager::onBuyMissingMoneyListeners.push_back(
        [self](int missing, EventManager::RetryCallback retry) {
            if (VillageScene* home = self.get()) home->buyMissingMoney(missing, std::move(retry));
        });
    EventManager::onBuyMissingOilListeners.push_back([self](int missing, EventManager::RetryCallback retry) {
        if (VillageScene* home = self.get()) home->buyMissingOil(missing, std::move(retry));
    });
}

void VillageScene::buildHudButtons() {
    // Without a world there is no layer to hold the buttons, and neither buttons nor the listeners
    // below are made.
    eng::Layer* hud = sceneManager ? sceneManager->infoLayer : nullptr;
    if (!hud) return;
    eng::WeakRef<VillageScene> self(this);
    // Each action finds the scene again: the button may outlive it by a frame.
    auto onHome = [self](void (*action)(VillageScene*)) {
        return [self, action] {
            if (VillageScene* home = self.get()) action(home);
        };
    };

    unitsButton = hudButton(hud, "manage_units.png", eng::Vec2(0, 0), eng::Vec2(905, 120), 100,
                            onHome([](VillageScene* home) { home->openUnitManager(); }));
    // The unit manager can also be opened by event, through the same method as the button.
    EventManager::Listen(EventManager::OpenUnitManager, [self](IArg*) {
        if (VillageScene* home = self.get()) home->openUnitManager();
    });
    gunsButton =
        hudButton(hud, "manage_guns.png", eng::Vec2(0, 0), eng::Vec2(790, 10), 100, onHome([](VillageScene*) {
                      // Looked up at the tap, so a weaponry built after the HUD is found; without
                      // one the player is asked to buy it.
                      Building* weaponry = StructureManager::getWeaponry();
                      if (!weaponry) {
                          EventManager::showError(Lang::getString("buy_weaponry_please"));
                          return;
                      }
                      BuildingLinks::open(BuildingLinks::buildWeapon, "weapon page", weaponry);
                  }));
    // Made and wired, but hidden from the start.
    if (gunsButton) gunsButton->setVisible(false);
    // attack() clears this at the first accepted tap, so a freshly built HUD has to set it again.
    attackEnabled = true;
    attackButton = hudButton(hud, "attack.png", eng::Vec2(0, 0), eng::Vec2(10, 10), 110,
                             onHome([](VillageScene* home) { home->attack(); }));
    challengeButton = hudButton(hud, "challenge.png", eng::Vec2(0, 0), eng::Vec2(130, 10), 110,
                                onHome([](VillageScene* home) {
                                    PageServices::challengeGetView(home->sceneManager, eng::Size(600, 450));
                                }));
    settingsButton =
        hudButton(hud, "settings.png", eng::Vec2(0.5f, 0.5f), eng::Vec2(45, 480), 70,
                  onHome([](VillageScene* home) { PageServices::settingsShow(home->sceneManager); }));
    achievementButton = hudButton(hud, "achievement.png", eng::Vec2(0.5f, 0.5f), eng::Vec2(45, 400), 70,
                                  onHome([](VillageScene* home) { home->showAchievements(); }));
    // The home record gives the chat button its action.
    chatButton = hudButton(hud, "chat.png", eng::Vec2(0, 0), eng::Vec2(964, 250), 60, nullptr);
    // Made visible and enabled although its action is still empty; until one is set, a tap does
    // nothing.
    if (chatButton) {
        chatButton->setOpacity(255);
        chatButton->setEnabled(true);
        chatButton->setVisible(true);
    }
    messagesButton = hudButton(hud, "messages.png", eng::Vec2(0.5f, 0.5f), eng::Vec2(45, 320), 70,
                               onHome([](VillageScene* home) { home->showLogsPage(0); }));
    warButton =
        hudButton(hud, "war.png", eng::Vec2(0, 0), eng::Vec2(785, 5), 110, onHome([](VillageScene* home) {
                      // A clan id of 0 means the player is in no clan, and an error takes the
                      // place of the war page. NewClanChatMessageAdded reads the id the same way.
                      if (UserManager::_clanId == 0) {
                          EventManager::showError(Lang::getString("not_member_clan_message"));
                          return;
                      }
                      PageServices::warGetView(home->sceneManager);
                  }));
    EventManager::Listen(EventManager::WarAttackStart, [self](IArg* payload) {
        VillageScene* home = self.get();
        const auto* user = dynamic_cast<Int1Arg*>(payload);
        if (home && user) home->startWar(user->value);
    });
    EventManager::Listen(EventManager::DuelAttackStart, [self](IArg* payload) {
        VillageScene* home = self.get();
        const auto* duel = dynamic_cast<Int1Arg*>(payload);
        if (home && duel) home->startDuel(duel->value);
    });
    // Accepts tabs 0 to 2 and ignores other values, so showLogsPage gets a valid tab from here;
    // the messages button passes 0.
    EventManager::Listen(EventManager::ShowDefendLogPage, [self](IArg* payload) {
        VillageScene* home = self.get();
        const auto* tab = dynamic_cast<Int1Arg*>(payload);
        if (home && tab && tab->value >= 0 && tab->value <= 2) home->showLogsPage(tab->value);
    });
    // Kept as a callable member, so the shop button goes through whatever is stored here, and not
    // at all when it is empty.
    showBuildShop = [self] {
        if (VillageScene* home = self.get()) home->openBuildShop();
    };
    shopButton =
        hudButton(hud, "shop.png", eng::Vec2(0, 0), eng::Vec2(905, 10), 100, onHome([](VillageScene* home) {
                      // While a placement is pending the shop stays shut, since placedBuilding has
                      // room for a single building.
                      if (home->sceneManager->pendingPlacement || !home->showBuildShop) return;
                      home->showBuildShop();
                  }));
    if (hasGift) PageServices::freeGemGiftShow(this);
    // The pointers of this button and the ranking button are not kept, as no badge or later change
    // in the HUD needs them.
    hudButton(hud, "button_gem.png", eng::Vec2(0.5f, 0.5f), eng::Vec2(45, 240), 70,
              onHome([](VillageScene* home) {
                  PageServices::buyGemShowView(home->sceneManager, eng::Size(kGemShopWidth, kGemShopHeight));
              }));
    hudButton(hud, "ranking.png", eng::Vec2(0.5f, 0.5f), eng::Vec2(45, 160), 70,
              onHome([](VillageScene* home) {
                  PageServices::rankingGetView(home->sceneManager, eng::Size(650, 500));
              }));
    EventManager::Listen(EventManager::StartVisitScene, [self](IArg* payload) {
        VillageScene* home = self.get();
        const auto* user = dynamic_cast<Int1Arg*>(payload);
        if (home && user) home->startVisit(user->value);
    });
    EventManager::Listen(EventManager::ShowProfileEvent, [self](IArg* payload) {
        VillageScene* home = self.get();
        const auto* user = dynamic_cast<Int1Arg*>(payload);
        if (home && user) PageServices::profileGetView(home->sceneManager, user->value);
    });
}

// ---- Badges ---------------------------------------------------------------------

namespace {

// A badge sprite on the button at a position of its box; none when the frame
// is missing (logged).
eng::Sprite* addBadge(eng::ui::Button* button, float xFactor, float yFactor, bool ownBox) {
    // The caller stores the result. A null leaves its badge pointer empty, so the next event tries
    // again.
    eng::Sprite* badge = eng::Sprite::createWithFrameName(kBadgeFrame);
    if (!badge) {
        eng::Log::warn(kTag, "the badge frame is missing");
        return nullptr;
    }
    badge->setAnchor(eng::Vec2(0.5f, 0.5f));
    // The factors multiply the button's box, or the badge's own when ownBox is set. For a button
    // box of 70 by 70, the factors 2.5 and 0.5 give the position (175, 35).
    const eng::Size box = ownBox ? badge->boundingBox().size : button->boundingBox().size;
    badge->setPosition(xFactor * box.width, yFactor * box.height);
    button->addChild(badge);
    return badge;
}

// The badge pointer is taken by reference and cleared, because the methods that add a badge read a
// null as "none shown". Without the reset a removed badge could not come back.
void removeBadge(eng::ui::Button* button, eng::Sprite*& badge) {
    if (!button || !badge) return;
    badge->removeFromParent(true);
    badge = nullptr;
}

}  // namespace

// The test for an existing badge makes repeated events harmless: ten messages still show one
// badge. The achievement, shop and war methods work the same way.
void VillageScene::NewMessageAdded(IArg*) {
    if (messagesButton && !messagesBadge) messagesBadge = addBadge(messagesButton, 2.5f, 0.5f, false);
}

void VillageScene::NewAchievementAdded(IArg*) {
    if (achievementButton && !achievementBadge)
        achievementBadge = addBadge(achievementButton, 2.5f, 0.5f, false);
}

void VillageScene::NewItemInShop(IArg*) {
    if (shopButton && !shopBadge) shopBadge = addBadge(shopButton, 2.0f, 0.5f, false);
}

// Measured by the badge's own box and not the button's, unlike the others.
void VillageScene::NewWarItemAdded(IArg*) {
    if (warButton && !warBadge) warBadge = addBadge(warButton, 2.0f, 0.5f, true);
}

void VillageScene::NewClanChatMessageAdded(IArg*) {
    // A message raises no badge when one is there already, when the player has no clan, or while
    // the chat page is open and shows the message anyway.
    if (!chatButton || chatBadge || UserManager::_clanId == 0 || PageServices::clanChatIsPageShown()) return;
    // The zero factors are placeholders; the fixed position below replaces what they give.
    chatBadge = addBadge(chatButton, 0, 0, false);
    if (!chatBadge) return;
    chatBadge->setPosition(8, 56);
    // A frame 80 wide gets a scale of 0.5 to reach the width of 40.
    const float width = chatBadge->contentSize().width;
    if (width > 0) chatBadge->setScale(kChatBadgeWidth / width);
}

void VillageScene::HideAchievementNewSign(IArg*) {
    removeBadge(achievementButton, achievementBadge);
}

// Reached through RemoveNewShopSign, which checkNewShopItems raises when no category has anything
// left to build.
void VillageScene::HideShopNewSign(IArg*) {
    removeBadge(shopButton, shopBadge);
}

void VillageScene::HideWarItem(IArg*) {
    removeBadge(warButton, warBadge);
}

void VillageScene::HideChatSign(IArg*) {
    removeBadge(chatButton, chatBadge);
}

// ---- Pages the HUD opens -----------------------------------------------------------

void VillageScene::openUnitManager() {
    PageServices::unitManagerShow(sceneManager);
}

void VillageScene::showLogsPage(int tab) {
    // Opening the logs counts as having seen the messages, whichever tab is asked for.
    removeBadge(messagesButton, messagesBadge);
    PageServices::logsPageShow(this, tab);
}

// Puts the text into a scrolling view, so a message longer than the window can still be read. The
// view's first inner size is provisional and is replaced once the label has been measured.
void VillageScene::showMessageWindow(const std::string& title, const std::string& text) {
    ModalLayer* window = sceneManager ? sceneManager->createModalLayer(false) : nullptr;
    if (!window) return;
    window->setTitle(title);
    window->setSize(700, 500);
    eng::ui::ScrollView* view = eng::ui::ScrollView::create();
    view->setContentSize(eng::Size(680, 380));
    view->setInnerContainerSize(eng::Size(680, 380));
    view->setBounceEnabled(true);
    view->setClippingEnabled(true);
    view->setDirection(eng::ui::ScrollDirection::Vertical);
    view->setAnchor(eng::Vec2(0, 0));
    view->setPosition(10, 10);
    window->addChild(view);
    // The width is fixed and the height is 0, so the label takes the height its wrapped lines
    // need; that height then sizes the scrolling area.
    eng::Label* label = eng::Label::createWithSystemFont(
        text, Lang::TEXT_FONT, 20, eng::Size(670, 0),
        Lang::IsLangRTL() ? eng::TextHAlign::Right : eng::TextHAlign::Left, eng::TextVAlign::Center);
    // The anchor is the upper left corner, so the y set below is where the first line starts: a
    // text 900 high starts at 900, and one 100 high in a view of 380 starts at 380.
    label->setAnchor(eng::Vec2(0, 1));
    label->setTextColor(eng::Color4B(0, 0, 0, 255));
    const eng::Size size = label->contentSize();
    view->setInnerContainerSize(size);
    // A short text starts at the top edge of the view.
    label->setPosition(0, std::max(size.height, view->viewSize().height));
    view->addChild(label);
    // Comes after the label and the inner size are in place, so that the window opens on the first
    // line.
    view->jumpToTop();
}

void VillageScene::showKickedWindow() {
    ModalLayer* window = sceneManager ? sceneManager->createModalLayer(false) : nullptr;
    if (!window) return;
    window->setSize(800, 200);
    window->setTitle(Lang::getString("kick"));
    eng::Label* label = eng::Label::createWithSystemFont(
        Lang::getString("you_kicked"), Lang::TEXT_FONT, 30, eng::Size(500, 250),
        Lang::IsLangRTL() ? eng::TextHAlign::Right : eng::TextHAlign::Left, eng::TextVAlign::Top);
    label->setAnchor(eng::Vec2(0.5f, 0.5f));
    label->setTextColor(eng::Color4B(0, 0, 0, 255));
    label->setPosition(515, 30);
    window->addChild(label);
}

void VillageScene::showAchievements() {
    HHelper::ClearAll();
    ModalLayer* window = sceneManager ? sceneManager->createModalLayer(false) : nullptr;
    if (!window) return;
    window->setTitle(Lang::getString("achievement"));
    window->setSize(850, 500);
    // When the service returns no list, the window stays open with its title alone.
    if (eng::Node* list = PageServices::achievementDisplay(eng::Size(830, 380), 2, 5.0f, 8.0f)) {
        list->setAnchor(eng::Vec2(0, 0));
        list->setPosition(10, 10);
        window->addItem(list);
    }
}

// ---- Leaving for a battle or a visit ---------------------------------------------

bool VillageScene::hasUsableSoldier() {
    // One unit is enough, and the search stops at the first. A soldier at level 0 or without
    // health does not count. Attack, war, duel and revenge ask this before leaving; visits and
    // challenges do not.
    for (Unit* unit : UnitManager::units)
        if (unit->isSoldier() && unit->level > 0 && unit->GetCurrentHealth() > 0) return true;
    return false;
}

void VillageScene::leaveFor(const std::function<eng::Scene*()>& create, const char* what) {
    // Tested before the clean-up, while the home is still whole and can simply stay on screen.
    if (!create) {
        eng::Log::warn(kTag, std::string("no ") + what + " to switch to; the home stays");
        return;
    }
    // The clean-up empties the request queue, so the next scene is made only
    // after it: its set-up request must survive.
    cleanUp();
    eng::Scene* next = create();
    // After the clean-up this home cannot be returned to, so a failed scene is replaced by a newly
    // created home.
    if (!next) {
        eng::Log::warn(kTag, std::string("the ") + what + " could not be made; back to a new home");
        next = createScene();
    }
    SceneLoader::getInstance()->Switch(next);
}

void VillageScene::attack() {
    // The flag stops a second tap during the switch from cleaning up and switching again. It is
    // cleared only after the soldier test, so a refused attack can be tried again.
    if (!attackEnabled) return;
    if (!hasUsableSoldier()) {
        EventManager::showError(Lang::getString("no_units_available"));
        return;
    }
    attackEnabled = false;
    // The same order as in leaveFor: the attack scene is created in the next statement, after the
    // request queue has been emptied.
    cleanUp();
    SceneLoader::getInstance()->Switch(SceneRegistry::createAttackScene(SceneManager::GetTutorialMode()));
}

void VillageScene::startWar(int userId) {
    if (!hasUsableSoldier()) {
        EventManager::showError(Lang::getString("no_units_available"));
        return;
    }
    // An empty slot is passed on as an empty function. A lambda around it would not be empty,
    // would pass the test in leaveFor and would fail only after the clean-up. The duel, visit and
    // revenge switches rely on the same form.
    leaveFor(PageServices::WarSceneCreate ? [userId] { return PageServices::WarSceneCreate(userId); }
                                          : std::function<eng::Scene*()>(),
             "war scene");
}

void VillageScene::startDuel(int duelId) {
    if (!hasUsableSoldier()) {
        EventManager::showError(Lang::getString("no_units_available"));
        return;
    }
    leaveFor(PageServices::DuelSceneCreate ? [duelId] { return PageServices::DuelSceneCreate(duelId); }
                                           : std::function<eng::Scene*()>(),
             "duel scene");
}

// No soldier is needed, since a visit is not a battle.
void VillageScene::startVisit(int userId) {
    leaveFor(PageServices::VisitSceneCreate ? [userId] { return PageServices::VisitSceneCreate(userId); }
                                            : std::function<eng::Scene*()>(),
             "visit scene");
}

// The cost is taken before the switch, so what could stop the challenge is tested first. The
// lambda given to leaveFor can call the slot directly because it was found filled here.
void VillageScene::startChallenge(int challengeId, int cost) {
    if (!PageServices::ChallengeSceneCreate) {
        // Nothing is charged for a challenge that cannot start.
        eng::Log::warn(kTag, "no challenge scene to switch to; the home stays");
        return;
    }
    if (!FundManager::deductMoney(cost)) {
        // The shortfall is what the gem offer has to cover: a cost of 500 with funds of 320 asks
        // for 180.
        int funds = 0;
        {
            // The lock covers the copy only and is released at the end of the block, so it is not
            // held while the listeners run.
            std::lock_guard<std::recursive_mutex> lock(FundManager::fundsMutex);
            funds = FundManager::funds;
        }
        // The retry raises the event again instead of calling this method, so it goes through the
        // weakly held handler and does nothing if the scene has gone. The cost is then deducted
        // from the start, with the bought money included.
        EventManager::onBuyMissingMoney(cost - funds, [challengeId, cost] {
            EventManager::Raise(EventManager::StartChallenge, new Int2Arg(challengeId, cost));
        });
        return;
    }
    leaveFor([challengeId, cost] { return PageServices::ChallengeSceneCreate(challengeId, cost); },
             "challenge scene");
}

// The opponent is not named directly: the log entry's id is what the revenge scene is created
// from.
void VillageScene::startRevenge(int logId) {
    if (!hasUsableSoldier()) {
        EventManager::showError(Lang::getString("no_units_available"));
        return;
    }
    leaveFor(PageServices::RevengeSceneCreate ? [logId] { return PageServices::RevengeSceneCreate(logId); }
                                              : std::function<eng::Scene*()>(),
             "revenge scene");
}
