#include "core/ScoreLabel.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/HHelper.h"

ScoreLabel* ScoreLabel::create(const std::string& text, const std::string& fontFile, float width,
                               eng::TextHAlign alignment, eng::Vec2 imageOffset) {
    auto* label = new ScoreLabel();
    if (!label->initWithBitmapFont(fontFile, text, alignment, width, imageOffset)) {
        label->release();
        return nullptr;
    }
    // The shown value is what the first text reads ("$" reads as 0).
    label->setString(text);
    label->autorelease();
    return label;
}

void ScoreLabel::setString(const std::string& text) {
    eng::Label::setString(text);
    shown_ = HHelper::stoi(text);
}

void ScoreLabel::setScore(int value) {
    target_ = value;
    // The first tick finds out whether there is anything to count, so a
    // score equal to the shown value changes nothing but still ticks once.
    schedule([this](double dt) { updateScore(static_cast<float>(dt)); }, kTimerKey, kTickSeconds);
}

bool ScoreLabel::isCounting() const {
    return isScheduled(kTimerKey);
}

void ScoreLabel::updateScore(float) {
    if (shown_ == target_) {
        unschedule(kTimerKey);
        return;
    }
    // In 64 bits: the gap between two ints may not fit in one.
    const std::int64_t gap = static_cast<std::int64_t>(target_) - shown_;
    float step = static_cast<float>(gap) / kStepFraction;
    if (std::fabs(step) < kMinimumStep) step = gap > 0 ? kMinimumStep : -kMinimumStep;
    const std::int64_t next = shown_ + static_cast<std::int64_t>(std::trunc(step));

    int shown = 0;
    const bool reached = gap > 0 ? next >= target_ : next <= target_;
    if (reached) {
        shown = target_;
        unschedule(kTimerKey);
    } else {
        shown = static_cast<int>(next);
    }
    setString(HHelper::toString(shown));
}
