#include "village/Comic.h"

#include <utility>

#include "core/SceneHelper.h"
#include "engine/ActionsInterval.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Widget.h"

std::string Comic::pictureFor(const std::string& langKey) {
    return "comic/3-" + langKey + ".jpg";
}

Comic* Comic::create(const std::string& langKey, EndAction onEnd) {
    return eng::makeObject<Comic>(langKey, std::move(onEnd));
}

bool Comic::init(const std::string& langKey, EndAction onEnd) {
    if (!eng::Node::init()) return false;
    onEnd_ = std::move(onEnd);
    step_ = 0;
    const eng::Size visible = eng::Director::instance().visibleSize();

    // Stretched over the whole screen and swallowing: the home below must not
    // hear a tap meant for the comic.
    blocker_ = eng::ui::ImageView::create(kBlockerPicture);
    const eng::Size blockerSize = blocker_->pictureSize();
    if (blockerSize.width > 0 && blockerSize.height > 0)
        blocker_->setScale(visible.width / blockerSize.width, visible.height / blockerSize.height);
    blocker_->setPosition(visible.width / 2, visible.height / 2);
    blocker_->setTouchEnabled(true);
    blocker_->setSwallowTouches(true);
    addChild(blocker_.get());

    // Scaled to the screen width with its top edge on the top of the screen;
    // each tap moves it up to show the next panel.
    picture_ = eng::ui::ImageView::create(pictureFor(langKey));
    picture_->setAnchor(eng::Vec2(0, 1));
    const float pictureWidth = picture_->pictureSize().width;
    if (pictureWidth > 0) picture_->setScale(visible.width / pictureWidth);
    picture_->setPosition(0, visible.height);
    picture_->setOpacity(0);
    picture_->runAction(eng::FadeIn::create(kFadeInSeconds));
    picture_->setTouchEnabled(true);
    eng::WeakRef<Comic> self(this);
    picture_->setTouchCallback([self](eng::ui::Widget*, eng::ui::TouchEventType type) {
        if (type != eng::ui::TouchEventType::Ended) return;
        if (Comic* comic = self.get()) comic->advance();
    });
    addChild(picture_.get());
    return true;
}

void Comic::advance() {
    if (step_ < kLastScrollStep) {
        picture_->stopActionByTag(kScrollTag);
        const float top = static_cast<float>(SceneHelper::CAMERA_HEIGHT) + kScrollOffsets[step_];
        picture_->runAction(eng::MoveTo::create(kScrollSeconds, eng::Vec2(0, top)), kScrollTag);
        ++step_;
        return;
    }
    if (step_ != kLastScrollStep) return;
    step_ = kEndedStep;
    // The comic may hold its last reference through its parent.
    eng::RefPtr<Comic> keep(this);
    removeFromParent(true);
    const EndAction onEnd = std::move(onEnd_);
    onEnd_ = nullptr;
    if (onEnd) onEnd();
}
