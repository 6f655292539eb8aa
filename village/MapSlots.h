#pragma once
// The three saved layouts of the player's home on the server. The page
// shows the slots 1 to 3; a slot's popup saves the home into it or loads
// the home saved there, each after a confirm box. A load replaces the home
// on the server and rebuilds the home scene, which logs in and reads the
// replaced home. Main thread only.

#include <rapidjson/document.h>

#include <string>

class ModalLayer;
class VillageScene;

class MapSlots {
public:
    MapSlots() = delete;

    static constexpr int kSlotCount = 3;

    // What a slot reply says, read apart from what the page does with it.
    struct Reply {
        bool success = false;
        bool done = false;
    };
    static Reply readReply(const rapidjson::Value& reply);

    static std::string saveRequest(int slot);
    static std::string loadRequest(int slot);

    static ModalLayer* Show(VillageScene* home);
    // The slot's popup beside the page.
    static void showSlotMenu(VillageScene* home, ModalLayer* page, int slot);
    // After the confirm box: sends the request.
    static void save(int slot);
    static ModalLayer* load(VillageScene* home, ModalLayer* page, int slot);
    static void onLoadReply(VillageScene* home, ModalLayer* waiting, ModalLayer* page, const Reply& reply);
    static ModalLayer* showHelp(VillageScene* home);
};
