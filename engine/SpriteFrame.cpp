/*
 * Both factories end in init, which checks the values before storing them; a frame it refuses is
 * never handed out.
 */
#include "engine/SpriteFrame.h"

namespace eng {

SpriteFrame* SpriteFrame::create(std::string name, std::string textureName, Texture* texture,
                                 Rect rectInTexture, bool rotated, Size originalSize) {
    return makeObject<SpriteFrame>(std::move(name), std::move(textureName), texture, rectInTexture, rotated,
                                   originalSize);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture* texture) {
    // makeObject runs plain init, so the same steps are done by hand here; a caller that keeps the
    // autoreleased frame must retain it.
    auto* frame = new SpriteFrame();
    if (!frame->initWithTexture(texture)) {
        frame->release();
        return nullptr;
    }
    frame->autorelease();
    return frame;
}

bool SpriteFrame::init(std::string name, std::string textureName, Texture* texture, Rect rectInTexture,
                       bool rotated, Size originalSize) {
    // All checks precede the first assignment, so a refused call changes no field; zero sizes
    // pass.
    if (name.empty() || rectInTexture.size.width < 0 || rectInTexture.size.height < 0) return false;
    if (originalSize.width < 0 || originalSize.height < 0) return false;
    name_ = std::move(name);
    textureName_ = std::move(textureName);
    texture_ = texture;
    rect_ = rectInTexture;
    rotated_ = rotated;
    originalSize_ = originalSize;
    return true;
}

bool SpriteFrame::initWithTexture(Texture* texture) {
    if (!texture) return false;
    Size pixels = texture->pixelSize();
    // A 64 x 32 texture gives the rectangle (0, 0, 64, 32); one with an empty name is refused.
    return init(texture->name(), texture->name(), texture, Rect(Vec2(), pixels), false, pixels);
}

}  // namespace eng
