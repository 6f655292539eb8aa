#pragma once
// The board on which a character picture presents the tutorial's texts.
// One text at a time shows and stays until code replaces, fades or closes
// it; a sequence of texts is paged by tapping anywhere on the screen. The
// backdrop never swallows a touch, so the game below keeps working while a
// message shows: the tutorial script waits for the player to act there.

#include <functional>
#include <string>
#include <vector>

#include "engine/Node.h"

namespace eng {
class Label;
namespace ui {
class ImageView;
}
}  // namespace eng

class TutorialsBillboard : public eng::Node {
public:
    using Callback = std::function<void()>;

    static constexpr const char* kBackdropFrame = "transparent_layer.png";
    static constexpr const char* kBoardFrame = "tutorial_billboard.png";
    static constexpr float kTextFontSize = 20;

    static TutorialsBillboard* create();
    bool init() override;

    // One text; the callback runs as soon as it shows. No tap dismisses it.
    void ShowMessage(const std::string& text, bool animate, bool leftSide, const std::string& picture,
                     Callback callback);
    // Texts paged by taps; the callback runs when the last one shows (for a
    // single text at once). A tap past the last text fades it away. An empty
    // list shows nothing.
    void ShowMessages(const std::vector<std::string>& texts, bool animate, bool leftSide,
                      const std::string& picture, Callback callback);
    // Fades the message out over 1 s; with close it is removed when the fade
    // has run.
    void FadeOutMessage(bool close);
    // Removes the message on show, if any.
    void CloseMessage();

    // The pieces of the message on show; null when none shows.
    eng::Node* getRoot() const { return root; }
    eng::ui::ImageView* getBackdrop() const { return root ? backdrop : nullptr; }
    eng::ui::ImageView* getCharacter() const { return root ? character : nullptr; }
    eng::ui::ImageView* getBoard() const { return root ? board : nullptr; }
    eng::Label* getText() const { return root ? text : nullptr; }

private:
    // Builds root and its pieces with the first text; fadeSeconds is the
    // fade-in of root.
    void build(const std::string& firstText, bool animate, bool leftSide, const std::string& picture,
               double fadeSeconds);

    eng::Node* root = nullptr;
    eng::ui::ImageView* backdrop = nullptr;
    eng::ui::ImageView* character = nullptr;
    eng::ui::ImageView* board = nullptr;
    eng::Label* text = nullptr;
};
