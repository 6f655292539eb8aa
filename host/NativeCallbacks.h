#pragma once
// The entry points the host app calls back into the game: the results of a
// store purchase, of a watched gem video and of the ads watched for a money
// or oil donation. They implement the host's native methods
// gemRewardCallBack, gemRewardErrorCallBack, buyGemSuccessCallBack,
// adRewardMoneyCallBack and adRewardOilCallBack.
//
// The host calls them on its own thread. Each copies its arguments and posts
// its work to the main-thread queue, so nothing changes until the next frame
// step drains it; the handler then runs on the main thread, in the order the
// callbacks came. The game installs the handlers (main thread); the handler
// in place when the work runs is the one called, and with none a log line is
// all that happens.

#include <functional>
#include <string>

namespace host {

// Any thread. Null strings read as "".
void onGemRewardGranted();
void onGemRewardFailed();
void onGemPurchaseSucceeded(int amount, const char* token, const char* service);
void onMoneyAdRewardGranted();
void onOilAdRewardGranted();

class NativeCallbacks {
public:
    using Handler = std::function<void()>;
    using PurchaseHandler =
        std::function<void(int amount, const std::string& token, const std::string& service)>;

    // Main thread only. An empty function removes the handler.
    static void setGemRewardGranted(Handler handler);
    static void setGemRewardFailed(Handler handler);
    static void setGemPurchaseSucceeded(PurchaseHandler handler);
    static void setMoneyAdRewardGranted(Handler handler);
    static void setOilAdRewardGranted(Handler handler);
    static void clearAll();
};

}  // namespace host
