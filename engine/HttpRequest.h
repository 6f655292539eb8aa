#pragma once
// One HTTP exchange as the game describes it: what to send, where, and who to
// tell when the reply is in. The client keeps the request alive from `send`
// until its completion has run, so a sender may drop its own reference at once.

#include <cstddef>
#include <functional>
#include <string>

#include "engine/Ref.h"

namespace eng {

class HttpClient;
class HttpResponse;

enum class HttpMethod { Get, Post, Put, Delete };

const char* httpMethodName(HttpMethod method);

class HttpRequest : public Ref {
public:
    // Runs on the main thread, inside a drain of the main-thread queue. The
    // response may be null (a transport can report a transfer without one);
    // it lives only for the call unless the completion retains it.
    using Completion = std::function<void(HttpClient* client, HttpResponse* response)>;

    HttpRequest() = default;
    // A pooled request: send it (the client retains it) or retain it yourself.
    static HttpRequest* create();
    bool init() { return true; }

    void setMethod(HttpMethod method) { method_ = method; }
    HttpMethod method() const { return method_; }

    void setUrl(std::string url) { url_ = std::move(url); }
    const std::string& url() const { return url_; }

    // The body is sent byte for byte: no encoding, and zero bytes are kept.
    void setBody(std::string bytes) { body_ = std::move(bytes); }
    void setBody(const char* data, std::size_t size) { body_.assign(data, size); }
    const std::string& body() const { return body_; }

    // A free label for the sender's own use; the client never reads it.
    void setTag(std::string tag) { tag_ = std::move(tag); }
    const std::string& tag() const { return tag_; }

    void setCompletion(Completion completion) { completion_ = std::move(completion); }
    const Completion& completion() const { return completion_; }

protected:
    ~HttpRequest() override = default;

private:
    HttpMethod method_ = HttpMethod::Get;
    std::string url_;
    std::string body_;
    std::string tag_;
    Completion completion_;
};

}  // namespace eng
