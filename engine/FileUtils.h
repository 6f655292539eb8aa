#pragma once
// Access to packaged resources (read-only) and the writable folder (settings,
// protected storage). Names are relative; some are built from server values
// (a language file named after the server's "lang"), so absolute paths, ".."
// segments and backslashes read as not found rather than escaping the root,
// and so does a name whose real location (its links resolved) is outside.
//
// The roots are set once at start-up (runner, tests) but read from the texture
// loader thread too, so they are guarded and handed out by value.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class FileUtils {
public:
    static void setResourceRoot(std::string dir);
    static std::string resourceRoot();
    // The folder for files the game writes. Defaults to "$HOME/.dravolune", or
    // a per-user folder under /tmp when HOME is unset, never a folder shared
    // between users: the protected-storage file lives there.
    static void setWritableDir(std::string dir);
    static std::string writableDir();

    // True when the relative name may be resolved under a root.
    static bool isSafeRelativeName(std::string_view name);
    // Full path under the resource root, or "" for an unsafe name.
    static std::string fullPath(std::string_view name);
    // Full path under the writable folder, or "" for an unsafe name.
    static std::string writablePath(std::string_view name);
    // A regular file of that name exists under the resource root.
    static bool exists(std::string_view name);

    // A missing or unsafe file reads "" with found = false.
    struct TextResult {
        std::string text;
        bool found = false;
    };
    static TextResult readText(std::string_view name);
    static std::optional<std::vector<std::uint8_t>> readBytes(std::string_view name);

    // Plain helpers on absolute paths, for the writable folder. A read never
    // follows a link at the file's own name.
    static std::optional<std::string> readAbsolute(const std::string& path);
    // As readAbsolute, and a file others may read is made owner-only on the
    // descriptor read (`narrowed` says so), never again by its path.
    static std::optional<std::string> readOwnerOnly(const std::string& path, bool* narrowed);
    // Writes through a temporary file, fsync and a rename (then fsyncs the
    // folder), so a crash or power loss leaves either the old or the new file,
    // never a mix. Missing parent folders are created owner-only. `ownerOnly`
    // makes the file mode 0600 whatever the umask or an old leftover says.
    // A path in the writable folder whose folders lead out of it through a
    // link is refused.
    static bool writeAtomically(const std::string& path, std::string_view data, bool ownerOnly = false);

private:
    static std::optional<std::string> readFile(const std::string& path, bool ownerOnly, bool* narrowed);
};

}  // namespace eng
