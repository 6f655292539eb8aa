#pragma once
// Friendly duels: the duel window that the invitation and the duel page
// share, the invitation with its prize slider (opened from a profile), the
// duel page of one duel by its state, and the three answers to an
// invitation (accept, deny, block). The window is made once per scene and
// hidden when closed; each showing replaces its content.
//
// Every answer the server confirms also reaches the home's duel items
// (LogsPage::applyDuelState), so the logs page shows it whenever it opens.
//
// Main thread only.

#include <rapidjson/document.h>

#include <cstdint>
#include <string>

#include "engine/Types.h"

class ModalLayer;
class SceneManager;

namespace eng {
class Node;
}
namespace eng::ui {
class Button;
}

class DuelManager {
public:
    DuelManager() = delete;

    static constexpr int kWidth = 900;
    static constexpr int kHeight = 550;
    static constexpr int kInviterOfficeLevel = 5;
    static inline const eng::Size modalSize{900, 550};
    static constexpr float barFullWidth = 300;

    // The duel states of the "state" member and of newDuelItemChanged.
    enum State { Waiting = 1, Running = 2, Denied = 3, Won = 4, Lost = 5, Blocked = 6, Draw = 7 };

    // The getDuel reply as the page reads it; texts made valid UTF-8.
    struct Duel {
        int myId = 0;
        std::string myTitle;
        int enemyId = 0;
        std::string enemyTitle;
        int homeStars = 0;
        int enemyStars = 0;
        std::string myGangTitle;
        std::string enemyGangTitle;
        int state = 0;
        std::int64_t finishDate = 0;
        int myAttackId = 0;
        int enemyAttackId = 0;
        int prize = 0;
    };
    // Never fails: a missing or mistyped member reads as 0 or "".
    static Duel readDuel(const rapidjson::Value& reply);

    // The prize of a slider percent: int(80 p / 100 + 20).
    static int prizeForPercent(int percent);

    static ModalLayer* GetModal() { return sModalLayer; }
    static void showModal(SceneManager* scene);
    // The invitation to a player; refused ("create_duel_error") without an
    // office above level 5.
    static void createDuel(SceneManager* scene, int userId, const std::string& name, const std::string& clan,
                           const std::string& duration);
    static void showDuel(SceneManager* scene, int duelId);
    static void make3Stars(int stars, eng::Node* parent, float x, float y);

    // The answers to an invitation, each after its confirmation box.
    static void acceptDuel(SceneManager* scene, int duelId, int prize, eng::ui::Button* button);
    static void denyDuel(SceneManager* scene, int duelId, eng::ui::Button* button);
    static void blockUser(SceneManager* scene, int duelId, int userId, eng::ui::Button* button);

    static inline ModalLayer* sModalLayer = nullptr;
    static inline eng::Node* container = nullptr;
    // Counts showings: a duel reply of an earlier one is dropped.
    static inline std::uint64_t sShowing = 0;

    // Fills the profile's and the logs page's duel slots (start-up).
    static void install();
    static void reset();

private:
    static eng::Node* newContainer();
    static void buildHead(const std::string& myName, const std::string& enemyName, const std::string& myGang,
                          const std::string& enemyGang);
    static void buildDuel(SceneManager* scene, int duelId, const Duel& duel);
};
