// Any reply body for a queued request, through the server link's own
// completion: a body that is not one JSON object (with nothing but
// whitespace and at most one byte-order mark around it) never reaches the
// request's callback; one that is reaches it exactly once, as an object.
#include "core/Comm.h"
#include "core/EventManager.h"
#include "engine/HttpResponse.h"
#include "engine/Json.h"
#include "engine/Ref.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(fuzz::text(data, size));
    int calls = 0;
    bool maintenance = false;
    EventManager::Listen(EventManager::Maintenance, [&](IArg*) { maintenance = true; });
    auto* response = new eng::HttpResponse(nullptr, true, 200, body, "");
    Comm::onHttpRequestCompleted(nullptr, response, "ns=UserManager&m=fuzz", [&](rapidjson::Document* reply) {
        FUZZ_CHECK(reply != nullptr && reply->IsObject());
        ++calls;
    });
    response->release();
    rapidjson::Document expected;
    const bool isObject = eng::parseJson(expected, body) && expected.IsObject();
    FUZZ_CHECK(calls == (isObject && !maintenance ? 1 : 0));
    FUZZ_CHECK(Comm::requestQueue.empty());
    EventManager::clearAll();
    Comm::reset();
    eng::AutoreleasePool::drain();
    return 0;
}
