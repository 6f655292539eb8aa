#pragma once
// The member list: a window titled "favorite_friends" that lists the
// members of the player's own gang (name, gang, level, respect). A tap on a
// row opens the member's profile; the row's dismiss icon fades it out of
// this window only. For the gang's admin each other member's row carries a
// promote and a kick button, each asked first; the server refuses both to
// anyone but an admin, and the window then says so and keeps the row.
//
// The gang chat pane's members button opens it (GetView). A class of
// statics, like every page of the home; main thread only; the window is the
// scene's and is forgotten on BeforeSceneChange.

#include <vector>

#include "engine/Ref.h"
#include "social/ChatReplies.h"

namespace eng {
class Sprite;
namespace ui {
class ListView;
}
}  // namespace eng
class ModalLayer;
class SceneManager;

class ContactListManager {
public:
    ContactListManager() = delete;

    static constexpr int kWidth = 850;
    static constexpr int kHeight = 450;
    static constexpr float kRowWidth = 850;
    static constexpr float kRowHeight = 35;
    static constexpr const char* kListName = "memberList";
    static constexpr const char* kDismissName = "dismiss";
    static constexpr const char* kPromoteName = "promoteBtn";
    static constexpr const char* kKickName = "kickBtn";

    static inline eng::WeakRef<ModalLayer> sModalLayer;
    static inline eng::WeakRef<eng::Sprite> sLoadingIcon;
    static inline eng::WeakRef<eng::ui::ListView> sList;

    // Builds the window and fetches the list on the first call of a scene;
    // later calls raise and show the window as it is.
    static void GetView(SceneManager* scene);
    static ModalLayer* GetModal();

    // The admin's actions, after their confirmation.
    static void Promote(int userId);
    static void Kick(int userId);

    static void reset();

private:
    static void build(SceneManager* scene);
    static void fetch();
    static void fillRows(const std::vector<social::ClanMember>& members);
};
