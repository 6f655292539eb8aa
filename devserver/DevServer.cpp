/*
 * Turns an HTTP request into a routed handler call, or into a failure armed by a test. The
 * listener calls serve, which lets through only a POST to an endpoint path; handle then decodes
 * the form, takes a matching fault, records the request and either commits the fault or runs the
 * handler. Routes, faults and the record each have their own mutex, which is released before a
 * handler runs. The lifecycle mutex keeps start and stop from overlapping, and the stall mutex
 * guards the flag that releases stalled requests.
 */
#include "devserver/DevServer.h"

#include <poll.h>

#include <chrono>
#include <regex>

#include "devserver/JsonReply.h"
#include "engine/Log.h"

namespace devserver {
namespace {

constexpr const char* kTag = "devserver";
constexpr const char* kNotJsonBody = "<html><body>Fatal error: stand-in fault</body></html>";
// Far past any read time-out the game uses; only a bound for a forgotten test.
constexpr auto kLongestStall = std::chrono::minutes(10);

// The endpoint (1, 2 or 3) a target names, or 0.
int endpointOf(const std::string& target) {
    // The whole target must match, with an optional query: "/s2/api/index.php?x=1" gives 2, while
    // "/s4/api/index.php" gives 0.
    static const std::regex kEndpoint(R"(/s([123])/api/index\.php(\?.*)?)");
    std::smatch match;
    if (!std::regex_match(target, match, kEndpoint)) return 0;
    return match[1].str()[0] - '0';
}

bool peerHungUp(int socket) {
    pollfd p{socket, POLLIN | POLLRDHUP, 0};
    // The zero time-out makes this a glance, not a wait. Unread input alone sets POLLIN, which
    // does not count as a hang-up.
    if (poll(&p, 1, 0) <= 0) return false;
    return (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

}  // namespace

std::string DevRequest::name() const {
    return m.empty() ? ns : ns + "." + m;
}

const char* faultName(Fault fault) {
    switch (fault) {
        case Fault::CloseConnection:
            return "close connection";
        case Fault::Stall:
            return "stall";
        case Fault::Status500:
            return "status 500";
        case Fault::NotJson:
            return "not JSON";
        case Fault::Maintenance:
            return "maintenance";
    }
    return "?";
}

FaultRule FaultRule::next(Fault kind, int count) {
    FaultRule rule;
    rule.kind = kind;
    rule.count = count;
    return rule;
}

FaultRule FaultRule::matching(Fault kind, std::string ns, std::string m, int count) {
    FaultRule rule;
    rule.kind = kind;
    rule.count = count;
    rule.ns = std::move(ns);
    rule.m = std::move(m);
    return rule;
}

FaultRule& FaultRule::withMaintenanceSeconds(int seconds) {
    maintenanceSeconds = seconds;
    return *this;
}

bool FaultRule::matches(const DevRequest& request) const {
    // Only 0 means used up: kEveryMatch is -1 and passes.
    if (count == 0) return false;
    if (!ns.empty() && ns != request.ns) return false;
    if (!m.empty() && m != request.m) return false;
    return true;
}

DevServer::DevServer(HttpLimits limits) : limits_(limits) {}

DevServer::~DevServer() {
    // The listener's callback uses this object, and http_ is declared before the routes, faults
    // and record, so those would be destroyed first. Stopping here ends the requests while they
    // still exist.
    stop();
}

bool DevServer::start() {
    std::lock_guard<std::mutex> lifecycle(lifecycleMutex_);
    if (http_) return true;
    {
        std::lock_guard<std::mutex> lock(stallMutex_);
        // An earlier stop left this true, which would end the new run's stalls at once.
        stopping_ = false;
    }
    auto http = std::make_unique<HttpListener>(limits_, [this](const HttpIncoming& in) { return serve(in); });
    const int port = http->start();
    if (port <= 0) {
        eng::Log::error(kTag, "could not bind a port on 127.0.0.1");
        return false;
    }
    http_ = std::move(http);
    port_ = port;
    eng::Log::info(kTag, "listening on 127.0.0.1:" + std::to_string(port));
    return true;
}

void DevServer::stop() {
    std::lock_guard<std::mutex> lifecycle(lifecycleMutex_);
    if (!http_) return;
    {
        std::lock_guard<std::mutex> lock(stallMutex_);
        // Set before the listener is stopped, which waits for requests in progress: a stalled one
        // would otherwise delay it until its client hung up or the deadline passed.
        stopping_ = true;
    }
    stallWake_.notify_all();
    http_->stop();
    http_.reset();
    port_ = 0;
}

bool DevServer::isRunning() const {
    return port_.load() != 0;
}

std::string DevServer::endpointUrl(int endpoint) const {
    return "http://127.0.0.1:" + std::to_string(port()) + "/s" + std::to_string(endpoint) + "/api/index.php?";
}

std::array<std::string, 3> DevServer::endpointUrls() const {
    return {endpointUrl(1), endpointUrl(2), endpointUrl(3)};
}

void DevServer::route(std::string ns, std::string m, Handler handler) {
    std::lock_guard<std::mutex> lock(routesMutex_);
    routes_[{std::move(ns), std::move(m)}] = std::move(handler);
}

void DevServer::route(std::string ns, Handler handler) {
    route(std::move(ns), std::string(), std::move(handler));
}

bool DevServer::hasRoute(const std::string& ns, const std::string& m) const {
    std::lock_guard<std::mutex> lock(routesMutex_);
    return routes_.count({ns, m}) != 0;
}

DevServer::Handler DevServer::findHandler(const DevRequest& request) const {
    std::lock_guard<std::mutex> lock(routesMutex_);
    // The pair must match exactly: a body with an unknown "m" does not fall back to the route of
    // its "ns" alone. The handler is returned as a copy, so it runs without the routes lock and
    // may itself add or replace routes.
    auto it = routes_.find({request.ns, request.m});
    return it == routes_.end() ? Handler() : it->second;
}

void DevServer::armFault(FaultRule rule) {
    std::lock_guard<std::mutex> lock(faultsMutex_);
    faults_.push_back(std::move(rule));
}

void DevServer::clearFaults() {
    std::lock_guard<std::mutex> lock(faultsMutex_);
    faults_.clear();
}

std::optional<FaultRule> DevServer::takeFault(const DevRequest& request) {
    std::lock_guard<std::mutex> lock(faultsMutex_);
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (!it->matches(request)) continue;
        // Copied first, since erase destroys the rule. A count of 2 serves two requests and the
        // rule is then removed; a negative count is never lowered.
        FaultRule used = *it;
        if (it->count > 0 && --it->count == 0) faults_.erase(it);
        return used;
    }
    return std::nullopt;
}

std::vector<ReceivedRequest> DevServer::received() const {
    std::lock_guard<std::mutex> lock(receivedMutex_);
    return {received_.begin(), received_.end()};
}

std::vector<ReceivedRequest> DevServer::receivedSince(std::uint64_t sequence) const {
    std::lock_guard<std::mutex> lock(receivedMutex_);
    // Sequences are consecutive, so the first wanted entry is found by offset.
    if (received_.empty() || sequence > received_.back().sequence) return {};
    const std::uint64_t first = received_.front().sequence;
    // With sequences 10 to 15 kept, asking for 12 skips 2 entries; asking for 3 skips none, as 3
    // to 9 are already dropped.
    const std::size_t skip = sequence <= first ? 0 : static_cast<std::size_t>(sequence - first);
    return {received_.begin() + static_cast<std::ptrdiff_t>(skip), received_.end()};
}

std::size_t DevServer::receivedCount() const {
    std::lock_guard<std::mutex> lock(receivedMutex_);
    return static_cast<std::size_t>(receivedTotal_);
}

void DevServer::clearReceived() {
    std::lock_guard<std::mutex> lock(receivedMutex_);
    received_.clear();
    // Numbering restarts at 0, so a sequence noted before the clear no longer fits receivedSince.
    receivedTotal_ = 0;
    keptBodyBytes_ = 0;
}

void DevServer::record(ReceivedRequest request) {
    std::lock_guard<std::mutex> lock(receivedMutex_);
    request.sequence = receivedTotal_++;
    keptBodyBytes_ += request.body.size();
    received_.push_back(std::move(request));
    // Drops the oldest until both limits hold, but the newest stays even if its body alone exceeds
    // the byte limit. Dropping only from the front keeps the sequences consecutive, as
    // receivedSince needs.
    while (received_.size() > kKeptRequests || (keptBodyBytes_ > kKeptBodyBytes && received_.size() > 1)) {
        keptBodyBytes_ -= received_.front().body.size();
        received_.pop_front();
    }
}

HttpOutgoing DevServer::serve(const HttpIncoming& incoming) {
    // Anything but a POST to an endpoint gets a 404 and is neither recorded nor able to use up a
    // fault.
    const int endpoint = incoming.method == "POST" ? endpointOf(incoming.target) : 0;
    if (endpoint == 0) {
        HttpOutgoing notFound;
        notFound.status = 404;
        notFound.contentType = "text/plain";
        notFound.body = "Not Found";
        return notFound;
    }
    return handle(incoming.body, incoming.socket, endpoint);
}

HttpOutgoing DevServer::handle(std::string body, int socket, int endpoint) {
    DevRequest request;
    request.endpoint = endpoint;
    request.body = std::move(body);
    request.form = FormFields::parse(request.body);
    request.ns = request.form.get("ns");
    request.m = request.form.get("m");
    const std::string name = request.name();
    const std::string shownName = name.empty() ? std::string("(no ns)") : eng::Log::outside(name);

    const std::optional<FaultRule> fault = takeFault(request);
    // Recorded after the fault is taken, so the entry can name it, and before it is committed, so
    // a test can see a request that is still stalled. The 0 is replaced by record.
    record(ReceivedRequest{0, endpoint, request.body, name,
                           fault ? std::optional<Fault>(fault->kind) : std::nullopt});
    if (fault) {
        eng::Log::info(kTag, shownName + " on s" + std::to_string(endpoint) + ": " + faultName(fault->kind));
        return commitFault(*fault, socket);
    }

    HttpOutgoing out;
    const Handler handler = findHandler(request);
    if (!handler) {
        eng::Log::warn(kTag, "unknown request " + shownName);
        out.body = successReply(false);
        return out;
    }
    eng::Log::debug(kTag, shownName + " on s" + std::to_string(endpoint));
    try {
        out.body = handler(request, *this);
    } catch (const std::exception&) {
        // The exception text is not logged: a handler may have put the body in it.
        eng::Log::error(kTag, "handler of " + shownName + " threw; answering failure");
        out.body = successReply(false);
    }
    return out;
}

HttpOutgoing DevServer::commitFault(const FaultRule& rule, int socket) {
    HttpOutgoing out;
    switch (rule.kind) {
        case Fault::Status500:
            out.status = 500;
            out.contentType = "text/plain";
            out.body = "Internal Server Error";
            return out;
        case Fault::NotJson:
            out.contentType = "text/html";
            out.body = kNotJsonBody;
            return out;
        case Fault::Maintenance:
            out.body = maintenanceReply(rule.maintenanceSeconds);
            return out;
        case Fault::CloseConnection:
        case Fault::Stall:
            break;
    }
    // A stall also ends in a hang-up, so neither kind sends a reply.
    if (rule.kind == Fault::Stall) stall(socket);
    out.hangUp = true;
    return out;
}

void DevServer::stall(int socket) {
    const auto deadline = std::chrono::steady_clock::now() + kLongestStall;
    // Waiting gives up this mutex, so stop can set the flag and several requests can stall at
    // once.
    std::unique_lock<std::mutex> lock(stallMutex_);
    while (!stopping_ && std::chrono::steady_clock::now() < deadline) {
        // Polled, since a hang-up by the client does not wake the condition.
        stallWake_.wait_for(lock, std::chrono::milliseconds(20));
        if (peerHungUp(socket)) return;
    }
}

}  // namespace devserver
