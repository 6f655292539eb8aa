#include "village/NameDialog.h"

#include "core/HHelper.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/SceneManager.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItemSprite.h"
#include "engine/ui/EditBox.h"
#include "village/LoginManager.h"
#include "village/VillageScene.h"

namespace {

constexpr const char* kTag = "login";
const eng::Color4B kTextColor{0, 0, 0, 255};
const eng::Color4B kPlaceholderColor{255, 255, 255, 255};
const eng::Color3B kCaptionColor{50, 50, 50};

}  // namespace

ModalLayer* NameDialog::open(VillageScene* scene) {
    SceneManager* world = scene ? scene->sceneManager : nullptr;
    if (!world) {
        eng::Log::error(kTag, "the name dialog needs the home's world; there is none yet");
        return nullptr;
    }
    ModalLayer* window = world->createModalLayer(false);
    if (!window) return nullptr;
    const eng::Size visible = eng::Director::instance().visibleSize();
    window->setSize(kWidth, kHeight);
    window->setPosition(visible.width / 2, visible.height / 2 + kRaise);
    // A new player must choose a name: there is no way out but OK.
    window->disableClose();
    window->setTitle(Lang::getString("welcome"));

    eng::ui::EditBox* box = eng::ui::EditBox::create(kBoxSize, kBoxPicture);
    box->setName(kEditBoxName);
    box->setAnchor(eng::Vec2(0, 0));
    box->setPosition(kBoxCorner);
    const std::string font = HHelper::getOsFixedFont(Lang::TEXT_FONT);
    box->setFontName(font);
    box->setFontSize(kFontSize);
    box->setFontColor(kTextColor);
    box->setPlaceholderFontName(font);
    box->setPlaceholderFontSize(kFontSize);
    box->setPlaceholder(Lang::getString("your_name"));
    box->setPlaceholderFontColor(kPlaceholderColor);
    box->setMaxLength(kMaxCharacters);
    box->setReturnKey(eng::ui::EditBox::ReturnKey::Send);
    box->setInputMode(eng::ui::EditBox::InputMode::SingleLine);
    // The scene ignores the return key, so only OK submits.
    box->setDelegate(scene);
    window->addChild(box);

    eng::WeakRef<VillageScene> weakScene(scene);
    eng::WeakRef<ModalLayer> weakWindow(window);
    eng::WeakRef<eng::ui::EditBox> weakBox(box);
    eng::MenuItemImage* ok =
        eng::MenuItemImage::create(kButtonPicture, kButtonPressedPicture, std::string(),
                                   [weakScene, weakWindow, weakBox](eng::MenuItem*) {
                                       VillageScene* s = weakScene.get();
                                       eng::ui::EditBox* b = weakBox.get();
                                       if (!s || !b) return;
                                       LoginManager::submitName(s, weakWindow.get(), b->text());
                                   });
    ok->setName(kOkButtonName);
    const float buttonHeight = ok->contentSize().height;
    const float scale = buttonHeight > 0 ? kButtonHeight / buttonHeight : 1.0f;
    ok->setScale(scale);
    ok->setAnchor(eng::Vec2(1, 0));
    ok->setPosition(kWidth - kButtonRightInset, kButtonBottomInset);

    // The caption sits on the button's own picture, so it is scaled back to
    // keep its font size whatever the button's scale.
    eng::Label* caption = eng::Label::createWithTTF(Lang::getString("ok"), kCaptionFont, kCaptionFontSize);
    caption->setColor(kCaptionColor);
    caption->setPosition(kCaptionPosition);
    caption->setScale(1.0f / scale);
    ok->addChild(caption);

    eng::Menu* menu = eng::Menu::create({ok});
    menu->setPosition(0, 0);
    window->addChild(menu);
    return window;
}

eng::ui::EditBox* NameDialog::editBoxOf(ModalLayer* dialog) {
    if (!dialog) return nullptr;
    return dynamic_cast<eng::ui::EditBox*>(dialog->findDescendant(kEditBoxName));
}

eng::MenuItemImage* NameDialog::okButtonOf(ModalLayer* dialog) {
    if (!dialog) return nullptr;
    return dynamic_cast<eng::MenuItemImage*>(dialog->findDescendant(kOkButtonName));
}
