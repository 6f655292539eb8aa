#pragma once
// The one link between the game and its server. Every request ("ns=ping",
// "ns=UserManager&m=setupHome", ...) goes through `Comm::get` with a callback
// that receives the parsed JSON reply. Requests wait in a queue and go out
// one at a time, as HTTP POSTs whose body is the request text plus the
// session envelope, to one of three endpoints; a failed transfer is retried
// on the next endpoint, three times at most. The state of the link is told
// through the bus: FineConnection, WeakConnection, ConnectionFailed,
// Maintenance; while `doPing` is on, the pump also pings the server, whose
// reply carries the push data, and raises Passed5Seconds before each ping.
//
// A class of statics: the link lives for the whole run, across scenes. The
// active scene's tick pumps it with `Comm::tick`; the HTTP client delivers
// every completion on the main thread. Request bodies carry the session
// token and, for the log-in, the password, so no body is ever logged: only
// the request's name ("ns.m").

#include <rapidjson/document.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace eng {
class HttpClient;
class HttpResponse;
}  // namespace eng

class Comm {
public:
    // Receives the parsed reply, which lives only for the call. Never null
    // and always a JSON object: a reply that is not one never reaches it.
    using Callback = std::function<void(rapidjson::Document* reply)>;
    using Request = std::pair<std::string, Callback>;

    // The exact text of the ping request.
    static constexpr const char* kPingRequest = "ns=ping";
    // Seconds of idle pumping before the first ping of a run, and after each
    // ping reply before the next.
    static constexpr float kFirstPingDelaySeconds = 20.0f;
    static constexpr float kPingIntervalSeconds = 5.0f;
    // Failed tries of one request before it is given up: the first endpoint,
    // the second, the third, then the first again.
    static constexpr int kMaxRetries = 3;

    static const char* const kDefaultDomain;
    static const char* const kDefaultDomain2;
    static const char* const kDefaultDomain3;
    static constexpr double kDefaultConnectTimeoutSeconds = 50;
    static constexpr double kDefaultReadTimeoutSeconds = 80;

    // Never used as an object; the constructor does nothing.
    Comm() = default;

    // Queues a request at the back, or at the front when urgent (only the
    // link's own retry is urgent). Safe at any time, also from inside a reply
    // callback. An empty callback is allowed: the reply is then dropped.
    static void get(std::string urlPart, Callback callback, bool urgent = false);
    // The pump: sends the front request when none is in flight, and runs the
    // ping timer, which only counts down while the link is idle.
    static void tick(float dt);
    // Queues "ns=ping" at the back with `onPingReply` as its callback.
    static void ping();
    // The completion of a sent request. `urlPart` is the request text as it
    // was queued, without the envelope, so a retry carries the envelope once.
    static void onHttpRequestCompleted(eng::HttpClient* client, eng::HttpResponse* response,
                                       const std::string& urlPart, const Callback& callback);
    // Empties the queue (scene change). The request in flight still completes
    // and its callback still runs; nothing else is touched, except that a
    // ping dropped from the queue no longer counts as outstanding.
    static void cleanUp();
    // The reply of the ping, the server's push channel. A reply whose
    // "success" is not true is rejected (consistency failure; the timer stays
    // run out). Otherwise, in this order: each chat message of "messages"
    // (one without a "msg" text is skipped) as SendChatMessage with a
    // ChatPackArg; each id of "donationUpdates" as RemoveChatItemByMessageId;
    // each "msg" of "notifications" as a toast; each "system_messages" entry
    // as MsgReceived with String2Arg(title, msg); then "oil" to
    // `serverOilHandler` and "fund" to `serverFundsHandler`; then the timer is
    // re-armed. A missing array counts as empty; an element or member of the
    // wrong type is logged and skipped or defaulted, never trusted.
    // The counts are passed on only while no other request has been queued
    // since the ping: such a request carries a change the game has already
    // made locally and the server had not yet seen when it answered, so its
    // counts are stale; the next ping brings them again.
    static void onPingReply(rapidjson::Document* reply);

    // Where the server's counts of oil and money go. The managers that own
    // those values live above this layer, so they fill these in at start-up;
    // while one is empty its value is logged and dropped. Not touched by
    // reset(): they belong to the process, not to a run.
    using ServerCountHandler = std::function<void(int serverCount)>;
    static ServerCountHandler serverOilHandler;
    static ServerCountHandler serverFundsHandler;
    // Kept for callers of the old interface: sends nothing and returns its
    // argument.
    static char* post(char* text) { return text; }

    // Replaces the endpoints with those of the log-in reply ("server1",
    // "server2", "server3"). Each is taken only when it is a well-formed http
    // or https URL; a bad one is logged and the old endpoint stays, so a
    // garbled reply cannot cut the game off its server. Returns how many were
    // taken.
    static int setEndpoints(const std::string& server1, const std::string& server2,
                            const std::string& server3);
    // "http://" or "https://", a host name, IPv4 or bracketed IPv6 address,
    // an optional port 1-65535, then an optional path; no user part, no
    // blanks or control characters anywhere.
    static bool isEndpointUrl(std::string_view url);
    // The body sent for a request text: the text, then "&t=" token and "&u="
    // user name, both form-encoded, once a token is known.
    static std::string envelope(const std::string& urlPart);
    // The endpoint a try goes to: 1 -> domain2, 2 -> domain3, else domain.
    static const std::string& endpointFor(int failedTries);

    // Everything back to the start of a run: the queue, the flags, the
    // counters, the session, the endpoints and the time-outs. For tests, and
    // for a process that starts the game a second time.
    static void reset();

    static std::deque<Request> requestQueue;
    static std::mutex requestQueueMutex;
    static bool inUse;
    static std::mutex inUseMutex;
    static int timeoutCounter;
    static std::string domain;
    static std::string domain2;
    static std::string domain3;
    static std::string token;
    static std::string username;
    static std::string name;
    static int freeGemPerVideo;
    static int freeGemPerShare;
    static bool doPing;
    static bool pingFinished;
    static float pingTimer;
    // Limits given to the HTTP client for every request; tests shorten them.
    static double connectTimeoutSeconds;
    static double readTimeoutSeconds;

private:
    static void rearmPing();
    // Requests other than the ping queued so far, and their number when the
    // last ping was queued; both guarded by `requestQueueMutex`.
    static std::uint64_t requestsQueued;
    static std::uint64_t requestsQueuedAtPing;
    static bool requestQueuedSincePing();
};
