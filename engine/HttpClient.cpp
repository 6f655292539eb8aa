/*
 * Gives each sent request a number, hands a copy of its data to the transport and later matches
 * the outcome to the request by that number. An outcome may arrive on the transport's thread,
 * which checks the generation under the mutex, posts a delivery and lowers the in-flight count.
 * The delivery then runs on the main thread, counts down its delay, takes the request out of the
 * map and calls its completion. Shutdown raises the generation, so a finish or delivery that
 * carries an older one returns without effect.
 */
#include "engine/HttpClient.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>

#include "engine/HttpCurlTransport.h"
#include "engine/Log.h"
#include "engine/MainThread.h"

namespace eng {
namespace {

// std::atexit takes a plain function, which cannot capture anything, so the exit hook reaches the
// client through this pointer.
HttpClient* instance = nullptr;

// Bodies are never logged, and neither is a query string, which could carry
// the same secrets on a GET.
std::string urlForLog(const std::string& url) {
    const auto query = url.find('?');
    if (query == std::string::npos) return url;
    // "/a?k=1" is shown as "/a?[query omitted]", while "/a?" stays as it is because nothing
    // follows the mark.
    std::string shown = url.substr(0, query + 1);
    if (query + 1 < url.size()) shown += "[query omitted]";
    return shown;
}

std::string describe(const HttpRequest& request) {
    return std::string(httpMethodName(request.method())) + " " + urlForLog(request.url());
}

}  // namespace

HttpClient& HttpClient::shared() {
    // Never destroyed: completions and the exit hook may still reach it while
    // other statics are being torn down.
    static HttpClient* client = [] {
        HttpCurlTransport::initLibrary();
        instance = new HttpClient();
        std::atexit([] { instance->stopAtExit(); });
        return instance;
    }();
    return *client;
}

HttpClient::HttpClient() = default;

void HttpClient::send(HttpRequest* request) {
    ENG_ASSERT_MAIN_THREAD();
    if (!request) {
        Log::warn("Http", "send without a request: ignored");
        return;
    }
    HttpTransfer transfer;
    transfer.id = nextId_++;
    // Copied now, so later changes to the request do not reach this transfer. The completion is
    // different: it is read from the request only at delivery.
    transfer.method = request->method();
    transfer.url = request->url();
    transfer.body = request->body();
    transfer.connectTimeoutSeconds = connectTimeoutSeconds_;
    transfer.readTimeoutSeconds = readTimeoutSeconds_;
    transfer.timeoutCapSeconds = timeoutCapSeconds_;
    // Keyed by transfer number, not by request, so one request object sent twice has two entries
    // and completes twice.
    awaiting_.emplace(transfer.id, RefPtr<HttpRequest>(request));
    Log::debug("Http", describe(*request) + " sent, " + std::to_string(transfer.body.size()) + " bytes");

    std::uint64_t generation = 0;
    {
        // Counted before `start`, because a transport may finish inside it and the unsigned count
        // would wrap below zero. The lock must end before `start` too, since such a finish takes
        // the same mutex.
        std::lock_guard<std::mutex> lock(mutex_);
        generation = generation_;
        ++inFlight_;
    }
    const std::uint64_t id = transfer.id;
    const int delaySteps = deliveryDelaySteps_;
    // A transport that finished a transfer twice must not count it twice.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    transport().start(std::move(transfer), [this, generation, id, delaySteps, finished](HttpOutcome outcome) {
        // Copies of this callback share the flag, and `exchange` returns its old value, so of two
        // racing calls one sees false and goes on.
        if (finished->exchange(true)) return;
        onTransferFinished(generation, id, delaySteps, std::move(outcome));
    });
}

// Runs on whichever thread the transport finishes on. The post happens with the mutex held, so it
// must queue the task and not run it at once: the delivery locks the same mutex.
void HttpClient::onTransferFinished(std::uint64_t generation, std::uint64_t id, int delaySteps,
                                    HttpOutcome outcome) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Shutdown has already set the count to zero, so a late finish has to leave before the
    // decrement.
    if (generation != generation_) return;
    // Posted before the count drops, so `waitUntilIdle` never returns with a
    // finished transfer whose completion is not yet queued.
    postDelivery(Delivery{generation, id, delaySteps, std::move(outcome)});
    --inFlight_;
    idle_.notify_all();
}

void HttpClient::postDelivery(Delivery delivery) {
    // Mutable, so the delivery can be moved out of the task; each task is therefore good for one
    // run.
    MainThread::post([this, delivery = std::move(delivery)]() mutable { runDelivery(std::move(delivery)); });
}

// The lock is gone when the caller uses the answer. `runDelivery` can rely on it because
// `shutdown` is bound to the main thread as well.
bool HttpClient::isCurrent(std::uint64_t generation) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return generation == generation_;
}

void HttpClient::runDelivery(Delivery delivery) {
    if (!isCurrent(delivery.generation)) return;
    // With 2 steps left, the first drain lowers it to 1, the second to 0, and the third runs the
    // completion. The generation is tested again on every pass.
    if (delivery.stepsLeft > 0) {
        --delivery.stepsLeft;
        postDelivery(std::move(delivery));
        return;
    }
    auto it = awaiting_.find(delivery.id);
    if (it == awaiting_.end()) return;
    // Taken out of the map first, since the completion may call `send` or `shutdown`, which change
    // it. The local reference keeps the request alive until this function ends.
    RefPtr<HttpRequest> request = std::move(it->second);
    awaiting_.erase(it);

    const HttpOutcome& outcome = delivery.outcome;
    HttpResponse* response = nullptr;
    switch (outcome.kind) {
        case HttpOutcome::Kind::Reply:
            Log::debug("Http", describe(*request) + " answered " + std::to_string(outcome.statusCode) + ", " +
                                   std::to_string(outcome.body.size()) + " bytes");
            // A 404 comes this way too: it counts as replied, and `succeeded` then turns it down
            // by its status.
            response = new HttpResponse(request.get(), true, outcome.statusCode, outcome.body, "");
            break;
        case HttpOutcome::Kind::Failure:
            Log::warn("Http", describe(*request) + " failed: " + Log::outside(outcome.errorText));
            response =
                new HttpResponse(request.get(), false, outcome.statusCode, outcome.body, outcome.errorText);
            break;
        case HttpOutcome::Kind::NoResponseObject:
            Log::warn("Http", describe(*request) + " ended without a response");
            break;
    }
    // A copy, so a completion that replaces the request's own stays alive.
    const HttpRequest::Completion completion = request->completion();
    if (completion) completion(this, response);
    if (response) response->release();
}

void HttpClient::setConnectTimeout(double seconds) {
    ENG_ASSERT_MAIN_THREAD();
    connectTimeoutSeconds_ = seconds;
}

void HttpClient::setReadTimeout(double seconds) {
    ENG_ASSERT_MAIN_THREAD();
    readTimeoutSeconds_ = seconds;
}

void HttpClient::setTimeoutCap(double seconds) {
    ENG_ASSERT_MAIN_THREAD();
    timeoutCapSeconds_ = seconds;
}

void HttpClient::setDeliveryDelaySteps(int steps) {
    ENG_ASSERT_MAIN_THREAD();
    deliveryDelaySteps_ = steps > 0 ? steps : 0;
}

// The wait lets go of the mutex while it sleeps, so finishes can get in. With a limit of zero or
// less it only tests whether the count is zero now.
bool HttpClient::waitUntilIdle(double maxSeconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto limit = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(maxSeconds > 0 ? maxSeconds : 0));
    return idle_.wait_for(lock, limit, [this] { return inFlight_ == 0; });
}

std::size_t HttpClient::transfersInFlight() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return inFlight_;
}

void HttpClient::setTransport(std::shared_ptr<HttpTransport> transport) {
    ENG_ASSERT_MAIN_THREAD();
    // Must come before the swap, because it cancels the transfers of the transport still in place.
    shutdown();
    transport_ = std::move(transport);
}

HttpTransport& HttpClient::transport() {
    if (!transport_) transport_ = std::make_shared<HttpCurlTransport>();
    return *transport_;
}

void HttpClient::shutdown() {
    ENG_ASSERT_MAIN_THREAD();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++generation_;
        inFlight_ = 0;
        idle_.notify_all();
    }
    // The mutex must be free here: `cancelAll` may join a worker that is waiting for it in
    // `onTransferFinished`. As the generation has already changed, that worker then leaves without
    // posting.
    if (transport_) transport_->cancelAll();
    // Moved out first: a request's destructor may reach back into the client.
    auto dropped = std::move(awaiting_);
    // A moved-from map has no specified content, so it is emptied explicitly.
    awaiting_.clear();
    if (!dropped.empty())
        Log::debug("Http", "shutdown dropped " + std::to_string(dropped.size()) + " requests");
}

// Does without the main-thread check of `shutdown`, but keeps its order: new generation, mutex
// released, then the join.
void HttpClient::stopAtExit() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++generation_;
        inFlight_ = 0;
        idle_.notify_all();
    }
    // Only the worker is stopped: the held requests stay as they are, since
    // the statics their destructors would use may already be gone.
    if (transport_) transport_->cancelAll();
}

}  // namespace eng
