#pragma once
// The gangs window's ways to find, inspect, join, found and change a gang:
// the search tab (a search box and the matching gangs), the gang
// information window (a gang's description and members, with a join button
// when opened from the search), the founding tab and the admin's edit
// dialog. The gangs window builds the two tabs into its tab view, opens
// the information window on ShowClanInfo (also raised by the rankings) and
// the edit dialog from its settings dialog.
//
// Free texts (search words, titles, descriptions) are form-encoded where
// the request is built. After a join, a founding or an edit the player's
// gang is fetched again, which writes the membership (UserManager::SetUpClan)
// and refreshes the gangs window's own tab.
//
// A class of statics, like every page of the home; main thread only. The
// widgets are the scene's; every reply first checks that the gangs window
// (ClansPageManager::sModal) and its own widgets still exist, so a reply
// after a scene change touches nothing.

#include <string>

#include "engine/Ref.h"

namespace eng {
class Label;
class Node;
class Sprite;
namespace ui {
class Button;
class CheckBox;
class EditBox;
class ListView;
class TextField;
}  // namespace ui
}  // namespace eng
class ModalLayer;
class SceneManager;

class ClanSearchPages {
public:
    ClanSearchPages() = delete;

    static constexpr int kWidth = 850;
    static constexpr int kHeight = 500;
    static constexpr int kTitleMaxCharacters = 30;
    static constexpr int kDescriptionMaxCharacters = 500;
    // ShowClanInfo's sources: the rankings offer no join button.
    static constexpr int kFromRankings = 0;
    static constexpr int kFromSearch = 1;

    static constexpr const char* kSearchBoxName = "clanSearchBox";
    static constexpr const char* kSearchButtonName = "clanSearchBtn";
    static constexpr const char* kGangListName = "clanList";
    static constexpr const char* kResultLabelName = "clanSearchResult";
    static constexpr const char* kTitleBoxName = "clanTitleBox";
    static constexpr const char* kDescriptionName = "clanDescription";
    static constexpr const char* kPrivacyName = "clanPrivate";
    static constexpr const char* kCreateButtonName = "clanCreateBtn";
    static constexpr const char* kJoinButtonName = "clanJoinBtn";
    static constexpr const char* kInfoMembersName = "clanInfoMembers";
    static constexpr const char* kEditOkName = "clanEditOk";

    // The search tab's widgets.
    static inline eng::WeakRef<eng::ui::EditBox> sSearchBox;
    static inline eng::WeakRef<eng::ui::ListView> sGangList;
    static inline eng::WeakRef<eng::Label> sResultLabel;
    // The founding tab's widgets.
    static inline eng::WeakRef<eng::ui::EditBox> sTitleBox;
    static inline eng::WeakRef<eng::ui::TextField> sDescriptionField;
    static inline eng::WeakRef<eng::ui::CheckBox> sPrivacyBox;
    static inline eng::WeakRef<eng::ui::Button> sCreateButton;
    // The information window's join button (the window itself and its
    // content node are the gangs page's ClansPageManager::sModalClanDetail
    // and sSelectedClanNode).
    static inline eng::WeakRef<eng::ui::Button> sJoinButton;
    // The open edit dialog, if any.
    static inline eng::WeakRef<ModalLayer> sEditDialog;

    // Builds the search tab into `content` and runs the first search with
    // the (empty) search box.
    static void BuildSearchTab(SceneManager* scene, eng::Node* content);
    // Empties the list and asks for the gangs whose title holds `text`.
    static void Search(const std::string& text);
    static void BuildCreateTab(SceneManager* scene, eng::Node* content);
    // Opens (or re-opens, emptied) the information window of a gang.
    static void ShowClanInfo(SceneManager* scene, int clanId, int source);
    static void Join(int clanId);
    // The founding tab's button: checks, asks, then founds the gang.
    static void Create();
    // The admin's edit dialog, filled with the player's gang.
    static ModalLayer* ShowEditDialog(SceneManager* scene);

    // The request bodies.
    static std::string searchBody(const std::string& text);
    static std::string createBody(const std::string& title, const std::string& description, bool isPrivate);
    static std::string editBody(const std::string& title, const std::string& description, bool isPrivate);

    // Fills the gangs page's slots (start-up).
    static void install();
    static void reset();

private:
    static void sendEdit(const std::string& title, const std::string& description, bool isPrivate);
};
