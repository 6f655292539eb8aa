/*
 * Fills function slots that other parts of the game declare, so the home scene, the world and the
 * native host reach these managers without including them. Each slot receives a plain function
 * address or a lambda that captures nothing, so nothing here can dangle. The duel window joins
 * through its own install call, which fills further slots.
 */
#include "competitive/CompetitivePages.h"

#include "competitive/AchievementManager.h"
#include "competitive/BuyGemManager.h"
#include "competitive/ChallengeManager.h"
#include "competitive/DuelManager.h"
#include "competitive/GemPurchase.h"
#include "competitive/GemRewards.h"
#include "competitive/WarLogs.h"
#include "competitive/WarManager.h"
#include "core/SceneManager.h"
#include "host/NativeCallbacks.h"
#include "social/ProfileManager.h"
#include "village/PageServices.h"

void CompetitivePages::registerAll() {
    PageServices::AchievementSetUp = &AchievementManager::SetUp;
    PageServices::AchievementSetTotalWinCount = &AchievementManager::SetTotalWinCount;
    PageServices::AchievementDisplay = [](eng::Size size, int columns, float unused,
                                          float distance) -> eng::Node* {
        return AchievementManager::Display(size, columns, unused, distance);
    };
    // Runs when a home goes and on a restart: the duel window's statics go too.
    PageServices::AchievementCleanUp = [] {
        AchievementManager::cleanUp();
        DuelManager::reset();
    };
    PageServices::BuyGemShowView = [](SceneManager* world, eng::Size size) {
        BuyGemManager::ShowView(world, size);
    };
    PageServices::ChallengeGetView = [](SceneManager* world, eng::Size size) {
        ChallengeManager::GetView(world, size);
    };
    PageServices::WarGetView = [](SceneManager* world) { WarManager::GetView(world); };
    WarManager::readyGangsStep = &WarLogs::readyGangsStep;
    // Covers only the war and challenge state; the achievement and duel state is cleared by
    // AchievementCleanUp above, so both slots must run for a full reset.
    PageServices::CompetitiveReset = [] {
        WarManager::reset();
        ChallengeManager::reset();
    };
    PageServices::HomeSetUpComplete = [](SceneManager*) { GemPurchase::resendPending(); };
    // Fills the slots through which a player's profile starts an invitation and the logs page
    // opens a duel.
    DuelManager::install();
    ProfileManager::AchievementInfo = [](const std::string& key) {
        return AchievementManager::getAchievementInfo(key);
    };
    SceneManager::onGemTapped = [](SceneManager* world) { GemRewards::EnterCoupon(world); };

    // Gem, money and oil rewards each have their own success handler, while the failure handler is
    // set for gem rewards alone.
    host::NativeCallbacks::setGemRewardGranted(&GemRewards::successGemReward);
    host::NativeCallbacks::setGemRewardFailed(&GemRewards::errorGemReward);
    host::NativeCallbacks::setGemPurchaseSucceeded(&GemPurchase::buyGemSuccess);
    host::NativeCallbacks::setMoneyAdRewardGranted(&GemRewards::successAdRewardMoney);
    host::NativeCallbacks::setOilAdRewardGranted(&GemRewards::successAdRewardOil);
}
