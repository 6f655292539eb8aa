/*
 * Builds the gem shop's window and hands what the player presses to the host or to GemRewards.
 * ShowView loads the gem sheet, makes the window, and puts in it a TabView with two pages:
 * buildFreePage lays out the video, share and coupon rows, and buildBuyPage sets out the pack
 * tiles that CreateGemItem makes from kPacks. Nothing here waits for a result; the touch callbacks
 * carry copies or weak references, since they run long after the building functions have returned.
 */
#include "competitive/BuyGemManager.h"

#include "competitive/CouponBox.h"
#include "competitive/GemRewards.h"
#include "competitive/GemSheet.h"
#include "core/Comm.h"
#include "core/HHelper.h"
#include "core/HostInterface.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/SceneManager.h"
#include "core/TabView.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"

namespace {

constexpr const char* kButtonPicture = "buttons/btn_green.png";
constexpr const char* kButtonPressedPicture = "buttons/btn_green_selected.png";
constexpr const char* kGirlPicture = "icons3/stealing_girl.png";
constexpr float kButtonScale = 0.4f;
constexpr float kButtonLabelSize = 50;
constexpr float kDescriptionSize = 20;
const eng::Size kDescriptionArea{500, 80};
const eng::Size kShopCouponBoxSize{500, 80};
const eng::Color4B kBlack{0, 0, 0, 255};
const eng::Color4B kWhite{255, 255, 255, 255};

using eng::ui::TouchEventType;

// A free-page button: its label centred on it, then scaled with it.
eng::ui::Button* freeButton(const char* name, const std::string& label, float y,
                            std::function<void()> onRelease) {
    // Button and label are laid out at full size first; the scale then shrinks both, so the font
    // size of 50 shows as 20 at a scale of 0.4.
    eng::ui::Button* button = eng::ui::Button::create(kButtonPicture, kButtonPressedPicture);
    button->setName(name);
    button->setTitleText(Lang::getString(label));
    button->setTitleFontName(Lang::TEXT_FONT);
    button->setTitleFontSize(kButtonLabelSize);
    button->setTitleColor(eng::Color3B{0, 0, 0});
    button->setScale(kButtonScale);
    // contentSize() is the unscaled size, so the shown width has to be worked out. Half of it
    // added to 120 keeps the left edge at x 120 whatever the picture's width: one 300 wide shows
    // as 120, is centred at 180 and ends at 240.
    const float scaledWidth = button->contentSize().width * kButtonScale;
    button->setPosition(120 + scaledWidth / 2, y);
    button->setTouchCallback([onRelease = std::move(onRelease)](eng::ui::Widget*, TouchEventType type) {
        // Only a completed press starts the action; the other touch events are ignored.
        if (type == TouchEventType::Ended) onRelease();
    });
    return button;
}

eng::ui::Text* description(const std::string& text, float x, float y) {
    eng::ui::Text* label = eng::ui::Text::create(text, Lang::TEXT_FONT, kDescriptionSize);
    label->setTextAreaSize(kDescriptionArea);
    label->setTextColor(kBlack);
    // Persian reads from right to left, so its lines are set against the right edge of the text
    // area; other languages stay on the left.
    label->setHorizontalAlignment(Lang::langKey == "fa" ? eng::TextHAlign::Right : eng::TextHAlign::Left);
    // Anchored at the middle of its left edge, so x is where the text area begins and y is the
    // middle of its row.
    label->setAnchor(eng::Vec2(0, 0.5f));
    label->setPosition(x, y);
    return label;
}

eng::Node* buildFreePage(eng::Size size, const eng::WeakRef<ModalLayer>& window) {
    eng::ui::Panel* page = eng::ui::Panel::create();
    page->setContentSize(size);

    eng::Sprite* girl = eng::Sprite::create(kGirlPicture);
    // Brings the picture to a shown height of 450, for example a scale of 0.5 for one 900 high.
    // The test avoids a division by zero when the picture has no height.
    if (girl->contentSize().height > 0) girl->setScale(450 / girl->contentSize().height);
    girl->setPosition(50, 220);
    page->addChild(girl);

    eng::ui::Button* video =
        freeButton(BuyGemManager::kVideoButtonName, "video", 320, [] { HostInterface::showAdForGem(); });
    page->addChild(video);
    // The texts start 20 to the right of the buttons, whose left edge is at 120. With a button
    // picture 300 wide the button ends at 240 and the texts begin at 260. The share text and the
    // coupon box use the same x, because the free buttons share one picture and one scale.
    const float textX = 140 + video->contentSize().width * kButtonScale;
    page->addChild(description(HHelper::ReplaceStringPieceBy(Lang::getString("gem_video_desc"), "%XXX%",
                                                             std::to_string(Comm::freeGemPerVideo)),
                               textX, 300));

    page->addChild(freeButton(BuyGemManager::kShareButtonName, "share", 215,
                              [] { HostInterface::shareLink(Comm::username); }));
    page->addChild(description(HHelper::ReplaceStringPieceBy(Lang::getString("gem_share_desc"), "%XXX%",
                                                             std::to_string(Comm::freeGemPerShare)),
                               textX, 200));

    eng::ui::EditBox* box = makeCouponBox(kShopCouponBoxSize);
    box->setName(BuyGemManager::kCouponBoxName);
    box->setAnchor(eng::Vec2(0, 0.5f));
    box->setPosition(textX, 110);
    // The send button's callback holds the box and the window weakly: it neither keeps them alive
    // nor reaches a destroyed box. With the box gone, a press sends nothing. The text is read at
    // the press, so it is what the player has typed by then.
    eng::WeakRef<eng::ui::EditBox> weakBox(box);
    eng::ui::Button* send = freeButton(BuyGemManager::kCouponButtonName, "send", 110, [window, weakBox] {
        eng::ui::EditBox* b = weakBox.get();
        if (b) GemRewards::claimCoupon(window.get(), b->text());
    });
    // The caption sits beside the button, over the coupon row.
    if (eng::Label* caption = send->titleLabel())
        caption->setPosition(send->contentSize().width * kButtonScale + 40, 110);
    page->addChild(send);
    page->addChild(box);
    return page;
}

// Tiles are sized from the whole shop (880 x 500 gives about 286.7 x 207.5).
eng::Node* buildBuyPage(eng::Size shop, eng::Size content) {
    eng::ui::Panel* page = eng::ui::Panel::create();
    page->setContentSize(content);
    // Three columns and two rows with gaps of 5. In a shop of 880 x 500 the columns start at 5,
    // 296.7 and 588.3 and the last ends at 875; the rows start at 5 and 217.5 and the upper one
    // ends at 425. The page's scale of 0.9 brings that height to 382.5, which fits the 430 left
    // under the tab strip.
    const float tileWidth = (shop.width - 20) / 3;
    const float tileHeight = (shop.height - 85) / 2;
    const eng::Size tile(tileWidth, tileHeight);
    // Bottom left corners of the tiles, in the order of kPacks: three in the upper row, then two
    // in the lower. They work as corners because CreateGemItem anchors its tile at (0, 0). A sixth
    // pack would need a place here and a higher loop bound.
    const eng::Vec2 places[5] = {{5, tileHeight + 10},
                                 {tileWidth + 10, tileHeight + 10},
                                 {2 * tileWidth + 15, tileHeight + 10},
                                 {5, 5},
                                 {tileWidth + 10, 5}};
    for (int i = 0; i < 5; ++i) {
        const BuyGemManager::GemPack& pack = BuyGemManager::kPacks[i];
        eng::ui::Widget* item =
            BuyGemManager::CreateGemItem(tile, pack.image, Lang::getString(pack.titleKey), pack.gems,
                                         pack.price, pack.productId, pack.imageScale, pack.imageOffset);
        // Tile names count from 1 while kPacks counts from 0, so kPacks[0] becomes "gemPack1".
        item->setName(BuyGemManager::packTileName(i + 1));
        item->setPosition(places[i]);
        page->addChild(item);
    }
    page->setScale(BuyGemManager::kBuyPageScale);
    page->setPosition(25, 10);
    return page;
}

}  // namespace

// The product id is what a press hands to the host, so it has to match the store's own id for the
// pack; title, gems and price are just drawn. Scale and offset fit each picture to its tile, the
// offset being measured from the tile's centre: {20, 25} moves the last picture right and up.
const BuyGemManager::GemPack BuyGemManager::kPacks[5] = {
    {"gem.png", "gem_buy_item_1", 500, "4900 T", "c00500", 0.6f, {0, 10}},
    {"GEMS.png", "gem_buy_item_2", 1200, "9900 T", "c01200", 0.6f, {0, 10}},
    {"Pile_of_gems.png", "gem_buy_item_3", 2500, "19000 T", "c02500", 0.8f, {0, 0}},
    {"Briefcase_Gems.png", "gem_buy_item_4", 6500, "49000 T", "c06500", 0.4f, {10, 10}},
    {"Hefty_Briefcase_Gems.png", "gem_buy_item_5", 14000, "99000 T", "c14000", 0.9f, {20, 25}},
};

std::string BuyGemManager::packTileName(int pack) {
    return "gemPack" + std::to_string(pack);
}

ModalLayer* BuyGemManager::ShowView(SceneManager* world, eng::Size size) {
    if (!world) return nullptr;
    // Must come before the pages are built, because the tiles look their pictures up by frame
    // name.
    loadGemSheet();
    HHelper::ClearAll();
    ModalLayer* window = world->createModalLayer(false);
    if (!window) return nullptr;
    window->setSize(static_cast<int>(size.width), static_cast<int>(size.height));
    window->setTitle("");
    eng::ui::Panel* holder = eng::ui::Panel::create();
    holder->setContentSize(size);
    holder->setTouchEnabled(true);
    holder->setAnchor(eng::Vec2(0, 0));
    holder->setPosition(0, -20);
    window->addItem(holder);

    const eng::Size strip(size.width, kTabHeight);
    // The tab strip takes 70 of the height, so a shop 500 high leaves pages of 430.
    const eng::Size content(size.width, size.height - kTabHeight);
    TabView* tabs = TabView::create(strip, content, 0, 0, 0);
    tabs->SetMainTabImages();
    tabs->setPosition(0, 0);
    // The two headers share the width less 100: 390 each in a shop 880 wide.
    const eng::Size header((size.width - 100) / 2, kTabHeight);
    // Weak, because the free page's send button keeps it inside the window itself and may not
    // count on the window still being there when it is used.
    eng::WeakRef<ModalLayer> weakWindow(window);
    tabs->addTab(TabItem::create(0, Lang::getString("gem_free"), header, TabView::kSelectedItemPicture,
                                 TabView::kSelectedItemPicture, nullptr),
                 buildFreePage(content, weakWindow));
    tabs->addTab(TabItem::create(1, Lang::getString("gem_buy"), header, TabView::kSelectedItemPicture,
                                 TabView::kSelectedItemPicture, nullptr),
                 buildBuyPage(size, content));
    holder->addChild(tabs);
    return window;
}

eng::ui::Widget* BuyGemManager::CreateGemItem(eng::Size size, const std::string& image,
                                              const std::string& title, int gems, const std::string& price,
                                              const std::string& productId, float imageScale,
                                              eng::Vec2 imageOffset) {
    eng::ui::Panel* item = eng::ui::Panel::create();
    item->setContentSize(size);
    item->setAnchor(eng::Vec2(0, 0));
    item->setTouchEnabled(true);

    eng::Sprite* background = eng::Sprite::createWithFrameName("Box.png");
    background->setName("bgSprite");
    background->setAnchor(eng::Vec2(0, 0));
    // Width and height are stretched separately, so the box fills the tile whatever its own
    // proportions. A picture without a size is left unscaled rather than divided by zero.
    if (background->contentSize().width > 0 && background->contentSize().height > 0)
        background->setScale(size.width / background->contentSize().width,
                             size.height / background->contentSize().height);
    item->addChild(background);

    eng::Sprite* picture = eng::Sprite::createWithFrameName(image);
    picture->setName("gemImage");
    picture->setScale(imageScale);
    picture->setPosition(size.width / 2 + imageOffset.x, size.height / 2 + imageOffset.y);
    item->addChild(picture);

    eng::Label* titleLabel = eng::Label::createWithTTF(title, "fonts/BadabomBBFixed.ttf", 30);
    titleLabel->setName("_titleLabel");
    titleLabel->setTextColor(kWhite);
    titleLabel->enableOutline(kBlack, 2);
    // With the anchor at 0.6 of its height and the position on the tile's top edge, the title
    // straddles that edge, with 60 percent of it inside the tile.
    titleLabel->setAnchor(eng::Vec2(0.5f, 0.6f));
    titleLabel->setPosition(size.width / 2, size.height);
    item->addChild(titleLabel);

    eng::Sprite* smallGem = eng::Sprite::createWithFrameName("gem.png");
    smallGem->setName("gemImageSmall");
    smallGem->setScale(0.2f);
    smallGem->setAnchor(eng::Vec2(0, 0));
    smallGem->setPosition(10, 20);
    item->addChild(smallGem);

    eng::Label* count = eng::Label::createWithTTF(std::to_string(gems), "fonts/BerlinRFixed.ttf", 25);
    count->setName("_countLabel");
    count->setTextColor(kWhite);
    count->enableOutline(kBlack, 2);
    count->setAnchor(eng::Vec2(0, 0));
    // The number starts where the small gem ends. contentSize() leaves the gem's scale out, hence
    // the factor 0.2, which must stay equal to the scale set above: a gem picture 100 wide puts
    // the number at x 30.
    count->setPosition(10 + smallGem->contentSize().width * 0.2f, 20);
    item->addChild(count);

    eng::Label* priceLabel = eng::Label::createWithTTF(price, "fonts/BerlinRFixed.ttf", 25);
    priceLabel->setName("_priceLabel");
    priceLabel->setTextColor(kWhite);
    priceLabel->enableOutline(kBlack, 2);
    // Anchored at its right end, so a longer price grows to the left and stays inside the tile's
    // right edge.
    priceLabel->setAnchor(eng::Vec2(1, 0));
    priceLabel->setPosition(size.width, 20);
    item->addChild(priceLabel);

    // The id is captured by value; productId is a reference to the caller's string, which need not
    // exist any more when the tile is pressed.
    item->setTouchCallback([productId](eng::ui::Widget*, TouchEventType type) {
        if (type == TouchEventType::Ended) HostInterface::buyGem(productId);
    });
    return item;
}
