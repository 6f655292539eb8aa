#pragma once
// A bare text input, drawn as its text alone (no box): a search line, an
// amount, a message on a page whose frame is a picture of its own. It edits
// like the edit box (a tap starts editing; insertText, deleteBackward and
// detach stand in for the keyboard) and shares its one-at-a-time keyboard.
//
// Its content size follows the text (or the placeholder) unless a fixed size
// is set, in which the text is aligned.

#include <functional>
#include <string>

#include "engine/Label.h"
#include "engine/Ref.h"
#include "engine/Types.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

class TextField : public TextInput {
public:
    enum class EventType { Attached, Detached, Inserted, Deleted };
    using EventCallback = std::function<void(TextField* sender, EventType type)>;

    static constexpr float kDefaultFontSize = 20;

    TextField();
    static TextField* create();
    static TextField* create(const std::string& placeholder, const std::string& fontName, float fontSize);
    bool init() override;
    bool init(const std::string& placeholder, const std::string& fontName, float fontSize);

    // Cut to the maximum length when the limit is on.
    void setString(const std::string& text);
    const std::string& string() const { return typedText(); }
    void setPlaceholder(const std::string& text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholderColor(Color4B color);
    Color4B placeholderColor() const { return placeholderColor_; }
    void setTextColor(Color4B color);
    Color4B textColor() const { return textColor_; }
    void setFontName(const std::string& name);
    const std::string& fontName() const { return label_->fontName(); }
    // A size <= 0 is refused with a log line.
    void setFontSize(float size);
    float fontSize() const { return label_->fontSize(); }

    // The limit counts code points and applies only while switched on and
    // above 0.
    void setMaxLengthEnabled(bool enabled);
    bool isMaxLengthEnabled() const { return maxLengthEnabled_; }
    void setMaxLength(int length);
    int maxLength() const { return maxLength_; }

    // A fixed size keeps the field's box whatever the text; the text is
    // aligned in it. Without one, the box is the text's own extent.
    void setFixedSize(Size size);
    void clearFixedSize();
    bool isSizeFixed() const { return sizeFixed_; }
    void setContentSize(Size size) override { setFixedSize(size); }
    void setHorizontalAlignment(TextHAlign align);
    TextHAlign horizontalAlignment() const { return label_->horizontalAlignment(); }
    void setVerticalAlignment(TextVAlign align);
    TextVAlign verticalAlignment() const { return label_->verticalAlignment(); }

    void setEventCallback(EventCallback callback) { eventCallback_ = std::move(callback); }

    // ---- Editing (the keyboard) ----------------------------------------------
    void attach();
    void detach();
    bool isAttached() const { return isTyping(); }
    // insertText and deleteBackward (from TextInput) stand in for typing
    // while attached; the limit applies.

    // The label showing the text or the placeholder.
    Label* label() const { return label_.get(); }

protected:
    ~TextField() override;
    // Cut to the limit while it is on.
    std::string fitted(const std::string& text) const override;
    void showText() override;
    void edited(Edit what) override;

private:
    RefPtr<Label> label_;
    std::string placeholder_;
    Color4B placeholderColor_{128, 128, 128, 255};
    Color4B textColor_{255, 255, 255, 255};
    bool maxLengthEnabled_ = false;
    int maxLength_ = 0;
    bool sizeFixed_ = false;
    EventCallback eventCallback_;
};

}  // namespace eng::ui
