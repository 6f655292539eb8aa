#pragma once
// The office's requests to the gang: one small window per kind (troops,
// money, oil) where the player types a short text and sends it. An accepted
// request comes back as the player's own gang message with a donation bar.
// One request of any kind per office interval; one on its way at a time.
//
// Main thread only. The windows are the scene's; the requests hold weak
// handles, so a late reply never touches a window that has gone.

#include <string>

class ModalLayer;
class Office;

class GangRequests {
public:
    GangRequests() = delete;

    enum class Kind { Oil, Money, Troop };

    static constexpr int kWidth = 600;
    static constexpr int kHeight = 140;
    static constexpr int kMaxCharacters = 100;
    static constexpr const char* kTextBoxName = "requestText";
    static constexpr const char* kSendButtonName = "requestSend";

    // Opens the kind's window on the office's scene; none without one.
    static ModalLayer* open(Office* office, Kind kind);
    // What the send button does with the box's text.
    static void send(Office* office, Kind kind, ModalLayer* window, const std::string& text);
    // The request body, the text form-encoded.
    static std::string body(Kind kind, const std::string& text);
    // The window title, placeholder and chat message type of a kind.
    static const char* titleKey(Kind kind);
    static const char* messageType(Kind kind);

    // Fills the office's request slots (start-up).
    static void install();
};
