/*
 * Builds the shared coupon field, taking its character limit from GemRewards so that every place
 * using it agrees.
 */
#include "competitive/CouponBox.h"

#include "competitive/GemRewards.h"
#include "core/HHelper.h"
#include "core/Lang.h"
#include "engine/ui/EditBox.h"

eng::ui::EditBox* makeCouponBox(eng::Size size) {
    return HHelper::createFormEditBox(size, "editbox.png", 25, Lang::getString("please_enter_coupon"),
                                      GemRewards::kMaxCouponCharacters);
}
