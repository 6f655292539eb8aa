/*
 * Credits gems for watched videos and coupons, passes on finished ads, and builds the coupon
 * window. Video and coupon claims follow one path: a request, a reply read into a record, then
 * either onConsistencyFailed() or a message and GemManager::addGem(). Ads send no request here;
 * they raise an event for whoever registered. The window's OK button hands the typed text to
 * claimCoupon(), which checks it, closes the window and sends it. The reply handlers capture
 * nothing, so they work whether or not the window still exists.
 */
#include "competitive/GemRewards.h"

#include "base/GemManager.h"
#include "competitive/CouponBox.h"
#include "competitive/GemReplies.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/SceneManager.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItemSprite.h"
#include "engine/ui/EditBox.h"

namespace {

constexpr const char* kTag = "gems";
constexpr const char* kOkPicture = "buttons/btn_green.png";
constexpr const char* kOkPressedPicture = "buttons/btn_green_selected.png";
constexpr const char* kOkFont = "fonts/BerlinBFixed.ttf";
constexpr float kOkWidth = 80;
constexpr float kOkFontSize = 28;
const eng::Color3B kOkColor{50, 50, 50};
const eng::Vec2 kOkCaptionPosition{200, 100};
const eng::Size kCouponBoxSize{500, 100};

void raiseOnce(const std::string& event) {
    // Raised before it is cleaned, since cleaning first would leave no registration for the event
    // to reach.
    EventManager::Raise(event);
    // Each registration of a donation is good for one ad.
    EventManager::Clean(event);
}

}  // namespace

void GemRewards::successGemReward() {
    Comm::get("ns=UserManager&m=getFreeGemForVideo", [](rapidjson::Document* document) {
        const VideoRewardReply reply = readVideoRewardReply(*document);
        if (!reply.success) {
            EventManager::onConsistencyFailed();
            return;
        }
        // A successful reply without a usable "amount" arrives here as 0, so the message then
        // names 0 gems.
        EventManager::showError(HHelper::ReplaceStringPieceBy(Lang::getString("gem_reward_success"), "%XXX%",
                                                              std::to_string(reply.amount)));
        GemManager::addGem(reply.amount);
    });
}

void GemRewards::errorGemReward() {
    EventManager::showError(Lang::getString("gem_reward_not_success"));
}

void GemRewards::successAdRewardMoney() {
    raiseOnce(EventManager::DonateMoneyShowAdCompleted);
}

void GemRewards::successAdRewardOil() {
    raiseOnce(EventManager::DonateOilShowAdCompleted);
}

ModalLayer* GemRewards::EnterCoupon(SceneManager* world) {
    // Tested ahead of ClearAll(), so a call without a world returns before anything is cleared.
    if (!world) {
        eng::Log::error(kTag, "the coupon window needs a world; there is none");
        return nullptr;
    }
    HHelper::ClearAll();
    ModalLayer* window = world->createModalLayer(false);
    if (!window) return nullptr;
    const eng::Size visible = eng::Director::instance().visibleSize();
    window->setSize(static_cast<int>(kCouponWindowWidth), static_cast<int>(kCouponWindowHeight));
    // The middle of the visible area, raised by 100: an area of 1280 by 720 gives (640, 460).
    window->setPosition(visible.width / 2, visible.height / 2 + kCouponWindowRaise);
    window->setTitle(Lang::getString("enter_coupon"));

    eng::ui::EditBox* box = makeCouponBox(kCouponBoxSize);
    // couponBoxOf() looks the box up by this name and then checks its type, so both have to stay
    // in step with it.
    box->setName(kCouponBoxName);
    box->setPosition(kCouponWindowWidth / 2, kCouponWindowHeight / 2);
    window->addChild(box);

    // The button sits inside the window its callback refers to. Strong references could keep the
    // two alive through each other, and plain pointers could outlast the nodes, so the callback
    // holds weak ones and does nothing once either node is gone.
    eng::WeakRef<ModalLayer> weakWindow(window);
    eng::WeakRef<eng::ui::EditBox> weakBox(box);
    eng::MenuItemImage* ok = eng::MenuItemImage::create(kOkPicture, kOkPressedPicture, std::string(),
                                                        [weakWindow, weakBox](eng::MenuItem*) {
                                                            ModalLayer* w = weakWindow.get();
                                                            eng::ui::EditBox* b = weakBox.get();
                                                            if (w && b) claimCoupon(w, b->text());
                                                        });
    ok->setName(kCouponOkName);
    const float imageWidth = ok->contentSize().width;
    // A picture without a width keeps scale 1, which avoids a division by zero. For example, a
    // picture of 160 by 60 gets 80 / 160 = 0.5 and shows as 80 by 30, so its position below is x =
    // 600 - 40 - 25 = 535 and y = 15 + 5 = 20.
    const float scale = imageWidth > 0 ? kOkWidth / imageWidth : 1.0f;
    ok->setScale(scale);
    const eng::Size scaled(ok->contentSize().width * scale, ok->contentSize().height * scale);
    ok->setPosition(kCouponWindowWidth - scaled.width / 2 - 25, scaled.height / 2 + 5);
    HHelper::addButtonCaption(ok, Lang::getString("ok"), kOkFont, kOkFontSize, kOkColor, kOkCaptionPosition);
    eng::Menu* menu = eng::Menu::create({ok});
    // With the menu at the origin, the button's position above counts directly in the window's
    // coordinates.
    menu->setPosition(0, 0);
    window->addChild(menu);
    return window;
}

bool GemRewards::claimCoupon(ModalLayer* window, const std::string& coupon) {
    // Both checks come before the window is closed, so a player whose text is refused can correct
    // it in place.
    if (coupon.empty()) {
        EventManager::showError(Lang::getString("please_enter_coupon_force"));
        return false;
    }
    // Counted as the box counts what it accepts: a coupon of 30 Persian
    // letters is 60 bytes and still fits.
    if (HHelper::getCharArrayLength(coupon) > static_cast<unsigned>(kMaxCouponCharacters)) {
        EventManager::showError(Lang::getString("please_enter_coupon_validation"));
        return false;
    }
    // `window` may be null for a caller that has none to close; the claim is sent all the same.
    if (window) window->close();
    // Typed text can hold characters that mean something in a request: unencoded, the & in "A&B"
    // would end the coupon and start another parameter.
    Comm::get("ns=UserManager&m=claimCoupon&coupon=" + HHelper::urlEncode(coupon),
              [](rapidjson::Document* document) {
                  const CouponReply reply = readCouponReply(*document);
                  if (!reply.success) {
                      EventManager::onConsistencyFailed();
                      return;
                  }
                  // Two separate answers: "success" says the request went through, "claimed" that
                  // this coupon was accepted. A coupon turned down is an ordinary result with its
                  // own message, not a consistency failure.
                  if (!reply.claimed) {
                      EventManager::showError(Lang::getString("error_coupon"));
                      return;
                  }
                  EventManager::showError(Lang::getString("accept_coupon"));
                  GemManager::addGem(reply.gems);
              });
    return true;
}

eng::ui::EditBox* GemRewards::couponBoxOf(ModalLayer* window) {
    // The cast gives null both when no node has the name and when the node found is of another
    // type.
    return window ? dynamic_cast<eng::ui::EditBox*>(window->findDescendant(kCouponBoxName)) : nullptr;
}

eng::MenuItemImage* GemRewards::okButtonOf(ModalLayer* window) {
    return window ? dynamic_cast<eng::MenuItemImage*>(window->findDescendant(kCouponOkName)) : nullptr;
}
