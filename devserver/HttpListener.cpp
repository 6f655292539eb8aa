/*
 * Serves HTTP on the loopback address, with one thread that gathers requests and a set of workers
 * that answer them. The listening thread polls the open connections, collects bytes until head and
 * body are whole, and queues a job; a worker takes it, runs the handler, sends the reply and
 * closes the connection. The queue and the stop flag are shared under `jobsMutex_`, and a socket
 * belongs to one side at a time, passing over with its job. `start` must succeed before requests
 * arrive, and `stop` ends and joins the threads.
 */
#include "devserver/HttpListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/Log.h"

namespace devserver {
namespace {

constexpr const char* kTag = "devserver";
using SteadyClock = std::chrono::steady_clock;
// How long a worker may take to hand a reply to a client that reads nothing.
constexpr int kSendTimeoutSeconds = 5;

// Reads the flags first and changes one bit, so the socket's other flags are kept.
bool setNonBlocking(int socket, bool on) {
    int flags = ::fcntl(socket, F_GETFL, 0);
    if (flags < 0) return false;
    flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return ::fcntl(socket, F_SETFL, flags) == 0;
}

// send may take only part of the data, so the loop goes on from what was accepted. On a
// non-blocking socket a full send buffer counts as failure, which keeps the listening thread from
// waiting on a slow reader.
bool sendAll(int socket, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE could end the process.
        ssize_t n = ::send(socket, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

const char* statusText(int status) {
    switch (status) {
        case 100:
            return "Continue";
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 411:
            return "Length Required";
        case 413:
            return "Payload Too Large";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

std::string replyText(int status, const std::string& contentType, const std::string& body) {
    std::string out = "HTTP/1.1 " + std::to_string(status) + " " + statusText(status) + "\r\n";
    if (!contentType.empty()) out += "Content-Type: " + contentType + "\r\n";
    // The length counts bytes, not characters. Each reply announces the close, so a connection
    // carries one request.
    out += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    out += body;
    return out;
}

bool equalsIgnoringCase(const std::string& a, const char* b) {
    const std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    // tolower is undefined for negative values other than EOF, so bytes above 127 are cast to
    // unsigned char first.
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string trimmed(const std::string& s) {
    std::size_t start = s.find_first_not_of(" \t");
    if (start == std::string::npos) return {};
    std::size_t end = s.find_last_not_of(" \t");
    return s.substr(start, end - start + 1);
}

void closeSocket(int socket) {
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
}

}  // namespace

// Works from the bytes alone and keeps nothing between calls, so `readSome` can run it again on
// the grown buffer. For "GET /a HTTP/1.1" and an empty line, the head ends at 15, the spaces are
// at 3 and 6, the target is "/a" and the body starts at 19.
RequestHead readRequestHead(std::string_view bytes, const HttpLimits& limits) {
    RequestHead head;
    auto refuse = [&head](int status, const char* reason) {
        head.state = RequestHead::State::Refused;
        head.status = status;
        head.reason = reason;
        return head;
    };
    const std::size_t end = bytes.find("\r\n\r\n");
    if (end == std::string_view::npos) {
        // A head without its empty line is merely unfinished while it fits the limit; past it, it
        // is refused without waiting for the end.
        if (bytes.size() <= limits.maxHeadBytes) return head;
        return refuse(431, "request head too long");
    }
    // Head and end may arrive in one read, so the limit is tested here too, with the four closing
    // bytes counted.
    if (end + 4 > limits.maxHeadBytes) return refuse(431, "request head too long");
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < end;) {
        std::size_t stop = bytes.find("\r\n", start);
        if (stop == std::string_view::npos || stop > end) stop = end;
        lines.push_back(bytes.substr(start, stop - start));
        // The extra one is the request line, which is not a header.
        if (lines.size() > limits.maxHeaderCount + 1) return refuse(431, "too many headers");
        start = stop + 2;
    }
    if (lines.empty()) return refuse(400, "empty request");
    const std::string_view first = lines[0];
    const std::size_t space1 = first.find(' ');
    // Without a first space the second search is skipped and npos carries over, so one test below
    // covers both cases.
    const std::size_t space2 = space1 == std::string_view::npos ? space1 : first.find(' ', space1 + 1);
    if (space2 == std::string_view::npos || first.substr(space2 + 1, 5) != "HTTP/")
        return refuse(400, "not an HTTP request line");
    head.method = std::string(first.substr(0, space1));
    head.target = std::string(first.substr(space1 + 1, space2 - space1 - 1));

    bool hasLength = false;
    unsigned long long length = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::size_t colon = lines[i].find(':');
        if (colon == std::string_view::npos) return refuse(400, "header line without a colon");
        const std::string key(lines[i].substr(0, colon));
        const std::string value = trimmed(std::string(lines[i].substr(colon + 1)));
        // A body is measured by Content-Length alone, so one framed in another way could not be
        // told from what follows it.
        if (equalsIgnoringCase(key, "Transfer-Encoding"))
            return refuse(501, "only bodies of a stated length are read");
        if (equalsIgnoringCase(key, "Expect"))
            head.expectsContinue = equalsIgnoringCase(value, "100-continue");
        if (!equalsIgnoringCase(key, "Content-Length")) continue;
        // Nineteen digits always fit 64 bits unsigned, so stoull cannot overflow, and the digit
        // test before it keeps it from throwing. A repeated header is accepted only with the same
        // number: "10" and "010" agree, "10" and "11" do not.
        if (value.empty() || value.size() > 19 ||
            value.find_first_not_of("0123456789") != std::string::npos ||
            (hasLength && std::stoull(value) != length))
            return refuse(400, "bad Content-Length");
        hasLength = true;
        length = std::stoull(value);
    }
    // Other methods may leave the length out and then count as having no body.
    if (head.method == "POST" && !hasLength) return refuse(411, "a POST needs a Content-Length");
    if (length > limits.maxBodyBytes) return refuse(413, "body too long");
    head.state = RequestHead::State::Complete;
    head.bodyStart = end + 4;
    head.bodyLength = static_cast<std::size_t>(length);
    return head;
}

// A connection whose request is still being read, used by the listening thread only. The body
// fields mean something once `headRead` is true. Destroying it does not close the socket, so
// whoever drops an entry must have closed the socket or handed it on.
struct HttpListener::Pending {
    int socket = -1;
    SteadyClock::time_point deadline;
    std::string buffer;
    bool headRead = false;
    std::size_t bodyStart = 0;
    std::size_t bodyLength = 0;
    HttpIncoming request;
};

HttpListener::HttpListener(HttpLimits limits, Handler handler)
    : limits_(std::move(limits)), handler_(std::move(handler)) {}

HttpListener::~HttpListener() {
    stop();
}

// Returns the port, or 0 when the listener could not be set up.
int HttpListener::start() {
    listenSocket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenSocket_ < 0) return 0;
    int yes = 1;
    ::setsockopt(listenSocket_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one; getsockname below writes the choice back into
    // `address`.
    address.sin_port = 0;
    socklen_t size = sizeof address;
    int pipeEnds[2];
    // The steps run in order and stop at the first failure. The pipe comes last, so a failure
    // leaves only the listening socket to close.
    if (::bind(listenSocket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenSocket_, 128) != 0 ||
        ::getsockname(listenSocket_, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        !setNonBlocking(listenSocket_, true) || ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(listenSocket_);
        listenSocket_ = -1;
        return 0;
    }
    wakeRead_ = pipeEnds[0];
    wakeWrite_ = pipeEnds[1];
    // Cleared before the threads start, or workers of a second start would leave at once.
    stopping_ = false;
    listenThread_ = std::thread([this] { listenLoop(); });
    for (int i = 0; i < limits_.workers; ++i) workers_.emplace_back([this] { workerLoop(); });
    return ntohs(address.sin_port);
}

void HttpListener::stop() {
    // A listener that never started, or has already stopped, has nothing to end, so the destructor
    // may call this after an explicit stop.
    if (listenSocket_ < 0) return;
    {
        // Setting the flag under the lock keeps a worker from missing it between testing its
        // condition and going to sleep.
        std::lock_guard<std::mutex> lock(jobsMutex_);
        stopping_ = true;
    }
    jobsReady_.notify_all();
    const char wake = 1;
    // The listening thread sleeps in poll, not on the condition variable, so a byte in the pipe
    // wakes it.
    [[maybe_unused]] ssize_t n = ::write(wakeWrite_, &wake, 1);
    // Once the threads are joined nobody else touches the queue, so it is emptied without the
    // lock. A job being served is finished first; those still queued are closed without a reply. A
    // handler must not call this, since a worker cannot join itself.
    listenThread_.join();
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
    for (Job& job : jobs_) closeSocket(job.socket);
    jobs_.clear();
    ::close(listenSocket_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
    listenSocket_ = wakeRead_ = wakeWrite_ = -1;
}

void HttpListener::listenLoop() {
    std::vector<Pending> pending;
    std::vector<pollfd> polled;
    for (;;) {
        polled.clear();
        polled.push_back({wakeRead_, POLLIN, 0});
        polled.push_back({listenSocket_, POLLIN, 0});
        // Entry i of `pending` sits at i + 2 in `polled`, behind the pipe and the listening
        // socket; the read loop depends on this.
        for (const Pending& p : pending) polled.push_back({p.socket, POLLIN, 0});
        auto now = SteadyClock::now();
        int waitMs = 1000;
        for (const Pending& p : pending) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(p.deadline - now).count();
            // Keeps the shortest time left, at most one second. The added millisecond makes up for
            // the cast rounding down: with 0.4 ms left it waits 1 ms rather than spinning at 0. A
            // deadline well past gives 0.
            waitMs = static_cast<int>(std::clamp<long long>(left + 1, 0, waitMs));
        }
        int ready = ::poll(polled.data(), polled.size(), waitMs);
        if (ready < 0 && errno != EINTR) break;
        if (polled[0].revents != 0) break;  // stopping

        // Reads first, against the table the poll saw; new connections after.
        std::vector<Pending> kept;
        now = SteadyClock::now();
        for (std::size_t i = 0; i < pending.size(); ++i) {
            Pending& p = pending[i];
            // False means the socket was closed or given to a worker, so the entry is dropped
            // untouched. Reading before the deadline test lets a request completed by these last
            // bytes still be served.
            if (polled[i + 2].revents != 0 && !readSome(p)) continue;
            if (now >= p.deadline) {
                eng::Log::warn(kTag, "a request took longer than its deadline; answered 408");
                refuse(p.socket, 408, "request not complete in time");
                continue;
            }
            kept.push_back(std::move(p));
        }
        // Replaced before accepting, so the connection limit counts only those still waiting for
        // their bytes.
        pending = std::move(kept);

        if (polled[1].revents & POLLIN) {
            for (;;) {
                // Takes connections until none is left. The flags are given here because on Linux
                // an accepted socket does not inherit them from the listening one.
                int socket = ::accept4(listenSocket_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (socket < 0) break;
                if (pending.size() >= limits_.maxPendingConnections) {
                    refuse(socket, 503, "too many connections");
                    continue;
                }
                Pending p;
                p.socket = socket;
                p.deadline = SteadyClock::now() + limits_.requestDeadline;
                pending.push_back(std::move(p));
            }
        }
    }
    for (Pending& p : pending) closeSocket(p.socket);
}

// Reads what has arrived and returns true while the request needs more. False means this
// connection is finished with on the listening thread.
bool HttpListener::readSome(Pending& p) {
    char chunk[16 * 1024];
    for (;;) {
        ssize_t n = ::recv(p.socket, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        if (n <= 0) {  // the client left before its request was whole
            closeSocket(p.socket);
            return false;
        }
        p.buffer.append(chunk, static_cast<std::size_t>(n));
        if (!p.headRead) {
            // Parsed from the start of the buffer each time, since a read may end anywhere in the
            // head, even inside its closing bytes.
            const RequestHead head = readRequestHead(p.buffer, limits_);
            if (head.state == RequestHead::State::Incomplete) continue;
            if (head.state == RequestHead::State::Refused) {
                if (head.status == 413) eng::Log::warn(kTag, "refused a body past its limit");
                refuse(p.socket, head.status, head.reason);
                return false;
            }
            p.headRead = true;
            p.bodyStart = head.bodyStart;
            p.bodyLength = head.bodyLength;
            p.request.method = head.method;
            p.request.target = head.target;
            // The go-ahead is sent only if a body is due and none of it has come; a client already
            // sending is not waiting for it.
            if (head.expectsContinue && p.buffer.size() == p.bodyStart && p.bodyLength > 0)
                sendAll(p.socket, "HTTP/1.1 100 Continue\r\n\r\n");
        }
        // One request per connection: with a length of 5, a sixth byte is refused rather than kept
        // as the start of another request.
        if (p.buffer.size() - p.bodyStart > p.bodyLength) {
            refuse(p.socket, 400, "more bytes than the body's length");
            return false;
        }
        // With no body both sides are 0, so the job is queued as soon as the head is read.
        if (p.buffer.size() - p.bodyStart < p.bodyLength) continue;
        Job job;
        job.socket = p.socket;
        job.request = std::move(p.request);
        job.request.body = p.buffer.substr(p.bodyStart);
        job.request.socket = p.socket;
        {
            std::lock_guard<std::mutex> lock(jobsMutex_);
            jobs_.push_back(std::move(job));
        }
        jobsReady_.notify_one();
        // The socket is now the worker's, so it is left open and the entry is dropped.
        return false;
    }
}

// Sends a short text reply and closes the socket, so callers must not use it afterwards.
void HttpListener::refuse(int socket, int status, const char* reason) {
    sendAll(socket, replyText(status, "text/plain", std::string(reason) + "\n"));
    closeSocket(socket);
}

void HttpListener::workerLoop() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(jobsMutex_);
            jobsReady_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Stopping wins over waiting jobs; `stop` closes what is left in the queue.
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs after the lock is released, so several workers can be in the handler at once.
        serve(job);
    }
}

void HttpListener::serve(Job& job) {
    // The socket came from the polling side as non-blocking. Made blocking again, it lets a long
    // reply wait for the client to read, with the timeout below bounding each send.
    setNonBlocking(job.socket, false);
    timeval timeout{kSendTimeoutSeconds, 0};
    ::setsockopt(job.socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    HttpOutgoing reply;
    try {
        reply = handler_(job.request);
    } catch (const std::exception&) {
        // A handler that throws costs its client a 500 reply, and the worker goes on to the next
        // job.
        reply.status = 500;
        reply.contentType = "text/plain";
        reply.body = "Internal Server Error";
    }
    // With `hangUp` set, the client sees the connection close without a reply.
    if (!reply.hangUp) sendAll(job.socket, replyText(reply.status, reply.contentType, reply.body));
    closeSocket(job.socket);
}

}  // namespace devserver
