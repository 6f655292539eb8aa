/*
 * Puts a named picture on a sprite, then centres and sizes it to a box, by content size for a
 * nine-slice or by scale otherwise.
 */
#include "engine/ui/Picture.h"

#include "engine/Sprite.h"

namespace eng::ui {

bool showPicture(Sprite* sprite, const std::string& name, PictureSource source) {
    if (!sprite) return false;
    if (name.empty()) {
        sprite->setFrame(nullptr);
        return false;
    }
    // Both setters record a miss in the missing assets and empty the sprite.
    return source == PictureSource::Frame ? sprite->setFrameByName(name) : sprite->setTextureByName(name);
}

void fitPicture(Sprite* sprite, Size size, bool nineSlice) {
    if (!sprite) return;
    sprite->setAnchor(Vec2(0.5f, 0.5f));
    sprite->setPosition(Vec2(size.width / 2, size.height / 2));
    const Size natural = sprite->naturalSize();
    if (nineSlice && !sprite->isEmpty()) {
        sprite->setContentSize(size);
        sprite->setScale(1, 1);
        return;
    }
    // Undoes the stretched content size an earlier nine-slice fit may have left.
    sprite->setContentSize(natural);
    // A picture 50 wide in a box of 200 gets scale 4; a zero side gets 1 instead of a division by
    // zero.
    const float sx = natural.width > 0 ? size.width / natural.width : 1.0f;
    const float sy = natural.height > 0 ? size.height / natural.height : 1.0f;
    sprite->setScale(sx, sy);
}

}  // namespace eng::ui
