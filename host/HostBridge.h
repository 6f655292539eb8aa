#pragma once
// The bridge to the host app's static methods. A call names the method and
// its signature in the bridge's notation ("(Ljava/lang/String;II)V": a string
// and two ints, no result); the host looks the method up by both, and a
// method it does not offer is skipped. Calls run on the main thread.
//
// Arguments that do not fit the signature are refused before they reach the
// host, with a log line that names the method but never the arguments (one of
// them may be the session token).

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace host {

using HostArg = std::variant<int, std::string>;

struct HostCall {
    std::string method;
    std::string signature;
    std::vector<HostArg> args;
};

// What a signature asks for. Only the kinds the host's methods use are
// understood: int ("I") and string ("Ljava/lang/String;") parameters, and a
// void ("V") or string result.
struct HostSignature {
    enum class Kind { Int, String, Void };
    std::vector<Kind> params;
    Kind result = Kind::Void;

    static std::optional<HostSignature> parse(std::string_view text);
    bool accepts(const std::vector<HostArg>& args) const;
};

class HostBridge {
public:
    virtual ~HostBridge() = default;

    // Calls the host method. Answers its string result, or "" for a void
    // method, a method the host does not offer, or arguments that do not fit.
    std::string call(std::string_view method, std::string_view signature, std::vector<HostArg> args = {});

protected:
    // Looks the method up and runs it; nullopt when the host does not offer
    // it (the call is then skipped). A void method answers "".
    virtual std::optional<std::string> invoke(const HostCall& call) = 0;
};

// The host the game talks to; a DesktopHost until another is installed.
HostBridge& activeBridge();
// Installs a host (tests, the runner); null installs a new DesktopHost.
// Returns the previous one. Main thread only.
std::shared_ptr<HostBridge> setActiveBridge(std::shared_ptr<HostBridge> bridge);

}  // namespace host
