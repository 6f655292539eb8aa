#pragma once
// The challenges page: the server's challenges as a strip of cards, the
// details of one with its attack button, the ranking of its best attackers,
// the player's own attacks on it and a guide. The page starts nothing
// itself: it raises StartChallenge (the home pays the fee and leaves for the
// challenge raid), WatchChallengeReplay and ShowProfileEvent.
//
// The challenges window is made once per scene and only hidden when closed;
// the other windows are made anew and forget their statics when closed, and
// every reply first checks that its window is still there. A reply that
// fails stops its spinner and says so. A button that stops taking touches
// while its request runs takes them again when the request is refused.

#include <rapidjson/document.h>

#include <string>

#include "competitive/CompeteReplies.h"
#include "engine/Types.h"

namespace eng {
class Node;
class Sprite;
namespace ui {
class Button;
class ScrollView;
class Widget;
}  // namespace ui
}  // namespace eng
class ModalLayer;
class SceneManager;

class ChallengeManager {
public:
    ChallengeManager() = delete;

    static constexpr const char* kListRequest = "ns=ChallengeManager&m=getChallenges";
    static constexpr const char* kChallengeRequest = "ns=ChallengeManager&m=getChallenge&id=";
    static constexpr const char* kRankingRequest = "ns=ChallengeManager&m=getRanking&challenge_id=";
    static constexpr const char* kLogsRequest = "ns=ChallengeManager&m=getAttacksLog&challenge_id=";
    static constexpr float kCardWidth = 266;

    static inline ModalLayer* sModalLayer = nullptr;
    static inline eng::ui::ScrollView* sScrollView = nullptr;
    static inline eng::Sprite* sLoadingIcon1 = nullptr;
    static inline ModalLayer* sModalLayerInfo = nullptr;
    static inline eng::Sprite* sLoadingIcon2 = nullptr;
    static inline ModalLayer* sModalLayerRanking = nullptr;
    static inline eng::Sprite* sLoadingIcon3 = nullptr;
    static inline ModalLayer* sModalLayerAttackLogs = nullptr;
    static inline eng::Sprite* sLoadingIcon4 = nullptr;
    // The attack button of the open challenge window.
    static inline eng::ui::Button* sAttackButton = nullptr;

    static void GetView(SceneManager* scene, eng::Size size);

    // Stars of a card, and of the challenge window, from the destruction.
    static int cardStars(int destruction);
    static int windowStars(int destruction);

    static void openChallenge(SceneManager* scene, eng::Size size, int id);
    static void openRanking(SceneManager* scene, eng::Size size, int id);
    static void openAttackLogs(SceneManager* scene, int id);
    static void openGuide(SceneManager* scene);
    // The attack button's press, by the challenge's state.
    static void attack(int id, int state, int cost);
    // StartChallenge was refused at home (not enough money and no purchase):
    // the attack button takes touches again.
    static void attackRefused();
    static void reset();

private:
    static void onList(SceneManager* scene, eng::Size size, const rapidjson::Value* reply);
    static void onChallenge(SceneManager* scene, eng::Size size, const rapidjson::Value* reply);
    static void onRanking(const rapidjson::Value* reply);
    static void onLogs(const rapidjson::Value* reply);
    static eng::ui::Widget* card(SceneManager* scene, eng::Size size, const compete::ChallengeInfo& info);
};
