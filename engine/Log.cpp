#include "engine/Log.h"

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

void Log::write(LogLevel level, std::string_view tag, std::string_view text) {
    LogState& s = state();
    Sink sink;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.sink && level < s.minLevel) return;
        sink = s.sink;
    }
    std::string t(tag), msg(text);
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
    for (const auto& line : lines())
        if (line.find(needle) != std::string::npos) return true;
    return false;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(state().captureMutex);
    state().captured.clear();
}

}  // namespace eng
