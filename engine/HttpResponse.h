#pragma once
// What came back for one request. Success means an HTTP status in 200-299;
// a reply with any other status, and a transfer that failed before a reply
// was complete, are failures. The body is handed over as received: whether
// it is valid JSON is the game's call, not the client's.

#include <string>

#include "engine/Ref.h"

namespace eng {

class HttpRequest;

class HttpResponse : public Ref {
public:
    // `replied` is false when the transfer failed (no complete reply arrived).
    HttpResponse(HttpRequest* request, bool replied, int statusCode, std::string body, std::string errorText);

    bool succeeded() const { return replied_ && statusCode_ >= 200 && statusCode_ <= 299; }
    // The HTTP status of the reply; 0 when none was received.
    int statusCode() const { return statusCode_; }
    const std::string& body() const { return body_; }
    // Why the transfer failed; empty for a complete reply, whatever its status.
    const std::string& errorText() const { return errorText_; }
    // The request as it was sent.
    HttpRequest* request() const { return request_.get(); }

protected:
    ~HttpResponse() override;

private:
    RefPtr<HttpRequest> request_;
    bool replied_;
    int statusCode_;
    std::string body_;
    std::string errorText_;
};

}  // namespace eng
