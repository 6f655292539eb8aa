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

// The real path of `path` (every link resolved), or "" when it does not exist.
std::string realPathOf(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return "";
    std::string out(real);
    std::free(real);
    return out;
}

bool isWithin(const std::string& real, const std::string& realRoot) {
    if (realRoot.empty()) return false;
    if (realRoot == "/") return true;
    return real == realRoot ||
           (real.size() > realRoot.size() && real.compare(0, realRoot.size(), realRoot) == 0 &&
            real[realRoot.size()] == '/');
}

// The deepest part of `path` that exists, resolved: where a write under it
// would really land. "" for a link whose target is missing, which could be
// made to lead anywhere later.
std::string realExistingPrefix(const std::string& path) {
    std::string probe = path;
    for (;;) {
        std::string real = realPathOf(probe);
        if (!real.empty()) return real;
        struct stat st {};
        if (::lstat(probe.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return "";
        auto slash = probe.rfind('/');
        if (slash == std::string::npos || slash == 0) return realPathOf(slash == 0 ? "/" : ".");
        probe.resize(slash);
    }
}

// A link on the way (a picture or a folder replaced by a link) may point
// anywhere, so a name is refused when its real location is outside the
// root's. An existing file is answered by its real path, which the reads then
// open without following links: one swapped in after the check is refused.
std::string joinUnder(const std::string& root, std::string_view name) {
    if (!FileUtils::isSafeRelativeName(name)) return "";
    std::string path = root + "/" + std::string(name);
    std::string real = realExistingPrefix(path);
    if (!isWithin(real, realExistingPrefix(root))) {
        Log::warn("files",
                  "refused a name that leads out of its folder through a link: " + Log::outside(name));
        return "";
    }
    return realPathOf(path).empty() ? path : real;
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
        Log::warn("files", "refused unsafe resource name: " + Log::outside(name));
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
    return readFile(path, false, nullptr);
}

std::optional<std::string> FileUtils::readOwnerOnly(const std::string& path, bool* narrowed) {
    return readFile(path, true, narrowed);
}

std::optional<std::string> FileUtils::readFile(const std::string& path, bool ownerOnly, bool* narrowed) {
    if (narrowed) *narrowed = false;
    if (path.empty()) return std::nullopt;
    // Non-blocking, so a FIFO planted under the name cannot hang the read;
    // not through a link, which could have been planted where the file was.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    // On the descriptor, never by path: the path may since lead elsewhere.
    if (ownerOnly && (st.st_mode & 077) != 0 && ::fchmod(fd, 0600) == 0 && narrowed) *narrowed = true;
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
    // A folder of the writable folder replaced by a link must not carry the
    // write (nor the folders made for it) somewhere else.
    const std::string writable = writableDir();
    if (isWithin(path, writable) && !isWithin(realExistingPrefix(dir), realExistingPrefix(writable))) {
        Log::error("files", "cannot write " + path + " (a link leads out of the writable folder)");
        return false;
    }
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
