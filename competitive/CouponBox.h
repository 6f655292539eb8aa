#pragma once
// The coupon edit box the coupon window and the gem shop's coupon row share:
// "editbox.png" stretched to the size, black text and white placeholder in
// the language's font at 25 pt, at most 30 characters, a "send" return key,
// one line.

#include "engine/Types.h"

namespace eng::ui {
class EditBox;
}

eng::ui::EditBox* makeCouponBox(eng::Size size);
