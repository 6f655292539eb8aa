// The ping reply, the server's push channel (chat lines, donation updates,
// toasts, popups, the server's oil and money): any body is taken or refused
// whole, a bad element is skipped, and every text that may reach the screen
// is valid UTF-8 by the time it leaves the reader.
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/IArg.h"
#include "engine/HttpResponse.h"
#include "engine/Ref.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    int counts = 0;
    Comm::serverOilHandler = [&](int) { ++counts; };
    Comm::serverFundsHandler = [&](int) { ++counts; };
    EventManager::Listen(EventManager::SendChatMessage, [](IArg* arg) {
        auto* chat = dynamic_cast<ChatPackArg*>(arg);
        FUZZ_CHECK(chat != nullptr);
        FUZZ_CHECK(fuzz::validUtf8(chat->username) && fuzz::validUtf8(chat->msg) &&
                   fuzz::validUtf8(chat->date) && fuzz::validUtf8(chat->rank));
    });
    EventManager::Listen(EventManager::MsgReceived, [](IArg* arg) {
        auto* message = dynamic_cast<String2Arg*>(arg);
        FUZZ_CHECK(message != nullptr);
        FUZZ_CHECK(fuzz::validUtf8(message->first) && fuzz::validUtf8(message->second));
    });
    EventManager::onErrorListeners.push_back(
        [](const std::string& text) { FUZZ_CHECK(fuzz::validUtf8(text)); });

    Comm::pingFinished = false;
    auto* response = new eng::HttpResponse(nullptr, true, 200, std::string(fuzz::text(data, size)), "");
    Comm::onHttpRequestCompleted(nullptr, response, Comm::kPingRequest, &Comm::onPingReply);
    response->release();
    FUZZ_CHECK(Comm::pingFinished);
    FUZZ_CHECK(counts <= 2);

    EventManager::clearAll();
    Comm::reset();
    Comm::serverOilHandler = nullptr;
    Comm::serverFundsHandler = nullptr;
    eng::AutoreleasePool::drain();
    return 0;
}
