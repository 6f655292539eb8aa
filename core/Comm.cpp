#include "core/Comm.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/IArg.h"
#include "engine/HttpClient.h"
#include "engine/HttpRequest.h"
#include "engine/HttpResponse.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/MainThread.h"

namespace {

constexpr const char* kTag = "comm";

// "ns.m" (or "ns" alone) of a request text: what the log may show of a
// request. The rest of the text can carry a password or a player's message.
std::string requestName(std::string_view text) {
    std::string ns, m;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('&', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view pair = text.substr(start, end - start);
        if (ns.empty() && pair.rfind("ns=", 0) == 0) ns = HHelper::urlDecode(pair.substr(3));
        if (m.empty() && pair.rfind("m=", 0) == 0) m = HHelper::urlDecode(pair.substr(2));
        start = end + 1;
    }
    if (ns.empty()) ns = "(no ns)";
    return m.empty() ? ns : ns + "." + m;
}

// A member counts as true only when it is the JSON literal true.
bool isTrue(const rapidjson::Value& object, const char* member) {
    const auto it = object.FindMember(member);
    return it != object.MemberEnd() && it->value.IsBool() && it->value.GetBool();
}

// The maintenance notice's "time" in seconds; 0 when it is missing or not a
// number (a wrong type must not stop the notice from being shown).
int maintenanceSeconds(const rapidjson::Value& reply) {
    const auto it = reply.FindMember("time");
    if (it == reply.MemberEnd() || !it->value.IsNumber()) {
        eng::Log::warn(kTag, "maintenance notice without a numeric \"time\"; showing 0");
        return 0;
    }
    if (it->value.IsInt()) return it->value.GetInt();
    const double seconds = it->value.GetDouble();
    if (seconds >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (seconds <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(seconds);
}

bool isUrlChar(unsigned char c) {
    if (std::isalnum(c)) return true;
    // RFC 3986's unreserved, general and sub-delimiters, and "%" for escapes.
    static constexpr std::string_view kAllowed = "-._~:/?#[]@!$&'()*+,;=%";
    return c < 0x80 && kAllowed.find(static_cast<char>(c)) != std::string_view::npos;
}

bool isHostName(std::string_view host) {
    if (host.empty()) return false;
    std::size_t label = 0;
    for (char c : host) {
        if (c == '.') {
            if (label == 0) return false;
            label = 0;
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '-') {
            ++label;
        } else {
            return false;
        }
    }
    return label != 0;
}

bool isIpv6Literal(std::string_view address) {
    if (address.find(':') == std::string_view::npos) return false;
    return std::all_of(address.begin(), address.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
    });
}

bool isPort(std::string_view port) {
    if (port.empty() || port.size() > 5) return false;
    int value = 0;
    for (char c : port) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

// Compiled-in endpoints, used until the log-in reply names the live ones:
// two host names and one numeric address, so a broken name service alone
// cannot cut the game off.
const char* const Comm::kDefaultDomain = "http://api1.dravolune.com/api/index.php?";
const char* const Comm::kDefaultDomain2 = "http://api2.dravolune.com/api/index.php?";
const char* const Comm::kDefaultDomain3 = "http://203.0.113.47/api/index.php?";

std::deque<Comm::Request> Comm::requestQueue;
std::mutex Comm::requestQueueMutex;
bool Comm::inUse = false;
std::mutex Comm::inUseMutex;
int Comm::timeoutCounter = 0;
std::string Comm::domain = Comm::kDefaultDomain;
std::string Comm::domain2 = Comm::kDefaultDomain2;
std::string Comm::domain3 = Comm::kDefaultDomain3;
std::string Comm::token;
std::string Comm::username;
std::string Comm::name;
int Comm::freeGemPerVideo = 0;
int Comm::freeGemPerShare = 0;
bool Comm::doPing = false;
bool Comm::pingFinished = true;
float Comm::pingTimer = Comm::kFirstPingDelaySeconds;
double Comm::connectTimeoutSeconds = Comm::kDefaultConnectTimeoutSeconds;
double Comm::readTimeoutSeconds = Comm::kDefaultReadTimeoutSeconds;
Comm::ServerCountHandler Comm::serverOilHandler;
Comm::ServerCountHandler Comm::serverFundsHandler;
std::uint64_t Comm::requestsQueued = 0;
std::uint64_t Comm::requestsQueuedAtPing = 0;

void Comm::get(std::string urlPart, Callback callback, bool urgent) {
    std::lock_guard<std::mutex> lock(requestQueueMutex);
    if (urlPart != kPingRequest) ++requestsQueued;
    if (urgent) {
        requestQueue.emplace_front(std::move(urlPart), std::move(callback));
    } else {
        requestQueue.emplace_back(std::move(urlPart), std::move(callback));
    }
}

void Comm::tick(float dt) {
    ENG_ASSERT_MAIN_THREAD();
    bool pingDue = false;
    {
        std::lock_guard<std::mutex> lock(inUseMutex);
        // The ping timer only runs while the link is idle, so a slow reply
        // pushes the next ping back instead of stacking pings behind it.
        if (inUse) return;
        inUse = true;
        pingTimer -= dt;
        pingDue = pingTimer < 0 && pingFinished && doPing;
    }
    // Raised with no lock held: a listener may queue a request of its own.
    // `inUse` stays set meanwhile, so a listener that pumps the link itself
    // cannot send a second request alongside this tick's.
    if (pingDue) {
        EventManager::Raise(EventManager::Passed5Seconds);
        ping();
    }

    Request next;
    bool haveNext = false;
    {
        std::lock_guard<std::mutex> lock(requestQueueMutex);
        if (!requestQueue.empty()) {
            next = std::move(requestQueue.front());
            requestQueue.pop_front();
            haveNext = true;
        }
    }
    if (!haveNext) {
        std::lock_guard<std::mutex> lock(inUseMutex);
        inUse = false;
        return;
    }

    eng::HttpRequest* request = eng::HttpRequest::create();
    if (!request) {
        eng::Log::error(kTag, "could not make an HTTP request for " + requestName(next.first) + "; dropped");
        std::lock_guard<std::mutex> lock(inUseMutex);
        inUse = false;
        return;
    }
    request->setMethod(eng::HttpMethod::Post);
    request->setUrl(endpointFor(timeoutCounter));
    request->setBody(envelope(next.first));
    request->setTag("Post");
    request->setCompletion([urlPart = next.first, callback = std::move(next.second)](
                               eng::HttpClient* client, eng::HttpResponse* response) {
        onHttpRequestCompleted(client, response, urlPart, callback);
    });
    eng::HttpClient& client = eng::HttpClient::shared();
    client.setConnectTimeout(connectTimeoutSeconds);
    client.setReadTimeout(readTimeoutSeconds);
    // The client holds the request until its completion has run; our own
    // reference is the pool's.
    client.send(request);
}

void Comm::ping() {
    pingFinished = false;
    {
        std::lock_guard<std::mutex> lock(requestQueueMutex);
        requestsQueuedAtPing = requestsQueued;
    }
    get(kPingRequest, &Comm::onPingReply, false);
}

bool Comm::requestQueuedSincePing() {
    std::lock_guard<std::mutex> lock(requestQueueMutex);
    return requestsQueued != requestsQueuedAtPing;
}

void Comm::onHttpRequestCompleted(eng::HttpClient* client, eng::HttpResponse* response,
                                  const std::string& urlPart, const Callback& callback) {
    ENG_ASSERT_MAIN_THREAD();
    (void)client;
    {
        std::lock_guard<std::mutex> lock(inUseMutex);
        inUse = false;
    }
    // A ping whose reply never reaches `onPingReply` must still re-arm the
    // timer, or the push channel would stay silent for the rest of the run.
    const bool isPing = urlPart == kPingRequest;
    const std::string what = requestName(urlPart);

    if (!response) {
        eng::Log::warn(kTag, what + ": no response; reply dropped");
        if (isPing) rearmPing();
        return;
    }

    if (!response->succeeded()) {
        const std::string why = response->errorText().empty()
                                    ? "status " + std::to_string(response->statusCode())
                                    : response->errorText();
        if (timeoutCounter >= kMaxRetries) {
            eng::Log::warn(kTag,
                           what + " failed on every endpoint (" + eng::Log::outside(why) + "); dropped");
            // Reset before the event, so a listener that sends at once
            // starts on the first endpoint.
            timeoutCounter = 0;
            if (isPing) rearmPing();
            EventManager::Raise(EventManager::ConnectionFailed);
            return;
        }
        ++timeoutCounter;
        eng::Log::info(kTag, what + " failed (" + eng::Log::outside(why) + "); retry " +
                                 std::to_string(timeoutCounter) + " of " + std::to_string(kMaxRetries));
        get(urlPart, callback, true);
        EventManager::Raise(EventManager::WeakConnection);
        return;
    }

    timeoutCounter = 0;
    EventManager::Raise(EventManager::FineConnection);

    // The whole body must be the one object: a NUL byte and junk after it,
    // or a stray byte before it, make it no reply at all.
    const std::string& body = response->body();
    rapidjson::Document reply;
    if (!eng::parseJson(reply, body) || !reply.IsObject()) {
        eng::Log::warn(kTag,
                       what + ": the reply is not a JSON object (" + std::to_string(body.size()) + " bytes)");
        if (isPing) rearmPing();
        EventManager::onConsistencyFailed();
        return;
    }
    if (isTrue(reply, "maintenance")) {
        const int seconds = maintenanceSeconds(reply);
        eng::Log::info(kTag, what + ": server under maintenance for " + std::to_string(seconds) + " s");
        if (isPing) rearmPing();
        EventManager::Raise(EventManager::Maintenance, new Int1Arg(seconds));
        return;
    }
    if (callback) callback(&reply);
}

void Comm::cleanUp() {
    std::deque<Request> dropped;
    {
        std::lock_guard<std::mutex> lock(requestQueueMutex);
        dropped.swap(requestQueue);
    }
    // A queued ping that is dropped will never be answered; without this the
    // next scene that pings would find one still outstanding and never ping.
    const bool pingDropped = std::any_of(
        dropped.begin(), dropped.end(), [](const Request& request) { return request.first == kPingRequest; });
    if (pingDropped) pingFinished = true;
    // `dropped` goes here, outside the lock: a callback's captures may queue
    // requests from their destructors.
}

void Comm::rearmPing() {
    pingTimer = kPingIntervalSeconds;
    pingFinished = true;
}

int Comm::setEndpoints(const std::string& server1, const std::string& server2, const std::string& server3) {
    const struct {
        const char* member;
        const std::string& url;
        std::string& endpoint;
    } slots[] = {{"server1", server1, domain}, {"server2", server2, domain2}, {"server3", server3, domain3}};
    int taken = 0;
    for (const auto& slot : slots) {
        if (!isEndpointUrl(slot.url)) {
            eng::Log::warn(
                kTag, std::string("\"") + slot.member + "\" is not an http(s) URL; keeping " + slot.endpoint);
            continue;
        }
        slot.endpoint = slot.url;
        ++taken;
    }
    return taken;
}

bool Comm::isEndpointUrl(std::string_view url) {
    std::size_t schemeLength = 0;
    if (startsWithNoCase(url, "http://")) {
        schemeLength = 7;
    } else if (startsWithNoCase(url, "https://")) {
        schemeLength = 8;
    } else {
        return false;
    }
    for (std::size_t i = 0; i < url.size(); ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (!isUrlChar(c)) return false;
        if (c == '%' && (i + 2 >= url.size() || !std::isxdigit(static_cast<unsigned char>(url[i + 1])) ||
                         !std::isxdigit(static_cast<unsigned char>(url[i + 2]))))
            return false;
    }
    const std::string_view rest = url.substr(schemeLength);
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('@') != std::string_view::npos) return false;

    std::string_view host = authority;
    std::string_view port;
    bool hasPort = false;
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos || !isIpv6Literal(authority.substr(1, close - 1))) return false;
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return false;
            hasPort = true;
            port = after.substr(1);
        }
    } else {
        const std::size_t colon = authority.find(':');
        if (colon != std::string_view::npos) {
            hasPort = true;
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
        }
        if (!isHostName(host)) return false;
    }
    return !hasPort || isPort(port);
}

std::string Comm::envelope(const std::string& urlPart) {
    if (token.empty()) return urlPart;
    return urlPart + "&t=" + HHelper::urlEncode(token) + "&u=" + HHelper::urlEncode(username);
}

const std::string& Comm::endpointFor(int failedTries) {
    if (failedTries == 1) return domain2;
    if (failedTries == 2) return domain3;
    return domain;
}

void Comm::reset() {
    std::deque<Request> dropped;
    {
        std::lock_guard<std::mutex> lock(requestQueueMutex);
        dropped.swap(requestQueue);
        requestsQueued = 0;
        requestsQueuedAtPing = 0;
    }
    {
        std::lock_guard<std::mutex> lock(inUseMutex);
        inUse = false;
    }
    timeoutCounter = 0;
    domain = kDefaultDomain;
    domain2 = kDefaultDomain2;
    domain3 = kDefaultDomain3;
    token.clear();
    username.clear();
    name.clear();
    freeGemPerVideo = 0;
    freeGemPerShare = 0;
    doPing = false;
    pingFinished = true;
    pingTimer = kFirstPingDelaySeconds;
    connectTimeoutSeconds = kDefaultConnectTimeoutSeconds;
    readTimeoutSeconds = kDefaultReadTimeoutSeconds;
}
