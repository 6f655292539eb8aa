/*
 * Builds preconfigured widgets for the pages and offers two small helpers, one for showing a
 * language text and one for testing a reply. The factories return the new widget without a parent,
 * so the caller positions it and adds it to a window. To put a caption on a button, set the
 * button's anchor and position first, then place the label at visualCentre.
 */
#include "village/PageWidgets.h"

#include <utility>

#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/Lang.h"
#include "engine/Label.h"
#include "engine/ui/Button.h"

namespace PageWidgets {

eng::ui::Button* button(const std::string& normal, const std::string& pressed, const std::string& disabled,
                        eng::ui::PictureSource source, float size, std::function<void()> onTap,
                        bool byHeight) {
    eng::ui::Button* made = eng::ui::Button::create(normal, pressed, disabled, source);
    const eng::Size natural = made->contentSize();
    const float measure = byHeight ? natural.height : natural.width;
    // One factor serves both axes, so the picture keeps its shape: a 300 by 100 picture with size
    // 150 is scaled by 0.5 and drawn 150 by 50. A picture that measures zero keeps its scale,
    // which avoids a division by zero.
    if (measure > 0) made->setScale(size / measure);
    made->setTouchCallback([onTap = std::move(onTap)](eng::ui::Widget*, eng::ui::TouchEventType type) {
        // An empty onTap is accepted; the button then simply does nothing.
        if (type == eng::ui::TouchEventType::Ended && onTap) onTap();
    });
    return made;
}

eng::ui::Button* settingsButton(float width, std::function<void()> onTap) {
    return button(kButtonFrame, kButtonPressedFrame, kButtonDisabledFrame, eng::ui::PictureSource::Frame,
                  width, std::move(onTap));
}

eng::Label* caption(const std::string& text, const std::string& font, float fontSize) {
    eng::Label* label = eng::Label::createWithSystemFont(text, font, fontSize, eng::Size(),
                                                         eng::TextHAlign::Center, eng::TextVAlign::Center);
    label->setAnchor(eng::Vec2(0.5f, 0.5f));
    label->setTextColor(eng::Color4B(0, 0, 0, 255));
    return label;
}

eng::Vec2 visualCentre(const eng::ui::Button* button) {
    // The bounding box includes the scale. A button 150 wide at (250, 190) with anchor (0, 0.5)
    // gives an offset of 75 and 0, so the centre is (325, 190).
    const eng::Size size = button->boundingBox().size;
    const eng::Vec2 anchor = button->anchor();
    return button->position() + eng::Vec2((0.5f - anchor.x) * size.width, (0.5f - anchor.y) * size.height);
}

eng::ui::EditBox* editBox(eng::Size size, const std::string& placeholderKey, int maxLength) {
    eng::ui::EditBox* box = eng::ui::EditBox::create(size, kEditBoxPicture);
    box->setAnchor(eng::Vec2(0.5f, 0.5f));
    box->setFontName(HHelper::getOsFixedFont(Lang::TEXT_FONT));
    box->setFontSize(25);
    box->setFontColor(eng::Color4B(0, 0, 0, 255));
    box->setPlaceholder(Lang::getString(placeholderKey));
    box->setPlaceholderFontColor(eng::Color4B(255, 255, 255, 255));
    box->setPlaceholderFontSize(25);
    box->setMaxLength(maxLength);
    box->setReturnKey(eng::ui::EditBox::ReturnKey::Send);
    box->setInputMode(eng::ui::EditBox::InputMode::SingleLine);
    return box;
}

void toast(const char* key) {
    EventManager::showError(Lang::getString(key));
}

bool isTrue(const rapidjson::Value& reply, const char* name) {
    // RapidJSON's FindMember may only be called on an object, so arrays, null and other values are
    // turned away first.
    if (!reply.IsObject()) return false;
    const auto it = reply.FindMember(name);
    return it != reply.MemberEnd() && it->value.IsTrue();
}

}  // namespace PageWidgets
