#pragma once
// The settings window the HUD's settings button opens: the music and
// effects rows (a mute toggle and a volume slider each, stored as "BMute",
// "FMute", "BVol", "FVol") and nine buttons: the language window, the
// account page and the name change (AccountPage), feedback
// (VillageScene::showFeedBackPage), the help page, the administrators'
// replay viewers, the map slots (MapSlots) and the sign-in to game
// services.
//
// The window is built anew on every tap; its handlers hold its widgets
// weakly, for its lifetime only. The home fills PageServices::SettingsShow
// with Show at start-up (VillageScene::registerScene). Main thread only.

#include <string>

class ModalLayer;
class SceneManager;
class VillageScene;

class SettingsPage {
public:
    SettingsPage() = delete;

    static constexpr float kCaptionFontSize = 18;
    // The help page's address is a setting; this is its value until one is
    // stored.
    static constexpr const char* kHelpUrlKey = "help_url";
    static constexpr const char* kDefaultHelpUrl = "https://dravolune.example/help";
    // The caption of each language's button, and its key.
    static constexpr const char* kEnglish = "English";
    static constexpr const char* kPersian = "Persian";

    // Opens the window in the home of that world; nothing without one.
    static ModalLayer* Show(SceneManager* world);
    // The language button's caption: the stored "lang", else the language
    // in use, as "English" or "Persian".
    static std::string languageCaption();
    // The language window; the button of the caption's language is off.
    static ModalLayer* showLanguageWindow(VillageScene* home, ModalLayer* settings,
                                          const std::string& caption);
    // The language switch: when the stored language is not key, stores it,
    // closes both windows, reloads the texts and rebuilds the home (so the
    // next log-in sends it). Answers whether it switched.
    static bool switchLanguage(VillageScene* home, ModalLayer* languageWindow, ModalLayer* settings,
                               const std::string& key);
    static ModalLayer* showHelpWindow(VillageScene* home);
    // The administrators' replay viewers: challenge false for battles.
    static ModalLayer* showReplayViewer(VillageScene* home, bool challenge);
    // The game-services button; signedIn as when the window was built.
    static void signInToGameServices(VillageScene* home, ModalLayer* settings, bool signedIn);
};
