#pragma once
// The last three tabs of the gang war page: the gangs ready for war (gang
// admins only), whose rows invite a gang through "createWar"; the gang's
// past wars; and the attacks of the running war with their replays and the
// two players' profiles. They run as one chain after the war is shown
// (WarManager::readyGangsStep): ready gangs, then the war log, then, while a
// war runs, the attack log, each request sent from the previous reply.
//
// Every reply carries the page opening that sent it and is dropped once the
// window was closed or opened again. A reply that is not a success, or
// cannot be read, is a consistency failure and stops the chain. Main thread.

#include <rapidjson/document.h>

#include "competitive/CompeteReplies.h"

class SceneManager;

namespace eng {
class Node;
namespace ui {
class Widget;
}
}  // namespace eng

class WarLogs {
public:
    WarLogs() = delete;

    static constexpr const char* kReadyGangsRequest = "ns=WarManager&m=getReadyClans";
    static constexpr const char* kCreateWarRequest = "ns=WarManager&m=createWar&clanId=";
    static constexpr const char* kWarsLogRequest = "ns=WarManager&m=getWarsLog&war_id=";
    static constexpr const char* kAttacksLogRequest = "ns=WarManager&m=getAttacksLog&war_id=";
    static constexpr float kRowDesignWidth = 1332;
    static constexpr float kRowDesignHeight = 179;
    static constexpr int kReadyTab = 1;
    static constexpr int kWarLogTab = 2;
    static constexpr int kAttackLogTab = 3;

    // The chain's steps, with (war running, war id of "getCurrentWar").
    static void readyGangsStep(SceneManager* scene, bool running, int warId);
    static void warLogStep(bool running, int warId);
    static void attackLogStep(int warId);

    // The replies, for the opening `sentFor`.
    static void onReadyGangs(SceneManager* scene, int sentFor, bool running, int warId,
                             const rapidjson::Value* reply);
    static void onWarsLog(int sentFor, bool running, int warId, const rapidjson::Value* reply);
    static void onAttacksLog(int sentFor, const rapidjson::Value* reply);
    static void onCreateWar(SceneManager* scene, int sentFor, const rapidjson::Value* reply);

    // Asks the admin to confirm, then invites the gang.
    static void invite(SceneManager* scene, int gangId);

    // The content node of a tab of the open page; none without one.
    static eng::Node* tabContent(int tab);
    // The rows of a tab's list, in order (empty without a list).
    static std::vector<eng::ui::Widget*> rowsOf(int tab);
    // A war log row is green when the player's gang won no fewer stars than
    // the other; the player's gang is the second one when it is not the
    // first and is the second.
    static bool warLogGreen(const compete::WarLogEntry& war, int playerGang);
    // The result from the player's gang's side: an attack won with a star,
    // a defence held with none.
    static bool attackWon(const compete::WarAttack& attack);

private:
    static eng::ui::Widget* readyRow(SceneManager* scene, const compete::ReadyGang& gang);
    static eng::ui::Widget* warRow(const compete::WarLogEntry& war);
    static eng::ui::Widget* attackRow(const compete::WarAttack& attack);
};
