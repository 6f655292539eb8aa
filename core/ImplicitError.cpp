/*
 * Shows short red messages near the middle of the screen, the newest lowest, and lets them fade
 * out. showError adds a label together with a record of its remaining time and target height. tick
 * counts the records down; when one runs out it starts the fade and drops the record, so a fading
 * label is still a child but no longer rises for newer messages. The end of the fade removes the
 * label.
 */
#include "core/ImplicitError.h"

#include "core/Lang.h"
#include "core/SceneHelper.h"
#include "engine/ActionsComposite.h"
#include "engine/ActionsInstant.h"
#include "engine/ActionsInterval.h"

namespace {

// U+200F RIGHT-TO-LEFT MARK, in UTF-8.
constexpr const char* kRightToLeftMark = "\xE2\x80\x8F";

const eng::Color4B kShadowColor{100, 100, 100, 100};
const eng::Vec2 kShadowOffset{1, -1};
constexpr float kShadowBlur = 10;
const eng::Color3B kToastRed{255, 0, 0};

}  // namespace

ImplicitError* ImplicitError::create() {
    return eng::makeObject<ImplicitError>();
}

void ImplicitError::showError(std::string text) {
    // The mark is a strong right-to-left character, so a text that begins with a digit or a Latin
    // letter still gets that base direction.
    if (Lang::IsLangRTL()) text = kRightToLeftMark + text;

    eng::Label* label =
        eng::Label::createWithSystemFont(text, Lang::TEXT_FONT, kFontSize, eng::Size(kTextWidth, 0),
                                         eng::TextHAlign::Center, eng::TextVAlign::Top);
    // Leaving before the loop keeps the earlier toasts in place when there is no new one to make
    // room for.
    if (label == nullptr) return;
    label->enableShadow(kShadowColor, kShadowOffset, kShadowBlur);
    label->setColor(kToastRed);

    // Earlier toasts make room. Each rise aims at where the toast's previous
    // rises were taking it, so toasts that come faster than a rise lasts
    // still end 50 points apart.
    for (Toast& toast : toasts) {
        // After three messages in quick succession the first heads for y + 100, the second for y +
        // 50, and the third stands at y.
        toast.targetY += kRisePoints;
        toast.label->stopActionByTag(kRiseTag);
        toast.label->runAction(
            eng::MoveTo::create(kRiseSeconds, eng::Vec2(toast.label->positionX(), toast.targetY)), kRiseTag);
    }

    // Halves in whole units, as the screen constants are whole units.
    const int x = SceneHelper::CAMERA_WIDTH / 2;
    const int y = SceneHelper::CAMERA_HEIGHT / 2 + kRaiseAboveMiddle;
    label->setPosition(static_cast<float>(x), static_cast<float>(y));
    toasts.push_back(Toast{eng::RefPtr<eng::Label>(label), kLifeSeconds, static_cast<float>(y)});
    addChild(label);
}

void ImplicitError::tick(float dt) {
    std::vector<Toast> kept;
    kept.reserve(toasts.size());
    for (Toast& toast : toasts) {
        toast.secondsLeft -= dt;
        if (toast.secondsLeft > 0) {
            kept.push_back(std::move(toast));
            continue;
        }
        // The callback runs only after the fade, when the layer or the label may be gone already.
        // Weak references let it notice that, and the label's own action does not keep the label
        // alive.
        eng::WeakRef<ImplicitError> self(this);
        eng::WeakRef<eng::Label> label(toast.label.get());
        toast.label->runAction(
            eng::Sequence::create({eng::FadeOut::create(kFadeSeconds), eng::Call::create([self, label] {
                                       if (self && label) self->fadeOutFinished(label.get());
                                   })}));
    }
    toasts = std::move(kept);
}

void ImplicitError::fadeOutFinished(eng::Label* label) {
    // A label that has been taken out or moved to another parent in the meantime is left alone.
    if (label == nullptr || label->parent() != this) return;
    removeChild(label, true);
}
