#pragma once
// The host app's static methods, one typed function each, so callers cannot
// get a name or a signature wrong. Each goes through the active bridge; a
// method the host does not offer is skipped and a string method then
// answers "". Main thread only.

#include <string>
#include <string_view>
#include <vector>

namespace host {

struct HostMethod {
    const char* name;
    const char* signature;
};

class HostApp {
public:
    // Every method the host app offers, with its signature.
    static const std::vector<HostMethod>& methods();

    // Starts signing in to the game services; no result.
    static void connectToPlayGames();
    // The signed-in player id, "" when not signed in.
    static std::string getPlayGamesPlayerId();
    static std::string getDeviceId();
    static void showLocalNotification(std::string_view text, int delaySeconds, int id);
    static void cancelLocalNotification(int id);
    static void rateApp();
    static void forceUpdate();
    // The token is a secret: hosts must not log it.
    static void reportAttackLog(std::string_view userName, std::string_view token);
    static void writeToDebug(std::string_view text);
    static void openUrl(std::string_view url);
    static void showAdForDonateMoney();
    static void showAdForDonateOil();
    static void showAdForGem();
    static void shareLink(std::string_view link);
    static void buyGem(std::string_view productId);
    static void consumePurchase();
};

}  // namespace host
