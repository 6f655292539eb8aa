/*
 * Builds the settings window over the home scene and the windows opened from it: language choice,
 * help, replay viewers and the game services sign-in. Show finds the home through the scene
 * manager, adds two sound rows, then the buttons, whose callbacks hold weak references and look
 * the home up again at each tap. Sound changes go to the music manager first and are then saved.
 * The window functions use home->sceneManager unchecked, so callers must pass a home that has one,
 * as Show's callbacks do. Switching the language replaces the whole home scene.
 */
#include "village/SettingsPage.h"

#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "base/UserManager.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/HostInterface.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/MusicManager.h"
#include "core/SceneLoader.h"
#include "core/SceneManager.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItemSprite.h"
#include "engine/MenuItemToggle.h"
#include "engine/Settings.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/WebView.h"
#include "village/AccountPage.h"
#include "village/MapSlots.h"
#include "village/PageWidgets.h"
#include "village/VillageScene.h"

namespace {

constexpr const char* kTag = "settings";

using PageWidgets::toast;

VillageScene* homeOf(SceneManager* world) {
    // Null both for a missing world and for a world layer that is some other kind of scene; Show
    // refuses to open in either case.
    return world ? dynamic_cast<VillageScene*>(world->worldLayer) : nullptr;
}

// The language a caption names ("en" for "English"), or "" for neither.
std::string keyOfCaption(const std::string& caption) {
    if (caption == SettingsPage::kEnglish) return "en";
    if (caption == SettingsPage::kPersian) return "fa";
    return "";
}

// The reverse of keyOfCaption. The empty answer for an unknown key is what makes languageCaption
// fall back. A further language needs an entry in both functions and in the list of
// showLanguageWindow, and Lang::isKnownLanguage must accept its key.
std::string captionOfKey(const std::string& key) {
    if (key == "en") return SettingsPage::kEnglish;
    if (key == "fa") return SettingsPage::kPersian;
    return "";
}

// One sound row: label, mute toggle, slider. `muted`/`setMuted` and
// `volume`/`setVolume` are the music manager's calls of that row.
struct SoundRow {
    const char* labelKey;
    const char* onFrame;
    const char* offFrame;
    // Needs its trailing slash, because the file name is appended directly: "slider/" becomes
    // "slider/slider_bar.png".
    const char* sliderFolder;
    // The names under which the row's callbacks save the mute state and the volume in
    // eng::Settings.
    const char* muteKey;
    const char* volumeKey;
    // Member pointers let one function build both rows; they are called on the MusicManager
    // instance, as in (manager->*row.muted)().
    bool (MusicManager::*muted)() const;
    void (MusicManager::*setMuted)(bool);
    float (MusicManager::*volume)() const;
    void (MusicManager::*setVolume)(float);
};

const SoundRow kMusicRow = {"background_music",
                            "music.png",
                            "music_off.png",
                            "slider/",
                            MusicManager::kBackgroundMuteKey,
                            MusicManager::kBackgroundVolumeKey,
                            &MusicManager::GetBackgroundMuteMode,
                            &MusicManager::SetBackgroundMuteMode,
                            &MusicManager::GetBackgroundVolume,
                            &MusicManager::SetBackgroundVolume};
const SoundRow kEffectsRow = {"effect_sound",
                              "effect.png",
                              "effect_off.png",
                              "slider_blue/",
                              MusicManager::kForegroundMuteKey,
                              MusicManager::kForegroundVolumeKey,
                              &MusicManager::GetForegroundMuteMode,
                              &MusicManager::SetForegroundMuteMode,
                              &MusicManager::GetForegroundMusicVolume,
                              &MusicManager::SetForegroundMusicVolume};

void showEnabled(eng::ui::Slider* slider, bool enabled) {
    // A muted row's slider stays visible but faint, at opacity 50 of 255, and takes no input.
    slider->setEnabled(enabled);
    slider->setOpacity(enabled ? 255 : 50);
}

// Adds the row at y; menuX and sliderX are those of the first row (0: take
// them from this row's label). Answers the menu's x.
float addSoundRow(ModalLayer* window, const SoundRow& row, float y, float menuX, float sliderX) {
    MusicManager* music = MusicManager::GetSingleInstance();
    eng::Label* label = eng::Label::createWithSystemFont(Lang::getString(row.labelKey), Lang::TEXT_FONT,
                                                         SettingsPage::kCaptionFontSize, eng::Size(),
                                                         eng::TextHAlign::Left, eng::TextVAlign::Top);
    label->setAnchor(eng::Vec2(0, 0.5f));
    label->setPosition(50, y);
    label->setTextColor(eng::Color4B(0, 0, 0, 255));
    window->addChild(label);
    // The first row passes 0 and gets its menu 20 past its own label: a label 180 wide gives 50 +
    // 180 + 20 = 250. The second row is handed that result, so the two icons line up although the
    // labels differ in length.
    if (menuX <= 0) menuX = 50 + label->contentSize().width + 20;

    const std::string folder = row.sliderFolder;
    eng::ui::Slider* slider = eng::ui::Slider::create(
        folder + "slider_bar.png", folder + "slider_progress_bar.png", folder + "slider_ball_normal.png",
        folder + "slider_ball_on.png", folder + "slider_ball_pressed.png");
    // The toggle's callback dims the slider but must not own it, so it holds a weak reference and
    // skips the dimming once the slider is gone.
    const eng::WeakRef<eng::ui::Slider> weakSlider(slider);
    auto* on = eng::MenuItemSprite::create(eng::Sprite::createWithFrameName(row.onFrame), nullptr, nullptr);
    auto* off = eng::MenuItemSprite::create(eng::Sprite::createWithFrameName(row.offFrame), nullptr, nullptr);
    // The callbacks keep this pointer long after the function has returned, so the row passed in
    // must have static lifetime, as kMusicRow and kEffectsRow do. A temporary SoundRow would leave
    // them dangling.
    const SoundRow* rowOf = &row;
    eng::MenuItemToggle* toggle = eng::MenuItemToggle::create(
        [rowOf, weakSlider](eng::MenuItem*) {
            // The new state comes from the manager, not from the toggle's index. The mute state is
            // read back after the change, so the saved value and the slider both follow what the
            // manager now holds.
            MusicManager* manager = MusicManager::GetSingleInstance();
            (manager->*rowOf->setMuted)(!(manager->*rowOf->muted)());
            const bool muted = (manager->*rowOf->muted)();
            eng::Settings::shared().setBool(rowOf->muteKey, muted);
            if (eng::ui::Slider* s = weakSlider.get()) showEnabled(s, !muted);
        },
        {on, off});
    // Index 0 is the "on" picture and 1 the "off" picture, matching the order of the item list
    // above. The starting index must agree with the manager, since a tap flips the manager's state
    // without looking at the picture.
    toggle->setSelectedIndex((music->*row.muted)() ? 1 : 0);
    toggle->setAnchor(eng::Vec2(0, 0.5f));
    eng::Menu* menu = eng::Menu::create({toggle});
    menu->setAnchor(eng::Vec2(0, 0));
    const float natural = on ? on->contentSize().width : 0;
    // Brings the icon to a drawn width of 70 whatever the picture's size: a 140 wide frame is
    // scaled by 0.5.
    if (natural > 0) menu->setScale(70 / natural);
    menu->setPosition(menuX, y);
    window->addChild(menu);

    slider->setAnchor(eng::Vec2(0, 0.5f));
    showEnabled(slider, !(music->*row.muted)());
    // The first row passes no sliderX and uses menuX + 100; Show passes the same sum for the
    // second row, so the sliders share a left edge too.
    slider->setPosition(sliderX > 0 ? sliderX : menuX + 100, y);
    // The manager's volume is a fraction and the slider's a whole percent, so the cast drops the
    // rest: 0.375 shows as 37. The callback below divides by 100 to get back, and runs on every
    // slider event without looking at its type.
    slider->setPercent(static_cast<int>((music->*row.volume)() * 100));
    const float width = slider->contentSize().width;
    if (width > 0) slider->setScale(200 / width);
    slider->setEventCallback([rowOf](eng::ui::Slider* sender, eng::ui::Slider::EventType) {
        MusicManager* manager = MusicManager::GetSingleInstance();
        (manager->*rowOf->setVolume)(static_cast<float>(sender->percent()) / 100.0f);
        // Saves the volume the manager reports after the change, not the raw slider value.
        eng::Settings::shared().setFloat(rowOf->volumeKey, (manager->*rowOf->volume)());
    });
    window->addChild(slider);
    return menuX;
}

// A settings button with its caption at its visual centre.
// The button is named after its caption's key ("language" for the language
// button).
eng::ui::Button* addButton(ModalLayer* window, const std::string& name, const std::string& caption,
                           eng::Vec2 anchor, eng::Vec2 position, std::function<void()> onTap) {
    eng::ui::Button* button = PageWidgets::settingsButton(150, std::move(onTap));
    button->setName(name);
    button->setAnchor(anchor);
    button->setPosition(position);
    window->addChild(button);
    eng::Label* label =
        PageWidgets::caption(caption, PageWidgets::kCaptionFont, SettingsPage::kCaptionFontSize);
    // The anchor and position must already be set, since visualCentre works from both. The label
    // is a sibling of the button, not its child, so moving the button later does not move the
    // caption.
    label->setPosition(PageWidgets::visualCentre(button));
    window->addChild(label);
    return button;
}

}  // namespace

std::string SettingsPage::languageCaption() {
    // The saved language wins. If the saved key is missing or not one of the two known here, the
    // caption comes from the language Lang reports.
    const std::string stored = captionOfKey(eng::Settings::shared().getString(Lang::kSettingsKey));
    return stored.empty() ? captionOfKey(Lang::GetLangKey()) : stored;
}

ModalLayer* SettingsPage::Show(SceneManager* world) {
    VillageScene* home = homeOf(world);
    if (!home) {
        eng::Log::warn(kTag, "no home to open the settings in");
        return nullptr;
    }
    // Runs only after a home was found, so a refused opening leaves everything as it was, and
    // before the new window exists, so it cannot touch that window.
    HHelper::ClearAll();
    ModalLayer* window = world->createModalLayer(false);
    if (!window) return nullptr;
    window->setTitle(Lang::getString("settings"));
    // Read before setSize, so the sound rows are measured down from the height the window was
    // created with. Moving this line can move both rows.
    const float h = window->contentSize().height;
    window->setSize(650, 490);

    const float rowY = h - 50;
    const float menuX = addSoundRow(window, kMusicRow, rowY, 0, 0);
    addSoundRow(window, kEffectsRow, rowY - 80, menuX, menuX + 100);

    const eng::WeakRef<VillageScene> self(home);
    const eng::WeakRef<ModalLayer> settings(window);
    // Wraps an action so that it runs only if the home still exists and still has a scene manager
    // at the time of the tap. That check is what allows the actions to use sceneManager directly.
    auto withHome = [self](std::function<void(VillageScene*)> action) {
        return [self, action = std::move(action)] {
            VillageScene* scene = self.get();
            if (scene && scene->sceneManager) action(scene);
        };
    };
    // The buttons are 150 wide. The first column is centred on x 125 and covers 50 to 200; the
    // others start at their left edge and cover 250 to 400 and 445 to 595, inside the width of
    // 650.
    const eng::Vec2 centred(0.5f, 0.5f);
    const eng::Vec2 left(0, 0.5f);
    // Captured by value when the window is built; the language window uses it to decide which
    // choice to disable.
    const std::string language = languageCaption();
    addButton(
        window, "language", language, centred, eng::Vec2(125, 190),
        withHome([settings, language](VillageScene* s) { showLanguageWindow(s, settings.get(), language); }));
    addButton(window, "login_info", Lang::getString("login_info"), centred, eng::Vec2(125, 120),
              withHome([settings](VillageScene* s) { AccountPage::showAccountPage(s, settings.get()); }));
    addButton(window, "change_user_name", Lang::getString("change_user_name"), left, eng::Vec2(250, 190),
              withHome([](VillageScene* s) { AccountPage::showNameChange(s); }));
    addButton(window, "feedback", Lang::getString("feedback"), left, eng::Vec2(250, 120),
              withHome([](VillageScene* s) { s->showFeedBackPage(); }));
    addButton(window, "faq", Lang::getString("faq"), left, eng::Vec2(445, 190),
              withHome([](VillageScene* s) { showHelpWindow(s); }));
    // The flag is read once, while the window is built, so a later change shows only when the
    // settings are opened again.
    if (UserManager::isAdmin) {
        addButton(window, "admin_replay", Lang::getString("admin_replay"), left, eng::Vec2(250, 50),
                  withHome([](VillageScene* s) { showReplayViewer(s, false); }));
        addButton(window, "admin_challenge_replay", Lang::getString("admin_challenge_replay"), left,
                  eng::Vec2(445, 50), withHome([](VillageScene* s) { showReplayViewer(s, true); }));
    }
    addButton(window, "switch_map", Lang::getString("switch_map"), centred, eng::Vec2(125, 50),
              withHome([](VillageScene* s) { MapSlots::Show(s); }));
    // Also fixed at opening: the button's look and what its tap does both follow this value until
    // the window is reopened.
    const bool signedIn = !home->playGamesId.empty();
    eng::ui::Button* services =
        addButton(window, "login_google_play", Lang::getString("login_google_play"), left,
                  eng::Vec2(445, 120), withHome([settings, signedIn](VillageScene* s) {
                      signInToGameServices(s, settings.get(), signedIn);
                  }));
    // Looks pressed while the device is not signed in.
    if (!signedIn)
        services->loadNormalPicture(PageWidgets::kButtonPressedFrame, eng::ui::PictureSource::Frame);
    return window;
}

ModalLayer* SettingsPage::showLanguageWindow(VillageScene* home, ModalLayer* settings,
                                             const std::string& caption) {
    ModalLayer* window = home->sceneManager->createModalLayer(false);
    if (!window) return nullptr;
    window->setTitle(Lang::getString("language"));
    window->setSize(400, 400);
    eng::ui::ListView* list = eng::ui::ListView::create();
    list->setTouchEnabled(true);
    list->setBounceEnabled(true);
    list->setItemMargin(80);
    list->setContentSize(eng::Size(350, 300));
    list->setAnchor(eng::Vec2(0, 0));
    list->setPosition(25, 25);
    window->addChild(list);

    const eng::WeakRef<VillageScene> self(home);
    const eng::WeakRef<ModalLayer> languageWindow(window);
    // The settings window may be closed before a language is picked; switchLanguage then receives
    // null for it and skips closing it.
    const eng::WeakRef<ModalLayer> settingsWindow(settings);
    for (const char* name : {kEnglish, kPersian}) {
        eng::ui::Widget* item = eng::ui::Widget::create();
        item->setAnchor(eng::Vec2(0.5f, 0.5f));
        const std::string key = keyOfCaption(name);
        eng::ui::Button* button =
            PageWidgets::settingsButton(200, [self, languageWindow, settingsWindow, key] {
                if (VillageScene* scene = self.get())
                    switchLanguage(scene, languageWindow.get(), settingsWindow.get(), key);
            });
        button->setName(name);
        button->setAnchor(eng::Vec2(0.5f, 1.0f));
        // The item is given no size here. Button and caption hang below its origin by their top
        // anchors, and the list's margin of 80 keeps the two choices apart.
        button->setPosition(180, 0);
        // The current language is shown faded and cannot be tapped. If the caption is empty,
        // neither name matches and both can be chosen.
        const bool current = caption == name;
        button->setEnabled(!current);
        button->setOpacity(current ? 180 : 255);
        item->addChild(button);
        eng::Label* label = PageWidgets::caption(name, PageWidgets::kCaptionFont, kCaptionFontSize);
        label->setAnchor(eng::Vec2(0.5f, 1.0f));
        label->setPosition(180, -20);
        item->addChild(label);
        list->pushBackItem(item);
    }
    return window;
}

bool SettingsPage::switchLanguage(VillageScene* home, ModalLayer* languageWindow, ModalLayer* settings,
                                  const std::string& key) {
    // Returns false without changing anything when there is no home, the key is unknown or the
    // language is already the saved one. Only a real change rebuilds the home.
    if (!home || !Lang::isKnownLanguage(key)) return false;
    if (eng::Settings::shared().getString(Lang::kSettingsKey) == key) return false;
    eng::Settings::shared().setString(Lang::kSettingsKey, key);
    // Both windows are closed while the home they were opened from is still intact, before cleanUp
    // takes it apart.
    if (languageWindow) languageWindow->close();
    if (settings) settings->close();
    Lang::updateLang();
    eng::Log::info(kTag, "language switched to \"" + key + "\"; the home is rebuilt");
    // The clean-up lets go of the scene's last owners; it must live until
    // the switch has taken the next one.
    const eng::RefPtr<VillageScene> keep(home);
    home->cleanUp();
    // The new home is created only after updateLang, so the texts it looks up while being built
    // come after the change of language.
    SceneLoader::getInstance()->Switch(VillageScene::createScene());
    return true;
}

ModalLayer* SettingsPage::showHelpWindow(VillageScene* home) {
    ModalLayer* window = home->sceneManager->createModalLayer(false);
    if (!window) return nullptr;
    window->setTitle(Lang::getString("faq"));
    window->setSize(850, 500);
    const eng::Size visible = eng::Director::instance().visibleSize();
    // The window follows the screen: a visible area of 1280 by 720 gives 1180 by 650. The web view
    // is then 1121 by 507 and centred at (590, 260), which leaves the free space at the top for
    // the title.
    const int w = static_cast<int>(visible.width - 100);
    const int h = static_cast<int>(visible.height - 70);
    window->setSize(w, h);
    eng::ui::WebView* view = eng::ui::WebView::create(eng::Size(w * 0.95f, h * 0.78f));
    view->setAnchor(eng::Vec2(0.5f, 0.5f));
    view->setPosition(w * 0.5f, h * 0.8f * 0.5f);
    // A saved address takes the place of the built-in one, so the help page can be changed through
    // the settings store.
    view->loadUrl(eng::Settings::shared().getString(kHelpUrlKey, kDefaultHelpUrl));
    window->addChild(view, 1);
    return window;
}

ModalLayer* SettingsPage::showReplayViewer(VillageScene* home, bool challenge) {
    // The flag picks title, request and event, and the three must stay matched. With challenge
    // false, id 42 asks "ns=AttackManager&m=validateLog&id=42" and, if accepted, raises
    // ChangeToWatchReplayScene with 42.
    const char* title = challenge ? "admin_challenge_replay" : "admin_replay";
    const std::string prefix =
        challenge ? "ns=ChallengeManager&m=validateLog&id=" : "ns=AttackManager&m=validateLog&id=";
    const std::string event =
        challenge ? EventManager::WatchChallengeReplay : EventManager::ChangeToWatchReplayScene;

    ModalLayer* window = home->sceneManager->createModalLayer(false);
    if (!window) return nullptr;
    window->setTitle(Lang::getString(title));
    window->setSize(650, 400);
    eng::ui::EditBox* box = PageWidgets::editBox(eng::Size(500, 100), "replay_id_please", 30);
    box->setPosition(325, 150);
    window->addItem(box);

    const eng::WeakRef<ModalLayer> viewer(window);
    const eng::WeakRef<eng::ui::EditBox> weakBox(box);
    // The callback needs its own button, which does not exist until button() returns. It therefore
    // captures this shared holder, which is filled right after creation. The reference inside is
    // weak, so the button does not keep itself alive through its callback.
    auto send = std::make_shared<eng::WeakRef<eng::ui::Button>>();
    eng::ui::Button* button =
        PageWidgets::button(PageWidgets::kButtonFrame, PageWidgets::kButtonFrame, PageWidgets::kButtonFrame,
                            eng::ui::PictureSource::Frame, 240, [viewer, weakBox, send, prefix, event] {
                                eng::ui::EditBox* typed = weakBox.get();
                                eng::ui::Button* self = send->get();
                                if (!typed || !self) return;
                                const std::string id = typed->text();
                                if (id.empty()) {
                                    toast("replay_id_please");
                                    return;
                                }
                                // Disabled before the request goes out, so a second tap cannot
                                // send another while the first is pending.
                                self->setEnabled(false);
                                toast("checking");
                                const eng::WeakRef<eng::ui::Button> again(self);
                                // The id is typed text, so it is encoded before it joins the
                                // query. The reply's callback captures copies and weak references,
                                // because the window may be closed before the answer arrives.
                                Comm::get(prefix + HHelper::urlEncode(id),
                                          [viewer, again, id, event](rapidjson::Document* reply) {
                                              // A missing reply or one without success goes to the
                                              // common consistency handler, and the button stays
                                              // disabled. Only a proper reply that does not accept
                                              // the id enables it for another try.
                                              if (!reply || !PageWidgets::isTrue(*reply, "success")) {
                                                  EventManager::onConsistencyFailed();
                                                  return;
                                              }
                                              if (PageWidgets::isTrue(*reply, "accept")) {
                                                  // Closing is skipped if the viewer is already gone,
                                                  // but the event is still raised, so an accepted id
                                                  // leads to the replay either way.
                                                  if (ModalLayer* w = viewer.get()) w->close();
                                                  EventManager::Raise(event, new Int1Arg(HHelper::stoi(id)));
                                                  return;
                                              }
                                              toast("invalid_replay_id");
                                              if (eng::ui::Button* b = again.get()) b->setEnabled(true);
                                          });
                            });
    *send = eng::WeakRef<eng::ui::Button>(button);
    button->setAnchor(eng::Vec2(0.5f, 0.5f));
    button->setPosition(325, 50);
    window->addChild(button);
    eng::Label* label =
        PageWidgets::caption(Lang::getString("send"), PageWidgets::kCaptionFont, kCaptionFontSize);
    // The button's anchor is its middle, so its position is already the visual centre.
    label->setPosition(button->position());
    window->addChild(label);
    return window;
}

void SettingsPage::signInToGameServices(VillageScene* home, ModalLayer* settings, bool signedIn) {
    // Uses the state captured when the settings were opened. A signed-in player only gets the
    // message, and the window stays open.
    if (signedIn) {
        toast("is_signed_to_google_play");
        return;
    }
    toast("connecting_google_play");
    HostInterface::connectToPlayGames();
    // Nothing here waits for the connection; the follow-up is left to the home's scheduled check.
    // Closing the settings means the next opening reads playGamesId afresh.
    home->scheduleGooglePlayCheck();
    if (settings) settings->close();
}
