#pragma once
// A node that shows one picture: a whole texture (made from a picture file)
// or a frame of a sprite sheet. Its natural size is the picture's original
// size, which becomes its content size, so scales such as "100 / its width"
// come out the same as on the device. An empty sprite is 0 x 0.

#include <string>

#include "engine/ActionsInterval.h"
#include "engine/Node.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"

namespace eng {

class Sprite : public Node, public FrameTarget {
public:
    // An empty sprite (no picture, 0 x 0).
    static Sprite* create();
    // From a picture file; none when the picture is unknown (the name is then
    // in the missing assets).
    static Sprite* create(const std::string& pictureName);
    // From a frame of the sprite-frame cache; none, and recorded, when the
    // frame is not cached.
    static Sprite* createWithFrameName(const std::string& frameName);
    static Sprite* createWithFrame(SpriteFrame* frame);
    static Sprite* createWithTexture(Texture* texture);

    bool init() override;
    bool initWithFile(const std::string& pictureName);
    bool initWithFrameName(const std::string& frameName);
    bool initWithFrame(SpriteFrame* frame);
    bool initWithTexture(Texture* texture);

    // Picture changes. None empties the sprite. The content size follows the
    // new picture's natural size.
    void setFrame(SpriteFrame* frame);
    // An unknown frame empties the sprite, is recorded in the missing assets
    // and answers false.
    bool setFrameByName(const std::string& frameName);
    void setTexture(Texture* texture);
    // An unknown picture empties the sprite, is recorded and answers false.
    bool setTextureByName(const std::string& pictureName);
    // Frame animations show their frames through this.
    void showFrame(const std::string& frameName) override { setFrameByName(frameName); }

    // The frame shown (a whole-texture frame for a sprite made from a file),
    // or none when empty.
    SpriteFrame* frame() const { return frame_.get(); }
    Texture* texture() const { return frame_ ? frame_->texture() : nullptr; }
    // The frame's name; for a whole texture its picture name; "" when empty.
    std::string pictureName() const { return frame_ ? frame_->name() : std::string(); }
    Size naturalSize() const { return frame_ ? frame_->originalSize() : Size(); }
    Rect textureRect() const { return frame_ ? frame_->rectInTexture() : Rect(); }
    bool isEmpty() const { return !frame_; }

private:
    RefPtr<SpriteFrame> frame_;
};

}  // namespace eng
