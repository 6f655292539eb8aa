/*
 * Records each transfer and holds its finish function until a rule or a test supplies an answer.
 * `start` tries the rules in order and passes the first match to `answer`, which `deliver`, `fail`
 * and `withhold` also go through. An entry leaves the waiting state once, in `answer` or
 * `cancelAll`, and always under the mutex, so its finish function is called at most once. Entries
 * are never removed, so an index keeps its meaning.
 */
#include "engine/HttpScriptedTransport.h"

#include "engine/Log.h"

namespace eng {

HttpScriptedTransport::Answer HttpScriptedTransport::Answer::deliver(int statusCode, std::string body) {
    return Answer{true, HttpOutcome::reply(statusCode, std::move(body))};
}

HttpScriptedTransport::Answer HttpScriptedTransport::Answer::fail(std::string errorText) {
    return Answer{true, HttpOutcome::failure(std::move(errorText))};
}

HttpScriptedTransport::Answer HttpScriptedTransport::Answer::noResponse() {
    // The outcome is only a filler: `answer` returns before it would read it.
    return Answer{false, {}};
}

HttpScriptedTransport::Answer HttpScriptedTransport::Answer::nullResponse() {
    return Answer{true, HttpOutcome::noResponseObject()};
}

void HttpScriptedTransport::start(HttpTransfer transfer, Finish finish) {
    std::vector<Rule> rules;
    std::size_t index = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        index = entries_.size();
        // The transfer is copied, not moved, because the rules below still read it.
        entries_.push_back(Entry{transfer, std::move(finish), State::Waiting});
        // Looping over a copy lets a rule add or clear rules without disturbing the loop; such
        // changes count from the next request on.
        rules = rules_;
    }
    // Rules run unlocked so a rule may inspect the transport.
    for (const Rule& rule : rules) {
        if (std::optional<Answer> chosen = rule(transfer)) {
            // If the rule has itself answered or cancelled this request, `answer` refuses the
            // second answer. A request that no rule matches stays waiting.
            answer(index, std::move(*chosen));
            return;
        }
    }
}

void HttpScriptedTransport::cancelAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Entry& entry : entries_) {
        if (entry.state != State::Waiting) continue;
        entry.state = State::Cancelled;
        // Frees whatever the function had captured, without calling it.
        entry.finish = nullptr;
    }
}

void HttpScriptedTransport::addRule(Rule rule) {
    std::lock_guard<std::mutex> lock(mutex_);
    rules_.push_back(std::move(rule));
}

void HttpScriptedTransport::whenBodyStartsWith(std::string prefix, Answer answer) {
    addRule([prefix = std::move(prefix),
             answer = std::move(answer)](const HttpTransfer& t) -> std::optional<Answer> {
        // `compare` stops at the end of a short body: "ab" against the prefix "abc" is a mismatch,
        // not an error. The answer is returned as a copy, so one rule can serve many requests.
        if (t.body.compare(0, prefix.size(), prefix) == 0) return answer;
        return std::nullopt;
    });
}

void HttpScriptedTransport::whenBodyContains(std::string text, Answer answer) {
    addRule(
        [text = std::move(text), answer = std::move(answer)](const HttpTransfer& t) -> std::optional<Answer> {
            if (t.body.find(text) != std::string::npos) return answer;
            return std::nullopt;
        });
}

void HttpScriptedTransport::clearRules() {
    std::lock_guard<std::mutex> lock(mutex_);
    rules_.clear();
}

std::size_t HttpScriptedTransport::requestCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}

// Returns a copy, since a reference into the list could dangle once a later `start` makes it grow.
// An unknown index gives a default transfer.
HttpTransfer HttpScriptedTransport::request(std::size_t index) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (index >= entries_.size()) {
        Log::warn("Http", "scripted transport: no request #" + std::to_string(index));
        return {};
    }
    return entries_[index].transfer;
}

std::vector<HttpTransfer> HttpScriptedTransport::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<HttpTransfer> out;
    out.reserve(entries_.size());
    for (const Entry& entry : entries_) out.push_back(entry.transfer);
    return out;
}

std::vector<std::size_t> HttpScriptedTransport::unanswered() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::size_t> out;
    // With three requests sent and #1 answered, the result is 0 and 2.
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].state == State::Waiting) out.push_back(i);
    return out;
}

bool HttpScriptedTransport::answer(std::size_t index, Answer answer) {
    Finish finish;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (index >= entries_.size() || entries_[index].state != State::Waiting) {
            Log::warn("Http",
                      "scripted transport: request #" + std::to_string(index) + " cannot be answered");
            return false;
        }
        Entry& entry = entries_[index];
        if (!answer.responds) {
            // The client is not told, so it goes on counting the transfer as in flight and
            // `waitUntilIdle` runs to its limit.
            entry.state = State::Withheld;
            entry.finish = nullptr;
            return true;
        }
        // Set before the mutex is released, so a second answer made while the finish function runs
        // is refused.
        entry.state = State::Answered;
        finish = std::move(entry.finish);
        entry.finish = nullptr;
    }
    // Unlocked: the client queues the completion from here and may call back
    // into this transport.
    finish(std::move(answer.outcome));
    return true;
}

bool HttpScriptedTransport::deliver(std::size_t index, int statusCode, std::string body) {
    // The status is passed on unjudged: 500 is still a reply, and the response classes it as a
    // failure.
    return answer(index, Answer::deliver(statusCode, std::move(body)));
}

bool HttpScriptedTransport::fail(std::size_t index, std::string errorText) {
    return answer(index, Answer::fail(std::move(errorText)));
}

bool HttpScriptedTransport::withhold(std::size_t index) {
    // Unlike a request merely left waiting, this one can no longer be answered later.
    return answer(index, Answer::noResponse());
}

}  // namespace eng
