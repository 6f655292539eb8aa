#pragma once
// A text as a widget, measured by the engine's label metrics: its content
// size is the label's size (the text area when one is set, else the text's
// own extent). Touch is off by default.

#include <string>

#include "engine/Label.h"
#include "engine/Ref.h"
#include "engine/Types.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

class Text : public Widget {
public:
    static constexpr float kDefaultFontSize = 10;

    Text();
    static Text* create();
    // A size <= 0 falls back to the default size with a log line.
    static Text* create(const std::string& text, const std::string& fontName, float fontSize);
    bool init() override;
    bool init(const std::string& text, const std::string& fontName, float fontSize);

    void setString(const std::string& text);
    const std::string& string() const;
    void setFontName(const std::string& fontName);
    const std::string& fontName() const;
    // A size <= 0 is refused with a log line.
    void setFontSize(float size);
    float fontSize() const;
    // The box the text is laid out in; 0 on an axis = free.
    void setTextAreaSize(Size size);
    Size textAreaSize() const;
    // A size set by hand is the text area: the text wraps and aligns in it.
    void setContentSize(Size size) override { setTextAreaSize(size); }
    void setHorizontalAlignment(TextHAlign align);
    TextHAlign horizontalAlignment() const;
    void setVerticalAlignment(TextVAlign align);
    TextVAlign verticalAlignment() const;
    void setTextColor(Color4B color);
    Color4B textColor() const;

    // The label that holds and measures the text (outline, shadow, lines).
    Label* label() const { return label_.get(); }

private:
    void fitToLabel();

    RefPtr<Label> label_;
};

}  // namespace eng::ui
