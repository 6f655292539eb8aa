// Device notifications reach the host app with the text, delay and id the
// job gives, and a host without notifications is simply skipped.

#include "core/LocalNotification.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/MainThread.h"
#include "host/DesktopHost.h"
#include "host/HostBridge.h"

namespace {

using host::HostArg;

// Puts a recording DesktopHost in place of the active bridge, so notification calls land in its
// list, and hands the previous bridge back afterwards.
class LocalNotificationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Makes the test's thread count as the engine's main thread before any host call is made.
        eng::MainThread::bindToCurrentThread();
        desktop = std::make_shared<host::DesktopHost>();
        previous = host::setActiveBridge(desktop);
    }
    void TearDown() override { host::setActiveBridge(previous); }

    // Needs at least one recorded call, as back() on an empty list is undefined; the loop below
    // asserts that first.
    const host::DesktopHost::RecordedCall& lastCall() const { return desktop->calls().back(); }

    std::shared_ptr<host::DesktopHost> desktop;
    std::shared_ptr<host::HostBridge> previous;
};

TEST_F(LocalNotificationTest, ShowAndCancelReachTheHostWithTheirArguments) {
    struct Case {
        const char* what;
        std::string text;
        int delaySeconds;
        int id;
        // The delay the host should receive. It differs from delaySeconds when that is negative:
        // -5 goes out as 0.
        int sentDelay;
    };
    const std::vector<Case> cases = {
        {"an upgrade", "upgrade finished", 3600, 17, 3600},
        {"a healing, filed under minus the hospital", "heal finished", 90, -42, 90},
        {"a job already due is shown at once", "hired", -5, 3, 0},
        {"non-Latin text passes unchanged", "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85", 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LocalNotification::show(c.text, c.delaySeconds, c.id);
        ASSERT_FALSE(desktop->calls().empty());
        EXPECT_EQ(lastCall().call.method, "showLocalNotification");
        EXPECT_TRUE(lastCall().offered);
        // Comparing the whole list fixes the order text, delay, id and the number of arguments;
        // the negative id must keep its sign.
        EXPECT_EQ(lastCall().call.args, (std::vector<HostArg>{c.text, c.sentDelay, c.id}));
    }

    LocalNotification::cancel(-42);
    EXPECT_EQ(lastCall().call.method, "cancelLocalNotification");
    EXPECT_EQ(lastCall().call.args, (std::vector<HostArg>{-42}));
}

TEST_F(LocalNotificationTest, AHostWithoutNotificationsSkipsThem) {
    desktop->setMissing("showLocalNotification");
    desktop->setMissing("cancelLocalNotification");
    LocalNotification::cancel(9);
    LocalNotification::show("build finished", 60, 9);
    // Calls the host lacks are still recorded, with offered false. The size is asserted because
    // entries 0 and 1 are read next.
    ASSERT_EQ(desktop->calls().size(), 2u);
    EXPECT_FALSE(desktop->calls()[0].offered);
    EXPECT_FALSE(desktop->calls()[1].offered);
    EXPECT_EQ(desktop->skipped().size(), 2u);
}

}  // namespace
