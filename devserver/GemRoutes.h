#pragma once
// The stand-in server's side of gems and achievements: store purchases,
// video rewards, coupons and achievement claims. Every credit lands on the
// account's gems in the base area's book, so the next home record shows it.
//
// The store: a real server asks the store whether a purchase token is
// genuine and which product it bought. The stand-in plays the store too:
// `GemBook::issuePurchaseToken` makes a token for a product (what the store
// hands the device after a payment), and only tokens made so are genuine.
// The gems credited come from the token's product, never from the amount
// the client sends; a token is credited once, to one account.
//
// Routes, every one behind requireEnvelope:
//   UserManager.buyGem  amount, token, service
//       -> {"success": true, "done": true, "gem": gems of the product}
//          {"success": true, "done": false, "error_id": "purchase_already_credited"}
//             for a token credited before (to this account or another)
//          {"success": true, "done": false, "error_id": "purchase_not_verified"}
//             for a token the store never issued
//   UserManager.getFreeGemForVideo  -> {"success", "amount"}: the account's
//       freeGemPerVideo
//   UserManager.claimCoupon  coupon -> {"success", "claimed", "gem"}; a coupon
//       the book knows, once per account ("claimed" false otherwise)
//   AchievementManager.obtainAchievement  achievement, level
//       -> {"success": true, "gem": the level's reward} when level is the
//          account's claimed stars + 1 (at most 3) and the account's own
//          record reaches that level (money and oil earned in total, its
//          best bank, its office, its roads, its respect; no battle is won
//          on the stand-in); {"success": false} otherwise.

#include <map>
#include <set>
#include <string>

namespace devserver {

class DevServer;
struct AccountBook;
struct BaseBook;
struct DevRequest;

struct GemBook {
    // The store's ledger: token -> product id.
    std::map<std::string, std::string> issuedTokens;
    // token -> the user it was credited to.
    std::map<std::string, std::string> creditedTokens;
    // Coupon code -> gems; codes are compared as sent (UTF-8, case kept).
    std::map<std::string, int> coupons = {{"WELCOME-GEMS", 50}, {"نوروز۱۴۰۵", 30}};
    // user -> the coupons it redeemed.
    std::map<std::string, std::set<std::string>> redeemedCoupons;
    // user -> achievement key -> stars claimed.
    std::map<std::string, std::map<std::string, int>> claimedStars;
    int tokensIssued = 0;

    // A new genuine token for the product; its text holds "+", "/" and "=",
    // as store tokens do, so a client that forgets to encode it is refused.
    std::string issuePurchaseToken(const std::string& productId);
};

// Gems of a store product ("c00500" -> 500), 0 for an unknown product.
int gemsOfProduct(const std::string& productId);

// The answers, under the state lock (tests call them directly).
std::string answerGemRequest(GemBook& gems, BaseBook& base, AccountBook& accounts, const DevRequest& request);

// Installs the routes above.
void installGemRoutes(DevServer& server);

}  // namespace devserver
