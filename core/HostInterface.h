#pragma once
// The game's door to the host app's static methods: sign-in to the game
// services and the player id, the device id, local notifications, the store
// page, the forced update and the account report, plus the methods the
// battle, social and gem-shop pages use.
//
// Each call goes through the host layer's active bridge, which looks the
// method up by name and signature; a method the host does not offer is
// skipped without a word, and a method with a text result then answers "".
// Callers therefore never need to know whether a host is complete: an empty
// player id reads as "not signed in", an empty device id is sent as it is.
// Main thread only (the bridge checks it).

#include <string>
#include <string_view>

class HostInterface {
public:
    // ---- Game services -------------------------------------------------------
    // Starts signing in; the result shows later as a non-empty player id.
    static void connectToPlayGames();
    // The signed-in player's id, "" when not signed in.
    static std::string getPlayGamesPlayerId();
    static bool isSignedInToPlayGames() { return !getPlayGamesPlayerId().empty(); }

    // ---- Device --------------------------------------------------------------
    static std::string getDeviceId();
    // The text appears as a device notification after the delay, filed under
    // the id (a job's client id; minus the hospital's id for healing).
    static void showLocalNotification(std::string_view text, int delaySeconds, int id);
    static void cancelLocalNotification(int id);

    // ---- Store and account ---------------------------------------------------
    static void rateApp();
    // The host takes over to have the app updated; the caller stops there.
    static void forceUpdate();
    // Hands the account's user name and session token to the host. The token
    // is a secret: neither this layer nor the host logs it.
    static void reportAttackLog(std::string_view userName, std::string_view token);

    // ---- Battle, social and gem shop ----------------------------------------
    static void writeToDebug(std::string_view text);
    static void openUrl(std::string_view url);
    static void showAdForDonateMoney();
    static void showAdForDonateOil();
    static void showAdForGem();
    static void shareLink(std::string_view link);
    static void buyGem(std::string_view productId);
    static void consumePurchase();
};
