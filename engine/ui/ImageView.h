#pragma once
// A picture as a widget: an icon, a portrait, a framed box. The picture comes
// from a file or a sprite-sheet frame and can be replaced at any time. Its
// content size follows the picture, unless a size is set by hand
// (setContentSize): then the size is kept across picture changes and the
// picture is stretched to it, as a nine-slice when nine-slicing is on.
// Touch is off by default.

#include <string>

#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/Types.h"
#include "engine/ui/PictureWidget.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

class ImageView : public PictureWidget {
public:
    ImageView();
    // No picture: 0 x 0 until one is loaded.
    static ImageView* create();
    // An unknown picture leaves the image empty (0 x 0) and is recorded in the
    // missing assets; the image view is still made.
    static ImageView* create(const std::string& name, PictureSource source = PictureSource::File);
    bool init() override;
    bool init(const std::string& name, PictureSource source);

    void loadPicture(const std::string& name, PictureSource source = PictureSource::File);
    const std::string& pictureName() const { return pictureName_; }
    PictureSource pictureSource() const { return source_; }
    // The picture's own (original) size, whatever the widget's size.
    Size pictureSize() const;
    // The picture node (a child), for shaders and tests.
    Sprite* picture() const { return picture_.get(); }

protected:
    void layoutPictures() override;

private:
    RefPtr<Sprite> picture_;
    std::string pictureName_;
    PictureSource source_ = PictureSource::File;
};

}  // namespace eng::ui
