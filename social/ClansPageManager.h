#pragma once
// The gangs page: the home's window for the player's own gang (its title,
// description, members and total respect) and for the gang admin's tools
// (kick, ban, war readiness, broadcast, edit). A class of statics, like
// every page of the home. SetUp builds the window once per home scene and
// leaves it hidden; Display shows it; closing only hides it again.
//
// The window has three tabs. The first, the player's own gang, is built
// here. The other two (searching gangs, founding one), the gang information
// window and the edit dialog belong to the gang search pages, which fill the
// slots below at start-up; an empty slot leaves its tab empty.
//
// Main thread only. Widgets are the scene's; the page holds weak handles,
// forgets them on BeforeSceneChange, and a reply that arrives afterwards
// still writes the membership to UserManager but touches no widget.

#include <rapidjson/document.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace eng {
class Label;
class Node;
class Sprite;
namespace ui {
class Button;
class ImageView;
class ListView;
class ScrollView;
}  // namespace ui
}  // namespace eng
class ModalLayer;
class SceneManager;
class TabView;
namespace social {
struct ClanMember;
}

class ClansPageManager {
public:
    ClansPageManager() = delete;

    // ---- Sizes (design units) ----------------------------------------------------
    static constexpr int kWidth = 850;
    static constexpr int kHeight = 500;
    static constexpr float kRowWidth = 795;
    static constexpr float kRowHeight = 35;
    // The member row width the columns are spaced by: 0.94 of the content width.
    static constexpr float kColumnWidth = 799;
    static constexpr int kSettingsWidth = 425;
    static constexpr int kSettingsHeight = 250;
    static constexpr int kBroadcastWidth = 450;
    static constexpr int kBroadcastHeight = 300;
    static constexpr int kBroadcastMaxCharacters = 300;
    // A broadcast must be longer than this many bytes, spaces stripped.
    static constexpr std::size_t kBroadcastMinBytes = 9;
    // A description up to this high sits at the top of a scroll area this high.
    static constexpr float kDescriptionMinHeight = 100;

    // ---- Tabs --------------------------------------------------------------------
    static constexpr int kCurrentClanTab = 0;
    static constexpr int kSearchTab = 1;
    static constexpr int kCreateTab = 2;

    // ---- Names the runner and the tests find widgets by ----------------------------
    static constexpr const char* kTitleName = "clanTitle";
    static constexpr const char* kMessageName = "clanMessage";
    static constexpr const char* kLeaveName = "leaveBtn";
    static constexpr const char* kSettingsName = "settingsBtn";
    static constexpr const char* kWarName = "warBtn";
    static constexpr const char* kMemberListName = "memberList";
    static constexpr const char* kMemberHeaderName = "memberHeader";
    static constexpr const char* kManagementName = "management_tools";
    static constexpr const char* kDescriptionScrollName = "descriptionScroll";
    static constexpr const char* kDescriptionName = "description";
    static constexpr const char* kRespectIconName = "respectIcon";
    static constexpr const char* kTotalRespectName = "totalRespect";
    static constexpr const char* kHighlightName = "highlight";
    static constexpr const char* kKickName = "kickBtn";
    static constexpr const char* kBanName = "banBtn";
    static constexpr const char* kBroadcastButtonName = "broadcastBtn";
    static constexpr const char* kEditButtonName = "editBtn";
    static constexpr const char* kBroadcastFieldName = "broadcastText";
    static constexpr const char* kBroadcastSendName = "broadcastSend";

    // ---- The window ------------------------------------------------------------
    // None before the scene's first SetUp and after BeforeSceneChange.
    static inline eng::WeakRef<ModalLayer> sModal;
    // The gang information window and its parts (the gang search pages').
    static inline eng::WeakRef<ModalLayer> sModalClanDetail;
    static inline eng::WeakRef<eng::Node> sSelectedClanNode;
    static inline eng::WeakRef<eng::Sprite> sLoadingIcon;
    static inline eng::WeakRef<TabView> sTabView;

    // Empties the text-to-label map; with no scene it forgets the window
    // (BeforeSceneChange), with one it builds the window unless it exists.
    static void SetUp(SceneManager* scene);
    // Shows the window and fetches the gang again; none (nothing happens)
    // when it was never built.
    static ModalLayer* Display();

    // ---- The current gang ---------------------------------------------------------
    // "ns=ClanManager&m=getCurrentClan": writes the membership, rebuilds the
    // member list and refreshes the view.
    static void FetchCurrentClan();
    // Applies a getCurrentClan reply (as FetchCurrentClan's answer does).
    static void OnCurrentClanReply(const rapidjson::Value* reply);
    // Texts, positions and visibility of the tab from UserManager's gang.
    static void RefreshCurrentClanView();
    // The sum of the respect of the last member list built.
    static int TotalRespect();

    // ---- Admin tools ----------------------------------------------------------------
    // The confirmed requests (each after its confirmation box).
    static void Kick(int userId);
    static void Ban(int userId);
    static void Leave();
    // The war button: asks the server to flip the gang's war readiness.
    static void ToggleWarState();
    // The settings dialog (admins): broadcast and edit.
    static ModalLayer* ShowSettingsDialog();
    // The broadcast dialog; none without a scene.
    static ModalLayer* ShowBroadcastDialog(SceneManager* scene);
    // The dialog's send: strips the text's leading and trailing spaces and
    // sends it, form-encoded, when long enough.
    static void SendBroadcast(const std::string& text, ModalLayer* dialog);
    // The request body.
    static std::string broadcastBody(int clanId, const std::string& text);

    // ---- Slots of the gang search pages ----------------------------------------------
    // Each builds its tab's content into `content`.
    static inline std::function<void(SceneManager* scene, eng::Node* content)> buildSearchTab;
    static inline std::function<void(SceneManager* scene, eng::Node* content)> buildCreateTab;
    // ShowClanInfo: the gang information window for (gang id, source).
    static inline std::function<void(SceneManager* scene, int clanId, int source)> showClanInfo;
    // The settings dialog's edit button: the gang edit dialog.
    static inline std::function<void(SceneManager* scene)> showEditDialog;

    // Fills the home's gangs slots (PageServices) and the office's gang
    // button (BuildingLinks) at start-up.
    static void install();
    // Forgets the window and empties the search pages' slots (tests, restarts).
    static void reset();

private:
    static void build(SceneManager* scene);
    static void buildCurrentClanTab(SceneManager* scene, eng::Node* content);
    static void buildMemberList(const std::vector<social::ClanMember>& members);
    static void forget();
};
