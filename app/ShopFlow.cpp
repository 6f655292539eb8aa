/*
 * Adds session steps that earn gems in three ways: a bought pack, a coupon and a claimed
 * achievement; a separate step raises the money total of the server's account. Each gem step has a
 * start function that resets the shared state, notes the gem count and taps a button of the home
 * to open a window. Its check function then moves through phases over repeated calls, with flags
 * in the state recording what is already done, and answers true once the game shows the result.
 * The steps share one ShopState, so they must run one after another.
 */
#include "app/ShopFlow.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/SessionWords.h"
#include "base/GemManager.h"
#include "competitive/AchievementManager.h"
#include "competitive/BuyGemManager.h"
#include "competitive/GemPurchase.h"
#include "competitive/GemRewards.h"
#include "core/Comm.h"
#include "core/ModalLayer.h"
#include "core/SceneManager.h"
#include "core/TabView.h"
#include "devserver/BaseRoutes.h"
#include "devserver/GemRoutes.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/UiInjection.h"
#include "host/DesktopHost.h"
#include "host/HostBridge.h"
#include "host/NativeCallbacks.h"
#include "village/VillageScene.h"

namespace app {
namespace {

constexpr const char* kCoupon = "WELCOME-GEMS";
constexpr const char* kGemShopButton = "button_gem.png";
constexpr int kEarnedMoney = 12000;
// Windows grow open before their buttons take touches.
constexpr double kWindowOpenSeconds = 2;

// Progress of the gem step now running. The window is held weakly, so one that is closed and freed
// meanwhile reads as null.
struct ShopState {
    // Time of the first windowReady call that found the window, not of the tap that opened it; -1
    // until then.
    double openedAt = -1;
    bool tapped = false;
    bool reported = false;
    int gemsBefore = 0;
    eng::WeakRef<ModalLayer> window;
};

SceneManager* homeWorld() {
    VillageScene* home = currentHome();
    return home ? home->sceneManager : nullptr;
}

// The HUD button showing that picture, searched below the node (the HUD
// layers sit beside the home's layer in its scene).
eng::ui::Button* hudButtonOf(eng::Node* node, const std::string& picture) {
    // Searches depth first and returns the first match in child order, the node itself included.
    if (!node) return nullptr;
    if (auto* button = dynamic_cast<eng::ui::Button*>(node); button && button->normalPictureName() == picture)
        return button;
    for (eng::Node* child : node->children())
        if (eng::ui::Button* found = hudButtonOf(child, picture)) return found;
    return nullptr;
}

// The window opened last in the home's popup layer.
ModalLayer* newestWindow() {
    const std::vector<ModalLayer*> windows = openWindows(currentHome());
    return windows.empty() ? nullptr : windows.back();
}

// True once the window has stood open long enough to take touches.
bool windowReady(Runner& r, ShopState& state) {
    // With no window, or one already gone, this stays false and the step does not get as far as
    // tapping. A window first seen at 30.0 is ready from 32.0 on.
    if (!state.window.get()) return false;
    if (state.openedAt < 0) state.openedAt = r.simulatedSeconds();
    return r.simulatedSeconds() - state.openedAt >= kWindowOpenSeconds;
}

// Under a bridge other than DesktopHost the count is 0, so the purchase step, which waits for
// counts of 1, cannot complete there.
std::size_t hostCalls(const char* method) {
    auto* desktop = dynamic_cast<host::DesktopHost*>(&host::activeBridge());
    return desktop ? desktop->countOf(method) : 0;
}

// The node is used without a null check; the purchase step calls this only after windowReady has
// confirmed the window.
TabView* tabsOf(eng::Node* node) {
    if (auto* tabs = dynamic_cast<TabView*>(node)) return tabs;
    for (eng::Node* child : node->children())
        if (TabView* tabs = tabsOf(child)) return tabs;
    return nullptr;
}

}  // namespace

SessionStep accountEarningsStep() {
    return {"the server settles money the account earned",
            [](Runner& r) {
                // The lock has to outlive the reference to the account, so it is held to the end
                // of the function.
                auto state = r.server().lockState();
                devserver::BaseAccount& account = state.get<devserver::BaseBook>().account(Comm::username);
                // Raises the running total and leaves the account's spendable money alone, so
                // baseDisagreement, which compares the latter, sees no change. Each run of the
                // step adds another 12000.
                account.totalMoney += kEarnedMoney;
                r.note("the account's money earned in total: " + std::to_string(account.totalMoney));
            },
            nullptr, 0};
}

void addShopFlow(std::vector<SessionStep>& steps) {
    // The lambdas capture this pointer by value, which keeps the state alive after the function
    // has returned.
    auto state = std::make_shared<ShopState>();

    steps.push_back(
        {"buy a gem pack in the gem shop",
         [state](Runner& r) {
             *state = ShopState();
             // Read before anything is tapped, so the later difference is the gain from this step
             // alone, provided nothing else changes the gems meanwhile.
             state->gemsBefore = GemManager::gems;
             // The search starts at the home's parent because the HUD is not below the home
             // itself.
             const bool tapped = eng::ui::tapWidget(
                 hudButtonOf(currentHome() ? currentHome()->parent() : nullptr, kGemShopButton));
             state->window = newestWindow();
             r.note(std::string("tapped the HUD's gem button: gem shop ") +
                    (tapped && state->window.get() ? "open" : "missing") + ", gems " +
                    std::to_string(state->gemsBefore));
         },
         [state](Runner& r) {
             ModalLayer* shop = state->window.get();
             // First phase: wait for the window, switch to the second tab, then tap the pack. A
             // false answer at any point leaves the flag unset, and the next call starts this
             // phase again.
             if (!state->tapped) {
                 if (!windowReady(r, *state)) return false;
                 TabView* tabs = tabsOf(shop);
                 // Index 1 is used on the next line, so a view with fewer than two tabs has to
                 // wait.
                 if (!tabs || tabs->GetTabItems().size() < 2) return false;
                 tabs->OnSelectByItem(tabs->GetTabItems()[1]);
                 auto* pack =
                     dynamic_cast<eng::ui::Widget*>(shop->findDescendant(BuyGemManager::packTileName(1)));
                 // The flag is set only if the tap went through and the host has counted exactly
                 // one buyGem call. Any such call counted before this step would keep it from
                 // passing.
                 if (!eng::ui::tapWidget(pack) || hostCalls("buyGem") != 1) return false;
                 state->tapped = true;
                 r.note("tapped the first pack; the store was asked for " +
                        std::string(BuyGemManager::kPacks[0].productId));
                 return false;
             }
             // Second phase, reached on a later call than the tap: stand in for the store's
             // answer, with a token that the server's own book has issued for the same product.
             if (!state->reported) {
                 // The store takes the payment and reports it on its own thread.
                 std::string token;
                 {
                     // The inner block releases the server's state before the store's thread
                     // starts, so nothing that thread does has to wait for this lock.
                     auto server = r.server().lockState();
                     token = server.get<devserver::GemBook>().issuePurchaseToken(
                         BuyGemManager::kPacks[0].productId);
                 }
                 // The thread has its own copy of the token, which keeps the text valid for the
                 // call. Joining at once means the callback has returned before the report is
                 // marked as made.
                 std::thread([token] {
                     host::onGemPurchaseSucceeded(BuyGemManager::kPacks[0].gems, token.c_str(),
                                                  "desktop-store");
                 }).join();
                 state->reported = true;
                 r.note("the store reported the purchase");
                 return false;
             }
             // Third phase: the purchase is over when the host has been asked once to consume it
             // and no purchase is left pending. Waiting for both keeps the gem count in the note
             // from being read too early.
             if (hostCalls("consumePurchase") != 1 || !GemPurchase::pending().empty()) return false;
             r.note("credited " + std::to_string(GemManager::gems - state->gemsBefore) +
                    " gems, then consumed the purchase; gems " + std::to_string(GemManager::gems));
             // The shop may have gone by itself while the purchase was settled, hence the check.
             if (shop) shop->close();
             return true;
         },
         15});

    steps.push_back({"redeem a coupon from the gem icon",
                     [state](Runner& r) {
                         *state = ShopState();
                         state->gemsBefore = GemManager::gems;
                         SceneManager* world = homeWorld();
                         const bool tapped = world && eng::ui::tapWidget(world->gemButton);
                         state->window = newestWindow();
                         r.note(std::string("tapped the gem icon: coupon window ") +
                                (tapped && state->window.get() ? "open" : "missing"));
                     },
                     [state](Runner& r) {
                         // Typing and pressing OK belong to one phase: if the OK tap fails, the
                         // next call types the coupon again before it retries.
                         if (!state->tapped) {
                             if (!windowReady(r, *state)) return false;
                             ModalLayer* window = state->window.get();
                             if (!eng::ui::typeIntoEditBox(GemRewards::couponBoxOf(window), kCoupon, false))
                                 return false;
                             if (!eng::ui::tapMenuItem(GemRewards::okButtonOf(window))) return false;
                             state->tapped = true;
                             r.note(std::string("typed the coupon \"") + kCoupon + "\" and pressed OK");
                             return false;
                         }
                         // Any change of the gem count ends the step. A coupon that brings nothing
                         // leaves the count equal, so the step does not pass; going from 500 to
                         // 550 is noted as 50 gems.
                         if (GemManager::gems == state->gemsBefore) return false;
                         r.note("the coupon gave " + std::to_string(GemManager::gems - state->gemsBefore) +
                                " gems; gems " + std::to_string(GemManager::gems));
                         return true;
                     },
                     15});

    steps.push_back({"claim an achievement",
                     [state](Runner& r) {
                         *state = ShopState();
                         state->gemsBefore = GemManager::gems;
                         VillageScene* home = currentHome();
                         const bool tapped = home && eng::ui::tapWidget(home->achievementButton);
                         state->window = newestWindow();
                         // Fetched after the tap and again at each check instead of being kept in
                         // the state. It may be null, so the note falls back to "none" and zeros.
                         TileItemAchievement* tile = AchievementManager::_item01;
                         r.note(std::string("tapped the HUD's achievements button: ") +
                                (tapped && state->window.get() ? "window open; " : "no window; ") +
                                (tile ? tile->GetBaseName() : std::string("none")) + " has " +
                                std::to_string(tile ? tile->GetGainedStar() : 0) + " star(s), " +
                                std::to_string(tile ? tile->GetUsedStar() : 0) + " claimed");
                     },
                     [state](Runner& r) {
                         TileItemAchievement* tile = AchievementManager::_item01;
                         if (!tile) return false;
                         if (!state->tapped) {
                             // The window must have settled before the tile's button is tapped; if
                             // either fails, the next call tries both again.
                             if (!windowReady(r, *state) || !eng::ui::tapWidget(tile->GetButton()))
                                 return false;
                             state->tapped = true;
                             r.note("tapped the claim button of " + tile->GetBaseName());
                             return false;
                         }
                         // Waits for exactly one claimed star, so the step counts on an
                         // achievement with none claimed before. From 0 the claim brings it to 1;
                         // starting at 1, a further claim would make 2 and the check would not
                         // pass.
                         if (tile->GetUsedStar() != 1) return false;
                         r.note("the claim paid " + std::to_string(GemManager::gems - state->gemsBefore) +
                                " gems; gems " + std::to_string(GemManager::gems));
                         if (ModalLayer* window = state->window.get()) window->close();
                         return true;
                     },
                     15});
}

}  // namespace app
