#include "core/LocalNotification.h"

#include "core/HostInterface.h"

void LocalNotification::show(const std::string& text, int delaySeconds, int id) {
    // A job whose time is already up still deserves its notice, at once.
    HostInterface::showLocalNotification(text, delaySeconds < 0 ? 0 : delaySeconds, id);
}

void LocalNotification::cancel(int id) {
    HostInterface::cancelLocalNotification(id);
}
