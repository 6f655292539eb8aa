#include "core/HostInterface.h"

#include "host/HostApp.h"

// The host layer owns the names and signatures of the methods (one table, so
// a call and the table cannot disagree); this class only gives the game one
// place to reach them from.

void HostInterface::connectToPlayGames() {
    host::HostApp::connectToPlayGames();
}

std::string HostInterface::getPlayGamesPlayerId() {
    return host::HostApp::getPlayGamesPlayerId();
}

std::string HostInterface::getDeviceId() {
    return host::HostApp::getDeviceId();
}

void HostInterface::showLocalNotification(std::string_view text, int delaySeconds, int id) {
    host::HostApp::showLocalNotification(text, delaySeconds, id);
}

void HostInterface::cancelLocalNotification(int id) {
    host::HostApp::cancelLocalNotification(id);
}

void HostInterface::rateApp() {
    host::HostApp::rateApp();
}

void HostInterface::forceUpdate() {
    host::HostApp::forceUpdate();
}

void HostInterface::reportAttackLog(std::string_view userName, std::string_view token) {
    host::HostApp::reportAttackLog(userName, token);
}

void HostInterface::writeToDebug(std::string_view text) {
    host::HostApp::writeToDebug(text);
}

void HostInterface::openUrl(std::string_view url) {
    host::HostApp::openUrl(url);
}

void HostInterface::showAdForDonateMoney() {
    host::HostApp::showAdForDonateMoney();
}

void HostInterface::showAdForDonateOil() {
    host::HostApp::showAdForDonateOil();
}

void HostInterface::showAdForGem() {
    host::HostApp::showAdForGem();
}

void HostInterface::shareLink(std::string_view link) {
    host::HostApp::shareLink(link);
}

void HostInterface::buyGem(std::string_view productId) {
    host::HostApp::buyGem(productId);
}

void HostInterface::consumePurchase() {
    host::HostApp::consumePurchase();
}
