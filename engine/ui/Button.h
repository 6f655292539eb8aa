#pragma once
// A pressable picture with an optional title. It shows one of three
// pictures: normal, pressed (while a finger is down on it) and disabled
// (while it is disabled). A look without a picture of its own falls back to
// the normal one, so a button made from a single file still works. The three
// picture nodes are children of the button and can be reached, so a shader
// (grey for a locked building) can be put on exactly what is drawn.
//
// The content size follows the normal picture, unless a size is set by hand
// (setContentSize): the pictures are then stretched to it, as nine-slices
// when nine-slicing is on.

#include <string>

#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/Types.h"
#include "engine/ui/PictureWidget.h"
#include "engine/ui/Widget.h"

namespace eng {

namespace ui {

class Button : public PictureWidget {
public:
    enum class Look { Normal, Pressed, Disabled };

    static constexpr float kDefaultTitleFontSize = 14;

    Button();
    static Button* create();
    // Empty names mean "no picture of its own". An unknown picture leaves
    // that look empty (0 x 0) and is recorded in the missing assets; the
    // button is still made.
    static Button* create(const std::string& normal, const std::string& pressed = std::string(),
                          const std::string& disabled = std::string(),
                          PictureSource source = PictureSource::File);
    bool init() override;
    bool init(const std::string& normal, const std::string& pressed, const std::string& disabled,
              PictureSource source);

    // ---- Pictures ------------------------------------------------------------
    void loadPictures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      PictureSource source = PictureSource::File);
    void loadNormalPicture(const std::string& name, PictureSource source = PictureSource::File);
    void loadPressedPicture(const std::string& name, PictureSource source = PictureSource::File);
    void loadDisabledPicture(const std::string& name, PictureSource source = PictureSource::File);
    const std::string& normalPictureName() const { return normalName_; }
    const std::string& pressedPictureName() const { return pressedName_; }
    const std::string& disabledPictureName() const { return disabledName_; }

    // The picture nodes, always present (empty when there is no picture).
    Sprite* normalPicture() const { return normal_.get(); }
    Sprite* pressedPicture() const { return pressed_.get(); }
    Sprite* disabledPicture() const { return disabled_.get(); }
    // The look the button is in, and the picture node showing it.
    Look look() const;
    Sprite* shownPicture() const;

    // ---- Title ---------------------------------------------------------------
    // The title label is made on first use and sits centred above the
    // pictures, under any child the game adds.
    void setTitleText(const std::string& text);
    std::string titleText() const;
    void setTitleColor(Color3B color);
    Color3B titleColor() const;
    void setTitleFontName(const std::string& fontName);
    std::string titleFontName() const;
    void setTitleFontSize(float size);
    float titleFontSize() const;
    // None until a title field has been set.
    Label* titleLabel() const { return title_.get(); }

protected:
    void onHighlightChanged() override;
    void onEnabledChanged() override;
    // The normal picture is the main one.
    void layoutPictures() override;

private:
    Label* ensureTitle();
    void refreshLook();

    // Held as well as parented, so a game that empties the button's children
    // never leaves these dangling.
    RefPtr<Sprite> normal_, pressed_, disabled_;
    RefPtr<Label> title_;
    std::string normalName_, pressedName_, disabledName_;
};

}  // namespace ui
}  // namespace eng
