#pragma once
// The comic a new player sees over the loading home: one tall picture in the
// player's language that scrolls up a panel per tap, six views in all; the
// sixth tap takes it away and runs the end action (which stores the language
// and opens the name dialog).
//
// A full-screen transparent picture under the comic swallows every touch, so
// nothing of the home below reacts while the comic is shown.

#include <array>
#include <functional>
#include <string>

#include "engine/Node.h"
#include "engine/Ref.h"

namespace eng::ui {
class ImageView;
}

class Comic : public eng::Node {
public:
    using EndAction = std::function<void()>;

    static constexpr const char* kBlockerPicture = "transparent.png";
    static constexpr double kFadeInSeconds = 1.0;
    static constexpr double kScrollSeconds = 2.0;
    // The running scroll, stopped by the next tap before it starts its own.
    static constexpr int kScrollTag = 1;
    // Where the picture's top edge goes, above the screen height, after each
    // of the first five taps.
    static constexpr std::array<float, 5> kScrollOffsets{365, 860, 1430, 1770, 2250};
    // After the last scroll; the next tap ends the comic.
    static constexpr int kLastScrollStep = 5;
    static constexpr int kEndedStep = 6;

    // "comic/3-" + language key + ".jpg".
    static std::string pictureFor(const std::string& langKey);

    // None when the node cannot be made.
    static Comic* create(const std::string& langKey, EndAction onEnd);
    using eng::Node::init;
    bool init(const std::string& langKey, EndAction onEnd);

    // One completed tap on the picture: scrolls on, or ends the comic.
    void advance();

    int step() const { return step_; }
    eng::ui::ImageView* getPicture() const { return picture_.get(); }
    eng::ui::ImageView* getBlocker() const { return blocker_.get(); }

private:
    eng::RefPtr<eng::ui::ImageView> blocker_;
    eng::RefPtr<eng::ui::ImageView> picture_;
    EndAction onEnd_;
    int step_ = 0;
};
