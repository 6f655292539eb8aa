/*
 * Shows one of up to three child nodes according to the item's enabled and selected flags. Each
 * setter swaps its node through replace() and then refreshes, so exactly the node picked by
 * shownImage() is visible among the looks. The picture-file variant builds sprites from names and
 * hands them to the same init.
 */
#include "engine/MenuItemSprite.h"

namespace eng {

MenuItemSprite::MenuItemSprite() = default;

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Callback callback) {
    return makeObject<MenuItemSprite>(normal, selected, disabled, std::move(callback));
}

bool MenuItemSprite::init(Node* normal, Node* selected, Node* disabled, Callback callback) {
    if (!normal || !MenuItem::init(std::move(callback))) return false;
    setAnchor(Vec2(0.5f, 0.5f));
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

void MenuItemSprite::setNormalImage(Node* node) {
    replace(normal_, node);
    // Only the normal look sets the item's size; the others are shown without changing the box
    // that takes presses.
    if (normal_) setContentSize(normal_->contentSize());
    refreshLook();
}

void MenuItemSprite::setSelectedImage(Node* node) {
    replace(selected_, node);
    refreshLook();
}

void MenuItemSprite::setDisabledImage(Node* node) {
    replace(disabled_, node);
    refreshLook();
}

Node* MenuItemSprite::shownImage() const {
    // Disabled is tested before selected, and either state falls through to the normal node when
    // it has no node of its own.
    if (!isEnabled() && disabled_) return disabled_.get();
    if (isSelected() && selected_) return selected_.get();
    return normal_.get();
}

void MenuItemSprite::refreshLook() {
    Node* shown = shownImage();
    for (Node* n : {normal_.get(), selected_.get(), disabled_.get()}) {
        if (n) n->setVisible(n == shown);
    }
}

void MenuItemSprite::replace(RefPtr<Node>& slot, Node* node) {
    if (slot == RefPtr<Node>(node)) return;
    if (slot) slot->removeFromParent();
    // The slot takes its reference before the node leaves its old parent, whose release could
    // otherwise destroy it.
    slot = node;
    if (!node) return;
    // addChild() refuses a node that has a parent. Passing false skips the clean-up, so the node's
    // actions and timers are not stopped by the move.
    if (node->parent()) node->removeFromParent(false);
    // Looks sit on the item's bottom-left corner, so the item's box is the
    // picture's box.
    node->setAnchor(Vec2(0, 0));
    node->setPosition(Vec2(0, 0));
    // A negative z draws the look before the item itself and its children at 0 or above, so badges
    // stay on top.
    addChild(node, -1);
}

MenuItemImage::MenuItemImage() = default;

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, Callback callback) {
    return makeObject<MenuItemImage>(normal, selected, disabled, std::move(callback));
}

bool MenuItemImage::init(const std::string& normal, const std::string& selected, const std::string& disabled,
                         Callback callback) {
    normalName_ = normal;
    selectedName_ = selected;
    disabledName_ = disabled;
    // A missing picture (already recorded by the sprite) still gives an
    // empty look, so the item and its callback exist.
    auto picture = [](const std::string& name) -> Node* {
        if (name.empty()) return nullptr;
        Sprite* sprite = Sprite::create(name);
        return sprite ? sprite : Sprite::create();
    };
    Node* normalNode = picture(normal);
    if (!normalNode) normalNode = Sprite::create();
    return MenuItemSprite::init(normalNode, picture(selected), picture(disabled), std::move(callback));
}

}  // namespace eng
