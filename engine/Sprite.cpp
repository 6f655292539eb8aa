#include "engine/Sprite.h"

#include "engine/MissingAssets.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

namespace eng {
namespace {

// Each sprite made from a file gets its own frame covering the texture:
// frames are small, and keeping them out of the frame cache leaves that
// cache holding exactly what the sheets list.
SpriteFrame* wholeTextureFrame(Texture* texture) {
    return texture ? SpriteFrame::createWithTexture(texture) : nullptr;
}

// makeObject for the init functions that are not plain `init`.
template <class Init>
Sprite* made(Init init) {
    auto* sprite = new Sprite();
    if (!init(sprite)) {
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

}  // namespace

Sprite* Sprite::create() {
    return makeObject<Sprite>();
}

Sprite* Sprite::create(const std::string& pictureName) {
    return made([&](Sprite* s) { return s->initWithFile(pictureName); });
}

Sprite* Sprite::createWithFrameName(const std::string& frameName) {
    return made([&](Sprite* s) { return s->initWithFrameName(frameName); });
}

Sprite* Sprite::createWithFrame(SpriteFrame* frame) {
    return made([&](Sprite* s) { return s->initWithFrame(frame); });
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    return made([&](Sprite* s) { return s->initWithTexture(texture); });
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setFrame(nullptr);
    return true;
}

bool Sprite::initWithFile(const std::string& pictureName) {
    Texture* texture = TextureCache::add(pictureName);  // records a miss itself
    return texture && initWithTexture(texture);
}

bool Sprite::initWithFrameName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::find(frameName);
    if (!frame) {
        MissingAssets::record(frameName, "sprite frame");
        return false;
    }
    return initWithFrame(frame);
}

bool Sprite::initWithFrame(SpriteFrame* frame) {
    if (!frame || !Node::init()) return false;
    setFrame(frame);
    return true;
}

bool Sprite::initWithTexture(Texture* texture) {
    if (!texture || !Node::init()) return false;
    setTexture(texture);
    return true;
}

void Sprite::setFrame(SpriteFrame* frame) {
    frame_ = frame;
    setContentSize(naturalSize());
}

bool Sprite::setFrameByName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::find(frameName);
    if (!frame) MissingAssets::record(frameName, "sprite frame");
    setFrame(frame);
    return frame != nullptr;
}

void Sprite::setTexture(Texture* texture) {
    setFrame(wholeTextureFrame(texture));
}

bool Sprite::setTextureByName(const std::string& pictureName) {
    Texture* texture = TextureCache::add(pictureName);
    setTexture(texture);
    return texture != nullptr;
}

}  // namespace eng
