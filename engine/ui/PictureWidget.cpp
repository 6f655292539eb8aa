/*
 * Records whether the size was set by hand and whether nine-slicing is on, then has the subclass
 * lay out again.
 */
#include "engine/ui/PictureWidget.h"

namespace eng::ui {

void PictureWidget::setContentSize(Size size) {
    sizeFixed_ = true;
    Widget::setContentSize(size);
    layoutPictures();
}

void PictureWidget::followPictureSize() {
    sizeFixed_ = false;
    layoutPictures();
}

void PictureWidget::setNineSliceEnabled(bool enabled) {
    nineSlice_ = enabled;
    layoutPictures();
}

}  // namespace eng::ui
