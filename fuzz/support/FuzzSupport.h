#pragma once
// What every harness shares: the input as text, a silent log (formatting a
// line is part of the reader, writing it to stderr would only slow the
// fuzzer), the main thread bound, and a scratch folder for readers that
// take a file rather than text.

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/TextMetrics.h"

// A broken invariant is a finding: abort, so libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (false)

namespace fuzz {

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

// True when a text that may reach the screen is valid UTF-8 already.
inline bool validUtf8(const std::string& text) {
    return eng::toValidUtf8(text) == text;
}

// The input as request bodies, one a line, at most `most` of them, each
// handed with its turn (0, 1, ...) to `each`.
template <class Each>
void forEachLine(std::string_view input, int most, Each each) {
    std::size_t start = 0;
    for (int turn = 0; start <= input.size() && turn < most; ++turn) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        each(turn, std::string(input.substr(start, end - start)));
        start = end + 1;
    }
}

// Once per process, from LLVMFuzzerInitialize.
inline void setUp() {
    eng::MainThread::bindToCurrentThread();
    eng::Log::setSink([](eng::LogLevel, const std::string&, const std::string&) {});
}

// A flat folder of its own for the whole run, as the resource root and the
// writable folder. One per process (a static of the harness); emptied and
// removed when the process exits normally. In memory where the machine has
// /dev/shm: the stores sync every write, which on a disk would make the
// file harnesses crawl.
class Scratch {
public:
    // `resourceRoot`: also the resource root, for readers that look their
    // file up among the resources.
    explicit Scratch(bool resourceRoot = false) {
        char name[] = "/dev/shm/dv-fuzz-XXXXXX";
        char fallback[] = "/tmp/dv-fuzz-XXXXXX";
        const char* made = ::mkdtemp(name);
        if (made == nullptr) made = ::mkdtemp(fallback);
        FUZZ_CHECK(made != nullptr);
        path_ = made;
        folder() = path_;
        std::atexit(removeFolder);
        eng::FileUtils::setWritableDir(path_);
        if (resourceRoot) eng::FileUtils::setResourceRoot(path_);
    }

    const std::string& path() const { return path_; }

    // Writes the file and answers its full path.
    std::string write(const std::string& name, std::string_view data) const {
        const std::string full = path_ + "/" + name;
        std::FILE* file = std::fopen(full.c_str(), "wb");
        FUZZ_CHECK(file != nullptr);
        if (!data.empty()) FUZZ_CHECK(std::fwrite(data.data(), 1, data.size(), file) == data.size());
        std::fclose(file);
        return full;
    }

private:
    static std::string& folder() {
        static std::string path;
        return path;
    }

    static void removeFolder() {
        const std::string& path = folder();
        if (DIR* dir = ::opendir(path.c_str())) {
            while (const dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..") ::unlink((path + "/" + name).c_str());
            }
            ::closedir(dir);
        }
        ::rmdir(path.c_str());
    }

    std::string path_;
};

}  // namespace fuzz
