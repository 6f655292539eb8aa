#pragma once
// The engine's real HTTP client (libcurl on its worker thread) as tests of
// the loopback server drive it: send, wait until the transfer is done, then
// drain the main-thread queue the way a frame step would.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/HttpClient.h"
#include "engine/MainThread.h"
#include "engine/Ref.h"

namespace testsupport {

struct Reply {
    bool ran = false;  // the completion ran
    bool hasResponse = false;
    bool succeeded = false;
    int status = 0;
    std::string body;
    std::string error;
    std::thread::id thread;
};

class LoopbackClient {
public:
    explicit LoopbackClient(double timeoutCapSeconds = 10) {
        eng::MainThread::bindToCurrentThread();
        eng::MainThread::discardAll();
        eng::HttpClient& c = client();
        c.setTransport(nullptr);
        // The game's own limits; the cap keeps a broken test from hanging.
        c.setConnectTimeout(50);
        c.setReadTimeout(80);
        c.setTimeoutCap(timeoutCapSeconds);
        c.setDeliveryDelaySteps(0);
    }

    ~LoopbackClient() {
        client().shutdown();
        eng::MainThread::discardAll();
        eng::AutoreleasePool::drain();
    }

    static eng::HttpClient& client() { return eng::HttpClient::shared(); }

    // Sends a POST; the reply lands in replies()[returned index].
    std::size_t send(const std::string& url, const std::string& body) {
        const std::size_t slot = replies_->size();
        replies_->emplace_back();
        eng::HttpRequest* request = eng::HttpRequest::create();
        request->setMethod(eng::HttpMethod::Post);
        request->setUrl(url);
        request->setBody(body);
        request->setTag("Post");
        std::weak_ptr<std::vector<Reply>> replies = replies_;
        request->setCompletion([replies, slot](eng::HttpClient*, eng::HttpResponse* response) {
            auto all = replies.lock();
            if (!all) return;
            Reply& r = (*all)[slot];
            r.ran = true;
            r.thread = std::this_thread::get_id();
            r.hasResponse = response != nullptr;
            if (!response) return;
            r.succeeded = response->succeeded();
            r.status = response->statusCode();
            r.body = response->body();
            r.error = response->errorText();
        });
        client().send(request);
        return slot;
    }

    // Waits for every transfer, then runs the completions.
    void settle(double maxSeconds = 30) {
        EXPECT_TRUE(client().waitUntilIdle(maxSeconds)) << "transfers still in flight";
        eng::MainThread::drain();
    }

    Reply post(const std::string& url, const std::string& body) {
        const std::size_t slot = send(url, body);
        settle();
        const Reply r = (*replies_)[slot];
        EXPECT_TRUE(r.ran) << "no completion for " << url;
        return r;
    }

    const std::vector<Reply>& replies() const { return *replies_; }

private:
    std::shared_ptr<std::vector<Reply>> replies_ = std::make_shared<std::vector<Reply>>();
};

}  // namespace testsupport
