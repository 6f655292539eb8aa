#pragma once
// Device notifications for work that finishes while the player is away: a
// construction or upgrade, a hire or a unit upgrade, a healing. The host app
// shows the text after the delay unless the id is cancelled first; showing
// under an id that is already waiting replaces it on the host's side. A host
// without notifications skips both calls. Main thread only.

#include <string>

class LocalNotification {
public:
    // The text as the player should read it (already looked up in the
    // language table); the id is the job's client id, or minus the
    // hospital's object id for a healing. A negative delay is sent as 0.
    static void show(const std::string& text, int delaySeconds, int id);
    static void cancel(int id);
};
