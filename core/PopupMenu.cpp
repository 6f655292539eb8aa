/*
 * Builds and runs the popup menu: a background picture with one button per item stacked over it,
 * all laid out from a single origin. AddButton appends an item and UpdateDisplay then makes the
 * missing button and places every row again. A finished touch comes back by index to
 * onButtonTouched, which runs the item's callback and may then close the menu. That close and a
 * tap on the mask both end in menuCloseCallback, which hands the guard and the mask to ModalLayer.
 */
#include "core/PopupMenu.h"

#include <utility>

#include "core/ModalLayer.h"

namespace {

const eng::Color3B kTitleColor{0, 0, 0};

}  // namespace

PopupMenu* PopupMenu::create() {
    return eng::makeObject<PopupMenu>();
}

bool PopupMenu::init() {
    if (!eng::Layer::init()) return false;
    origin_ = eng::Vec2(0, 0);
    mask_ = eng::WeakRef<eng::ui::Widget>();
    canClose = nullptr;

    setAnchorIgnored(false);
    setContentSize(eng::Size(0, 0));
    setAnchor(eng::Vec2(0, 0));
    setPosition(0, 0);

    eng::Sprite* background = eng::Sprite::create(kFirstPicture);
    // The background is used below and in UpdateDisplay without a null test, so an empty sprite
    // stands in for a missing picture.
    if (!background) background = eng::Sprite::create();
    background_ = background;
    addChild(background);
    background->setAnchor(eng::Vec2(0.5f, 0.5f));
    background->setPosition(origin_);

    // Needs background_ to be set already. With no items yet, the height asked for is a single gap
    // of 10.
    UpdateDisplay();

    content_ = eng::ui::Panel::create(eng::Size(ModalLayer::kWidth, ModalLayer::kHeight));
    content_->setPosition(0, 0);
    addChild(content_.get());

    ModalLayer::runOpeningAnimation(this);
    return true;
}

bool PopupMenu::onTouchBegan(eng::Touch*) {
    return true;
}

void PopupMenu::setMask(eng::ui::Widget* mask) {
    mask_ = mask;
    if (!mask) return;
    mask->setTouchEnabled(true);
    // Held weakly, so the callback stored on the mask does not keep the menu alive, and a tap
    // after the menu is gone does nothing.
    eng::WeakRef<PopupMenu> self(this);
    mask->setTouchCallback([self](eng::ui::Widget* sender, eng::ui::TouchEventType type) {
        if (type != eng::ui::TouchEventType::Ended) return;
        if (PopupMenu* menu = self.get()) menu->menuCloseCallback(sender);
    });
}

void PopupMenu::AddButton(const std::string& text, std::function<void()> callback, bool closeOnPress,
                          const std::string& image) {
    PopupItemsInfoPack item;
    item.text = text;
    item.callback = std::move(callback);
    item.closeOnPress = closeOnPress;
    item.image = image;
    items_.push_back(std::move(item));
    UpdateDisplay();
}

void PopupMenu::UpdateDisplay() {
    const float n = static_cast<float>(items_.size());
    background_->setTextureByName(kBackgroundPicture);
    background_->setScale(1.0f);
    const float h = n * kRowHeight + (n + 1) * kRowGap;
    const eng::Size natural = background_->naturalSize();
    if (natural.width > 0 && natural.height > 0)
        background_->setScale(kWidth / natural.width, h / natural.height);
    // Without its picture the background draws nothing; the rows keep the
    // menu's width.
    const float drawnWidth = natural.width > 0 ? background_->boundingBox().size.width : kWidth;

    // Centre of the top row. With three items h is 3 * 60 + 4 * 10 = 220, so the rows sit at 70, 0
    // and -70, with 10 left free at both ends.
    float y = h * 0.5f - kRowGap - kRowHeight / 2;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        PopupItemsInfoPack& item = items_[i];
        if (item.node) {
            item.node->setScale(1.0f);
        } else {
            eng::ui::Button* button = eng::ui::Button::create(item.image, item.image, item.image);
            addChild(button);
            button->setTitleText(item.text);
            button->setTitleColor(kTitleColor);
            button->setTitleFontSize(kTitleFontSize);
            eng::WeakRef<PopupMenu> self(this);
            // The row is captured by index because push_back may move the items. Items are only
            // appended, so an index keeps naming the same row.
            button->setTouchCallback([self, i](eng::ui::Widget*, eng::ui::TouchEventType type) {
                if (PopupMenu* menu = self.get()) menu->onButtonTouched(i, type);
            });
            item.node = button;
        }
        eng::ui::Button* button = item.node.get();
        button->setAnchor(eng::Vec2(0.5f, 0.5f));
        const eng::Size size = button->contentSize();
        if (size.width > 0 && size.height > 0)
            button->setScale(drawnWidth / size.width, kRowHeight / size.height);
        button->setPosition(origin_ + eng::Vec2(0, y));
        y -= kRowHeight + kRowGap;
    }
}

void PopupMenu::onButtonTouched(std::size_t index, eng::ui::TouchEventType type) {
    if (type != eng::ui::TouchEventType::Ended || index >= items_.size()) return;
    // Copies: the callback may add buttons (which moves the list) or close
    // the menu, which may be the last thing holding it.
    eng::RefPtr<PopupMenu> keep(this);
    const std::function<void()> callback = items_[index].callback;
    const bool closeAfter = items_[index].closeOnPress;
    if (callback) callback();
    if (closeAfter) menuCloseCallback(nullptr);
}

void PopupMenu::PointOn(eng::Node* node) {
    if (!node) return;
    const eng::Vec2 p = node->parent() ? node->parent()->localToWorld(node->position()) : node->position();
    const eng::Rect box = node->boundingBox();
    // Shifts from the node's anchor point to its middle: anchor (0, 0) on a 100 x 40 box adds (50,
    // 20), while (0.5, 0.5) adds nothing.
    const eng::Vec2 anchor = node->anchor();
    setPosition(p + eng::Vec2((0.5f - anchor.x) * box.size.width, (0.5f - anchor.y) * box.size.height));
}

// The sender is not read, so a button press can pass null.
void PopupMenu::menuCloseCallback(eng::Node*) {
    ModalLayer::runCloseSequence(this, canClose, mask_);
}
