// The stand-in server's reader of request heads: whatever bytes a client
// sends, the reader waits, takes a head within the limits or refuses with a
// status, and a head it takes never reaches past the bytes it was given.
#include "devserver/HttpListener.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::text(data, size);
    devserver::HttpLimits limits;
    limits.maxHeadBytes = 1024;
    limits.maxHeaderCount = 8;
    limits.maxBodyBytes = 4096;
    const devserver::RequestHead head = devserver::readRequestHead(input, limits);
    switch (head.state) {
        case devserver::RequestHead::State::Incomplete:
            FUZZ_CHECK(size <= limits.maxHeadBytes);
            break;
        case devserver::RequestHead::State::Refused:
            FUZZ_CHECK(head.status >= 400 && head.status < 600);
            break;
        case devserver::RequestHead::State::Complete:
            FUZZ_CHECK(head.bodyStart <= size);
            FUZZ_CHECK(head.bodyStart <= limits.maxHeadBytes);
            FUZZ_CHECK(head.bodyLength <= limits.maxBodyBytes);
            break;
    }
    return 0;
}
