#pragma once
// The gangs page's admin tools that are built so far: the broadcast dialog,
// where the gang's admin writes one message to every member. (The page's
// window, member list and tabs are not built yet; the office's gang button
// opens nothing until they are.)
//
// Main thread only. The dialog is the scene's; a late reply finds it gone
// through its weak handle and touches nothing.

#include <string>

class ModalLayer;
class SceneManager;

class ClansPageManager {
public:
    ClansPageManager() = delete;

    static constexpr int kBroadcastWidth = 450;
    static constexpr int kBroadcastHeight = 300;
    static constexpr int kBroadcastMaxCharacters = 300;
    // A broadcast must be longer than this many bytes, spaces stripped.
    static constexpr std::size_t kBroadcastMinBytes = 9;
    static constexpr const char* kBroadcastFieldName = "broadcastText";
    static constexpr const char* kBroadcastSendName = "broadcastSend";

    // The broadcast dialog; none without a scene.
    static ModalLayer* ShowBroadcastDialog(SceneManager* scene);
    // The dialog's send: strips the text's leading and trailing spaces and
    // sends it, form-encoded, when long enough.
    static void SendBroadcast(const std::string& text, ModalLayer* dialog);
    // The request body.
    static std::string broadcastBody(int clanId, const std::string& text);
};
