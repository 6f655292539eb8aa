#include "core/ClickableSprite.h"

#include <utility>

#include "engine/InputDispatcher.h"
#include "engine/Touch.h"

ClickableSprite* ClickableSprite::create(const std::string& pictureFile, Callback callback) {
    return eng::makeObject<ClickableSprite>(pictureFile, std::move(callback));
}

bool ClickableSprite::init(const std::string& pictureFile, Callback callback) {
    if (!initWithFile(pictureFile)) return false;
    addEvents();
    callback_ = std::move(callback);
    return true;
}

ClickableSprite::~ClickableSprite() {
    if (listener_) eng::InputDispatcher::instance().removeListener(listener_.get());
}

void ClickableSprite::addEvents() {
    if (listener_) return;
    listener_ = eng::SingleTouchListener::create();
    listener_->setSwallowsTouches(true);
    // Weak: the dispatcher may still hold the listener for the rest of an
    // event after the sprite is gone.
    eng::WeakRef<ClickableSprite> self(this);
    listener_->onTouchBegan = [self](eng::Touch* touch) {
        ClickableSprite* sprite = self.get();
        return sprite && touch && sprite->containsWorldPoint(touch->location());
    };
    listener_->onTouchEnded = [self](eng::Touch* touch) {
        if (ClickableSprite* sprite = self.get()) sprite->touchEvent(touch);
    };
    eng::InputDispatcher::instance().addFixedListener(listener_.get(), kTouchPriority, this);
}

void ClickableSprite::touchEvent(eng::Touch*) {
    // A copy: the callback may replace or destroy this sprite.
    const Callback callback = callback_;
    const eng::RefPtr<ClickableSprite> keepAlive(this);
    if (callback) callback();
}
