/*
 * Makes a uniquely named folder on construction and deletes the whole tree on destruction, so its
 * lifetime is that of the object. The helpers in between take names relative to that folder and go
 * through file() to build the full path. Reads and writes are binary, so bytes come back
 * unchanged.
 */
#pragma once
// A fresh folder under /tmp for one test, removed with everything in it when
// the test ends, so file tests never see each other's leftovers.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

class ScratchFolder {
public:
    ScratchFolder() {
        // mkdtemp overwrites the six X's in place, so this must be a writable array.
        char name[] = "/tmp/dv-test-XXXXXX";
        const char* made = ::mkdtemp(name);
        path_ = made != nullptr ? made : "";
    }
    ~ScratchFolder() { removeTree(path_); }
    // A copy would delete the same folder a second time.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    void write(const std::string& name, const std::string& data) const {
        std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
        out << data;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    bool exists(const std::string& name) const {
        // lstat looks at a link itself, so a dangling link still exists; mode() follows it.
        struct stat st {};
        return ::lstat(file(name).c_str(), &st) == 0;
    }
    unsigned mode(const std::string& name) const {
        struct stat st {};
        if (::stat(file(name).c_str(), &st) != 0) return 0;
        return static_cast<unsigned>(st.st_mode & 0777);
    }

private:
    static void removeTree(const std::string& path) {
        if (path.empty()) return;
        struct stat st {};
        // lstat again: a link to a folder is unlinked, never entered, so nothing outside is
        // deleted.
        if (::lstat(path.c_str(), &st) != 0) return;
        if (S_ISDIR(st.st_mode)) {
            if (DIR* dir = ::opendir(path.c_str())) {
                while (dirent* entry = ::readdir(dir)) {
                    std::string child = entry->d_name;
                    if (child != "." && child != "..") removeTree(path + "/" + child);
                }
                ::closedir(dir);
            }
            ::rmdir(path.c_str());
        } else {
            ::unlink(path.c_str());
        }
    }

    std::string path_;
};
