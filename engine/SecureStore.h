#pragma once
// Protected storage for the account's secrets ("password"), apart from the
// settings store. On the desktop it is a separate file readable by its owner
// only (mode 0600); tests install the in-memory store. Values are never
// written to the log, not even in error messages. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace eng {

class SecureStore {
public:
    static constexpr const char* kFileName = "protected.json";

    virtual ~SecureStore() = default;

    virtual std::string get(std::string_view key, std::string_view fallback = "") const = 0;
    virtual bool has(std::string_view key) const = 0;
    // False when the value could not be made durable; it is still kept for
    // this run, as the settings store does.
    virtual bool set(std::string_view key, std::string_view value) = 0;
    virtual void remove(std::string_view key) = 0;

    // The store the game uses; a FileSecureStore in the writable folder
    // until another is installed.
    static SecureStore& active();
    // Installs a store; null goes back to the file store of the current
    // writable folder. Returns the previous one.
    static std::unique_ptr<SecureStore> setActive(std::unique_ptr<SecureStore> store);
};

// Tests: nothing leaves the process. The file store keeps its values the
// same way and adds the file.
class MemorySecureStore : public SecureStore {
public:
    using Values = std::map<std::string, std::string, std::less<>>;

    std::string get(std::string_view key, std::string_view fallback = "") const override;
    bool has(std::string_view key) const override;
    bool set(std::string_view key, std::string_view value) override;
    void remove(std::string_view key) override;

protected:
    Values& values() { return values_; }
    const Values& values() const { return values_; }

private:
    Values values_;
};

// Desktop: a JSON file of mode 0600, rewritten atomically on every change.
// A missing or unreadable file gives an empty store.
class FileSecureStore final : public MemorySecureStore {
public:
    explicit FileSecureStore(std::string path);

    bool set(std::string_view key, std::string_view value) override;
    void remove(std::string_view key) override;

    const std::string& path() const { return path_; }

private:
    void load();
    bool save() const;

    std::string path_;
};

}  // namespace eng
