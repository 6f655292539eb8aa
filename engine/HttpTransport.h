#pragma once
// The seam between the HTTP client and whatever moves the bytes: libcurl in
// the game and the runner, a scripted stand-in in tests that must decide when
// and how each request is answered.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/HttpRequest.h"

namespace eng {

// One transfer, copied out of the request at send time. The worker thread
// only ever sees this plain copy, never the reference-counted request, whose
// counts are not thread-safe.
struct HttpTransfer {
    std::uint64_t id = 0;
    HttpMethod method = HttpMethod::Get;
    std::string url;
    std::string body;
    // As the caller set them on the client (0 = no limit).
    double connectTimeoutSeconds = 0;
    double readTimeoutSeconds = 0;
    // Test cap that shortens both limits (0 = no cap).
    double timeoutCapSeconds = 0;

    // The limits a transport applies: the caller's, shortened by the cap.
    double effectiveConnectTimeoutSeconds() const;
    double effectiveReadTimeoutSeconds() const;
};

// How a transfer ended.
struct HttpOutcome {
    enum class Kind {
        Reply,             // a complete reply, whatever its status
        Failure,           // no complete reply: refused, reset, timed out...
        NoResponseObject,  // the completion runs with no response at all
    };

    Kind kind = Kind::Failure;
    int statusCode = 0;
    std::string body;
    std::string errorText;

    static HttpOutcome reply(int statusCode, std::string body);
    static HttpOutcome failure(std::string errorText, int statusCode = 0);
    static HttpOutcome noResponseObject();
};

class HttpTransport {
public:
    // Called at most once per transfer, from any thread, possibly from inside
    // `start` itself: the client only queues the completion from here.
    using Finish = std::function<void(HttpOutcome outcome)>;

    virtual ~HttpTransport() = default;

    // Begins a transfer. Called on the client's (main) thread.
    virtual void start(HttpTransfer transfer, Finish finish) = 0;
    // Abandons every transfer in flight; none of their `finish` calls runs
    // after this returns. The transport stays usable.
    virtual void cancelAll() = 0;
};

}  // namespace eng
