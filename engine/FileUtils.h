#pragma once
// Access to packaged resources (read-only) and the writable folder (settings,
// protected storage). Names are relative; some are built from server values,
// so absolute paths, ".." segments and backslashes read as not found rather
// than escaping the root.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class FileUtils {
public:
    static void setResourceRoot(std::string dir);
    static const std::string& resourceRoot();
    static void setWritableDir(std::string dir);
    static const std::string& writableDir();

    // True when the relative name may be resolved under a root.
    static bool isSafeRelativeName(std::string_view name);
    // Full path under the resource root, or "" for an unsafe name.
    static std::string fullPath(std::string_view name);
    static bool exists(std::string_view name);

    // A missing or unsafe file reads "" with found = false.
    struct TextResult {
        std::string text;
        bool found = false;
    };
    static TextResult readText(std::string_view name);
    static std::optional<std::vector<std::uint8_t>> readBytes(std::string_view name);

    // Plain helpers on absolute paths, for the writable folder.
    static std::optional<std::string> readAbsolute(const std::string& path);
    // Writes through a temporary file and a rename, so a crash leaves either
    // the old or the new file. `ownerOnly` makes the file mode 0600.
    static bool writeAtomically(const std::string& path, std::string_view data, bool ownerOnly = false);
};

}  // namespace eng
