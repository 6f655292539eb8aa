/*
 * Answers host calls from three tables keyed by method name: offered signatures, configured
 * results and names marked missing. The constructor fills the first from HostApp's list, and
 * invoke checks a call against it, records the call either way, then logs and answers it. The
 * setters change only how later calls are answered, not what is already recorded.
 */
#include "host/DesktopHost.h"

#include "engine/Log.h"
#include "host/HostApp.h"

namespace host {
namespace {

// Arguments the log must never show, by method: the position of each secret.
struct SecretArg {
    std::string_view method;
    std::size_t index;
};
// Positions count from 0, so this hides the second argument and leaves the user name readable.
constexpr SecretArg kSecretArgs[] = {{"reportAttackLog", 1}};

// The replay text sent to writeToDebug grows with every action; the log
// keeps the start and the length.
constexpr std::size_t kMaxLoggedText = 120;

bool isSecret(std::string_view method, std::size_t index) {
    for (const auto& secret : kSecretArgs)
        if (secret.method == method && secret.index == index) return true;
    return false;
}

}  // namespace

DesktopHost::DesktopHost() {
    for (const auto& method : HostApp::methods()) offered_.emplace(method.name, method.signature);
    results_.emplace("getDeviceId", kDefaultDeviceId);
}

std::vector<std::string> DesktopHost::skipped() const {
    std::vector<std::string> out;
    for (const auto& recorded : calls_)
        if (!recorded.offered) out.push_back(recorded.call.method + " " + recorded.call.signature);
    return out;
}

std::size_t DesktopHost::countOf(std::string_view method) const {
    std::size_t n = 0;
    for (const auto& recorded : calls_)
        if (recorded.call.method == method) ++n;
    return n;
}

void DesktopHost::setResult(std::string_view method, std::string value) {
    results_[std::string(method)] = std::move(value);
}

// The mark is kept apart from offered_, so clearing it brings the method back with its old
// signature. A name that was never offered stays skipped.
void DesktopHost::setMissing(std::string_view method, bool missing) {
    if (missing)
        missing_.emplace(method);
    else
        missing_.erase(std::string(method));
}

void DesktopHost::offer(std::string_view method, std::string_view signature) {
    offered_[std::string(method)] = std::string(signature);
    // Without this, a method marked missing earlier would still be skipped after being offered.
    missing_.erase(std::string(method));
}

std::string DesktopHost::describe(const HostCall& call) {
    std::string out = call.method + "(";
    for (std::size_t i = 0; i < call.args.size(); ++i) {
        if (i > 0) out += ", ";
        if (const int* number = std::get_if<int>(&call.args[i])) {
            out += std::to_string(*number);
            continue;
        }
        const std::string& text = std::get<std::string>(call.args[i]);
        // Tested before the length, or a long secret would show its first 120 bytes.
        if (isSecret(call.method, i)) {
            out += "<hidden>";
        } else if (text.size() > kMaxLoggedText) {
            // A text of 500 bytes shows its first 120 and then "(500 bytes)"; one of exactly 120
            // is shown whole.
            out +=
                "\"" + text.substr(0, kMaxLoggedText) + "\"... (" + std::to_string(text.size()) + " bytes)";
        } else {
            out += "\"" + text + "\"";
        }
    }
    return out + ")";
}

std::optional<std::string> DesktopHost::invoke(const HostCall& call) {
    auto it = offered_.find(call.method);
    // The signature must match to the letter: a known name with another signature is skipped too.
    bool offered = it != offered_.end() && it->second == call.signature && missing_.count(call.method) == 0;
    calls_.push_back(RecordedCall{call, offered});
    if (!offered) {
        // The host app skips a method it cannot find without a word; the
        // line here is for whoever reads a desktop run.
        eng::Log::debug("host", "skipped " + call.method + " " + call.signature + ": not offered");
        return std::nullopt;
    }
    eng::Log::info("host", "call " + describe(call));
    auto result = results_.find(call.method);
    // An empty string means the call was made but no result is set; nullopt above means it was
    // skipped.
    return result == results_.end() ? std::string() : result->second;
}

}  // namespace host
