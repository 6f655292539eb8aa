// Buying the money or oil a payment lacks with gems: the home's listeners of
// the two buy-missing lists. The paying code hands the missing amount and a
// retry; accepting pays the gems, credits the resource at once, tells the
// server, and runs the retry so that the action that fell short goes through.

#include <rapidjson/document.h>

#include <string>
#include <utility>

#include "base/FundManager.h"
#include "base/GemManager.h"
#include "base/OilManager.h"
#include "core/Comm.h"
#include "core/ConfirmBox.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/Lang.h"
#include "core/SceneManager.h"
#include "village/VillageScene.h"

namespace {

void checkPurchaseReply(rapidjson::Document* reply) {
    const bool ok = reply && reply->IsObject() && reply->HasMember("success") && (*reply)["success"].IsTrue();
    // The credit is not taken back: the reload after the failure shows the
    // server's count.
    if (!ok) EventManager::onConsistencyFailed();
}

}  // namespace

int VillageScene::gemsForMissingAmount(int missing) {
    return GemManager::calculateGemRequiredForMoney(missing);
}

void VillageScene::offerMissing(int missing, EventManager::RetryCallback retry, bool oil) {
    if (!sceneManager || missing <= 0) return;
    const int gems = gemsForMissingAmount(missing);
    std::string text = Lang::getString(oil ? "buy_missing_oil" : "buy_missing_money");
    text = HHelper::ReplaceStringPieceBy(text, "%XXX%", HHelper::toString(gems));
    text = HHelper::ReplaceStringPieceBy(text, "%YYY%", HHelper::toString(missing));
    eng::WeakRef<VillageScene> self(this);
    ConfirmBox::create(
        sceneManager, Lang::getString("are_you_sure"), text,
        [self, missing, gems, oil, retry = std::move(retry)] {
            if (!GemManager::deductGem(gems)) {
                EventManager::Raise(EventManager::NotEnoughGem);
                return;
            }
            const std::string amount = HHelper::toString(missing);
            if (oil) {
                OilManager::addOil(missing, true);
                VillageScene* home = self.get();
                if (home && home->sceneManager) home->sceneManager->pendingPlacement = false;
                Comm::get("ns=UserManager&m=buyMissingOil&amount=" + amount, checkPurchaseReply);
            } else {
                FundManager::addMoneyUnclamped(missing);
                Comm::get("ns=UserManager&m=buyMissingAmount&amount=" + amount, checkPurchaseReply);
            }
            if (retry) retry();
        },
        false);
}

void VillageScene::buyMissingMoney(int missing, EventManager::RetryCallback retry) {
    offerMissing(missing, std::move(retry), false);
}

void VillageScene::buyMissingOil(int missing, EventManager::RetryCallback retry) {
    offerMissing(missing, std::move(retry), true);
}
