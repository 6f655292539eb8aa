#pragma once
// The desktop stand-in for the host app: it offers the host app's methods
// (HostApp::methods) and records every call that reaches it, offered or not,
// with its arguments, for tests and the runner. String methods answer what
// was configured. Each call is logged with its secret arguments masked (the
// token of reportAttackLog) and long texts cut short.

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/HostBridge.h"

namespace host {

class DesktopHost final : public HostBridge {
public:
    // Answered by getDeviceId until configured otherwise: a stable id, as a
    // device has. getPlayGamesPlayerId answers "" (not signed in).
    static constexpr const char* kDefaultDeviceId = "desktop-device-0001";

    DesktopHost();

    struct RecordedCall {
        HostCall call;
        bool offered = false;  // false: the host skipped it
    };
    const std::vector<RecordedCall>& calls() const { return calls_; }
    // The calls the host skipped, as "name signature".
    std::vector<std::string> skipped() const;
    std::size_t countOf(std::string_view method) const;
    void clearCalls() { calls_.clear(); }

    // What a string method answers (default "").
    void setResult(std::string_view method, std::string value);
    // A missing method is not offered: calls to it are skipped.
    void setMissing(std::string_view method, bool missing = true);
    // Offers a method beyond the host app's own (or with another signature).
    void offer(std::string_view method, std::string_view signature);

    // How a call reads in the log: secrets masked, long texts shortened.
    static std::string describe(const HostCall& call);

protected:
    std::optional<std::string> invoke(const HostCall& call) override;

private:
    std::map<std::string, std::string, std::less<>> offered_;  // name -> signature
    std::map<std::string, std::string, std::less<>> results_;
    std::set<std::string, std::less<>> missing_;
    std::vector<RecordedCall> calls_;
};

}  // namespace host
