#pragma once
// The readers of what reaches the gem and achievement code from outside:
// the server's replies to a purchase, a video reward, a coupon and an
// achievement claim, and the list of store purchases kept in protected
// storage until the server has credited them. Each reads into a plain record
// and trusts nothing: a missing member or one of the wrong type reads as
// absent, a negative gem figure as none, so the code that applies a record
// never looks at JSON.

#include <rapidjson/document.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Parses JSON text into `doc`; false (doc null) when it is not one JSON value.
bool parseOutsideJson(rapidjson::Document& doc, std::string_view text);

// "success" is true. Anything else (missing, false, a string) is a refusal.
bool replySucceeded(const rapidjson::Value& reply);

// The reply to "UserManager.buyGem".
struct PurchaseReply {
    bool success = false;
    // False when the server looked at the token and will never credit it
    // (already credited, or not a purchase of the store); a reply without
    // "done" is an older server's plain acceptance.
    bool done = true;
    // The gems the server credited ("gem"), when it says.
    std::optional<int> gems;
    std::string errorId;
};
PurchaseReply readPurchaseReply(const rapidjson::Value& reply);

// The reply to "UserManager.getFreeGemForVideo".
struct VideoRewardReply {
    bool success = false;
    int amount = 0;
};
VideoRewardReply readVideoRewardReply(const rapidjson::Value& reply);

// The reply to "UserManager.claimCoupon".
struct CouponReply {
    bool success = false;
    bool claimed = false;
    int gems = 0;
};
CouponReply readCouponReply(const rapidjson::Value& reply);

// The reply to "AchievementManager.obtainAchievement".
struct AchievementClaimReply {
    bool success = false;
    // The reward the server credited ("gem"), when it says.
    std::optional<int> gems;
};
AchievementClaimReply readAchievementClaimReply(const rapidjson::Value& reply);

// A store purchase the server has not credited yet, as the store reported it.
struct PendingPurchase {
    int amount = 0;
    std::string token;
    std::string service;

    bool operator==(const PendingPurchase& other) const {
        return amount == other.amount && token == other.token && service == other.service;
    }
};
// The stored list: a JSON array of {"amount", "token", "service"}. An entry
// without a string token is skipped; a text that is not an array reads as
// an empty list (logged).
std::vector<PendingPurchase> readPendingPurchases(std::string_view text);
std::string writePendingPurchases(const std::vector<PendingPurchase>& purchases);
