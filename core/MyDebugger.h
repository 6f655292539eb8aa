#pragma once
// An on-screen log window for development builds. It only ever opens while
// debug mode is on, and only the home, attack and visit scenes turn it on,
// when the build's debug switch is set; in normal play `msg` returns at once
// and no window is ever made.
//
// The window is an ordinary modal window of the scene's world, opened by the
// first message: a scrolling text that follows the newest line (the play /
// pause button stops and resumes following), an eraser, a button that closes
// the window and silences the log for the rest of the run, and one that only
// closes it (the next message opens it again).

#include <memory>
#include <string>

#include "engine/Label.h"
#include "engine/Ref.h"
#include "engine/ui/ScrollView.h"

class ModalLayer;
class SceneManager;

class MyDebugger {
public:
    static constexpr const char* kTitle = "Debug Log!";
    static constexpr const char* kFont = "fonts/BerlinBFixed.ttf";
    static constexpr float kFontSize = 25;
    static constexpr float kTextWidth = 930;
    static constexpr int kWindowWidth = 990;
    static constexpr int kWindowHeight = 590;
    // Right of centre, so the window leaves the HUD's left counters readable.
    static constexpr float kWindowOffsetX = 40;
    static constexpr float kButtonWidth = 80;
    // The frame is faded so the scene stays visible behind the log.
    static constexpr unsigned char kFrameOpacity = 100;
    static constexpr double kScrollSeconds = 1.0;

    // Names of the window's buttons, for tests.
    static constexpr const char* kFollowToggleName = "debugFollow";
    static constexpr const char* kEraserName = "debugEraser";
    static constexpr const char* kCloseAllName = "debugCloseAll";
    static constexpr const char* kCloseName = "debugClose";

    // Made on first use: empty text, following, enabled, no window.
    static MyDebugger* getInstance();
    // Deletes the instance; a window it opened stays with its scene.
    static void DeleteInstance();
    // On needs a world to open the window in; off goes without one. Any
    // other pair changes nothing.
    static void SetDebugMode(bool on, SceneManager* world);
    static bool GetDebugMode() { return _debugMode; }

    // Only in debug mode and while enabled: the text (replacing the log, or
    // as a new line after it) and, on the first message, the window.
    void msg(const std::string& text, bool append = true);
    // Empties the log and the text shown.
    void clear();

    const std::string& getText() const { return text_; }
    ModalLayer* getWindow() const;
    eng::Label* getLabel() const { return label_.get(); }
    eng::ui::ScrollView* getScrollView() const { return scrollView_.get(); }
    bool isFollowing() const { return follow_; }
    bool isEnabled() const { return enabled_; }

    static inline std::unique_ptr<MyDebugger> _instance;
    // An instance exists.
    static inline bool _flag = false;
    static inline bool _debugMode = false;
    // The world the window opens in; weak, since worlds go with their scenes.
    static inline eng::WeakRef<SceneManager> sceneManager;

    ~MyDebugger();
    MyDebugger(const MyDebugger&) = delete;
    MyDebugger& operator=(const MyDebugger&) = delete;

private:
    MyDebugger() = default;

    void openWindow(SceneManager* world);
    // Forgets the window once it has left its scene.
    void forgetClosedWindow();
    void showText();

    std::string text_;
    eng::WeakRef<ModalLayer> window_;
    eng::WeakRef<eng::Label> label_;
    eng::WeakRef<eng::ui::ScrollView> scrollView_;
    bool follow_ = true;
    bool enabled_ = true;
    bool warnedNoWorld_ = false;
};
