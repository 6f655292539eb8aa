#include "devserver/DevServer.h"

#include <dirent.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>

#include "devserver/JsonReply.h"
#include "engine/Log.h"

namespace devserver {
namespace {

constexpr const char* kTag = "devserver";
constexpr const char* kNotJsonBody = "<html><body>Fatal error: stand-in fault</body></html>";
// Far past any read time-out the game uses; only a bound for a forgotten test.
constexpr auto kLongestStall = std::chrono::minutes(10);

int portOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return -1;
}

// cpp-httplib does not hand its socket to handlers, and the faults need it:
// to hang up without a reply, and to notice a stalled client giving up. The
// server side of a loopback connection is the one socket whose own port is
// ours and whose peer's port is the client's.
int findConnectionSocket(int localPort, int remotePort) {
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return -1;
    int found = -1;
    while (dirent* entry = readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0') continue;
        sockaddr_storage own{}, peer{};
        socklen_t ownSize = sizeof own, peerSize = sizeof peer;
        const int s = static_cast<int>(fd);
        if (getsockname(s, reinterpret_cast<sockaddr*>(&own), &ownSize) != 0) continue;
        if (portOf(own) != localPort) continue;
        if (getpeername(s, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) continue;
        if (portOf(peer) != remotePort) continue;
        found = s;
        break;
    }
    closedir(dir);
    return found;
}

bool peerHungUp(int socket) {
    pollfd p{socket, POLLIN | POLLRDHUP, 0};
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
    if (count == 0) return false;
    if (!ns.empty() && ns != request.ns) return false;
    if (!m.empty() && m != request.m) return false;
    return true;
}

DevServer::DevServer() = default;

DevServer::~DevServer() {
    stop();
}

bool DevServer::start() {
    std::lock_guard<std::mutex> lifecycle(lifecycleMutex_);
    if (http_) return true;
    {
        std::lock_guard<std::mutex> lock(stallMutex_);
        stopping_ = false;
    }
    auto http = std::make_unique<httplib::Server>();
    // One request per connection: nothing idles in keep-alive, so `stop`
    // never waits on a connection the client left open.
    http->set_keep_alive_max_count(1);
    http->set_keep_alive_timeout(1);
    http->set_read_timeout(2);
    http->new_task_queue = [] { return new httplib::ThreadPool(8); };
    // The body is read here rather than by cpp-httplib, which refuses form
    // bodies over 8 KB, and the game's longer reports can exceed that.
    http->Post(R"(/s([123])/api/index\.php)", [this](const httplib::Request& req, httplib::Response& res,
                                                     const httplib::ContentReader& read) {
        std::string body;
        read([&body](const char* data, std::size_t size) {
            body.append(data, size);
            return true;
        });
        handle(req, std::move(body), res, req.matches[1].str()[0] - '0');
    });
    const int port = http->bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        eng::Log::error(kTag, "could not bind a port on 127.0.0.1");
        return false;
    }
    auto listening = std::make_shared<std::atomic<bool>>(true);
    httplib::Server* raw = http.get();
    listenThread_ = std::thread([raw, listening] {
        raw->listen_after_bind();
        *listening = false;
    });
    // `stop` only takes effect once the accept loop runs, so wait for it (or
    // for the loop's failure, after which the thread has ended).
    while (!raw->is_running() && *listening) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!raw->is_running()) {
        listenThread_.join();
        eng::Log::error(kTag, "the server did not start listening");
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
        stopping_ = true;
    }
    stallWake_.notify_all();
    http_->stop();
    listenThread_.join();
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
        FaultRule used = *it;
        if (it->count > 0 && --it->count == 0) faults_.erase(it);
        return used;
    }
    return std::nullopt;
}

std::vector<ReceivedRequest> DevServer::received() const {
    std::lock_guard<std::mutex> lock(receivedMutex_);
    return received_;
}

std::size_t DevServer::receivedCount() const {
    std::lock_guard<std::mutex> lock(receivedMutex_);
    return received_.size();
}

void DevServer::clearReceived() {
    std::lock_guard<std::mutex> lock(receivedMutex_);
    received_.clear();
}

void DevServer::handle(const httplib::Request& req, std::string body, httplib::Response& res, int endpoint) {
    DevRequest request;
    request.endpoint = endpoint;
    request.body = std::move(body);
    request.form = FormFields::parse(request.body);
    request.ns = request.form.get("ns");
    request.m = request.form.get("m");
    const std::string name = request.name();

    const std::optional<FaultRule> fault = takeFault(request);
    {
        std::lock_guard<std::mutex> lock(receivedMutex_);
        received_.push_back(ReceivedRequest{endpoint, request.body, name,
                                            fault ? std::optional<Fault>(fault->kind) : std::nullopt});
    }
    if (fault) {
        eng::Log::info(kTag, name + " on s" + std::to_string(endpoint) + ": " + faultName(fault->kind));
        commitFault(*fault, req, res);
        return;
    }

    const Handler handler = findHandler(request);
    if (!handler) {
        eng::Log::warn(kTag, "unknown request " + (name.empty() ? std::string("(no ns)") : name));
        res.set_content(successReply(false), "application/json");
        return;
    }
    eng::Log::debug(kTag, name + " on s" + std::to_string(endpoint));
    std::string reply;
    try {
        reply = handler(request, *this);
    } catch (const std::exception&) {
        // The exception text is not logged: a handler may have put the body in it.
        eng::Log::error(kTag, "handler of " + name + " threw; answering failure");
        reply = successReply(false);
    }
    res.set_content(reply, "application/json");
}

void DevServer::commitFault(const FaultRule& rule, const httplib::Request& req, httplib::Response& res) {
    switch (rule.kind) {
        case Fault::Status500:
            res.status = 500;
            res.set_content("Internal Server Error", "text/plain");
            return;
        case Fault::NotJson:
            res.set_content(kNotJsonBody, "text/html");
            return;
        case Fault::Maintenance:
            res.set_content(maintenanceReply(rule.maintenanceSeconds), "application/json");
            return;
        case Fault::CloseConnection:
        case Fault::Stall:
            break;
    }
    const int socket = findConnectionSocket(port(), req.remote_port);
    if (socket < 0) {
        eng::Log::error(kTag, std::string("cannot find the connection to ") + faultName(rule.kind) +
                                  "; answering 500 instead");
        res.status = 500;
        return;
    }
    if (rule.kind == Fault::Stall) stall(socket);
    // Hung up: cpp-httplib's attempt to write the reply then fails quietly.
    ::shutdown(socket, SHUT_RDWR);
}

void DevServer::stall(int socket) {
    const auto deadline = std::chrono::steady_clock::now() + kLongestStall;
    std::unique_lock<std::mutex> lock(stallMutex_);
    while (!stopping_ && std::chrono::steady_clock::now() < deadline) {
        // Polled, since a hang-up by the client does not wake the condition.
        stallWake_.wait_for(lock, std::chrono::milliseconds(20));
        if (peerHungUp(socket)) return;
    }
}

}  // namespace devserver
