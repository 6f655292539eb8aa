#pragma once
// Gems the player earns rather than buys: the reward of a watched video,
// the ad rewards that pay for a money or oil donation, and coupons (the
// coupon window of the HUD's gem icon and the coupon claim that window and
// the gem shop share). In the game's design these are members of
// SceneManager; they live here, above the world's class, and reach it
// through the hooks it offers.
//
// The results of videos and ads come from the host's native callbacks,
// which post them to the main thread; each runs in whatever scene is
// current then, and touches no window or scene of its own, so a scene that
// went in between is never reached. Main thread only.

#include <string>

class ModalLayer;
class SceneManager;

namespace eng {
class MenuItemImage;
namespace ui {
class EditBox;
}
}  // namespace eng

class GemRewards {
public:
    static constexpr int kMaxCouponCharacters = 30;
    static constexpr float kCouponWindowWidth = 600;
    static constexpr float kCouponWindowHeight = 200;
    static constexpr float kCouponWindowRaise = 100;
    static constexpr const char* kCouponBoxName = "couponBox";
    static constexpr const char* kCouponOkName = "couponOk";

    GemRewards() = delete;

    // SceneManager::successGemReward: asks the server for the video's gems.
    static void successGemReward();
    // SceneManager::errorGemReward: the video failed; nothing is credited.
    static void errorGemReward();
    // SceneManager::successAdRewardMoney / ...Oil: tell the donation that
    // registered just before its ad, once.
    static void successAdRewardMoney();
    static void successAdRewardOil();

    // SceneManager::EnterCoupon: the coupon window over the world; none when
    // no window could be made.
    static ModalLayer* EnterCoupon(SceneManager* world);
    // The coupon claim with the text of `box`. An empty text or one longer
    // than the box's 30 characters (code points, as the box counts them) is
    // refused with its message and the window stays; otherwise `window` is
    // closed and the request sent. Answers whether it was sent.
    static bool claimCoupon(ModalLayer* window, const std::string& coupon);

    // The window's widgets (tests, the runner).
    static eng::ui::EditBox* couponBoxOf(ModalLayer* window);
    static eng::MenuItemImage* okButtonOf(ModalLayer* window);
};
