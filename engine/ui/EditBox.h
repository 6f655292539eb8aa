#pragma once
// A boxed, single-purpose text input: user name, password, clan name, chat
// line. There is no on-screen keyboard in the headless engine: a tap on the
// box starts editing (as opening the keyboard would), typed text arrives
// through insertText and deleteBackward, and the keyboard's return key is
// pressReturn. The injection helpers in UiInjection.h drive exactly these.
//
// Only one edit box or text field edits at a time: starting to edit one ends
// editing of the other.
//
// Secrecy: in password mode the box shows one mask character per code point
// and nothing here ever writes the text to the log, in any mode.

#include <cstddef>
#include <string>

#include "engine/Label.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/Types.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

class EditBox;

// The owner of the box implements this; it is not held, so the owner clears
// it (or outlives the box, the usual case when the box is the owner's child).
class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editingDidBegin(EditBox* box) {}
    virtual void textChanged(EditBox* box, const std::string& text) {}
    virtual void editingDidEnd(EditBox* box) {}
    // The return key was pressed; editing has already ended.
    virtual void returnPressed(EditBox* box) = 0;
};

class EditBox : public TextInput {
public:
    // What the keyboard's return key says; stored for the platform keyboard.
    enum class ReturnKey { Default, Done, Send, Search, Go, Next };
    // What the keyboard offers. SingleLine keeps new lines out of the text.
    enum class InputMode { Any, EmailAddress, Numeric, PhoneNumber, Url, Decimal, SingleLine };

    // One per hidden code point. ASCII, so the masked string measures the
    // same in every font.
    static constexpr const char* kPasswordMask = "*";
    static constexpr float kDefaultFontSize = 20;

    EditBox();
    static EditBox* create();
    // The background is a nine-slice stretched to `size`; an unknown picture
    // leaves it empty and is recorded in the missing assets.
    static EditBox* create(Size size, const std::string& background,
                           PictureSource source = PictureSource::File);
    bool init() override;
    bool init(Size size, const std::string& background, PictureSource source);

    void setContentSize(Size size) override;
    void setBackgroundPicture(const std::string& name, PictureSource source = PictureSource::File);
    const std::string& backgroundPictureName() const { return backgroundName_; }
    Sprite* backgroundPicture() const { return background_.get(); }

    // ---- Text ----------------------------------------------------------------
    // Cut to the maximum length (in code points); new lines are dropped in
    // single-line mode. Setting the text does not call the delegate.
    void setText(const std::string& text);
    const std::string& text() const { return typedText(); }
    // What the box shows: the text, masked in password mode, or the
    // placeholder when the text is empty.
    std::string displayedText() const;
    bool isShowingPlaceholder() const { return typedText().empty(); }

    void setFontName(const std::string& name);
    const std::string& fontName() const { return fontName_; }
    void setFontSize(float size);
    float fontSize() const { return fontSize_; }
    void setFontColor(Color4B color);
    Color4B fontColor() const { return fontColor_; }

    void setPlaceholder(const std::string& text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholderFontName(const std::string& name);
    const std::string& placeholderFontName() const { return placeholderFontName_; }
    void setPlaceholderFontSize(float size);
    float placeholderFontSize() const { return placeholderFontSize_; }
    void setPlaceholderFontColor(Color4B color);
    Color4B placeholderFontColor() const { return placeholderColor_; }

    // In code points; 0 or less = no limit. A shorter limit cuts the text.
    void setMaxLength(int length);
    int maxLength() const { return maxLength_; }

    void setReturnKey(ReturnKey key) { returnKey_ = key; }
    ReturnKey returnKey() const { return returnKey_; }
    void setInputMode(InputMode mode);
    InputMode inputMode() const { return inputMode_; }
    bool isSingleLine() const { return inputMode_ == InputMode::SingleLine; }
    void setPasswordMode(bool on);
    bool isPasswordMode() const { return password_; }

    void setDelegate(EditBoxDelegate* delegate) { delegate_ = delegate; }
    EditBoxDelegate* delegate() const { return delegate_; }

    // ---- Editing (the keyboard) ----------------------------------------------
    // A tap on an enabled box begins editing.
    void beginEditing();
    void endEditing();
    bool isEditing() const { return isTyping(); }
    // insertText and deleteBackward (from TextInput) stand in for typing; the
    // maximum length and the single-line mode apply.
    // Ends editing, then tells the delegate. Ignored when not editing.
    void pressReturn();

    // The label showing displayedText(), for tests.
    Label* textLabel() const { return label_.get(); }

protected:
    ~EditBox() override;
    // New lines dropped in single-line mode, then cut to the maximum length.
    std::string fitted(const std::string& text) const override;
    void showText() override;
    void edited(Edit what) override;

private:
    void layoutChildren();

    RefPtr<Sprite> background_;
    RefPtr<Label> label_;
    std::string backgroundName_;
    std::string fontName_;
    float fontSize_ = kDefaultFontSize;
    Color4B fontColor_{255, 255, 255, 255};
    std::string placeholder_;
    std::string placeholderFontName_;
    float placeholderFontSize_ = kDefaultFontSize;
    Color4B placeholderColor_{128, 128, 128, 255};
    int maxLength_ = 0;
    ReturnKey returnKey_ = ReturnKey::Default;
    InputMode inputMode_ = InputMode::Any;
    bool password_ = false;
    EditBoxDelegate* delegate_ = nullptr;
};

}  // namespace eng::ui
