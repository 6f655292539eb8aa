/*
 * Adds gems to an account for store purchases, coupons, achievement stars and watched videos. The
 * installed handler takes the state lock and hands three books to `answerGemRequest`, which finds
 * the caller's base account and picks the branch. Purchases, coupons and stars are checked against
 * `GemBook` and noted there before the credit, so that a repeated call is not paid again; videos
 * leave no such note and pay on each call. Each credit goes through `creditGems`.
 */
#include "devserver/GemRoutes.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include "devserver/AccountRoutes.h"
#include "devserver/BaseRoutes.h"
#include "devserver/CoreRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/JsonReply.h"
#include "engine/Json.h"
#include "engine/Log.h"

namespace devserver {
namespace {

constexpr const char* kTag = "devserver";

struct Product {
    const char* id;
    int gems;
};
// The one source of purchase amounts. A product missing here is worth 0, which makes `buyGem`
// treat its token as not verified.
constexpr Product kProducts[] = {
    {"c00500", 500}, {"c01200", 1200}, {"c02500", 2500}, {"c06500", 6500}, {"c14000", 14000},
};

// The thresholds of the achievements' three levels, as the server counts
// them from the account's record.
struct Thresholds {
    const char* key;
    long long levels[3];
};
// Entry 0 is for the first star and entry 2 for the third. A key also needs a rule in `measureOf`,
// or its measure stays 0 and its stars cannot be reached.
constexpr Thresholds kThresholds[] = {
    {"rockefeller", {10000, 50000, 500000}},
    {"banker", {2, 4, 5}},
    {"oil_master", {10000, 50000, 500000}},
    {"the_boss", {3, 6, 10}},
    {"mayor", {20, 40, 60}},
    {"gentleman", {50, 200, 400}},
    {"fighter", {10, 100, 500}},
};

std::string failure(const DevRequest& request, const char* why) {
    eng::Log::info(kTag, request.name() + " refused: " + why);
    return successReply(false);
}

void creditGems(BaseAccount& account, int gems) {
    // The leading 0LL makes the whole sum 64 bits wide before it is capped: 2147483000 plus 1200
    // is 2147484200, which is stored as 2147483647 instead of overflowing an int.
    account.gems = static_cast<int>(std::min<long long>(0LL + account.gems + gems, INT_MAX));
}

std::string user(const DevRequest& request) {
    return request.form.get("u");
}

// The packaged achievements table, read once; an empty object when it
// cannot be read.
const rapidjson::Document& achievementTable() {
    static std::once_flag once;
    static std::unique_ptr<rapidjson::Document> table;
    // call_once makes callers on other threads wait until the first has finished loading;
    // afterwards the table is only read.
    std::call_once(once, [] {
        table = std::make_unique<rapidjson::Document>();
        std::ifstream in(std::string(DV_RESOURCE_DIR) + "/json/achievements.j", std::ios::binary);
        std::ostringstream text;
        // If the file did not open, `text` stays empty and the load ends in the error branch
        // below.
        if (in) text << in.rdbuf();
        const std::string source = text.str();
        if (!eng::parseJson(*table, source) || !table->IsObject()) {
            eng::Log::error(kTag, "cannot read the achievements table");
            // Leaves an object behind in place of null, because `rewardOf` calls FindMember, which
            // rapidjson allows on objects only.
            table->SetObject();
        }
    });
    return *table;
}

// Follows key, "items", level and "reward" through the table; level 2 is looked up as the text
// "2". A missing step, a value of the wrong kind or a negative reward gives 0, so the star can
// still be claimed but pays nothing.
int rewardOf(const std::string& key, int level) {
    const rapidjson::Document& table = achievementTable();
    auto entry = table.FindMember(key.c_str());
    if (entry == table.MemberEnd() || !entry->value.IsObject()) return 0;
    auto items = entry->value.FindMember("items");
    if (items == entry->value.MemberEnd() || !items->value.IsObject()) return 0;
    auto item = items->value.FindMember(std::to_string(level).c_str());
    if (item == items->value.MemberEnd() || !item->value.IsObject()) return 0;
    auto reward = item->value.FindMember("reward");
    return reward != item->value.MemberEnd() && reward->value.IsInt() ? std::max(reward->value.GetInt(), 0)
                                                                      : 0;
}

// The account's measure for an achievement; the stand-in fights no battles,
// so the wins stay 0.
long long measureOf(const BaseAccount& account, const std::string& key) {
    // These three are running figures on the account; the remaining keys are worked out from its
    // buildings.
    if (key == "rockefeller") return account.totalMoney;
    if (key == "oil_master") return account.totalOil;
    if (key == "gentleman") return account.respect;
    // Banks and offices count by their highest level, roads by their number. Banks at levels 2 and
    // 4 measure 4, enough for the second banker star but not for the third, which needs 5. A key
    // without a rule here measures 0.
    long long best = 0;
    for (const BaseBuilding& building : account.buildings) {
        if (key == "banker" && building.type == "bank") best = std::max<long long>(best, building.level);
        if (key == "the_boss" && building.type == "office") best = std::max<long long>(best, building.level);
        if (key == "mayor" && building.type == "road") ++best;
    }
    return best;
}

// The pointer leads into the constant table, so it stays valid; null means an unknown key.
const Thresholds* thresholdsOf(const std::string& key) {
    for (const Thresholds& t : kThresholds)
        if (key == t.key) return &t;
    return nullptr;
}

// {"success": true, "done": false, "error_id": ...}: the token is looked at
// and will never be credited.
std::string refusedPurchase(const char* errorId) {
    eng::Log::info(kTag, std::string("UserManager.buyGem refused: ") + errorId);
    rapidjson::Document reply(rapidjson::kObjectType);
    auto& a = reply.GetAllocator();
    reply.AddMember("success", true, a);
    reply.AddMember("done", false, a);
    reply.AddMember("error_id", rapidjson::StringRef(errorId), a);
    return jsonText(reply);
}

std::string buyGem(GemBook& gems, BaseAccount& account, const DevRequest& request) {
    const std::string token = request.form.get("token");
    auto issued = gems.issuedTokens.find(token);
    // The amount in the form is not read: the product recorded for the token decides. A token
    // issued for a product that is not in the table is turned away here too.
    if (issued == gems.issuedTokens.end() || gemsOfProduct(issued->second) <= 0)
        return refusedPurchase("purchase_not_verified");
    if (gems.creditedTokens.count(token) != 0) return refusedPurchase("purchase_already_credited");
    const int credited = gemsOfProduct(issued->second);
    // Marks the token as used and keeps who received it. A later call with it, from this user or
    // another, stops at the check above.
    gems.creditedTokens[token] = user(request);
    creditGems(account, credited);
    rapidjson::Document reply(rapidjson::kObjectType);
    auto& a = reply.GetAllocator();
    reply.AddMember("success", true, a);
    reply.AddMember("done", true, a);
    reply.AddMember("gem", credited, a);
    return jsonText(reply);
}

std::string claimCoupon(GemBook& gems, BaseAccount& account, const DevRequest& request) {
    const std::string coupon = request.form.get("coupon");
    rapidjson::Document reply(rapidjson::kObjectType);
    auto& a = reply.GetAllocator();
    reply.AddMember("success", true, a);
    auto known = gems.coupons.find(coupon);
    // The lookup creates an empty set for a user seen for the first time, and the reference lets
    // the insert below write straight into the book.
    std::set<std::string>& redeemed = gems.redeemedCoupons[user(request)];
    // An unknown coupon and one already redeemed get the same answer, so the client cannot tell
    // them apart.
    if (known == gems.coupons.end() || redeemed.count(coupon) != 0) {
        reply.AddMember("claimed", false, a);
        reply.AddMember("gem", 0, a);
        return jsonText(reply);
    }
    redeemed.insert(coupon);
    creditGems(account, known->second);
    reply.AddMember("claimed", true, a);
    reply.AddMember("gem", known->second, a);
    return jsonText(reply);
}

std::string obtainAchievement(GemBook& gems, BaseAccount& account, const DevRequest& request) {
    const std::string key = request.form.get("achievement");
    const Thresholds* thresholds = thresholdsOf(key);
    if (!thresholds) return failure(request, "unknown achievement");
    // A key not claimed before starts at 0, so the first claim must be for level 1. The reference
    // is also how the new star is stored further down.
    int& claimed = gems.claimedStars[user(request)][key];
    // The default of -1 can never be the next star, so a form without a level is refused.
    const long long level = request.form.getInt("level", -1);
    if (level != claimed + 1 || level > 3) return failure(request, "not the next star");
    // The check above holds `level` between 1 and 3, so the index runs from 0 to 2. With one
    // gentleman star claimed, level 2 reads entry 1 and asks for a respect of 200.
    if (measureOf(account, key) < thresholds->levels[level - 1])
        return failure(request, "the account has not reached that star");
    const int reward = rewardOf(key, static_cast<int>(level));
    claimed = static_cast<int>(level);
    creditGems(account, reward);
    rapidjson::Document reply(rapidjson::kObjectType);
    reply.AddMember("success", true, reply.GetAllocator());
    reply.AddMember("gem", reward, reply.GetAllocator());
    return jsonText(reply);
}

}  // namespace

std::string GemBook::issuePurchaseToken(const std::string& productId) {
    // The counter rises before use and keeps tokens apart even for the same product: the first one
    // for "c00500" is "gpa.1+c00500/store==".
    const std::string token = "gpa." + std::to_string(++tokensIssued) + "+" + productId + "/store==";
    issuedTokens[token] = productId;
    return token;
}

int gemsOfProduct(const std::string& productId) {
    for (const Product& product : kProducts)
        if (productId == product.id) return product.gems;
    return 0;
}

std::string answerGemRequest(GemBook& gems, BaseBook& base, AccountBook& accounts,
                             const DevRequest& request) {
    BaseAccount& account = base.account(user(request));
    if (request.ns == "UserManager" && request.m == "buyGem") return buyGem(gems, account, request);
    if (request.ns == "UserManager" && request.m == "claimCoupon") return claimCoupon(gems, account, request);
    if (request.ns == "AchievementManager" && request.m == "obtainAchievement")
        return obtainAchievement(gems, account, request);
    if (request.ns == "UserManager" && request.m == "getFreeGemForVideo") {
        const Account* owner = accounts.find(user(request));
        // A user without an account gets the amount that a newly made `Account` starts with.
        const int amount = owner ? owner->freeGemPerVideo : Account().freeGemPerVideo;
        creditGems(account, amount);
        rapidjson::Document reply(rapidjson::kObjectType);
        reply.AddMember("success", true, reply.GetAllocator());
        reply.AddMember("amount", amount, reply.GetAllocator());
        return jsonText(reply);
    }
    return failure(request, "not a gem request");
}

void installGemRoutes(DevServer& server) {
    auto handler = requireEnvelope([](const DevRequest& request, DevServer& s) {
        // Held until the answer is built, so two claims of the same token or star cannot both pass
        // their checks.
        auto state = s.lockState();
        return answerGemRequest(state.get<GemBook>(), state.get<BaseBook>(), state.get<AccountBook>(),
                                request);
    });
    server.route("UserManager", "buyGem", handler);
    server.route("UserManager", "getFreeGemForVideo", handler);
    server.route("UserManager", "claimCoupon", handler);
    server.route("AchievementManager", "obtainAchievement", handler);
}

}  // namespace devserver
