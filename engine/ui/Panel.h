#pragma once
// A sized container: the frame of a window, a row of a list, a mask over the
// map. With clipping on, its children show and take touches only inside the
// panel's own box. A background colour or picture is optional. Touch is off
// by default; a panel with touch on swallows what lands on it, which is how a
// window's mask keeps the map underneath still.

#include <string>

#include "engine/ClipsChildren.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/Types.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

class Panel : public Widget, public ClipsChildren {
public:
    Panel();
    // Anchored at its bottom-left corner (0, 0), the way windows and rows
    // are laid out.
    static Panel* create();
    static Panel* create(Size size);
    bool init() override;
    bool init(Size size);

    void setClippingEnabled(bool enabled) { clipping_ = enabled; }
    bool isClippingEnabled() const { return clipping_; }
    // True everywhere while clipping is off; else whether the point is inside
    // the panel's world box.
    bool clipContainsWorldPoint(Vec2 worldPoint) const override;

    // A solid colour filling the panel; off by default.
    void setBackgroundColor(Color4B color);
    void clearBackgroundColor() { hasBackgroundColor_ = false; }
    bool hasBackgroundColor() const { return hasBackgroundColor_; }
    Color4B backgroundColor() const { return backgroundColor_; }

    // A picture stretched over the panel (as a nine-slice when on). An empty
    // name removes it; an unknown one leaves it empty and is recorded in the
    // missing assets.
    void setBackgroundPicture(const std::string& name, PictureSource source = PictureSource::File);
    const std::string& backgroundPictureName() const { return backgroundName_; }
    // None until a background picture has been set.
    Sprite* backgroundPicture() const { return background_.get(); }
    void setBackgroundNineSliceEnabled(bool enabled);
    bool isBackgroundNineSliceEnabled() const { return backgroundNineSlice_; }

    void setContentSize(Size size) override;

private:
    void layoutBackground();

    bool clipping_ = false;
    bool hasBackgroundColor_ = false;
    Color4B backgroundColor_{0, 0, 0, 0};
    RefPtr<Sprite> background_;
    std::string backgroundName_;
    bool backgroundNineSlice_ = false;
};

}  // namespace eng::ui
