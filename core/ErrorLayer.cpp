/*
 * Builds a message box from a scaled frame picture, an OK button, a message label and an empty
 * panel for extra nodes. init() creates them all, so setText() and addItem() need a box whose
 * init() has succeeded. Pressing OK runs menuCloseCallback(), which goes through close() to take
 * the box out of its parent.
 */
#include "core/ErrorLayer.h"

#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

namespace {

const eng::Color3B kBlack{0, 0, 0};
const eng::Color4B kBlackText{0, 0, 0, 255};
const eng::Color3B kMessageColor{10, 10, 10};

}  // namespace

ErrorLayer* ErrorLayer::create() {
    return eng::makeObject<ErrorLayer>();
}

bool ErrorLayer::init() {
    if (!eng::Layer::init()) return false;

    const eng::Size visible = eng::Director::instance().visibleSize();
    // With the anchor honoured, the position below is that of the box's middle: in a 1000 by 600
    // view the box spans 200 to 800 across and 200 to 400 up.
    setAnchorIgnored(false);
    setContentSize(eng::Size(kWidth, kHeight));
    setAnchor(eng::Vec2(0.5f, 0.5f));
    setPosition(visible.width / 2, visible.height / 2);
    // Nothing lies under the box to stop a touch, so the box does.
    setTouchMode(TouchMode::OneByOne);
    setSwallowsTouches(true);
    setTouchEnabled(true);

    eng::Sprite* frame = eng::Sprite::create(kFramePicture);
    // An empty sprite stands in when the picture cannot be made, and the check below keeps a zero
    // size out of the division.
    if (!frame) frame = eng::Sprite::create();
    const eng::Size natural = frame->naturalSize();
    if (natural.width > 0 && natural.height > 0)
        frame->setScale(kWidth / natural.width, kHeight / natural.height);
    frame->setPosition(kWidth / 2, kHeight / 2);
    addChild(frame);

    // The box owns the button and the button holds this callback, so a strong reference here would
    // be a cycle keeping both alive.
    eng::WeakRef<ErrorLayer> self(this);
    okButton_ = eng::MenuItemImage::create(kButtonPicture, kButtonPressedPicture, std::string(),
                                           [self](eng::MenuItem* sender) {
                                               if (ErrorLayer* box = self.get())
                                                   box->menuCloseCallback(sender);
                                           });
    const eng::Size buttonSize = okButton_->contentSize();
    // One factor for both axes keeps the proportions: a picture 240 wide gets 0.5, and its centre
    // lands at x = 600 - 60 - 25 = 515.
    const float s = buttonSize.width > 0 ? kButtonWidth / buttonSize.width : 1.0f;
    okButton_->setScale(s);
    okButton_->setPosition(kWidth - buttonSize.width * s / 2 - kButtonRightInset,
                           buttonSize.height * s / 2 + kButtonBottomInset);

    eng::Label* caption =
        eng::Label::createWithSystemFont(Lang::getString("ok"), kCaptionFont, kCaptionFontSize);
    // The caption keeps its natural size on the scaled button.
    caption->setScale(1 / s);
    caption->setColor(kBlack);
    caption->setTextColor(kBlackText);
    caption->setAnchor(eng::Vec2(0.5f, 0.5f));
    caption->setPosition(buttonSize.width / 2, buttonSize.height / 2);
    okButton_->addChild(caption);

    eng::Menu* menu = eng::Menu::create({okButton_.get()});
    menu->setPosition(0, 0);
    addChild(menu);

    message_ = eng::Label::createWithSystemFont("Close", Lang::TEXT_FONT, kMessageFontSize,
                                                eng::Size(kWidth - kMessageMargin, kHeight - kMessageMargin),
                                                eng::TextHAlign::Left, eng::TextVAlign::Center);
    message_->setAnchor(eng::Vec2(0.5f, 0.5f));
    message_->setColor(kMessageColor);
    message_->setPosition(kWidth / 2, kHeight / 2);
    addChild(message_.get());

    // The same area the other windows have, though the box is half as high.
    content_ = eng::ui::Panel::create(eng::Size(ModalLayer::kWidth, ModalLayer::kHeight));
    content_->setPosition(0, 0);
    addChild(content_.get());

    ModalLayer::runOpeningAnimation(this);
    return true;
}

// Claims a touch wherever it lands, since its position is not looked at.
bool ErrorLayer::onTouchBegan(eng::Touch*) {
    return true;
}

void ErrorLayer::setText(const std::string& text) {
    message_->setString(text);
}

void ErrorLayer::addItem(eng::Node* node) {
    if (node) content_->addChild(node);
}

// This may drop the last reference to the box, so no member is used afterwards.
void ErrorLayer::close() {
    removeFromParent(true);
}

void ErrorLayer::menuCloseCallback(eng::Node*) {
    close();
}

void ErrorLayer::touchEvent(eng::Node*, eng::ui::TouchEventType) {}
