// The store purchases kept in protected storage until the server credits
// them: any stored text reads as a list without a crash, and what is written
// back reads as the same list.
#include "competitive/GemReplies.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<PendingPurchase> read = readPendingPurchases(fuzz::text(data, size));
    for (const PendingPurchase& purchase : read) FUZZ_CHECK(purchase.amount >= 0);
    FUZZ_CHECK(readPendingPurchases(writePendingPurchases(read)) == read);
    return 0;
}
