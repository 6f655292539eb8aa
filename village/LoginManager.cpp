#include "village/LoginManager.h"

#include <mutex>
#include <sstream>
#include <utility>

#include "base/JobManager.h"
#include "base/UserManager.h"
#include "core/Comm.h"
#include "core/ConfirmBox.h"
#include "core/ErrorLayer.h"
#include "core/ErrorScene.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/HostInterface.h"
#include "core/InfoLayer.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/SceneLoader.h"
#include "core/SceneManager.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/SecureStore.h"
#include "engine/Settings.h"
#include "engine/TextMetrics.h"
#include "engine/ui/Button.h"
#include "host/Analytics.h"
#include "village/Comic.h"
#include "village/NameDialog.h"
#include "village/VillageScene.h"

namespace {

constexpr const char* kTag = "login";
// The rate prompt's answer; a switched account never sees the prompt again.
constexpr const char* kRateVoteKey = "Rate_Vote";
// The HUD's labels for the player's name and gang.
constexpr const char* kNameLabelName = "nameLabel";
constexpr const char* kGangLabelName = "gangLabel";

// A reply member counts as true only when it is the JSON literal true.
bool isTrue(const rapidjson::Value& reply, const char* name) {
    const auto it = reply.FindMember(name);
    return it != reply.MemberEnd() && it->value.IsTrue();
}

// Integers are 32-bit signed; anything else (missing, text, a fraction, out
// of range) reads as 0.
int intMember(const rapidjson::Value& reply, const char* name) {
    const auto it = reply.FindMember(name);
    if (it == reply.MemberEnd()) return 0;
    if (!it->value.IsInt()) {
        eng::Log::warn(kTag, std::string("reply member \"") + name + "\" is not an integer; 0 is used");
        return 0;
    }
    return it->value.GetInt();
}

// A string member, or nothing when it is missing or of another type: such a
// member must never be read as a string.
bool stringMember(const rapidjson::Value& reply, const char* name, std::string& out) {
    const auto it = reply.FindMember(name);
    if (it == reply.MemberEnd() || !it->value.IsString()) return false;
    out.assign(it->value.GetString(), it->value.GetStringLength());
    return true;
}

// The scene still runs its home: a reply that arrives after the scene was
// cleaned up (its tick stopped) or replaced must not build anything.
bool isActive(VillageScene* scene) {
    if (!scene) return false;
    if (!scene->isScheduled(VillageScene::kTickKey)) {
        eng::Log::info(kTag, "a reply for a home scene that was left is ignored");
        return false;
    }
    return true;
}

// Every request of this file goes through here: one reference to the scene
// rides with the reply, so the handler never meets a destroyed scene.
void send(const std::string& request, VillageScene* scene,
          std::function<void(VillageScene*, const rapidjson::Value&)> handler) {
    eng::RefPtr<VillageScene> keep(scene);
    Comm::get(request, [keep, handler = std::move(handler)](rapidjson::Document* reply) {
        if (!reply || !isActive(keep.get())) return;
        handler(keep.get(), *reply);
    });
}

void toast(const char* key) {
    EventManager::showError(Lang::getString(key));
}

void switchTo(eng::Scene* next) {
    if (!next) {
        eng::Log::error(kTag, "no scene to switch to");
        return;
    }
    SceneLoader::getInstance()->Switch(next);
}

void removeHudButton(eng::ui::Button*& button) {
    if (!button) return;
    button->removeFromParent(true);
    button = nullptr;
}

// The sign-up's box. Before the log-in there is no world (the world comes with
// the log-in reply), so the box goes straight onto the scene, above the
// loading screen; the world's error service is used only when one exists.
void showSignupFailed(VillageScene* scene) {
    ErrorLayer* box = nullptr;
    if (scene->sceneManager) {
        box = scene->sceneManager->createError();
    } else {
        box = ErrorLayer::create();
        eng::Node* parent = VillageScene::scene.get();
        if (!parent) parent = scene;
        if (box) parent->addChild(box);
    }
    if (!box) {
        eng::Log::error(kTag, "the sign-up failure box could not be made; the game ends");
        scene->endGame();
        return;
    }
    box->setText(LoginManager::kSignupFailedText);
    eng::RefPtr<VillageScene> keep(scene);
    // OK takes the box away, and the app ends with it: without an account
    // there is nothing the game can show.
    box->setExitCallback([keep] { keep->endGame(); });
    box->setLocalZ(LoginManager::kSignupErrorZ);
}

void failLogin(VillageScene* scene, const char* why) {
    eng::Log::warn(kTag, std::string("log-in failed: ") + why);
    eng::RefPtr<VillageScene> keep(scene);
    scene->cleanUp();
    switchTo(ErrorScene::createScene(LoginManager::kLoginFailedText, scene));
}

}  // namespace

// ---- Stored credentials ------------------------------------------------------------

std::string LoginManager::storedUsername() {
    return eng::Settings::shared().getString(kUsernameKey, "");
}

std::string LoginManager::storedPassword() {
    return eng::SecureStore::active().get(kPasswordKey, "");
}

void LoginManager::storeCredentials(const std::string& username, const std::string& password) {
    eng::Settings::shared().setString(kUsernameKey, username);
    if (!eng::SecureStore::active().set(kPasswordKey, password))
        eng::Log::warn(kTag, "the password could not be stored durably; it is kept for this run");
}

// ---- Requests ----------------------------------------------------------------------

std::string LoginManager::loginRequest(const std::string& username, const std::string& password,
                                       const std::string& langKey, double clientVersion,
                                       const std::string& deviceId, const std::string& playGamesId) {
    // The default stream format: six significant digits, so 10.4 is "10.4".
    std::ostringstream version;
    version << clientVersion;
    return std::string("ns=login&u=") + HHelper::urlEncode(username) + "&p=" + HHelper::urlEncode(password) +
           "&lang=" + HHelper::urlEncode(langKey) + "&v=" + HHelper::urlEncode(version.str()) +
           "&os=" + kOsName + "&device=" + HHelper::urlEncode(deviceId) +
           "&playgamesid=" + HHelper::urlEncode(playGamesId);
}

std::string LoginManager::setNameRequest(const std::string& name) {
    return "ns=UserManager&m=setName&name=" + HHelper::urlEncode(name);
}

std::string LoginManager::updatePlayGamesIdRequest(const std::string& playGamesId) {
    return "ns=UserManager&m=updatePlayGamesId&id=" + HHelper::urlEncode(playGamesId);
}

std::string LoginManager::getAccountForAnotherPlayGamesIdRequest(const std::string& playGamesId) {
    return "ns=UserManager&m=getAccountForAnotherPlayGamesId&id=" + HHelper::urlEncode(playGamesId);
}

std::string LoginManager::checkLoginInfoRequest(const std::string& username, const std::string& password) {
    return "ns=UserManager&m=checkLoginInfo&username=" + HHelper::urlEncode(username) +
           "&password=" + HHelper::urlEncode(password);
}

// ---- The scene's operations ----------------------------------------------------------

void LoginManager::signup(VillageScene* scene) {
    if (!scene) return;
    eng::Log::info(kTag, "no account on this device: signing up");
    send(kSignupRequest, scene,
         [](VillageScene* s, const rapidjson::Value& reply) { onSignupReply(s, reply); });
}

void LoginManager::login(VillageScene* scene, const std::string& username, const std::string& password) {
    if (!scene) return;
    const std::string deviceId = HostInterface::getDeviceId();
    scene->playGamesId = HostInterface::getPlayGamesPlayerId();
    const std::string request = loginRequest(username, password, Lang::GetLangKey(), scene->clientVersion,
                                             deviceId, scene->playGamesId);
    send(request, scene,
         [username](VillageScene* s, const rapidjson::Value& reply) { onLoginReply(s, username, reply); });
}

void LoginManager::enterName(VillageScene* scene) {
    if (!scene) return;
    NameDialog::open(scene);
}

void LoginManager::showComic(VillageScene* scene, std::function<void()> onEnd) {
    if (!scene) return;
    Comic* comic = Comic::create(Lang::GetLangKey(), std::move(onEnd));
    if (!comic) {
        eng::Log::error(kTag, "the comic could not be made");
        return;
    }
    eng::Node* layer = scene->sceneManager ? scene->sceneManager->getPopupLayer() : nullptr;
    if (!layer) {
        eng::Log::warn(kTag, "no popup layer for the comic; it goes onto the scene");
        layer = VillageScene::scene.get();
        if (!layer) layer = scene;
    }
    layer->addChild(comic);
}

// ---- Reply handlers ------------------------------------------------------------------

void LoginManager::onSignupReply(VillageScene* scene, const rapidjson::Value& reply) {
    std::string username;
    std::string password;
    if (!isTrue(reply, "success") || !stringMember(reply, "username", username) ||
        !stringMember(reply, "password", password) || username.empty()) {
        eng::Log::warn(kTag, "sign-up failed");
        showSignupFailed(scene);
        return;
    }
    storeCredentials(username, password);
    login(scene, username, password);
}

void LoginManager::onLoginReply(VillageScene* scene, const std::string& username,
                                const rapidjson::Value& reply) {
    if (!isTrue(reply, "success")) {
        // The server link has already raised Maintenance, whose listener
        // takes the scene to the error scene.
        if (isTrue(reply, "maintenance")) return;
        // A client too old for the server: the host takes the player to the
        // update, and the loading screen stays behind it.
        if (isTrue(reply, "version_error")) {
            eng::Log::warn(kTag, "the server wants a newer client");
            HostInterface::forceUpdate();
            return;
        }
        failLogin(scene, "the server refused it");
        return;
    }

    std::string token;
    std::string name;
    std::string clan;
    std::string lang;
    if (!stringMember(reply, "token", token) || !stringMember(reply, "name", name) ||
        !stringMember(reply, "clan", clan) || !stringMember(reply, "lang", lang)) {
        failLogin(scene, "the reply lacks its token, name, gang or language");
        return;
    }
    // The name and the gang go onto the HUD and into chat lines as they are.
    name = eng::toValidUtf8(name);
    clan = eng::toValidUtf8(clan);

    // The account's flags, in the order the reply lists them.
    UserManager::hasWar = isTrue(reply, "hasWar");
    const bool hasChallenge = isTrue(reply, "hasChallenge");
    UserManager::hasClan = isTrue(reply, "hasClan");
    const bool enableReport = isTrue(reply, "enableReport");
    UserManager::enableReport = enableReport;
    UserManager::isAdmin = isTrue(reply, "isAdmin");
    UserManager::hasDuel = isTrue(reply, "hasDuel");
    scene->hasGift = isTrue(reply, "hasGift");
    UserManager::changeNameGem = intMember(reply, "changeNameGem");
    UserManager::canChangeNameFree = isTrue(reply, "canChangeNameFree");
    Comm::freeGemPerShare = intMember(reply, "freeGemPerShare");
    Comm::freeGemPerVideo = intMember(reply, "freeGemPerVideo");
    const bool isDebug = isTrue(reply, "isDebug");
    {
        std::lock_guard<std::mutex> lock(JobManager::clientJidMutex);
        JobManager::clientJid = intMember(reply, "client_jid");
    }
    UserManager::userId = intMember(reply, "user_id");
    // A missing or garbled endpoint is refused by the link, which keeps the
    // one it had: the game never loses its way to the server.
    std::string servers[3];
    stringMember(reply, "server1", servers[0]);
    stringMember(reply, "server2", servers[1]);
    stringMember(reply, "server3", servers[2]);
    Comm::setEndpoints(servers[0], servers[1], servers[2]);

    if (isDebug) eng::Director::instance().setDisplayStats(true);

    Comm::token = token;
    Comm::username = username;
    Comm::name = name;

    scene->loadingPartFinished();
    scene->initHome();
    showPlayerOnHud(scene, name, clan);

    if (isTrue(reply, "multiplePlayGames")) {
        eng::RefPtr<VillageScene> keep(scene);
        ConfirmBox::createTwoButton(
            scene->sceneManager, Lang::getString("another_google_account"),
            Lang::getString("another_google_account_detail"),
            Lang::getString("another_google_account_continue_btn"),
            [keep] { keepCurrentAccount(keep.get()); }, Lang::getString("another_google_account_login_btn"),
            [keep] { switchToOtherAccount(keep.get()); });
    }

    host::activeAnalytics().logEvent("main", "login", name, UserManager::userId);

    if (enableReport) HostInterface::reportAttackLog(username, token);

    if (!hasChallenge) removeHudButton(scene->challengeButton);
    if (!UserManager::hasWar) removeHudButton(scene->warButton);

    if (name.empty()) {
        eng::WeakRef<VillageScene> weak(scene);
        scene->showComic([weak, lang] {
            eng::Settings::shared().setString(Lang::kSettingsKey, languageToStore(lang));
            Lang::updateLang();
            if (VillageScene* s = weak.get()) s->enterName();
        });
    }

    // The home loads under the comic, so a new player does not wait for it.
    scene->setupHome();
}

void LoginManager::onKeepAccountReply(const rapidjson::Value& reply) {
    if (!isTrue(reply, "success")) EventManager::onConsistencyFailed();
}

void LoginManager::onSwitchAccountReply(VillageScene* scene, const rapidjson::Value& reply) {
    if (!isTrue(reply, "success")) {
        EventManager::onConsistencyFailed();
        return;
    }
    std::string username;
    std::string password;
    if (!isTrue(reply, "done") || !stringMember(reply, "username", username) ||
        !stringMember(reply, "password", password)) {
        // The key is spelt as the language tables spell it.
        toast("error_occured_during_google_account_restore");
        return;
    }
    toast("checking");
    send(checkLoginInfoRequest(username, password), scene,
         [username, password](VillageScene* s, const rapidjson::Value& check) {
             onCheckLoginInfoReply(s, username, password, check);
         });
}

void LoginManager::onCheckLoginInfoReply(VillageScene* scene, const std::string& username,
                                         const std::string& password, const rapidjson::Value& reply) {
    if (!isTrue(reply, "success")) {
        toast("invalid_user");
        return;
    }
    toast("valid_user");
    storeCredentials(username, password);
    Comm::token.clear();
    eng::Settings::shared().setBool(kRateVoteKey, true);
    if (SceneManager::GetTutorialMode()) SceneManager::SetTutorialMode(false, "");
    eng::RefPtr<VillageScene> keep(scene);
    scene->cleanUp();
    // The new scene logs in with the credentials just stored.
    switchTo(VillageScene::createScene());
}

void LoginManager::onSetNameReply(VillageScene* scene, const std::string& name,
                                  const rapidjson::Value& reply) {
    if (!isTrue(reply, "success")) {
        EventManager::onConsistencyFailed();
        return;
    }
    Comm::name = name;
    showPlayerOnHud(scene, name, "");
}

void LoginManager::keepCurrentAccount(VillageScene* scene) {
    if (!scene) return;
    send(updatePlayGamesIdRequest(scene->playGamesId), scene,
         [](VillageScene*, const rapidjson::Value& reply) { onKeepAccountReply(reply); });
}

void LoginManager::switchToOtherAccount(VillageScene* scene) {
    if (!scene) return;
    send(getAccountForAnotherPlayGamesIdRequest(scene->playGamesId), scene,
         [](VillageScene* s, const rapidjson::Value& reply) { onSwitchAccountReply(s, reply); });
}

// ---- Display name ----------------------------------------------------------------------

LoginManager::NameCheck LoginManager::checkName(std::string_view name) {
    if (name.empty()) return NameCheck::Empty;
    if (name.size() < kMinNameBytes || name.size() > kMaxNameBytes) return NameCheck::BadLength;
    return NameCheck::Accepted;
}

bool LoginManager::submitName(VillageScene* scene, ModalLayer* dialog, const std::string& name) {
    if (!scene) return false;
    switch (checkName(name)) {
        case NameCheck::Empty:
            toast("please_enter_name");
            return false;
        case NameCheck::BadLength:
            toast("please_available_name");
            return false;
        case NameCheck::Accepted:
            break;
    }
    if (dialog) dialog->close();
    scene->SetupTutorialMode(true, VillageScene::kTutorialStartState);
    send(setNameRequest(name), scene,
         [name](VillageScene* s, const rapidjson::Value& reply) { onSetNameReply(s, name, reply); });
    return true;
}

std::string LoginManager::languageToStore(const std::string& replyLang) {
    if (Lang::isKnownLanguage(replyLang)) return replyLang;
    eng::Log::warn(kTag, "the server chose a language without a table; the default is stored");
    return Lang::kDefaultKey;
}

void LoginManager::showPlayerOnHud(VillageScene* scene, const std::string& name, const std::string& gang) {
    if (!scene || !scene->sceneManager) return;
    InfoLayer* hud = scene->sceneManager->getInfoLayer();
    if (!hud) return;
    if (auto* label = dynamic_cast<eng::Label*>(hud->findDescendant(kNameLabelName))) label->setString(name);
    if (auto* label = dynamic_cast<eng::Label*>(hud->findDescendant(kGangLabelName))) label->setString(gang);
}
