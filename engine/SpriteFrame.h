#pragma once
// One picture cut out of a sprite sheet: the sheet's texture, the rectangle
// in it, whether the packer stored it turned by 90 degrees, and the size the
// picture had before the packer trimmed its transparent border. That
// original size is what a sprite showing the frame takes as its natural
// size, so trimming never changes a layout.

#include <string>

#include "engine/Ref.h"
#include "engine/Texture.h"
#include "engine/Types.h"

namespace eng {

class SpriteFrame : public Ref {
public:
    // Public only so makeObject can reach it; use the factories.
    SpriteFrame() = default;
    static SpriteFrame* create(std::string name, std::string textureName, Texture* texture,
                               Rect rectInTexture, bool rotated, Size originalSize);
    static SpriteFrame* createWithTexture(Texture* texture);

    // `texture` may be none when the sheet's picture is missing; the frame
    // still knows its sizes.
    bool init(std::string name, std::string textureName, Texture* texture, Rect rectInTexture, bool rotated,
              Size originalSize);
    // A frame covering a whole texture (a sprite made from a file).
    bool initWithTexture(Texture* texture);

    const std::string& name() const { return name_; }
    const std::string& textureName() const { return textureName_; }
    Texture* texture() const { return texture_.get(); }
    const Rect& rectInTexture() const { return rect_; }
    bool rotated() const { return rotated_; }
    Size originalSize() const { return originalSize_; }

private:
    std::string name_;
    std::string textureName_;
    RefPtr<Texture> texture_;
    Rect rect_;
    bool rotated_ = false;
    Size originalSize_;
};

}  // namespace eng
