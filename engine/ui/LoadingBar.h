#pragma once
// A bar that fills with a percent: build progress, hit points, experience.
// The picture is replaceable; the widget's size is the picture's size and the
// percent decides how much of it shows, from the left edge (or the right one
// for a bar that fills leftwards).

#include <string>

#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/Types.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

class LoadingBar : public Widget {
public:
    enum class Direction { FromLeft, FromRight };

    LoadingBar();
    static LoadingBar* create();
    // An unknown picture leaves the bar empty (0 x 0) and is recorded in the
    // missing assets; the bar is still made.
    static LoadingBar* create(const std::string& name, float percent = 0,
                              PictureSource source = PictureSource::File);
    bool init() override;
    bool init(const std::string& name, float percent, PictureSource source);

    void loadPicture(const std::string& name, PictureSource source = PictureSource::File);
    const std::string& pictureName() const { return pictureName_; }
    Sprite* picture() const { return picture_.get(); }

    // Clamped to 0..100; a value that is not finite reads as 0, with a log
    // line.
    void setPercent(float percent);
    float percent() const { return percent_; }
    void setDirection(Direction direction);
    Direction direction() const { return direction_; }

    // The part of the bar that shows, in the bar's own space.
    Rect filledRect() const;

private:
    RefPtr<Sprite> picture_;
    std::string pictureName_;
    float percent_ = 0;
    Direction direction_ = Direction::FromLeft;
};

}  // namespace eng::ui
