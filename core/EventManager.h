#pragma once
// The event bus. A part raises a named event with an optional payload and
// every callback registered under that name runs at once, in registration
// order. Beside the named events sit eleven typed listener lists for the most
// frequent notifications (money, gems, storage, finished jobs, errors, ...).
//
// Everything is static and main-thread only, so the bus takes no lock: a
// listener may take any lock it likes without deadlocking on the bus. Scenes
// empty the bus with clearAll() when they are left and register again when
// they start.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/EventNames.h"
#include "core/IArg.h"

class Job;

namespace eventbus_detail {
void logEmptyListener(const char* where);
}

// A typed listener list. Registering is appending (push_back); an entry may
// carry an owner so that an object can drop all of its own entries when it is
// released (EventManager::removeListenersOf).
template <class... Args>
class ListenerList {
public:
    using Callback = std::function<void(Args...)>;

    void push_back(Callback callback) { add(std::move(callback), nullptr); }
    void add(Callback callback, const void* owner) {
        if (!callback) {
            eventbus_detail::logEmptyListener("typed listener list");
            return;
        }
        entries_.push_back(std::make_shared<Entry>(Entry{std::move(callback), owner, false}));
    }

    // Removes the entries of that owner, keeping the others in order. A null
    // owner removes nothing: entries registered without an owner stay.
    std::size_t removeOwnedBy(const void* owner) {
        if (owner == nullptr) return 0;
        std::size_t removed = 0;
        std::vector<std::shared_ptr<Entry>> kept;
        kept.reserve(entries_.size());
        for (auto& entry : entries_) {
            if (entry->owner == owner) {
                entry->removed = true;
                ++removed;
            } else {
                kept.push_back(std::move(entry));
            }
        }
        entries_ = std::move(kept);
        return removed;
    }

    void clear() {
        for (auto& entry : entries_) entry->removed = true;
        entries_.clear();
    }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    std::size_t countOwnedBy(const void* owner) const {
        std::size_t n = 0;
        for (const auto& entry : entries_) n += entry->owner == owner ? 1 : 0;
        return n;
    }

    // Calls, in order, the listeners present when the walk starts; one added
    // meanwhile runs from the next walk on. One removed meanwhile (its owner
    // was released, or the scene cleared the bus) is skipped: its captures
    // may already be gone. The running one stays alive until it returns.
    void notifyEach(Args... args) const {
        const std::vector<std::shared_ptr<Entry>> snapshot = entries_;
        for (const auto& entry : snapshot)
            if (!entry->removed) entry->callback(args...);
    }

    // Calls by position, reading the length again before each call, so a
    // listener appended meanwhile also runs in this walk.
    void notifyByPosition(Args... args) const {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const std::shared_ptr<Entry> entry = entries_[i];
            entry->callback(args...);
        }
    }

private:
    struct Entry {
        Callback callback;
        const void* owner;
        bool removed;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
};

class EventManager {
public:
    using Callback = std::function<void(IArg*)>;
    using RetryCallback = std::function<void()>;

    // One listener of a named event. The callable is shared so that a
    // dispatch can keep the running listener alive while that listener
    // removes itself, without copying its captures on every call.
    struct FunctionPack {
        // Implicit, so that pages can append {callback, tag} directly.
        FunctionPack(Callback callback, int tag = 0)
            : function(std::make_shared<const Callback>(std::move(callback))), tag(tag) {}
        std::shared_ptr<const Callback> function;
        int tag;
    };

    // Event names, one static string per line of EventNames.h.
#define DV_DECLARE_EVENT(member, text, use) static inline const std::string member = text;
    DV_FOR_EACH_EVENT(DV_DECLARE_EVENT)
#undef DV_DECLARE_EVENT

    enum class EventUse { Game, Cosmetic };
    struct EventInfo {
        std::string_view member;
        std::string_view text;
        EventUse use;
    };
    // Every named event in the order of EventNames.h.
    static const std::vector<EventInfo>& vocabulary();
    // True for events raised only from drawing code (see EventNames.h).
    static bool isCosmetic(std::string_view name);

    // Name -> listeners in registration order. A name is present while it
    // has a list. Pages may append a FunctionPack directly, which is the same
    // as Listen. (The misspelt name is the one the pages use.)
    static inline std::map<std::string, std::vector<FunctionPack>, std::less<>> namedEventsLisneters;

    // Appends a listener with tag 0; with replace, every earlier listener of
    // the name is removed first.
    static void Listen(std::string_view name, Callback callback, bool replace = false);
    static void ListenByTag(std::string_view name, Callback callback, int tag);
    // Runs the name's listeners by position, so a listener added during the
    // dispatch runs in it too; with once, the name is cleaned afterwards. The
    // payload (may be null) belongs to the bus and is deleted at the end,
    // also when nobody listens.
    static void Raise(std::string_view name, IArg* payload = nullptr, bool once = false);
    static void Clean(std::string_view name);
    // Removes the listeners of that name and tag, keeping the others' order.
    static void CleanByTag(std::string_view name, int tag);
    // Empties every typed list and removes every name.
    static void clearAll();

    // Typed lists; register by appending (push_back, or add with an owner).
    static inline ListenerList<> onConsistencyFailedListeners;
    static inline ListenerList<std::string> onErrorListeners;
    static inline ListenerList<Job*> onJobFinishListeners;
    static inline ListenerList<int> onStorageChangeListeners;
    static inline ListenerList<int, int> onFundChangeListeners;  // funds, storage capacity
    static inline ListenerList<int> onGemChangeListeners;
    static inline ListenerList<int> onLevelChangeListeners;  // experience points
    static inline ListenerList<int> onRespectChangeListeners;
    static inline ListenerList<int, RetryCallback> onBuyMissingMoneyListeners;  // missing amount, retry
    static inline ListenerList<int, RetryCallback> onBuyMissingOilListeners;
    static inline ListenerList<> onLoginListeners;

    // Drops every typed-list entry registered with that owner.
    static std::size_t removeListenersOf(const void* owner);

    // Typed dispatch. The consistency-failed walk also reaches listeners
    // appended during it; the others call those present when they start.
    static void onConsistencyFailed();
    static void showError(const std::string& text);
    static void onFundChange(int funds, int cap);
    static void onGemChange(int gems);
    static void onStorageChanged(int value);
    static void jobFinish(Job* job);
    static void onBuyMissingMoney(int amount, const RetryCallback& retry);
    static void onBuyMissingOil(int amount, const RetryCallback& retry);
};
