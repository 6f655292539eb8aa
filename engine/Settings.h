#pragma once
// The player's local settings: a small typed key-value store kept in one file
// of the writable folder (format in docs/format-settings.md).
//
// Every set rewrites the file atomically, so a crash or a kill mid-write
// leaves the previous settings, never half of them. A missing or unreadable
// file gives an empty store (and a log line): the game then reads its own
// defaults, which it passes to every get. A get whose key holds another type
// also answers the default, so a changed key type never breaks a start.
//
// Secrets do not belong here: keys of protected storage ("password") are
// refused, see SecureStore. Main thread only.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace eng {

class Settings {
public:
    static constexpr const char* kFileName = "settings.json";

    // The store the game uses, read from the writable folder on first use.
    static Settings& shared();

    // An empty store bound to no file (writes stay in memory) until loadFrom.
    Settings() = default;

    std::string getString(std::string_view key, std::string_view fallback = "") const;
    bool getBool(std::string_view key, bool fallback = false) const;
    int getInt(std::string_view key, int fallback = 0) const;
    float getFloat(std::string_view key, float fallback = 0.0f) const;
    double getDouble(std::string_view key, double fallback = 0.0) const;
    bool has(std::string_view key) const;
    std::size_t size() const { return values_.size(); }

    void setString(std::string_view key, std::string_view value);
    void setBool(std::string_view key, bool value);
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setDouble(std::string_view key, double value);
    void remove(std::string_view key);

    // Binds the store to a file and reads it (tests point it at a temporary
    // folder). A file that cannot be read is moved aside to "<path>.corrupt".
    void loadFrom(std::string path);
    // Reads the default file of the current writable folder.
    void reloadDefault();
    const std::string& path() const { return path_; }

    // Keys that must never be written to the settings file.
    static bool isProtectedKey(std::string_view key);

private:
    using Value = std::variant<std::string, bool, int, float, double>;

    const Value* find(std::string_view key) const;
    void store(std::string_view key, Value value);
    void save() const;

    std::map<std::string, Value, std::less<>> values_;
    std::string path_;
};

}  // namespace eng
