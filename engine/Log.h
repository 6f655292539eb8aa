#pragma once
// One log for the engine, the host layer and the game. Lines go to stderr
// unless a sink is installed; tests install a capturing sink to check what
// was (and what was never) written.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Debug, Info, Warn, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, const std::string& tag, const std::string& text)>;

    static void write(LogLevel level, std::string_view tag, std::string_view text);
    static void debug(std::string_view tag, std::string_view text) { write(LogLevel::Debug, tag, text); }
    static void info(std::string_view tag, std::string_view text) { write(LogLevel::Info, tag, text); }
    static void warn(std::string_view tag, std::string_view text) { write(LogLevel::Warn, tag, text); }
    static void error(std::string_view tag, std::string_view text) { write(LogLevel::Error, tag, text); }

    // Text from outside (a request name a client sent, a name a reply
    // carried, a file name built from a server value) made safe for one log
    // line: control characters, DEL and the backslash are escaped ("\n",
    // "\0", "\x1b", "\\"), so it cannot end the line or forge another, and
    // it is cut at `maxBytes` (on a character boundary) with the full length
    // noted, so it cannot flood the log either.
    static constexpr std::size_t kOutsideTextBytes = 200;
    static std::string outside(std::string_view text, std::size_t maxBytes = kOutsideTextBytes);

    // Replaces the sink; an empty sink restores stderr. Returns the old one.
    static Sink setSink(Sink sink);
    // Lines below this level are dropped (default Info; Debug in tests that want it).
    static void setMinLevel(LogLevel level);
};

// Captures every line written while it lives (all levels), for tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;  // "tag: text"
    bool contains(std::string_view needle) const;
    void clear();

private:
    Log::Sink previous_;
};

}  // namespace eng
