/*
 * Sends log lines to an installed sink or, without one, to stderr, and turns raw text into a
 * bounded single line for logging. Sink, level and captured lines live in one process-wide state,
 * with separate locks for the settings and the captured lines. A LogCapture swaps in a sink that
 * appends to the shared list and puts the previous sink back when destroyed, so nested captures
 * must end in reverse order.
 */
#include "engine/Log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace eng {
namespace {

struct LogState {
    std::mutex mutex;
    Log::Sink sink;
    LogLevel minLevel = LogLevel::Info;
    std::mutex captureMutex;
    std::vector<std::string> captured;
    bool capturing = false;
};

LogState& state() {
    // Never deleted, so logging still works while other static objects are being destroyed at
    // exit.
    static auto* s = new LogState();
    return *s;
}

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "D";
        case LogLevel::Info:
            return "I";
        case LogLevel::Warn:
            return "W";
        case LogLevel::Error:
            return "E";
    }
    return "?";
}

}  // namespace

std::string Log::outside(std::string_view text, std::size_t maxBytes) {
    std::size_t kept = std::min(text.size(), maxBytes);
    // Never cut a UTF-8 sequence in two: back up over continuation bytes.
    if (kept < text.size())
        while (kept > 0 && (static_cast<unsigned char>(text[kept]) & 0xC0) == 0x80) --kept;
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(kept + 16);
    for (std::size_t i = 0; i < kept; ++i) {
        // Unsigned, or bytes from 0x80 up could turn negative and be escaped as control characters
        // instead of passing through.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '\\':
                out += "\\\\";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '\t':
                out += "\\t";
                continue;
            case '\0':
                out += "\\0";
                continue;
            default:
                break;
        }
        if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
            continue;
        }
        out += static_cast<char>(c);
    }
    if (kept < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

void Log::write(LogLevel level, std::string_view tag, std::string_view text) {
    LogState& s = state();
    Sink sink;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // The minimum level applies only without a sink; a sink gets every level.
        if (!s.sink && level < s.minLevel) return;
        sink = s.sink;
    }
    std::string t(tag), msg(text);
    // Called on a copy after the lock is released, so a sink may itself log or replace the sink
    // without deadlock.
    if (sink) {
        sink(level, t, msg);
        return;
    }
    std::fprintf(stderr, "[%s] %s: %s\n", levelName(level), t.c_str(), msg.c_str());
}

Log::Sink Log::setSink(Sink sink) {
    std::lock_guard<std::mutex> lock(state().mutex);
    std::swap(state().sink, sink);
    return sink;
}

void Log::setMinLevel(LogLevel level) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().minLevel = level;
}

LogCapture::LogCapture() {
    previous_ = Log::setSink([this](LogLevel, const std::string& tag, const std::string& text) {
        std::lock_guard<std::mutex> lock(state().captureMutex);
        state().captured.push_back(tag + ": " + text);
    });
    std::lock_guard<std::mutex> lock(state().captureMutex);
    state().captured.clear();
}

LogCapture::~LogCapture() {
    Log::setSink(previous_);
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(state().captureMutex);
    return state().captured;
}

bool LogCapture::contains(std::string_view needle) const {
    // Takes no lock here because lines() does, and the mutex isn't recursive. Each line is "tag:
    // text", so a needle may include the tag.
    for (const auto& line : lines())
        if (line.find(needle) != std::string::npos) return true;
    return false;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(state().captureMutex);
    state().captured.clear();
}

}  // namespace eng
