#pragma once
// The stand-in game server: plain HTTP on 127.0.0.1, on a port the system
// picks, started in-process by tests and the runner. It serves the three
// endpoint paths the game rotates through on failures and remembers which
// one each body came in on. A body is decoded as a form and routed by its
// "ns" and "m" fields (by "ns" alone when it has no "m", as "ns=ping" and
// "ns=login&u=..." do) to a handler that answers JSON text.
//
// Requests are read by the server's own listener (see HttpListener.h: a body
// limit, a header limit and a deadline per request) and handled on its
// workers. The latest bodies are kept in memory for tests but never logged:
// they carry passwords and tokens; the log shows request names ("ns.m") only,
// escaped, since a name is whatever the client sent.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "devserver/FormFields.h"
#include "devserver/HttpListener.h"
#include "devserver/SharedState.h"

namespace devserver {

class DevServer;

// One decoded request, as a handler sees it.
struct DevRequest {
    int endpoint = 0;  // 1, 2 or 3
    std::string body;  // the bytes as received
    FormFields form;
    std::string ns;
    std::string m;  // empty when the body has none

    // "ns.m", or "ns" alone when there is no "m".
    std::string name() const;
};

// The failures a test can make the server commit.
enum class Fault {
    CloseConnection,  // hang up without a byte of reply
    Stall,            // never answer, until the client hangs up or the server stops
    Status500,        // HTTP 500
    NotJson,          // status 200 with a body that is not JSON
    Maintenance,      // the maintenance notice {"maintenance": true, "time": N}
};

const char* faultName(Fault fault);

struct FaultRule {
    static constexpr int kEveryMatch = -1;

    Fault kind = Fault::Status500;
    // Matching requests it still applies to; kEveryMatch until cleared.
    int count = 1;
    // Empty matches any request; "m" empty matches any "m" of that "ns".
    std::string ns;
    std::string m;
    int maintenanceSeconds = 0;

    // The next `count` requests, whatever they are.
    static FaultRule next(Fault kind, int count = 1);
    // Requests named ns (and m, when given).
    static FaultRule matching(Fault kind, std::string ns, std::string m = {}, int count = kEveryMatch);
    FaultRule& withMaintenanceSeconds(int seconds);

    bool matches(const DevRequest& request) const;
};

// What arrived, for tests.
struct ReceivedRequest {
    // Counts every request since the last clear, from 0, kept or not.
    std::uint64_t sequence = 0;
    int endpoint = 0;
    std::string body;
    std::string name;
    std::optional<Fault> fault;  // the fault committed instead of an answer
};

class DevServer {
public:
    // Runs on a server thread; returns the reply's JSON text. A handler that
    // throws answers {"success": false}.
    using Handler = std::function<std::string(const DevRequest& request, DevServer& server)>;

    // The record keeps the latest requests only, so a long run (or a client
    // sending a lot) cannot grow it without end.
    static constexpr std::size_t kKeptRequests = 4096;
    static constexpr std::size_t kKeptBodyBytes = 8 * 1024 * 1024;

    explicit DevServer(HttpLimits limits = {});
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Binds a fresh port and serves until `stop`. False (and a log line) when
    // no port could be had. A restarted server gets a new port.
    bool start();
    // Ends stalls, waits for the requests in progress, frees the port.
    void stop();
    bool isRunning() const;
    int port() const { return port_.load(); }
    // "http://127.0.0.1:PORT/sN/api/index.php?" for N = 1, 2, 3: the full
    // prefixes the game appends nothing to (its body goes in the POST).
    std::string endpointUrl(int endpoint) const;
    std::array<std::string, 3> endpointUrls() const;

    // Adds or replaces the handler of "ns.m"; `route(ns, handler)` serves the
    // bodies that have "ns" but no "m". May be called while running.
    void route(std::string ns, std::string m, Handler handler);
    void route(std::string ns, Handler handler);
    bool hasRoute(const std::string& ns, const std::string& m = {}) const;

    // Rules are tried in the order armed; the first that matches is used up
    // by one request. A faulted request never reaches its handler.
    void armFault(FaultRule rule);
    void clearFaults();

    // The kept requests, oldest first.
    std::vector<ReceivedRequest> received() const;
    // The kept requests whose sequence is `sequence` or later: what a reader
    // that has seen everything before it has not seen yet.
    std::vector<ReceivedRequest> receivedSince(std::uint64_t sequence) const;
    // Every request since the last clear, kept or not.
    std::size_t receivedCount() const;
    void clearReceived();

    // The game state handlers share; see SharedState.h.
    SharedState::Lock lockState() { return state_.lock(); }
    void resetState() { state_.reset(); }

private:
    HttpOutgoing serve(const HttpIncoming& incoming);
    HttpOutgoing handle(std::string body, int socket, int endpoint);
    std::optional<FaultRule> takeFault(const DevRequest& request);
    HttpOutgoing commitFault(const FaultRule& rule, int socket);
    void stall(int socket);
    Handler findHandler(const DevRequest& request) const;
    void record(ReceivedRequest request);

    const HttpLimits limits_;
    std::mutex lifecycleMutex_;
    std::unique_ptr<HttpListener> http_;
    std::atomic<int> port_{0};

    // Wakes stalled requests when the server stops.
    std::mutex stallMutex_;
    std::condition_variable stallWake_;
    bool stopping_ = false;

    mutable std::mutex routesMutex_;
    std::map<std::pair<std::string, std::string>, Handler> routes_;

    std::mutex faultsMutex_;
    std::vector<FaultRule> faults_;

    mutable std::mutex receivedMutex_;
    std::deque<ReceivedRequest> received_;
    std::uint64_t receivedTotal_ = 0;
    std::size_t keptBodyBytes_ = 0;

    SharedState state_;
};

}  // namespace devserver
