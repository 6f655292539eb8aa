/*
 * Builds the framed window that pages float over the scene, and runs its opening, resizing, hiding
 * and closing. init makes the frame, title, close button and content panel at the default size;
 * setSize later moves and scales those parts, except the panel. The close button and close() both
 * end in runCloseSequence, which is static and works on any node, so other popups can share it.
 * The window holds its mask only weakly, and hide, show and closing treat the two as a pair.
 */
#include "core/ModalLayer.h"

#include "core/EventManager.h"
#include "core/IArg.h"
#include "engine/ActionsComposite.h"
#include "engine/ActionsInterval.h"
#include "engine/Director.h"
#include "engine/Easing.h"

namespace {

const eng::Color3B kTitleColor{250, 245, 33};
const eng::Color4B kTitleOutline{0, 0, 0, 100};
constexpr float kTitleOutlineWidth = 2;

}  // namespace

ModalLayer* ModalLayer::create() {
    return eng::makeObject<ModalLayer>();
}

void ModalLayer::runOpeningAnimation(eng::Node* node) {
    node->setScale(kOpeningScale);
    node->runAction(
        eng::Sequence::create({eng::EaseElasticOut::create(eng::ScaleTo::create(kOpeningSeconds, 1.0f))}));
}

bool ModalLayer::init() {
    if (!eng::Layer::init()) return false;
    mask_ = eng::WeakRef<eng::ui::Widget>();
    canClose = nullptr;

    const eng::Size visible = eng::Director::instance().visibleSize();
    // With the anchor in force at the middle, the position names the window's centre, so the
    // opening scale and setSize both work around the centre of the screen.
    setAnchorIgnored(false);
    setContentSize(eng::Size(kWidth, kHeight));
    setAnchor(eng::Vec2(0.5f, 0.5f));
    setPosition(visible.width / 2, visible.height / 2);

    eng::Sprite* frame = eng::Sprite::create(kFramePicture);
    // A missing picture is already recorded by the engine; an empty frame
    // keeps the window usable.
    if (!frame) frame = eng::Sprite::create();
    frame_ = frame;
    const float frameWidth = frame->naturalSize().width;
    // One factor for both directions keeps the picture's proportions: a 1200 wide picture gets
    // 0.5. The check avoids a division by zero for the empty frame.
    if (frameWidth > 0) frame->setScale(kWidth / frameWidth);
    frame->setPosition(kWidth / 2, kHeight / 2);
    addChild(frame);

    // The window owns the button and the button owns this callback, so a strong reference here
    // would form a ring that keeps the window alive after it is closed.
    eng::WeakRef<ModalLayer> self(this);
    closeButton_ = eng::MenuItemImage::create(kClosePicture, kClosePressedPicture, std::string(),
                                              [self](eng::MenuItem* sender) {
                                                  if (ModalLayer* window = self.get())
                                                      window->menuCloseCallback(sender);
                                              });
    closeButton_->setName(kCloseButtonName);
    const float closeWidth = closeButton_->contentSize().width;
    if (closeWidth > 0) closeButton_->setScale(kCloseButtonWidth / closeWidth);
    closeMenu_ = eng::Menu::create({closeButton_.get()});
    closeMenu_->setPosition(kWidth - kCloseInset, kHeight - kCloseInset);
    addChild(closeMenu_.get(), kCloseMenuZ);

    title_ = eng::Label::createWithSystemFont("Title", kTitleFont, kTitleFontSize);
    title_->setColor(kTitleColor);
    title_->enableOutline(kTitleOutline, kTitleOutlineWidth);
    title_->setScale(1.0f);
    title_->setPosition(kWidth / 2, kHeight - kTitleDrop);
    addChild(title_.get());

    content_ = eng::ui::Panel::create(eng::Size(kWidth, kHeight));
    content_->setPosition(0, 0);
    addChild(content_.get());

    runOpeningAnimation(this);
    return true;
}

bool ModalLayer::onTouchBegan(eng::Touch*) {
    return true;
}

void ModalLayer::setMask(eng::ui::Widget* mask) {
    mask_ = mask;
}

void ModalLayer::setTitle(const std::string& text) {
    title_->setString(text);
}

void ModalLayer::setSize(int width, int height) {
    const eng::Size natural = frame_->naturalSize();
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // Without a frame picture there is nothing to stretch; the window still
    // takes its size and keeps its title and button at the usual offsets.
    float u = 1;
    if (natural.width > 0 && natural.height > 0) {
        // The frame is stretched separately in each direction, while u tells how much taller it is
        // than at the even scale k that init gave it. For a 1200 x 800 picture and setSize(900,
        // 600), sx is 920 / 1200, sy is 0.75 and k is 600 / 1200 = 0.5, so u is 1.5: the title
        // drops 60 instead of 40 and the button sits 15 from the edges instead of 10.
        const float sx = static_cast<float>(width + 20) / natural.width;
        const float sy = h / natural.height;
        // The box must be measured at scale 1; the scale left by init or an earlier setSize would
        // otherwise go into k.
        frame_->setScale(1.0f);
        const float k = kWidth / frame_->boundingBox().size.width;
        frame_->setScale(sx, sy);
        u = sy / k;
    }
    setContentSize(eng::Size(w, h));
    frame_->setPosition(w / 2, h / 2);
    title_->setPosition(w / 2, h - kTitleDrop * u);
    if (closeMenu_) closeMenu_->setPosition(w - kCloseInset * u, h - kCloseInset * u);
}

eng::Size ModalLayer::getAllowedContentSize() const {
    return eng::Size(kAllowedContentWidth, kAllowedContentHeight);
}

void ModalLayer::addItem(eng::Node* node) {
    if (node) content_->addChild(node);
}

void ModalLayer::disableClose() {
    // The menu is gone after the first call, so a second one does nothing, and setSize checks for
    // the same case. closeButton_ is kept, so getCloseButton still answers the button.
    if (!closeMenu_) return;
    removeChild(closeMenu_.get(), true);
    closeMenu_.reset();
}

void ModalLayer::close() {
    // Both members go in by reference, so a listener of the first event that changes the guard or
    // the mask still affects this close.
    runCloseSequence(this, canClose, mask_);
}

void ModalLayer::runCloseSequence(eng::Node* window, const std::function<bool()>& canClose,
                                  const eng::WeakRef<eng::ui::Widget>& mask) {
    // The window may hold its last reference through its parent; it must
    // live until the second event has been raised.
    eng::RefPtr<eng::Node> keep(window);
    EventManager::Raise(EventManager::BeforeModalClosed, new IArg(window), true);
    // A copy: the guard may replace itself.
    const std::function<bool()> guard = canClose;
    // Having no guard counts as a yes. A guard that answers false keeps the mask as well as the
    // window.
    if (!guard || guard()) {
        // The mask is looked up only now, since a listener or the guard may already have freed it.
        if (eng::ui::Widget* shownMask = mask.get()) shownMask->removeFromParent(true);
        window->removeFromParent(true);
    }
    // There is no argument here, so a listener that needs to know which window closed has to take
    // it from the first event.
    EventManager::Raise(EventManager::AfterModalClosed, nullptr, true);
}

void ModalLayer::menuCloseCallback(eng::Node*) {
    close();
}

// Raises no event and removes nothing, so a canClose guard can call it in the middle of a close
// and then answer false.
void ModalLayer::hide() {
    if (eng::ui::Widget* mask = mask_.get()) mask->setVisible(false);
    setVisible(false);
    shown = false;
}

void ModalLayer::show() {
    if (eng::ui::Widget* mask = mask_.get()) mask->setVisible(true);
    setVisible(true);
    shown = true;
}

void ModalLayer::touchEvent(eng::Node*, eng::ui::TouchEventType) {}
