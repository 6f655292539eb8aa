// The server's replies to a store purchase, a video reward, a coupon and an
// achievement claim: any body reads into its plain record without a crash,
// and no gem figure a record carries is ever negative.
#include <rapidjson/document.h>

#include "competitive/GemReplies.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    rapidjson::Document reply;
    parseOutsideJson(reply, fuzz::text(data, size));
    const PurchaseReply purchase = readPurchaseReply(reply);
    FUZZ_CHECK(!purchase.gems || *purchase.gems >= 0);
    FUZZ_CHECK(readVideoRewardReply(reply).amount >= 0);
    FUZZ_CHECK(readCouponReply(reply).gems >= 0);
    const AchievementClaimReply claim = readAchievementClaimReply(reply);
    FUZZ_CHECK(!claim.gems || *claim.gems >= 0);
    FUZZ_CHECK(purchase.success == replySucceeded(reply));
    return 0;
}
