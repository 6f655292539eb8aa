// The gang request and troop donation replies, read into their records: an
// accepted request always names a positive amount and message id, and
// neither reader takes anything from a reply that did not succeed.
#include <string>

#include "engine/Json.h"
#include "fuzz/support/FuzzSupport.h"
#include "social/ChatReplies.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    rapidjson::Document reply;
    const bool parsed = eng::parseJson(reply, fuzz::text(data, size));
    const rapidjson::Value* value = parsed ? &reply : nullptr;
    const bool succeeded = social::replySucceeded(value);

    const auto request = social::readRequestReply(value);
    FUZZ_CHECK(!request || succeeded);
    if (request && request->accepted) {
        FUZZ_CHECK(request->value >= 1 && request->messageId >= 1);
        FUZZ_CHECK(reply["accept"].IsTrue());
    }
    if (request && !request->accepted) FUZZ_CHECK(request->value == 0 && request->messageId == 0);

    const auto donation = social::readDonationReply(value);
    FUZZ_CHECK(donation.has_value() == succeeded);
    if (donation && *donation) FUZZ_CHECK(reply["done"].IsTrue());
    return 0;
}
