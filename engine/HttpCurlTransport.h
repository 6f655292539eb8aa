#pragma once
// The default transport: libcurl's multi interface on one worker thread, so
// several transfers can be in flight at once and `cancelAll` can wake the
// worker at once instead of waiting for a transfer to time out. https uses
// libcurl's certificate checks unchanged.

#include <memory>

#include "engine/HttpTransport.h"

namespace eng {

class HttpCurlTransport : public HttpTransport {
public:
    HttpCurlTransport();
    ~HttpCurlTransport() override;

    // The worker starts with the first transfer and stops in `cancelAll`.
    void start(HttpTransfer transfer, Finish finish) override;
    void cancelAll() override;

    // Initialises libcurl once per process. The client calls it before it
    // registers its exit hook, so that hook runs before the TLS library's own
    // clean-up at exit and the worker never uses torn-down state.
    static void initLibrary();

private:
    struct Worker;
    std::unique_ptr<Worker> worker_;
};

}  // namespace eng
