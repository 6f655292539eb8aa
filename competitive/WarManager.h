#pragma once
// The gang war page: the war the player's gang fights (or fought last), its
// two gangs side by side, and the war attacks a member starts from an enemy
// member's card. Four tabs: the war, the gangs ready for war (admins only),
// the war log and the attack log; the page fills the first and hands the
// others on through `readyGangsStep` once the war is shown.
//
// The window is made once per scene and only hidden when closed; every
// opening rebuilds the tabs and asks for the war again. A reply belongs to
// the opening that sent it (`generation`): one that comes after the window
// was closed or opened again finds its tabs gone and is dropped.

#include <functional>
#include <string>
#include <vector>

#include "competitive/CompeteReplies.h"

namespace eng {
class Node;
}
class ModalLayer;
class SceneManager;
class TabItem;
class TabView;

class WarManager {
public:
    WarManager() = delete;

    static constexpr const char* kCurrentWarRequest = "ns=WarManager&m=getCurrentWar";
    static constexpr float kWidth = 900;
    static constexpr float kHeight = 560;
    static constexpr float kTabWidth = (kWidth - 50) / 4;
    static constexpr float kBarWidth = 187;
    static constexpr int kMaxAttacks = 2;

    static inline ModalLayer* sModalLayer = nullptr;
    static inline TabView* tabView = nullptr;
    static inline TabItem* visTab = nullptr;
    // Counts the openings; a reply carries the one it was sent for.
    static inline int generation = 0;

    // The next step of the chain: the ready gangs (then the war logs), with
    // (war running, war id). Start-up fills it (CompetitivePages).
    static inline std::function<void(SceneManager* scene, bool running, int warId)> readyGangsStep;

    static void GetView(SceneManager* scene);
    static ModalLayer* GetModal() { return sModalLayer; }

    // The reply of "getCurrentWar" for the opening `sentFor`.
    static void onCurrentWar(SceneManager* scene, int sentFor, const rapidjson::Value* reply);
    // Shows or hides the ready-gangs header and lays the strip out again.
    static void applyTabVisibility(bool admin);
    // The width of a gang's star bar (0 without stars to win).
    static float barWidth(int stars, int totalStars);
    // Every child of a tab's content node but its spinner goes.
    static void clearTab(eng::Node* tab);
    // The war-info tab's content node.
    static eng::Node* warInfoTab();
    static void reset();

private:
    static void buildStatusPanel(eng::Node* tab, const compete::CurrentWar& war, bool finished, int result);
    static void buildMembers(SceneManager* scene, eng::Node* tab, const compete::CurrentWar& war,
                             bool running);
    static eng::Node* memberCard(const compete::WarMember& member, bool away);
    static void onAwayCard(SceneManager* scene, eng::Node* card, int userId, bool fighter, int used,
                           bool running);
};
