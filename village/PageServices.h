#pragma once
// What the home scene asks of the social and competitive pages: the chat
// page, the gangs window, the achievements, the gem shop, the challenge, war,
// profile and ranking windows, and the logs page. Those pages live in the
// higher folders, which the home scene must not include, so each entry point
// is a slot here, named after the page operation it stands for. The pages
// fill their slots once at start-up; an empty slot answers as a page that is
// not there (nothing opens, a query says "not shown" or "none"), so the home
// runs, and its tests pass, with no page installed.
//
// Main thread only, like the pages.

#include <rapidjson/document.h>

#include <functional>

#include "engine/Types.h"

namespace eng {
class Node;
class Scene;
}  // namespace eng
class ModalLayer;
class SceneManager;
class VillageScene;

// Which chat channels an operation of the chat page works on
// (ClanChatManager::SetUp, ClearAllMessages, RefreshAllMessages).
enum class ChatScopeFilter {
    // Nothing; for SetUp: detach the page from the scene (before a scene change).
    None = 0,
    // Every channel; a fetch keeps global and gang messages (the home scene).
    All = 1,
    Global = 2,
    Clan = 3,
    Coffeeshop = 4,
};

class PageServices {
public:
    PageServices() = delete;

    // ---- Chat page -----------------------------------------------------------
    // ClanChatManager::SetUp(filter, world).
    static inline std::function<void(ChatScopeFilter filter, SceneManager* world)> ClanChatSetUp;
    // ClanChatManager::Display(): slides the chat page in or out.
    static inline std::function<void()> ClanChatDisplay;
    // ClanChatManager::IsPageShown(): the page exists and is open.
    static inline std::function<bool()> ClanChatIsPageShown;
    // Empties the chat's statics with the game's other statics (restarts).
    static inline std::function<void()> ClanChatReset;
    // The same for the war and challenge pages.
    static inline std::function<void()> CompetitiveReset;

    // ---- Gangs window -----------------------------------------------------------
    // ClansPageManager::SetUp(world): builds the window once, hidden.
    static inline std::function<void(SceneManager* world)> ClansPageSetUp;
    // ClansPageManager::Display(): shows it; none when it was never built.
    static inline std::function<ModalLayer*()> ClansPageDisplay;

    // ---- Achievements -------------------------------------------------------------
    // AchievementManager::SetUp(claimed stars of the home record).
    static inline std::function<void(const rapidjson::Value& achievements)> AchievementSetUp;
    // AchievementManager::SetTotalWinCount(wins).
    static inline std::function<void(int wins)> AchievementSetTotalWinCount;
    // AchievementManager::Display(size, columns, ...): the list node, or none.
    static inline std::function<eng::Node*(eng::Size size, int columns, float unused, float distance)>
        AchievementDisplay;
    // AchievementManager::cleanUp(): frees the tiles (the home's destructor).
    static inline std::function<void()> AchievementCleanUp;

    // ---- Windows the HUD opens ------------------------------------------------------
    // BuyGemManager::ShowView(world, size): the gem shop.
    static inline std::function<void(SceneManager* world, eng::Size size)> BuyGemShowView;
    // ChallengeManager::GetView(world, size).
    static inline std::function<void(SceneManager* world, eng::Size size)> ChallengeGetView;
    // WarManager::GetView(world).
    static inline std::function<void(SceneManager* world)> WarGetView;
    // ProfileManager::GetView(world, userId).
    static inline std::function<void(SceneManager* world, int userId)> ProfileGetView;
    // RankingManager::GetView(world, size).
    static inline std::function<void(SceneManager* world, eng::Size size)> RankingGetView;
    // The logs page opened on a tab (the messages button opens 0, the defend
    // warning 1), built from the home scene's four row lists.
    static inline std::function<void(VillageScene* home, int tab)> LogsPageShow;

    // ---- Pages of the home's own later parts ----------------------------------------
    // The unit management page (units button, OpenUnitManager).
    static inline std::function<void(SceneManager* world)> UnitManagerShow;
    // The settings page (settings button).
    static inline std::function<void(SceneManager* world)> SettingsShow;
    // The free gem gift of the log-in reply (shown by the HUD set-up when the
    // reply offered one).
    static inline std::function<void(VillageScene* home)> FreeGemGiftShow;

    // ---- Battle and visit scenes ------------------------------------------------------
    // The scenes the home leaves for; each answers the new engine scene, or
    // none when it could not be made. An empty slot keeps the player at home
    // (logged), after nothing was torn down.
    static inline std::function<eng::Scene*(int userId)> WarSceneCreate;
    static inline std::function<eng::Scene*(int duelId)> DuelSceneCreate;
    static inline std::function<eng::Scene*(int userId)> VisitSceneCreate;
    // The challenge scene for a challenge id (its layer named "mainLayer"),
    // with the entry fee the home took (given back if the set-up is refused).
    static inline std::function<eng::Scene*(int challengeId, int cost)> ChallengeSceneCreate;
    // The revenge raid on the attacker of a defense-log entry.
    static inline std::function<eng::Scene*(int logId)> RevengeSceneCreate;

    // ---- The home's loading ---------------------------------------------------------
    // Runs once a home has finished loading, after SetupHomeComplete: the
    // store purchases still waiting for the server's credit are sent again.
    static inline std::function<void(SceneManager* world)> HomeSetUpComplete;

    // ---- Callers --------------------------------------------------------------------
    // Each runs its slot, or answers as an absent page when the slot is empty.
    static void clanChatSetUp(ChatScopeFilter filter, SceneManager* world);
    static void clanChatDisplay();
    static bool clanChatIsPageShown();
    static void clanChatReset();
    static void competitiveReset();
    static void clansPageSetUp(SceneManager* world);
    static ModalLayer* clansPageDisplay();
    static void achievementSetUp(const rapidjson::Value& achievements);
    static void achievementSetTotalWinCount(int wins);
    static eng::Node* achievementDisplay(eng::Size size, int columns, float unused, float distance);
    static void achievementCleanUp();
    static void buyGemShowView(SceneManager* world, eng::Size size);
    static void challengeGetView(SceneManager* world, eng::Size size);
    static void warGetView(SceneManager* world);
    static void profileGetView(SceneManager* world, int userId);
    static void rankingGetView(SceneManager* world, eng::Size size);
    static void logsPageShow(VillageScene* home, int tab);
    static void unitManagerShow(SceneManager* world);
    static void settingsShow(SceneManager* world);
    static void freeGemGiftShow(VillageScene* home);
    static void homeSetUpComplete(SceneManager* world);

    // Empties every slot (tests).
    static void reset();
};
