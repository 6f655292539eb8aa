#include "engine/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/Log.h"

namespace eng {
namespace {

std::string& resourceRootRef() {
    static std::string root = DV_RESOURCE_DIR;
    return root;
}
std::string& writableDirRef() {
    static std::string dir = "/tmp/dravolune";
    return dir;
}

}  // namespace

void FileUtils::setResourceRoot(std::string dir) { resourceRootRef() = std::move(dir); }
const std::string& FileUtils::resourceRoot() { return resourceRootRef(); }
void FileUtils::setWritableDir(std::string dir) { writableDirRef() = std::move(dir); }
const std::string& FileUtils::writableDir() { return writableDirRef(); }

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
    if (!isSafeRelativeName(name)) return "";
    return resourceRoot() + "/" + std::string(name);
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
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool FileUtils::writeAtomically(const std::string& path, std::string_view data, bool ownerOnly) {
    auto slash = path.rfind('/');
    if (slash != std::string::npos) {
        std::string dir = path.substr(0, slash);
        // Create missing parents one level at a time.
        for (std::size_t i = 1; i <= dir.size(); ++i)
            if (i == dir.size() || dir[i] == '/') ::mkdir(dir.substr(0, i).c_str(), 0700);
    }
    std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, ownerOnly ? 0600 : 0644);
    if (fd < 0) {
        Log::error("files", "cannot write " + path);
        return false;
    }
    const char* p = data.data();
    std::size_t left = data.size();
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    ::close(fd);
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(tmp.c_str());
        Log::error("files", "cannot write " + path);
    }
    return ok;
}

}  // namespace eng
