#pragma once
// The two account pages of the settings window. The account page shows the
// device's user name (the password only as a fixed mask), sends the log-in
// information to an e-mail address, and signs in with another account; the
// name change sets a new display name for the gem price the log-in reply
// announced (free for the first change), refunded when the server keeps
// the old name.
//
// The stored password never goes into a widget: the first tab shows a
// fixed mask and the second tab's password box starts empty (it is
// masked while typed). Every value of a request is form-encoded. Main
// thread only.

#include <rapidjson/document.h>

#include <string>

class ModalLayer;
class VillageScene;

class AccountPage {
public:
    AccountPage() = delete;

    static constexpr const char* kPasswordMask = "********";
    static constexpr int kMaxNameBytes = 30;
    static constexpr int kMinNameBytes = 3;

    // "ns=UserManager&m=requesLoginInfo&email=..&username=..&password=..";
    // the server's spelling.
    static std::string requestLoginInfoRequest(const std::string& email, const std::string& username,
                                               const std::string& password);

    static ModalLayer* showAccountPage(VillageScene* home, ModalLayer* settings);
    static ModalLayer* showNameChange(VillageScene* home);
    // The price of the next name change.
    static int nameChangePrice();
    // The name-change button: trims, checks, pays and sends. Answers whether
    // the name was sent.
    static bool submitNewName(VillageScene* home, ModalLayer* page, const std::string& typed, int price);
    static void onSetNameReply(VillageScene* home, int price, const rapidjson::Value& reply);
};
