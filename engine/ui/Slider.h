#pragma once
// A bar with a ball the player drags: volumes, amounts to donate or train.
// The percent is a whole number from 0 to the maximum percent (100 unless
// changed). The bar's own picture gives the slider its size; the progress
// picture shows the part up to the ball, and the ball shows its normal,
// pressed or disabled picture.
//
// Events fire only for what the player does (pressing on the slider moves the
// ball there, dragging moves it along); setPercent from code never fires,
// so a screen that shows a stored volume does not write it back.

#include <functional>
#include <string>

#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/Types.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

class Slider : public Widget {
public:
    enum class EventType {
        PercentChanged,  // the player moved the ball to a new percent
        BallDown,
        BallUp,
        BallCancelled,
    };
    using EventCallback = std::function<void(Slider* sender, EventType type)>;

    static constexpr int kDefaultMaxPercent = 100;

    Slider();
    static Slider* create();
    // Every picture from a file; empty names mean none. Unknown pictures are
    // left empty and recorded in the missing assets.
    static Slider* create(const std::string& bar, const std::string& progress, const std::string& ballNormal,
                          const std::string& ballPressed = std::string(),
                          const std::string& ballDisabled = std::string());
    bool init() override;
    bool init(const std::string& bar, const std::string& progress, const std::string& ballNormal,
              const std::string& ballPressed, const std::string& ballDisabled);

    void loadBarPicture(const std::string& name);
    void loadProgressBarPicture(const std::string& name);
    void loadBallPictures(const std::string& normal, const std::string& pressed = std::string(),
                          const std::string& disabled = std::string());
    Sprite* barPicture() const { return bar_.get(); }
    Sprite* progressPicture() const { return progress_.get(); }
    Sprite* ballNormalPicture() const { return ballNormal_.get(); }
    Sprite* ballPressedPicture() const { return ballPressed_.get(); }
    Sprite* ballDisabledPicture() const { return ballDisabled_.get(); }
    // The ball picture showing now (falls back to the normal one).
    Sprite* shownBallPicture() const;

    // Clamped to 0..maxPercent. Fires nothing.
    void setPercent(int percent);
    int percent() const { return percent_; }
    // At least 1; the percent is clamped into the new range.
    void setMaxPercent(int maxPercent);
    int maxPercent() const { return maxPercent_; }

    // The ball's centre in the slider's own space.
    Vec2 ballPosition() const;
    // The slider's own-space x of a percent, and the nearest whole percent of
    // a world point (for drags and tests).
    float xForPercent(int percent) const;
    int percentAt(Vec2 worldPoint) const;

    void setEventCallback(EventCallback callback) { eventCallback_ = std::move(callback); }

    // The bar or the ball.
    bool hitTest(Vec2 worldPoint) const override;

protected:
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void onHighlightChanged() override;
    void onEnabledChanged() override;

private:
    void layoutPictures();
    void refreshBall();
    void slideTo(Vec2 worldPoint);
    void fire(EventType type);

    RefPtr<Sprite> bar_, progress_, ballNormal_, ballPressed_, ballDisabled_;
    std::string ballPressedName_, ballDisabledName_;
    int percent_ = 0;
    int maxPercent_ = kDefaultMaxPercent;
    EventCallback eventCallback_;
};

}  // namespace eng::ui
