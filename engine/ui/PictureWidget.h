#pragma once
// The sizing rule of the widgets that are pictures (buttons, image views):
// the content size follows the main picture until a size is set by hand
// (setContentSize). That size is then kept across picture changes and the
// pictures are stretched to it, as nine-slices when nine-slicing is on.

#include "engine/Types.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

class PictureWidget : public Widget {
public:
    // A size set by hand is kept across picture changes; nine-slicing decides
    // how the pictures fill it.
    void setContentSize(Size size) override;
    bool isSizeFixed() const { return sizeFixed_; }
    // Back to following the main picture's size.
    void followPictureSize();
    void setNineSliceEnabled(bool enabled);
    bool isNineSliceEnabled() const { return nineSlice_; }
    // In picture pixels, from each edge of the picture: (left, bottom) as the
    // origin, and the stretchable middle as the size.
    void setCapInsets(Rect insets) { capInsets_ = insets; }
    Rect capInsets() const { return capInsets_; }

protected:
    // Sizes the widget by the rule above and fits its pictures to it; runs
    // after every change of size, picture or nine-slicing.
    virtual void layoutPictures() = 0;

private:
    bool sizeFixed_ = false;
    bool nineSlice_ = false;
    Rect capInsets_;
};

}  // namespace eng::ui
