#pragma once
// A picture that runs a function when it is tapped. It listens at a fixed
// priority rather than in the scene's order, so it answers wherever it is in
// the tree, and it swallows the touches it takes. No page uses it yet.

#include <functional>
#include <string>

#include "engine/InputListener.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"

class ClickableSprite : public eng::Sprite {
public:
    using Callback = std::function<void()>;

    // After the scene's own listeners.
    static constexpr int kTouchPriority = 30;

    // Public only for the factory; use create.
    ClickableSprite() = default;
    // Autoreleased; none when the picture cannot be loaded (it is then in the
    // missing assets).
    static ClickableSprite* create(const std::string& pictureFile, Callback callback);
    bool init(const std::string& pictureFile, Callback callback);

    // Registers the touch listener (once): a touch that goes down on the
    // picture, anchor and scale applied, is taken; its release taps.
    void addEvents();
    // The tap: runs the callback.
    void touchEvent(eng::Touch* touch);

    eng::SingleTouchListener* getTouchListener() const { return listener_.get(); }

protected:
    ~ClickableSprite() override;

private:
    Callback callback_;
    eng::RefPtr<eng::SingleTouchListener> listener_;
};
