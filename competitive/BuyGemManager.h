#pragma once
// The gem shop: a window with a free tab (watch a video, share a link,
// redeem a coupon) and a buy tab of five gem packs. The shop only starts
// things; the video, the share and the purchase are the host's, and their
// results come back through the native callbacks (GemRewards, GemPurchase),
// which credit the gems whether or not the shop is still open. It keeps no
// state: every opening builds a new window.

#include <string>

#include "engine/Types.h"

class ModalLayer;
class SceneManager;

namespace eng::ui {
class Widget;
}

class BuyGemManager {
public:
    struct GemPack {
        const char* image;
        const char* titleKey;
        int gems;
        const char* price;
        const char* productId;
        float imageScale;
        eng::Vec2 imageOffset;
    };
    // In display order. The price texts are shown as they stand; the gems
    // credited are the server's figure, not the number shown.
    static const GemPack kPacks[5];

    static constexpr float kTabHeight = 70;
    static constexpr float kBuyPageScale = 0.9f;
    static constexpr const char* kVideoButtonName = "vButton";
    static constexpr const char* kShareButtonName = "vButton";  // sic: both free buttons share the name
    static constexpr const char* kCouponButtonName = "sButton";
    static constexpr const char* kCouponBoxName = "gemShopCouponBox";
    // The name of pack n's tile (1..5).
    static std::string packTileName(int pack);

    BuyGemManager() = delete;

    // Builds and shows the shop over the world; none when no window could be
    // made.
    static ModalLayer* ShowView(SceneManager* world, eng::Size size);
    // One pack tile; releasing it asks the host's store for the product.
    static eng::ui::Widget* CreateGemItem(eng::Size size, const std::string& image, const std::string& title,
                                          int gems, const std::string& price, const std::string& productId,
                                          float imageScale, eng::Vec2 imageOffset);
};
