#pragma once
// The engine's one HTTP client. `send` hands the transfer to a transport (by
// default libcurl on one worker thread) and returns at once; the completion
// is posted to the main-thread queue and runs inside a later
// `MainThread::drain`, never inside `send`, so a sender's state is never
// changed under its feet.
//
// Lockstep for the headless runner, whose transcript must be the same on
// every run: after each frame step it calls `waitUntilIdle`, so no frame is
// stepped while a transfer is in flight, and `setDeliveryDelaySteps(n)` makes
// every completion run a fixed number of steps after its transfer finished,
// however fast the loopback server was.
//
// Only method, URL (without its query), body length and status are logged:
// bodies carry passwords and tokens.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "engine/HttpRequest.h"
#include "engine/HttpResponse.h"
#include "engine/HttpTransport.h"
#include "engine/Ref.h"

namespace eng {

class HttpClient {
public:
    static HttpClient& shared();

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Main thread. Retains the request until its completion has run (or until
    // `shutdown`); the limits and delay in force now apply to this transfer.
    void send(HttpRequest* request);

    // Limit on establishing the connection (default 30 s; 0 = none).
    void setConnectTimeout(double seconds);
    double connectTimeout() const { return connectTimeoutSeconds_; }
    // Limit on the whole exchange once started, reply included (default 60 s;
    // 0 = none). The connect limit applies within it.
    void setReadTimeout(double seconds);
    double readTimeout() const { return readTimeoutSeconds_; }
    // Tests: shortens both limits to at most this (0 = no cap), so a test of a
    // stalled reply fails within seconds while the game still asks for its
    // own limits, which the transport sees and records.
    void setTimeoutCap(double seconds);
    double timeoutCap() const { return timeoutCapSeconds_; }

    // A completion runs `steps` drains after the one it would otherwise run
    // in: it is posted as a task that re-posts itself until its count reaches
    // zero, and each drain only runs tasks posted before it. 0 (the default)
    // runs it in the first drain after the transfer finished.
    void setDeliveryDelaySteps(int steps);
    int deliveryDelaySteps() const { return deliveryDelaySteps_; }

    // Blocks the calling thread until no transfer is in flight, that is,
    // every sent transfer has finished and its completion has been posted
    // (it may still be counting down its delay). False if `maxSeconds` passed
    // first, e.g. while a scripted request is left unanswered.
    bool waitUntilIdle(double maxSeconds);
    // Transfers not yet finished.
    std::size_t transfersInFlight() const;
    // Requests sent whose completion has not run yet (main thread).
    std::size_t awaitingCompletion() const { return awaiting_.size(); }

    // Replaces the transport; null restores libcurl. Shuts the client down
    // first: transfers in flight are abandoned without completion.
    void setTransport(std::shared_ptr<HttpTransport> transport);
    HttpTransport& transport();

    // Abandons every transfer and drops every completion not yet run, also
    // those already posted; none of them runs afterwards. Releases the held
    // requests and joins the worker. The client stays usable: a later `send`
    // starts afresh. A process that ends without calling this is safe too:
    // the worker is stopped and joined at exit.
    void shutdown();

private:
    struct Delivery {
        std::uint64_t generation = 0;
        std::uint64_t id = 0;
        int stepsLeft = 0;
        HttpOutcome outcome;
    };

    HttpClient();
    void onTransferFinished(std::uint64_t generation, std::uint64_t id, int delaySteps, HttpOutcome outcome);
    void postDelivery(Delivery delivery);
    void runDelivery(Delivery delivery);
    bool isCurrent(std::uint64_t generation) const;
    void stopAtExit();

    // Guards what the transport's thread touches: the generation (bumped by
    // shutdown, so late finishes and queued deliveries of abandoned transfers
    // do nothing) and the in-flight count behind `waitUntilIdle`.
    mutable std::mutex mutex_;
    std::condition_variable idle_;
    std::uint64_t generation_ = 1;
    std::size_t inFlight_ = 0;

    // Main thread only.
    std::shared_ptr<HttpTransport> transport_;
    std::map<std::uint64_t, RefPtr<HttpRequest>> awaiting_;
    std::uint64_t nextId_ = 1;
    double connectTimeoutSeconds_ = 30;
    double readTimeoutSeconds_ = 60;
    double timeoutCapSeconds_ = 0;
    int deliveryDelaySteps_ = 0;
};

}  // namespace eng
