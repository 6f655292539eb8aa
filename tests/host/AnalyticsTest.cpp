/*
 * Installs a recording implementation as the active analytics, drives it through
 * host::activeAnalytics() the way a launch does, and checks that the calls, session state and
 * event fields are recorded in order.
 */
#include "host/Analytics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using host::RecordingAnalytics;

TEST(AnalyticsTest, RecordsTheSessionAndEventsInOrder) {
    auto recorder = std::make_shared<RecordingAnalytics>();
    host::setActiveAnalytics(recorder);

    // Launch, log-in, background, foreground.
    host::activeAnalytics().initialise();
    host::activeAnalytics().startSession();
    host::activeAnalytics().logEvent("main", "login", "Gang Boss", 4242);
    host::activeAnalytics().stopSession();
    EXPECT_FALSE(recorder->sessionActive());
    host::activeAnalytics().startSession();

    EXPECT_TRUE(recorder->initialised());
    EXPECT_TRUE(recorder->sessionActive());
    EXPECT_EQ(recorder->sessionsStarted(), 2);
    EXPECT_EQ(recorder->calls(),
              (std::vector<std::string>{"initialise", "startSession", "event main/login/Gang Boss/4242",
                                        "stopSession", "startSession"}));
    ASSERT_EQ(recorder->events().size(), 1u);
    const auto& e = recorder->events()[0];
    EXPECT_EQ(e.category, "main");
    EXPECT_EQ(e.action, "login");
    EXPECT_EQ(e.label, "Gang Boss");
    EXPECT_EQ(e.value, 4242);

    // Setting null hands the old recorder back and leaves a different RecordingAnalytics in its
    // place, so activeAnalytics() can still return a reference. The test keeps its own pointer to
    // the old one, so the address comparison below cannot match by memory reuse.
    auto previous = host::setActiveAnalytics(nullptr);
    EXPECT_EQ(previous, recorder);
    EXPECT_NE(dynamic_cast<RecordingAnalytics*>(&host::activeAnalytics()), nullptr);
    EXPECT_NE(&host::activeAnalytics(), recorder.get());
}

}  // namespace
