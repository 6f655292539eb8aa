#include "competitive/CouponBox.h"

#include "competitive/GemRewards.h"
#include "core/HHelper.h"
#include "core/Lang.h"
#include "engine/ui/EditBox.h"

namespace {

constexpr const char* kBoxPicture = "editbox.png";
constexpr float kFontSize = 25;
const eng::Color4B kTextColor{0, 0, 0, 255};
const eng::Color4B kPlaceholderColor{255, 255, 255, 255};

}  // namespace

eng::ui::EditBox* makeCouponBox(eng::Size size) {
    eng::ui::EditBox* box = eng::ui::EditBox::create(size, kBoxPicture);
    const std::string font = HHelper::getOsFixedFont(Lang::TEXT_FONT);
    box->setFontName(font);
    box->setFontSize(kFontSize);
    box->setFontColor(kTextColor);
    box->setPlaceholderFontName(font);
    box->setPlaceholderFontSize(kFontSize);
    box->setPlaceholder(Lang::getString("please_enter_coupon"));
    box->setPlaceholderFontColor(kPlaceholderColor);
    box->setMaxLength(GemRewards::kMaxCouponCharacters);
    box->setReturnKey(eng::ui::EditBox::ReturnKey::Send);
    box->setInputMode(eng::ui::EditBox::InputMode::SingleLine);
    return box;
}
