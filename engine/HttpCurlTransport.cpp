/*
 * Runs transfers on one libcurl multi handle, driven by a worker thread. `start` queues a job
 * under the worker's mutex and wakes the thread, which turns the job into an easy handle, drives
 * all handles together and calls the job's finish function with the outcome. While the thread
 * runs, other threads touch the multi handle only through `curl_multi_wakeup`, which libcurl
 * allows from any thread. `start` and `cancelAll` change the worker pointer without a lock, so
 * calls to them must not overlap.
 */
#include "engine/HttpCurlTransport.h"

#include <curl/curl.h>

#include <cmath>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "engine/Log.h"

namespace eng {
namespace {

struct Job {
    HttpTransfer transfer;
    HttpTransport::Finish finish;
};

// One transfer on the worker; its address is handed to libcurl, so it stays put.
struct Active {
    Job job;
    std::string replyBody;
    // Starts empty, which lets `outcomeOf` tell whether libcurl wrote a message.
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

// libcurl calls this for each piece of a reply, hence the append. Returning a number other than
// the bytes given would make it fail the transfer.
std::size_t appendReply(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<Active*>(user)->replyBody.append(data, size * count);
    return size * count;
}

// 2.5 gives 2500; zero and negative values give 0. The result must be a long, because
// `curl_easy_setopt` is variadic and reads one for these options.
long toMilliseconds(double seconds) {
    return seconds > 0 ? static_cast<long>(std::lround(seconds * 1000.0)) : 0L;
}

CURL* makeEasy(Active& active) {
    CURL* easy = curl_easy_init();
    if (!easy) return nullptr;
    const HttpTransfer& t = active.job.transfer;
    curl_easy_setopt(easy, CURLOPT_URL, t.url.c_str());
    // Signals are process-wide; a worker thread must never raise them.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, toMilliseconds(t.effectiveConnectTimeoutSeconds()));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, toMilliseconds(t.effectiveReadTimeoutSeconds()));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendReply);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &active);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, active.errorBuffer);
    // A GET drops any body it was given and a DELETE sends one only if it has bytes. POST and PUT
    // go through the body options even when empty, with a size of 0.
    const bool sendsBody = t.method != HttpMethod::Get && !(t.method == HttpMethod::Delete && t.body.empty());
    switch (t.method) {
        case HttpMethod::Get:
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
            break;
        case HttpMethod::Post:
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            break;
        case HttpMethod::Put:
            // Setting post fields makes libcurl build a POST; this option replaces only the method
            // word on the request line, so the body is still sent.
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT");
            break;
        case HttpMethod::Delete:
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "DELETE");
            break;
    }
    if (sendsBody) {
        // The size goes first so libcurl copies every byte, zero bytes included.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.body.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, t.body.data());
    }
    return easy;
}

// Any complete reply is a success here, a 404 included. A transfer cut off within its body can
// fail with status 200, and the part already received is not passed on.
HttpOutcome outcomeOf(CURL* easy, CURLcode result, Active& active) {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (result == CURLE_OK) return HttpOutcome::reply(static_cast<int>(status), std::move(active.replyBody));
    std::string error = active.errorBuffer[0] ? active.errorBuffer : curl_easy_strerror(result);
    return HttpOutcome::failure(std::move(error), static_cast<int>(status));
}

}  // namespace

struct HttpCurlTransport::Worker {
    CURLM* multi = nullptr;
    std::mutex mutex;
    std::deque<Job> incoming;
    bool stopping = false;
    std::thread thread;

    Worker() : multi(curl_multi_init()) {
        // Started in the constructor's body, when every member `run` uses has been initialised.
        thread = std::thread([this] { run(); });
    }

    // The flag is set before the wake-up so that the woken loop sees it. The multi handle is freed
    // after the join because `run` uses it until its end.
    ~Worker() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        curl_multi_wakeup(multi);
        thread.join();
        curl_multi_cleanup(multi);
    }

    void add(Job job) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            incoming.push_back(std::move(job));
        }
        // A wake-up sent while the worker is busy is remembered and ends its next poll at once, so
        // a job added just after the swap is not held up.
        curl_multi_wakeup(multi);
    }

    void run() {
        std::map<CURL*, std::unique_ptr<Active>> active;
        for (;;) {
            std::deque<Job> batch;
            {
                std::lock_guard<std::mutex> lock(mutex);
                // Jobs still in the queue at this point are never begun, and their finish
                // functions are not called.
                if (stopping) break;
                // Takes the whole queue in one step, so jobs are begun, and finish functions
                // called, without the mutex.
                batch.swap(incoming);
            }
            for (Job& job : batch) begin(std::move(job), active);

            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                CURL* easy = msg->easy_handle;
                auto it = active.find(easy);
                // The result is read first, since `msg` is no longer valid once the handle is
                // removed.
                HttpOutcome outcome = outcomeOf(easy, msg->data.result, *it->second);
                Job job = std::move(it->second->job);
                active.erase(it);
                curl_multi_remove_handle(multi, easy);
                curl_easy_cleanup(easy);
                // Runs on the worker thread, so a slow finish function holds up every other
                // transfer.
                job.finish(std::move(outcome));
            }
            // Sleeps until a socket is ready, a time-out is due or `add` /
            // the destructor wakes it; the bound only limits a missed wake-up.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        // Abandoned: their finish functions are dropped uncalled.
        for (auto& entry : active) {
            curl_multi_remove_handle(multi, entry.first);
            curl_easy_cleanup(entry.first);
        }
    }

    // Both early exits report a failure through the finish function; without that the client would
    // count the transfer as in flight until a shutdown.
    void begin(Job job, std::map<CURL*, std::unique_ptr<Active>>& active) {
        auto entry = std::make_unique<Active>();
        entry->job = std::move(job);
        CURL* easy = makeEasy(*entry);
        if (!easy) {
            entry->job.finish(HttpOutcome::failure("could not create a transfer"));
            return;
        }
        if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
            curl_easy_cleanup(easy);
            entry->job.finish(HttpOutcome::failure("could not start a transfer"));
            return;
        }
        // Only the owning pointer moves into the map; the entry stays at the address libcurl was
        // given.
        active.emplace(easy, std::move(entry));
    }
};

void HttpCurlTransport::initLibrary() {
    // A static's initialiser runs once even if threads race to it. A failed start is logged and
    // not tried again.
    static const bool initialised = [] {
        const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
        if (code != CURLE_OK)
            Log::error("Http", std::string("libcurl failed to start: ") + curl_easy_strerror(code));
        return code == CURLE_OK;
    }();
    (void)initialised;
}

HttpCurlTransport::HttpCurlTransport() {
    initLibrary();
}

HttpCurlTransport::~HttpCurlTransport() {
    cancelAll();
}

void HttpCurlTransport::start(HttpTransfer transfer, Finish finish) {
    // `cancelAll` leaves no worker, so the next transfer builds a fresh one.
    if (!worker_) worker_ = std::make_unique<Worker>();
    worker_->add(Job{std::move(transfer), std::move(finish)});
}

// Destroying the worker joins its thread, so this must not be called from a finish function: a
// thread cannot join itself.
void HttpCurlTransport::cancelAll() {
    worker_.reset();
}

}  // namespace eng
