#pragma once
// The small message box with a single OK button (a failed sign-up, a battle
// that cannot go on). SceneManager::createError opens it and pauses the
// scene; the box raises no event when it goes: the scene resumes because the
// box left the scene, whatever removed it (OK, close(), a scene change).
//
// There is no mask under it, so the box takes every touch itself; its own OK
// button is in front of it and still hears the press.

#include <string>

#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/MenuItemSprite.h"
#include "engine/Ref.h"
#include "engine/Types.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Widget.h"

class ErrorLayer : public eng::Layer {
public:
    static constexpr float kWidth = 600;
    static constexpr float kHeight = 200;
    static constexpr float kButtonWidth = 120;
    // From the box's right and bottom edges to the button's.
    static constexpr float kButtonRightInset = 25;
    static constexpr float kButtonBottomInset = 5;
    static constexpr float kMessageFontSize = 26;
    static constexpr float kCaptionFontSize = 18;
    // The message leaves 50 on each side and at the top and bottom.
    static constexpr float kMessageMargin = 100;

    static constexpr const char* kFramePicture = "modal/frame.png";
    static constexpr const char* kButtonPicture = "buttons/btn_green.png";
    static constexpr const char* kButtonPressedPicture = "buttons/btn_green_selected.png";
    static constexpr const char* kCaptionFont = "fonts/BerlinBFixed.ttf";

    static ErrorLayer* create();
    // Builds the box centred on the screen; false only when the base layer fails.
    bool init() override;
    bool onTouchBegan(eng::Touch* touch) override;

    void setText(const std::string& text);
    void addItem(eng::Node* node);
    // Both take the box out of its parent with clean-up; no event.
    void close();
    void menuCloseCallback(eng::Node* sender);
    void touchEvent(eng::Node* sender, eng::ui::TouchEventType type);

    eng::Label* getMessageLabel() const { return message_.get(); }
    eng::MenuItemImage* getOkButton() const { return okButton_.get(); }
    eng::ui::Panel* getContentArea() const { return content_.get(); }

private:
    eng::RefPtr<eng::Label> message_;
    eng::RefPtr<eng::ui::Panel> content_;
    eng::RefPtr<eng::MenuItemImage> okButton_;
};
