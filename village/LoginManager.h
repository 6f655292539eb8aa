#pragma once
// Signing the player in before the home is built: the sign-up of a device
// that has never had an account, the log-in with the stored credentials and
// every member of its reply, the choice between two accounts bound to one
// Play Games id, the comic and the name dialog of a new player, and the
// failure paths (sign-up failed, log-in failed, a client too old, the server
// down for maintenance).
//
// The home scene's own operations (VillageScene::signup, login, enterName,
// showComic) forward here, so that the scene's lifecycle and the sign-in
// stay in separate files.
//
// Credentials: one account per device. The user name is an ordinary setting
// ("username" in eng::Settings); the password lives only in protected storage
// (eng::SecureStore, key "password"), never in the settings file, never in
// the log, never on screen. Requests that carry either are built here with
// every value form-encoded (HHelper::urlEncode), so a password holding "&"
// or "=" reaches the server unchanged.
//
// Every reply handler holds the scene it was sent for (a reference), so a
// reply that comes after the scene was left still finds a live object; it
// then does nothing, because a left scene must not build a home again.
// Main thread only, like the scene.

#include <rapidjson/document.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class ModalLayer;
class VillageScene;

class LoginManager {
public:
    LoginManager() = delete;

    // ---- Stored credentials ------------------------------------------------------
    static constexpr const char* kUsernameKey = "username";
    static constexpr const char* kPasswordKey = "password";

    // "" when the device has no account yet.
    static std::string storedUsername();
    static std::string storedPassword();
    // The user name to the settings store, the password to protected storage.
    static void storeCredentials(const std::string& username, const std::string& password);

    // ---- Requests -------------------------------------------------------------------
    static constexpr const char* kSignupRequest = "ns=signup";
    // The operating-system value the server expects, whatever the desktop is.
    static constexpr const char* kOsName = "android";

    // "ns=login&u=..&p=..&lang=..&v=..&os=android&device=..&playgamesid=..",
    // every value form-encoded; the version in the default stream format
    // (10.4 reads "10.4").
    static std::string loginRequest(const std::string& username, const std::string& password,
                                    const std::string& langKey, double clientVersion,
                                    const std::string& deviceId, const std::string& playGamesId);
    static std::string setNameRequest(const std::string& name);
    static std::string updatePlayGamesIdRequest(const std::string& playGamesId);
    static std::string getAccountForAnotherPlayGamesIdRequest(const std::string& playGamesId);
    static std::string checkLoginInfoRequest(const std::string& username, const std::string& password);

    // ---- The scene's operations -------------------------------------------------------
    // Queues the sign-up; its reply stores the credentials and logs in.
    static void signup(VillageScene* scene);
    // Reads the device id and the Play Games id from the host (the latter into
    // the scene's playGamesId) and queues the log-in.
    static void login(VillageScene* scene, const std::string& username, const std::string& password);
    // Opens the name dialog in the scene's world.
    static void enterName(VillageScene* scene);
    // The comic over the scene's popup layer; onEnd (may be empty) runs after
    // the last page.
    static void showComic(VillageScene* scene, std::function<void()> onEnd);

    // ---- Reply handlers (public for tests) --------------------------------------------
    static void onSignupReply(VillageScene* scene, const rapidjson::Value& reply);
    // `username` is the name the log-in was sent with.
    static void onLoginReply(VillageScene* scene, const std::string& username, const rapidjson::Value& reply);
    static void onKeepAccountReply(const rapidjson::Value& reply);
    static void onSwitchAccountReply(VillageScene* scene, const rapidjson::Value& reply);
    static void onCheckLoginInfoReply(VillageScene* scene, const std::string& username,
                                      const std::string& password, const rapidjson::Value& reply);
    // `name` is the name the request was sent with.
    static void onSetNameReply(VillageScene* scene, const std::string& name, const rapidjson::Value& reply);

    // The two buttons of the account-choice box.
    static void keepCurrentAccount(VillageScene* scene);
    static void switchToOtherAccount(VillageScene* scene);

    // ---- Display name ------------------------------------------------------------------
    // Counted in UTF-8 bytes, as typed (no trimming).
    static constexpr std::size_t kMinNameBytes = 3;
    static constexpr std::size_t kMaxNameBytes = 30;
    enum class NameCheck { Accepted, Empty, BadLength };
    static NameCheck checkName(std::string_view name);
    // The name dialog's OK: a toast for a refused name (the dialog stays);
    // otherwise the dialog closes, the tutorial starts and the name is sent.
    // Answers whether the name was sent.
    static bool submitName(VillageScene* scene, ModalLayer* dialog, const std::string& name);

    // The language stored when the comic ends: the reply's choice when it is a
    // language with a table, else the default, so a stored value always names
    // a table.
    static std::string languageToStore(const std::string& replyLang);

    // Shows the display name and gang on the HUD of the scene's world (its
    // labels named "nameLabel" and "gangLabel"); nothing without a world.
    static void showPlayerOnHud(VillageScene* scene, const std::string& name, const std::string& gang);

    // ---- Texts ---------------------------------------------------------------------------
    // Neither is a key of the language table: they are shown as they are.
    static constexpr const char* kSignupFailedText = "Signup failed!";
    static constexpr const char* kLoginFailedText = "Login failed!";
    // Above the loading screen (100000), so the box is seen before any world.
    static constexpr int kSignupErrorZ = 100001;
};
