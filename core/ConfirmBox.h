#pragma once
// The two standard question boxes, built on a window from the scene's modal
// service: an accept/cancel box (no close button) and a box with two
// labelled buttons. Every button closes the box first and only then runs its
// action, so the scene has resumed and an action may open the next window
// at once. Callers keep the returned window only to close it themselves or
// to add to it; none when the scene could not make a window.

#include <functional>
#include <string>

class ModalLayer;
class SceneManager;

class ConfirmBox {
public:
    using Action = std::function<void()>;

    static constexpr int kBoxWidth = 700;
    static constexpr int kBoxHeight = 200;
    static constexpr float kTextFontSize = 20;

    // Frames of the scene's sprite sheets.
    static constexpr const char* kCancelFrame = "cancel.png";
    static constexpr const char* kCancelPressedFrame = "cancel_pressed.png";
    static constexpr const char* kAcceptFrame = "accept.png";
    static constexpr const char* kAcceptPressedFrame = "accept_pressed.png";
    // Picture files of the two-button box.
    static constexpr const char* kFirstPicture = "buttons/btn_yellow.png";
    static constexpr const char* kFirstPressedPicture = "buttons/btn_yellow_selected.png";
    static constexpr const char* kSecondPicture = "buttons/btn_green.png";
    static constexpr const char* kSecondPressedPicture = "buttons/btn_green_selected.png";
    static constexpr const char* kCaptionFont = "fonts/BerlinBFixed.ttf";

    // raise puts the box above every window already open.
    static ModalLayer* create(SceneManager* scene, const std::string& title, const std::string& text,
                              Action onAccept, bool raise);
    // Never raised; keeps the window's close button.
    static ModalLayer* createTwoButton(SceneManager* scene, const std::string& title, const std::string& text,
                                       const std::string& label1, Action onFirst, const std::string& label2,
                                       Action onSecond);

    ConfirmBox() = delete;
};
