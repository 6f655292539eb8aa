#pragma once
// The stand-in server's own HTTP/1.1 front: one POST per connection on
// 127.0.0.1, which is all the game's client sends.
//
// A request is read whole, within limits, before any worker sees it: a
// listener thread reads every connection at once (polling, never blocking on
// one), so a client that trickles its bytes holds a slot of the connection
// table, never a worker, and its request ends at a deadline counted from its
// first byte rather than from its last. The Debian cpp-httplib (0.11) has no
// per-request deadline nor header-count limit and reads each connection on a
// pool thread, so ten slow clients starved its eight threads; hence this.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace devserver {

struct HttpLimits {
    std::size_t maxHeadBytes = 16 * 1024;  // request line and headers
    std::size_t maxHeaderCount = 64;
    // The game's longest reports are a few kilobytes.
    std::size_t maxBodyBytes = 1024 * 1024;
    // From the connection's accept to its last body byte.
    std::chrono::milliseconds requestDeadline{5000};
    // Connections being read at once; more are answered 503 at once.
    std::size_t maxPendingConnections = 64;
    int workers = 8;
};

// The head of a request as read so far: a reader of outside bytes, kept apart
// from the sockets so that it can be tested and fuzzed on its own.
struct RequestHead {
    enum class State { Incomplete, Complete, Refused };
    State state = State::Incomplete;
    int status = 0;           // the refusal's status
    const char* reason = "";  // and its text
    std::string method;
    std::string target;
    std::size_t bodyStart = 0;  // where the body begins in the bytes
    std::size_t bodyLength = 0;
    bool expectsContinue = false;
};

// Reads the head at the start of `bytes` (all that arrived so far) within
// the limits.
RequestHead readRequestHead(std::string_view bytes, const HttpLimits& limits);

struct HttpIncoming {
    std::string method;
    std::string target;  // path and query, as sent
    std::string body;
    int socket = -1;  // for a handler that must watch or hang up the connection
};

struct HttpOutgoing {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    bool hangUp = false;  // close without a byte of reply
};

class HttpListener {
public:
    // Runs on a worker thread.
    using Handler = std::function<HttpOutgoing(const HttpIncoming&)>;

    HttpListener(HttpLimits limits, Handler handler);
    ~HttpListener();
    HttpListener(const HttpListener&) = delete;
    HttpListener& operator=(const HttpListener&) = delete;

    // Binds 127.0.0.1 on a port the system picks and starts the threads;
    // answers the port, or 0.
    int start();
    // Closes the connections being read and waits for the workers; a handler
    // still running must be ended by its owner first (the stalls are).
    void stop();

private:
    struct Pending;
    struct Job {
        int socket = -1;
        HttpIncoming request;
    };

    void listenLoop();
    void workerLoop();
    // Reads what the socket has; answers false once the connection is done
    // with (handed on, answered with an error, or gone).
    bool readSome(Pending& pending);
    void refuse(int socket, int status, const char* reason);
    void serve(Job& job);

    HttpLimits limits_;
    Handler handler_;
    int listenSocket_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::thread listenThread_;
    std::vector<std::thread> workers_;

    std::mutex jobsMutex_;
    std::condition_variable jobsReady_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
};

}  // namespace devserver
