#include "host/NativeCallbacks.h"

#include "engine/Log.h"
#include "engine/MainThread.h"

namespace host {
namespace {

// Read and written on the main thread only: the entry points never touch
// them, they post work that does.
struct Handlers {
    NativeCallbacks::Handler gemRewardGranted;
    NativeCallbacks::Handler gemRewardFailed;
    NativeCallbacks::PurchaseHandler gemPurchaseSucceeded;
    NativeCallbacks::Handler moneyAdRewardGranted;
    NativeCallbacks::Handler oilAdRewardGranted;
};

Handlers& handlers() {
    static auto* h = new Handlers();
    return *h;
}

void noHandler(const char* nativeName) {
    eng::Log::warn("host", std::string(nativeName) + " arrived with no handler installed; ignored");
}

// Posts a call of the handler chosen by `pick` as it stands when the work runs.
void postSimple(const char* nativeName, NativeCallbacks::Handler Handlers::*pick) {
    eng::MainThread::post([nativeName, pick] {
        // A copy: the handler may install another one while it runs.
        NativeCallbacks::Handler handler = handlers().*pick;
        if (!handler) {
            noHandler(nativeName);
            return;
        }
        handler();
    });
}

}  // namespace

void onGemRewardGranted() {
    postSimple("gemRewardCallBack", &Handlers::gemRewardGranted);
}

void onGemRewardFailed() {
    postSimple("gemRewardErrorCallBack", &Handlers::gemRewardFailed);
}

void onGemPurchaseSucceeded(int amount, const char* token, const char* service) {
    // Copied now: the host frees its strings as soon as this returns.
    std::string tokenCopy = token != nullptr ? token : "";
    std::string serviceCopy = service != nullptr ? service : "";
    eng::MainThread::post([amount, tokenCopy = std::move(tokenCopy), serviceCopy = std::move(serviceCopy)] {
        NativeCallbacks::PurchaseHandler handler = handlers().gemPurchaseSucceeded;
        if (!handler) {
            noHandler("buyGemSuccessCallBack");
            return;
        }
        handler(amount, tokenCopy, serviceCopy);
    });
}

void onMoneyAdRewardGranted() {
    postSimple("adRewardMoneyCallBack", &Handlers::moneyAdRewardGranted);
}

void onOilAdRewardGranted() {
    postSimple("adRewardOilCallBack", &Handlers::oilAdRewardGranted);
}

void NativeCallbacks::setGemRewardGranted(Handler handler) {
    ENG_ASSERT_MAIN_THREAD();
    handlers().gemRewardGranted = std::move(handler);
}

void NativeCallbacks::setGemRewardFailed(Handler handler) {
    ENG_ASSERT_MAIN_THREAD();
    handlers().gemRewardFailed = std::move(handler);
}

void NativeCallbacks::setGemPurchaseSucceeded(PurchaseHandler handler) {
    ENG_ASSERT_MAIN_THREAD();
    handlers().gemPurchaseSucceeded = std::move(handler);
}

void NativeCallbacks::setMoneyAdRewardGranted(Handler handler) {
    ENG_ASSERT_MAIN_THREAD();
    handlers().moneyAdRewardGranted = std::move(handler);
}

void NativeCallbacks::setOilAdRewardGranted(Handler handler) {
    ENG_ASSERT_MAIN_THREAD();
    handlers().oilAdRewardGranted = std::move(handler);
}

void NativeCallbacks::clearAll() {
    ENG_ASSERT_MAIN_THREAD();
    handlers() = Handlers();
}

}  // namespace host
