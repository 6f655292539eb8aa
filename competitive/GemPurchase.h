#pragma once
// Store purchases of gem packs, from the store's report to the server's
// credit (SceneManager::buyGemSuccess of the game's design; it lives here
// because the world's class sits below the gem code).
//
// A purchase the store confirmed has been paid for, so it must reach the
// server whatever happens on the way. It is written to protected storage
// (the token proves a payment) before its request is queued, and it stays
// there until a reply settles it. A request that never gets its reply (the
// queue emptied by a scene switch, four failed transfers, the app killed)
// or that the server refuses ("success" not true) leaves it stored; every
// home that finishes loading sends what is stored again, so a restart, the
// error scene's way back and the return from a battle all retry it. The
// server credits a token once, so a second request for the same purchase
// costs nothing but its refusal.
//
// A reply settles a purchase when "success" is true:
// - "done" true (or absent): the server credited it. The gems are the
//   server's figure ("gem") when the reply carries one, else the store's
//   amount; the purchase is dropped from storage, the player is told, and
//   only then is it consumed in the store.
// - "done" false: the server will never credit the token. A token it
//   credited before ("error_id" "purchase_already_credited", the reply of an
//   earlier try was lost) is consumed, since the gems are on the account;
//   any other refused token is dropped without consuming it.
// A reply for a token that is no longer stored (a duplicate request) does
// nothing at all, so gems are never credited twice.
//
// Main thread only; the store's report reaches it through the host's native
// callbacks, which post it here.

#include <string>
#include <vector>

#include "competitive/GemReplies.h"

class GemPurchase {
public:
    // The protected-storage key of the purchases not credited yet.
    static constexpr const char* kPendingKey = "pending_gem_purchases";
    static constexpr const char* kAlreadyCreditedError = "purchase_already_credited";

    GemPurchase() = delete;

    // The store's report of a paid purchase: stored, then sent. A token that
    // is already stored is not stored twice, only sent again.
    static void buyGemSuccess(int amount, const std::string& token, const std::string& service);
    // Sends every stored purchase (a home has finished loading).
    static void resendPending();

    // The stored purchases, oldest first.
    static std::vector<PendingPurchase> pending();
    // "ns=UserManager&m=buyGem&amount=..&token=..&service=..", the free
    // texts form-encoded.
    static std::string requestText(const PendingPurchase& purchase);

private:
    static void send(const PendingPurchase& purchase);
    static void onReply(const PendingPurchase& purchase, const PurchaseReply& reply);
    // Drops the token from storage; false when it was not stored.
    static bool forget(const std::string& token);
    static void store(const std::vector<PendingPurchase>& purchases);
};
