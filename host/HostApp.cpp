/*
 * Turns typed functions into bridge calls made of a name, a JNI signature and a list of arguments.
 * Each function packs its parameters in the order its signature gives them and hands them, with
 * its constant, to one helper that forwards to the active bridge. The same constants make up the
 * table from which DesktopHost learns what to offer.
 */
#include "host/HostApp.h"

#include "host/HostBridge.h"

namespace host {
namespace {

constexpr const char* kVoid = "()V";
constexpr const char* kString = "()Ljava/lang/String;";
constexpr const char* kStringArg = "(Ljava/lang/String;)V";

// One constant per method, so the table and the calls cannot disagree.
constexpr HostMethod kConnectToPlayGames{"connectToPlayGames", kVoid};
constexpr HostMethod kGetPlayGamesPlayerId{"getPlayGamesPlayerId", kString};
constexpr HostMethod kGetDeviceId{"getDeviceId", kString};
// Text, delay, id. The last two are both ints, so the bridge's argument check would not notice
// them swapped.
constexpr HostMethod kShowLocalNotification{"showLocalNotification", "(Ljava/lang/String;II)V"};
constexpr HostMethod kCancelLocalNotification{"cancelLocalNotification", "(I)V"};
constexpr HostMethod kRateApp{"rateApp", kVoid};
constexpr HostMethod kForceUpdate{"forceUpdate", kVoid};
constexpr HostMethod kReportAttackLog{"reportAttackLog", "(Ljava/lang/String;Ljava/lang/String;)V"};
constexpr HostMethod kWriteToDebug{"writeToDebug", kStringArg};
constexpr HostMethod kOpenUrl{"openUrl", kStringArg};
constexpr HostMethod kShowAdForDonateMoney{"showAdForDonateMoney", kVoid};
constexpr HostMethod kShowAdForDonateOil{"showAdForDonateOil", kVoid};
constexpr HostMethod kShowAdForGem{"showAdForGem", kVoid};
constexpr HostMethod kShareLink{"shareLink", kStringArg};
constexpr HostMethod kBuyGem{"buyGem", kStringArg};
constexpr HostMethod kConsumePurchase{"consumePurchase", kVoid};

// The bridge is looked up on each call, so a newly installed one takes effect at once. Void
// methods ignore the returned "".
std::string call(const HostMethod& method, std::vector<HostArg> args = {}) {
    return activeBridge().call(method.name, method.signature, std::move(args));
}

}  // namespace

// A new method needs an entry here as well as its constant and function: DesktopHost takes its
// offers from this list and would skip a call to one left out.
const std::vector<HostMethod>& HostApp::methods() {
    static const std::vector<HostMethod> kMethods = {
        kConnectToPlayGames,
        kGetPlayGamesPlayerId,
        kGetDeviceId,
        kShowLocalNotification,
        kCancelLocalNotification,
        kRateApp,
        kForceUpdate,
        kReportAttackLog,
        kWriteToDebug,
        kOpenUrl,
        kShowAdForDonateMoney,
        kShowAdForDonateOil,
        kShowAdForGem,
        kShareLink,
        kBuyGem,
        kConsumePurchase,
    };
    return kMethods;
}

void HostApp::connectToPlayGames() {
    call(kConnectToPlayGames);
}

// An empty answer does not tell a player who is not signed in from a host that skipped the call.
std::string HostApp::getPlayGamesPlayerId() {
    return call(kGetPlayGamesPlayerId);
}

std::string HostApp::getDeviceId() {
    return call(kGetDeviceId);
}

void HostApp::showLocalNotification(std::string_view text, int delaySeconds, int id) {
    call(kShowLocalNotification, {std::string(text), delaySeconds, id});
}

void HostApp::cancelLocalNotification(int id) {
    // The braces make a list holding id as its one element, not a list of id elements.
    call(kCancelLocalNotification, {id});
}

void HostApp::rateApp() {
    call(kRateApp);
}

void HostApp::forceUpdate() {
    call(kForceUpdate);
}

void HostApp::reportAttackLog(std::string_view userName, std::string_view token) {
    // Keep the token second: DesktopHost masks it by position, not by content.
    call(kReportAttackLog, {std::string(userName), std::string(token)});
}

void HostApp::writeToDebug(std::string_view text) {
    call(kWriteToDebug, {std::string(text)});
}

void HostApp::openUrl(std::string_view url) {
    call(kOpenUrl, {std::string(url)});
}

void HostApp::showAdForDonateMoney() {
    call(kShowAdForDonateMoney);
}

void HostApp::showAdForDonateOil() {
    call(kShowAdForDonateOil);
}

void HostApp::showAdForGem() {
    call(kShowAdForGem);
}

void HostApp::shareLink(std::string_view link) {
    call(kShareLink, {std::string(link)});
}

void HostApp::buyGem(std::string_view productId) {
    call(kBuyGem, {std::string(productId)});
}

void HostApp::consumePurchase() {
    call(kConsumePurchase);
}

}  // namespace host
