/*
 * Carries a paid gem purchase from the store's report to its settlement, with the list under
 * kPendingKey as the only state. A report puts the purchase on that list and then queues its
 * request; the reply takes the token off again, and whether it was still there decides if the
 * reply counts. Each change reads the whole list, edits the copy and writes it back, so two
 * changes must not overlap.
 */
#include "competitive/GemPurchase.h"

#include <algorithm>

#include "base/GemManager.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/HostInterface.h"
#include "core/Lang.h"
#include "engine/Log.h"
#include "engine/SecureStore.h"

namespace {

constexpr const char* kTag = "gems";

}  // namespace

void GemPurchase::buyGemSuccess(int amount, const std::string& token, const std::string& service) {
    PendingPurchase purchase{amount, token, service};
    std::vector<PendingPurchase> stored = pending();
    // The token alone identifies a purchase, so a repeated report leaves the stored amount and
    // service as they were.
    const bool known = std::any_of(stored.begin(), stored.end(),
                                   [&token](const PendingPurchase& p) { return p.token == token; });
    if (!known) {
        stored.push_back(purchase);
        // Must come before send(): onReply() acts only on a token it finds in this list.
        store(stored);
    }
    send(purchase);
}

void GemPurchase::resendPending() {
    const std::vector<PendingPurchase> stored = pending();
    if (!stored.empty())
        eng::Log::info(kTag,
                       std::to_string(stored.size()) + " store purchase(s) not credited yet; sent again");
    for (const PendingPurchase& purchase : stored) send(purchase);
}

std::vector<PendingPurchase> GemPurchase::pending() {
    return readPendingPurchases(eng::SecureStore::active().get(kPendingKey));
}

std::string GemPurchase::requestText(const PendingPurchase& purchase) {
    return "ns=UserManager&m=buyGem&amount=" + std::to_string(purchase.amount) +
           "&token=" + HHelper::urlEncode(purchase.token) +
           "&service=" + HHelper::urlEncode(purchase.service);
}

void GemPurchase::send(const PendingPurchase& purchase) {
    // The callback keeps its own copy, because the purchase passed in may be a local or a list
    // element that is gone when the reply arrives.
    Comm::get(requestText(purchase),
              [purchase](rapidjson::Document* reply) { onReply(purchase, readPurchaseReply(*reply)); });
}

void GemPurchase::onReply(const PendingPurchase& purchase, const PurchaseReply& reply) {
    if (!reply.success) {
        // Kept: the next home sends it again.
        EventManager::onConsistencyFailed();
        return;
    }
    // This is the gate against a double credit: of two replies for one token, only the first to
    // settle it finds it stored. It runs before the "done" check so that a refused token leaves
    // the list too.
    if (!forget(purchase.token)) {
        eng::Log::info(kTag, "a purchase settled before; this reply changes nothing");
        return;
    }
    if (!reply.done) {
        eng::Log::warn(kTag, "the server refused a store purchase (" + reply.errorId + ")");
        if (reply.errorId == kAlreadyCreditedError) HostInterface::consumePurchase();
        EventManager::showError(Lang::getString("gem_purchase_refused"));
        return;
    }
    // For a pack of 100, a "gem" of 120 adds 120, a "gem" of 0 adds 0, and a reply without the
    // figure adds 100.
    const int gems = reply.gems.value_or(std::max(purchase.amount, 0));
    EventManager::showError(
        HHelper::ReplaceStringPieceBy(Lang::getString("gem_reward_success"), "%XXX%", std::to_string(gems)));
    GemManager::addGem(gems);
    HostInterface::consumePurchase();
}

bool GemPurchase::forget(const std::string& token) {
    std::vector<PendingPurchase> stored = pending();
    const auto it = std::find_if(stored.begin(), stored.end(),
                                 [&token](const PendingPurchase& p) { return p.token == token; });
    if (it == stored.end()) return false;
    stored.erase(it);
    store(stored);
    return true;
}

void GemPurchase::store(const std::vector<PendingPurchase>& purchases) {
    eng::SecureStore& secure = eng::SecureStore::active();
    if (purchases.empty()) {
        secure.remove(kPendingKey);
        return;
    }
    if (!secure.set(kPendingKey, writePendingPurchases(purchases)))
        eng::Log::error(kTag, "the purchases not credited yet could not be made durable");
}
