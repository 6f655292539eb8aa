#pragma once
// A transport for tests that answers only when told to. It records every
// request with the limits it was sent with; the test then answers request #i
// (in any order: #2 before #1 models a slow first reply), makes it fail, or
// leaves it unanswered for ever. Rules answer matching requests as soon as
// they are sent. Either way the completion reaches the game through the
// main-thread queue, never inside `send`.

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/HttpTransport.h"

namespace eng {

class HttpScriptedTransport : public HttpTransport {
public:
    // What to do with a request.
    struct Answer {
        // False for "no response": the request is never answered.
        bool responds = true;
        HttpOutcome outcome;

        static Answer deliver(int statusCode, std::string body);
        static Answer fail(std::string errorText);
        static Answer noResponse();
        // The completion runs with a null response.
        static Answer nullResponse();
    };
    // Returns an answer for the requests it matches, nothing for the others.
    using Rule = std::function<std::optional<Answer>(const HttpTransfer& transfer)>;

    void start(HttpTransfer transfer, Finish finish) override;
    // Later answers to the requests then in flight are refused.
    void cancelAll() override;

    // Rules are tried in the order added; the first that answers wins. A
    // "no response" rule therefore also shields a request from later rules.
    void addRule(Rule rule);
    void whenBodyStartsWith(std::string prefix, Answer answer);
    void whenBodyContains(std::string text, Answer answer);
    void clearRules();

    // Every request seen, in send order (index 0 first); kept after answers
    // and after cancellation.
    std::size_t requestCount() const;
    HttpTransfer request(std::size_t index) const;
    std::vector<HttpTransfer> requests() const;
    // Indices of the requests that can still be answered, oldest first.
    std::vector<std::size_t> unanswered() const;

    // Answers request #index. False (with a log line) when there is no such
    // request or it was already answered, withheld or cancelled.
    bool answer(std::size_t index, Answer answer);
    bool deliver(std::size_t index, int statusCode, std::string body);
    bool fail(std::size_t index, std::string errorText);
    bool withhold(std::size_t index);

private:
    enum class State { Waiting, Answered, Withheld, Cancelled };
    struct Entry {
        HttpTransfer transfer;
        Finish finish;
        State state = State::Waiting;
    };

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    std::vector<Rule> rules_;
};

}  // namespace eng
