// The host reports store purchases and video rewards on a thread of its own.
// The work of each report must wait for the main thread's next frame: until
// then nothing is stored, sent or shown; then it runs in order, with the
// strings the host freed long ago.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "competitive/GemPurchase.h"
#include "core/Lang.h"
#include "host/NativeCallbacks.h"
#include "support/GemWorld.h"

namespace {

using gemtests::GemWorld;

class NativeCallbacksThreadTest : public GemWorld {};

TEST_F(NativeCallbacksThreadTest, HostThreadReportsRunOnTheNextMainThreadFrame) {
    std::thread host([] {
        for (int i = 0; i < 3; ++i) {
            // The host's own strings, gone as soon as the call returns.
            std::vector<char> token;
            const std::string text = "token-" + std::to_string(i);
            token.assign(text.begin(), text.end());
            token.push_back('\0');
            host::onGemPurchaseSucceeded(500, token.data(), "store");
            token.assign(token.size(), 'X');
        }
        host::onGemRewardFailed();
    });
    host.join();
    EXPECT_TRUE(GemPurchase::pending().empty()) << "nothing runs off the main thread";
    EXPECT_EQ(transport->requestCount(), 0u);
    EXPECT_TRUE(shown.empty());

    frame();
    const std::vector<PendingPurchase> stored = GemPurchase::pending();
    ASSERT_EQ(stored.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(stored[static_cast<std::size_t>(i)].token, "token-" + std::to_string(i));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], Lang::getString("gem_reward_not_success"));
    EXPECT_EQ(transport->requestCount(), 1u) << "one request in flight at a time";
}

TEST_F(NativeCallbacksThreadTest, ReportAfterARestartUsesTheNewGamesHandlers) {
    std::thread([] { host::onGemPurchaseSucceeded(500, "early", "store"); }).join();
    // The game starts again before the report is drained: the report of the
    // old run is dropped with its queue, the new run registers afresh.
    restart();
    frame();
    EXPECT_TRUE(GemPurchase::pending().empty());
    std::thread([] { host::onGemPurchaseSucceeded(500, "late", "store"); }).join();
    frame();
    ASSERT_EQ(GemPurchase::pending().size(), 1u);
    EXPECT_EQ(GemPurchase::pending()[0].token, "late");
}

}  // namespace
