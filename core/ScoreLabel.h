#pragma once
// A bitmap-font number that counts towards a new value instead of jumping to
// it: the HUD's money, oil, gem, level and respect counters, the attack's
// energy and destruction, the result page's winnings. Every 0.05 s it moves a
// tenth of the way (at least 2), so a big change reads as a quick roll and a
// small one lands at once.

#include <string>

#include "engine/Label.h"
#include "engine/Types.h"

class ScoreLabel : public eng::Label {
public:
    static constexpr double kTickSeconds = 0.05;
    static constexpr float kStepFraction = 10;
    static constexpr int kMinimumStep = 2;
    static constexpr const char* kTimerKey = "ScoreLabel.updateScore";

    // Public only for the factory; use create.
    ScoreLabel() = default;
    // Autoreleased; none when the bitmap font cannot be read (it is then in
    // the missing assets). The HUD passes "$", "fonts/BitmapBerlinB.fnt", 0,
    // centre, (0, 0). The shown value starts at what the text reads.
    static ScoreLabel* create(const std::string& text, const std::string& fontFile, float width,
                              eng::TextHAlign alignment, eng::Vec2 imageOffset);

    // Sets the text and takes the number it reads as the shown value (text
    // that is not a number shows 0).
    void setString(const std::string& text) override;
    // Counts from the shown value to this one, one step per tick.
    virtual void setScore(int value);
    // One step of the count; stops the ticking once the target is shown.
    virtual void updateScore(float dt);

    int getTarget() const { return target_; }
    int getShown() const { return shown_; }
    bool isCounting() const;

private:
    int target_ = 0;
    int shown_ = 0;
};
