/*
 * Checks a host call against its JNI signature before the active bridge sees it. HostBridge::call
 * parses the signature, fits the arguments to it and only then runs the implementation's invoke. A
 * bad signature, unfit arguments, a skipped method and a void result all come back as "". The
 * bridge sits in one slot, filled with a DesktopHost when first needed.
 */
#include "host/HostBridge.h"

#include "engine/Log.h"
#include "engine/MainThread.h"
#include "host/DesktopHost.h"

namespace host {
namespace {

constexpr std::string_view kStringType = "Ljava/lang/String;";

// Takes one type off the front of the text and leaves the remainder for the next call: "II)V"
// gives Int and leaves "I)V". On an unknown type the text is left as it was.
std::optional<HostSignature::Kind> takeKind(std::string_view& rest) {
    if (rest.empty()) return std::nullopt;
    if (rest.front() == 'I') {
        rest.remove_prefix(1);
        return HostSignature::Kind::Int;
    }
    if (rest.front() == 'V') {
        rest.remove_prefix(1);
        return HostSignature::Kind::Void;
    }
    if (rest.substr(0, kStringType.size()) == kStringType) {
        rest.remove_prefix(kStringType.size());
        return HostSignature::Kind::String;
    }
    return std::nullopt;
}

std::shared_ptr<HostBridge>& activeSlot() {
    static auto* slot = new std::shared_ptr<HostBridge>();
    return *slot;
}

}  // namespace

std::optional<HostSignature> HostSignature::parse(std::string_view text) {
    if (text.empty() || text.front() != '(') return std::nullopt;
    text.remove_prefix(1);
    HostSignature sig;
    // "(Ljava/lang/String;II)V" yields String, Int, Int here and Void as its result. Void is
    // refused as a parameter.
    while (!text.empty() && text.front() != ')') {
        auto kind = takeKind(text);
        if (!kind || *kind == Kind::Void) return std::nullopt;
        sig.params.push_back(*kind);
    }
    if (text.empty()) return std::nullopt;
    text.remove_prefix(1);
    auto result = takeKind(text);
    // The result must be void or a string, since call can only return text, and nothing may follow
    // it: "()VV" is refused.
    if (!result || !text.empty() || *result == Kind::Int) return std::nullopt;
    sig.result = *result;
    return sig;
}

bool HostSignature::accepts(const std::vector<HostArg>& args) const {
    if (args.size() != params.size()) return false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Testing for int is enough, because parse lets only Int and String into params.
        bool isInt = std::holds_alternative<int>(args[i]);
        if (isInt != (params[i] == Kind::Int)) return false;
    }
    return true;
}

std::string HostBridge::call(std::string_view method, std::string_view signature, std::vector<HostArg> args) {
    ENG_ASSERT_MAIN_THREAD();
    auto sig = HostSignature::parse(signature);
    if (!sig) {
        eng::Log::warn("host",
                       "skipped " + std::string(method) + ": unknown signature " + std::string(signature));
        return "";
    }
    if (!sig->accepts(args)) {
        // Only the number of arguments is logged, never their values, which may be secret.
        eng::Log::warn("host", "skipped " + std::string(method) + ": " + std::to_string(args.size()) +
                                   " argument(s) do not fit " + std::string(signature));
        return "";
    }
    HostCall call{std::string(method), std::string(signature), std::move(args)};
    auto result = invoke(call);
    if (!result || sig->result == HostSignature::Kind::Void) return "";
    return *result;
}

HostBridge& activeBridge() {
    ENG_ASSERT_MAIN_THREAD();
    auto& slot = activeSlot();
    if (!slot) slot = std::make_shared<DesktopHost>();
    return *slot;
}

std::shared_ptr<HostBridge> setActiveBridge(std::shared_ptr<HostBridge> bridge) {
    ENG_ASSERT_MAIN_THREAD();
    auto& slot = activeSlot();
    std::shared_ptr<HostBridge> previous = std::move(slot);
    // Null brings a fresh DesktopHost, without the calls or settings of an earlier one.
    slot = bridge ? std::move(bridge) : std::make_shared<DesktopHost>();
    return previous;
}

}  // namespace host
