#include "engine/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/Log.h"

namespace eng {
namespace {

std::string defaultWritableDir() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.dravolune";
    return "/tmp/dravolune-" + std::to_string(::getuid());
}

struct Roots {
    std::mutex mutex;
    std::string resources = DV_RESOURCE_DIR;
    std::string writable = defaultWritableDir();
};

Roots& roots() {
    static auto* r = new Roots();
    return *r;
}

std::string joinUnder(const std::string& root, std::string_view name) {
    if (!FileUtils::isSafeRelativeName(name)) return "";
    return root + "/" + std::string(name);
}

// Creates every missing folder of `dir`, owner-only.
void makeParents(const std::string& dir) {
    for (std::size_t i = 1; i <= dir.size(); ++i)
        if (i == dir.size() || dir[i] == '/') ::mkdir(dir.substr(0, i).c_str(), 0700);
}

bool writeAll(int fd, std::string_view data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

void FileUtils::setResourceRoot(std::string dir) {
    std::lock_guard<std::mutex> lock(roots().mutex);
    roots().resources = std::move(dir);
}

std::string FileUtils::resourceRoot() {
    std::lock_guard<std::mutex> lock(roots().mutex);
    return roots().resources;
}

void FileUtils::setWritableDir(std::string dir) {
    std::lock_guard<std::mutex> lock(roots().mutex);
    roots().writable = std::move(dir);
}

std::string FileUtils::writableDir() {
    std::lock_guard<std::mutex> lock(roots().mutex);
    return roots().writable;
}

bool FileUtils::isSafeRelativeName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\\') != std::string_view::npos) return false;
    if (name.find('\0') != std::string_view::npos) return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

std::string FileUtils::fullPath(std::string_view name) {
    return joinUnder(resourceRoot(), name);
}

std::string FileUtils::writablePath(std::string_view name) {
    return joinUnder(writableDir(), name);
}

bool FileUtils::exists(std::string_view name) {
    std::string path = fullPath(name);
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

FileUtils::TextResult FileUtils::readText(std::string_view name) {
    if (!isSafeRelativeName(name)) {
        Log::warn("files", "refused unsafe resource name: " + std::string(name));
        return {};
    }
    auto text = readAbsolute(fullPath(name));
    if (!text) return {};
    return {std::move(*text), true};
}

std::optional<std::vector<std::uint8_t>> FileUtils::readBytes(std::string_view name) {
    auto result = readText(name);
    if (!result.found) return std::nullopt;
    return std::vector<std::uint8_t>(result.text.begin(), result.text.end());
}

std::optional<std::string> FileUtils::readAbsolute(const std::string& path) {
    if (path.empty()) return std::nullopt;
    // Non-blocking, so a FIFO planted under the name cannot hang the read.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string out;
    out.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            Log::error("files", "read failed: " + path + " (" + std::strerror(errno) + ")");
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

bool FileUtils::writeAtomically(const std::string& path, std::string_view data, bool ownerOnly) {
    if (path.empty()) return false;
    auto slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    makeParents(dir);

    // A leftover temporary file from a crash keeps its old mode under O_TRUNC,
    // which could leave a protected file readable by others: start afresh.
    std::string tmp = path + ".tmp";
    ::unlink(tmp.c_str());
    const mode_t mode = ownerOnly ? 0600 : 0644;
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        Log::error("files", "cannot write " + path + " (" + std::strerror(errno) + ")");
        return false;
    }
    bool ok = (!ownerOnly || ::fchmod(fd, 0600) == 0) && writeAll(fd, data) && ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        Log::error("files", "cannot write " + path + " (" + std::strerror(errno) + ")");
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename is only durable once the folder's entry is on disk.
    int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

}  // namespace eng
