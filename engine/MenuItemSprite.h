#pragma once
// Menu items that show pictures: one node per look (normal, selected,
// disabled). A look without a node of its own shows the normal one.

#include <string>

#include "engine/MenuItem.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"

namespace eng {

class MenuItemSprite : public MenuItem {
public:
    MenuItemSprite();
    // Refused: a sprite item needs its normal node.
    bool init() override { return false; }
    // The nodes become the item's children, placed at its bottom-left; the
    // item takes the normal node's size. None when there is no normal node.
    static MenuItemSprite* create(Node* normal, Node* selected = nullptr, Node* disabled = nullptr,
                                  Callback callback = {});
    bool init(Node* normal, Node* selected, Node* disabled, Callback callback);

    // Replaceable looks; none for selected or disabled means "show normal".
    void setNormalImage(Node* node);
    void setSelectedImage(Node* node);
    void setDisabledImage(Node* node);
    Node* normalImage() const { return normal_.get(); }
    Node* selectedImage() const { return selected_.get(); }
    Node* disabledImage() const { return disabled_.get(); }
    // The node showing now.
    Node* shownImage() const;

protected:
    void refreshLook() override;

private:
    void replace(RefPtr<Node>& slot, Node* node);

    RefPtr<Node> normal_, selected_, disabled_;
};

// The same from picture files. An unknown picture leaves that look empty
// (0 x 0) and is recorded in the missing assets; the item is still made.
class MenuItemImage : public MenuItemSprite {
public:
    MenuItemImage();
    using MenuItemSprite::init;
    // Empty names for selected or disabled mean "show normal".
    static MenuItemImage* create(const std::string& normal, const std::string& selected = std::string(),
                                 const std::string& disabled = std::string(), Callback callback = {});
    bool init(const std::string& normal, const std::string& selected, const std::string& disabled,
              Callback callback);

    const std::string& normalPictureName() const { return normalName_; }
    const std::string& selectedPictureName() const { return selectedName_; }
    const std::string& disabledPictureName() const { return disabledName_; }

private:
    std::string normalName_, selectedName_, disabledName_;
};

}  // namespace eng
