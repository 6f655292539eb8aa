/*
 * Keeps one sprite child and only swaps what it shows: each load goes through showPicture and then
 * layoutPictures.
 */
#include "engine/ui/ImageView.h"

#include "engine/ui/Picture.h"

namespace eng::ui {

ImageView::ImageView() = default;

ImageView* ImageView::create() {
    return makeObject<ImageView>();
}

ImageView* ImageView::create(const std::string& name, PictureSource source) {
    return makeObject<ImageView>(name, source);
}

bool ImageView::init() {
    return init(std::string(), PictureSource::File);
}

bool ImageView::init(const std::string& name, PictureSource source) {
    if (!PictureWidget::init()) return false;
    // Made before the first load, because layoutPictures reads the sprite's natural size.
    picture_ = Sprite::create();
    // Below anything the game adds to the picture (badges, counters).
    addChild(picture_.get(), -1);
    loadPicture(name, source);
    return true;
}

void ImageView::loadPicture(const std::string& name, PictureSource source) {
    pictureName_ = name;
    source_ = source;
    showPicture(picture_.get(), name, source);
    layoutPictures();
}

Size ImageView::pictureSize() const {
    return picture_->naturalSize();
}

void ImageView::layoutPictures() {
    // Size first: the fit below reads contentSize(), so in the other order a new picture would be
    // fitted to the old one's size.
    if (!isSizeFixed()) Widget::setContentSize(picture_->naturalSize());
    fitPicture(picture_.get(), contentSize(), isNineSliceEnabled());
}

}  // namespace eng::ui
