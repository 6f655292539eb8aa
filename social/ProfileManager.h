#pragma once
// The profile page of a player: name, gang, level, respect, attacks and
// defenses won, the troop kinds he has, his claimed achievements and his
// places in challenges, with buttons to invite him to a friendly duel, write
// him a private message and visit his base. The window is made once per
// scene and reused: each opening drops the old content and asks the server;
// only the reply to the latest opening fills it.
//
// Main thread only.

#include <rapidjson/document.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Ref.h"

class ModalLayer;
class SceneManager;

namespace eng {
class Node;
}
namespace eng::ui {
class Widget;
}

class ProfileManager {
public:
    ProfileManager() = delete;

    static constexpr int kWidth = 700;
    static constexpr int kHeight = 550;
    static constexpr int kContactGems = 100;
    static constexpr int kMessageOfficeLevel = 5;
    static constexpr std::size_t kMinMessageBytes = 10;
    static constexpr int kMessageMaxLength = 300;

    // What the page reads of the profile reply; texts made valid UTF-8.
    struct Profile {
        std::string name;
        std::string clan;
        int level = 0;
        int respect = 0;
        int attacksWon = 0;
        int defensesWon = 0;
        std::vector<std::string> availableTroops;
        // Claimed stars by achievement key; places by challenge title.
        std::map<std::string, int> achievements;
        std::map<std::string, int> challenges;
    };
    // Never fails: a missing or mistyped member reads as 0, "" or empty; a
    // challenge named " " is left out.
    static Profile readProfile(const rapidjson::Value& reply);

    // A troop kind the page shows: its cell's unit type, weapon and name.
    struct TroopKind {
        std::string unitType;
        std::string weapon;
        std::string name;
    };
    // The male and female pistol soldiers, then every weapon of the table
    // whose upgrade "1" needs a weaponry of level 500 or less and that one
    // unit type carries, in table order.
    static std::vector<TroopKind> troopKinds();

    static void GetView(SceneManager* scene, int userId);
    // The private message window to that player.
    static void showPrivateMessage(SceneManager* scene, int userId);
    // The send button of that window: the checks, then the request.
    static void sendPrivateMessage(const std::string& text, int userId);

    // The inner height of the achievements and challenges list.
    static float listHeight(std::size_t achievements, std::size_t challenges);

    // Slots the competitive pages fill at start-up: the duel invitation
    // (DuelManager::createDuel) and an achievement's table entry.
    static inline std::function<void(SceneManager* scene, int userId, const std::string& name,
                                     const std::string& clan, const std::string& duration)>
        CreateDuel;
    static inline std::function<const rapidjson::Value*(const std::string& key)> AchievementInfo;

    static inline ModalLayer* sModalLayer = nullptr;
    static inline eng::Node* widget = nullptr;
    // The private message window while open.
    static inline eng::WeakRef<ModalLayer> sMessageWindow;
    // Counts openings: a reply of an earlier one is dropped.
    static inline std::uint64_t sOpening = 0;

    // Fills the home's profile slot (start-up).
    static void install();
    static void reset();

private:
    static void showProfile(SceneManager* scene, int userId, const Profile& profile);
};
