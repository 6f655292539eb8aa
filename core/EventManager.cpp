/*
 * Keeps callbacks and runs them synchronously on the main thread, either by event name or through
 * typed lists. Named listeners live in one map that Listen() and ListenByTag() fill, Raise()
 * walks, and the clean functions empty; the typed functions hand their arguments to the matching
 * list. Listeners may change the registrations while a dispatch runs, so the walks hold on to the
 * running callable and never keep an iterator across a call.
 */
#include "core/EventManager.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/MainThread.h"

namespace eventbus_detail {

void logEmptyListener(const char* where) {
    eng::Log::warn("EventManager", std::string("ignored an empty callback for a ") + where);
}

}  // namespace eventbus_detail

const std::vector<EventManager::EventInfo>& EventManager::vocabulary() {
    // Built on the first call from the same macro list that declares the name strings, so the two
    // cannot drift apart.
    static const std::vector<EventInfo> list = {
#define DV_EVENT_INFO(member, text, use) {#member, text, EventUse::use},
        DV_FOR_EACH_EVENT(DV_EVENT_INFO)
#undef DV_EVENT_INFO
    };
    return list;
}

// A name that is not in the vocabulary counts as a game event.
bool EventManager::isCosmetic(std::string_view name) {
    for (const EventInfo& info : vocabulary())
        if (info.text == name) return info.use == EventUse::Cosmetic;
    return false;
}

void EventManager::Listen(std::string_view name, Callback callback, bool replace) {
    ENG_ASSERT_MAIN_THREAD();
    if (!callback) {
        eventbus_detail::logEmptyListener("named event");
        return;
    }
    // Comes after the empty check, so a rejected callback leaves the earlier listeners in place.
    if (replace) Clean(name);
    ListenByTag(name, std::move(callback), 0);
}

void EventManager::ListenByTag(std::string_view name, Callback callback, int tag) {
    ENG_ASSERT_MAIN_THREAD();
    if (!callback) {
        eventbus_detail::logEmptyListener("named event");
        return;
    }
    // The map's transparent comparison finds a string_view directly; a key string is built only
    // for a name's first listener.
    auto it = namedEventsLisneters.find(name);
    if (it == namedEventsLisneters.end())
        it = namedEventsLisneters.emplace(std::string(name), std::vector<FunctionPack>()).first;
    it->second.emplace_back(std::move(callback), tag);
}

void EventManager::Raise(std::string_view name, IArg* payload, bool once) {
    ENG_ASSERT_MAIN_THREAD();
    // Deleted on every way out, listeners that throw included.
    const std::unique_ptr<IArg> owned(payload);
    // The name may point into a map key that a listener erases; keep a copy.
    const std::string key(name);

    // By position, looking the list up again before each call: listeners may
    // add, remove or replace listeners of this very name while they run, and
    // the dispatch then goes on at the next position of whatever list the
    // name holds. The running callable is held by `running` until it returns.
    for (std::size_t i = 0;; ++i) {
        // With listeners A, B and C, if A removes itself, B slides to position 0 and the walk goes
        // on at 1 with C, so B misses this raise. A listener that cleans the whole name ends the
        // walk.
        const auto it = namedEventsLisneters.find(key);
        if (it == namedEventsLisneters.end() || i >= it->second.size()) break;
        const std::shared_ptr<const Callback> running = it->second[i].function;
        // Listeners appended straight to the map bypass the check in Listen(), so an empty
        // callable can turn up here.
        if (running && *running) (*running)(payload);
    }
    // Also drops listeners added during the walk. If a listener throws, this is not reached and
    // the name keeps its list.
    if (once) Clean(key);
}

void EventManager::Clean(std::string_view name) {
    ENG_ASSERT_MAIN_THREAD();
    const auto it = namedEventsLisneters.find(name);
    if (it != namedEventsLisneters.end()) namedEventsLisneters.erase(it);
}

void EventManager::CleanByTag(std::string_view name, int tag) {
    ENG_ASSERT_MAIN_THREAD();
    const auto it = namedEventsLisneters.find(name);
    if (it == namedEventsLisneters.end()) return;
    auto& list = it->second;
    list.erase(
        std::remove_if(list.begin(), list.end(), [tag](const FunctionPack& p) { return p.tag == tag; }),
        list.end());
    // Keeps the rule that a name is present only while it has listeners.
    if (list.empty()) namedEventsLisneters.erase(it);
}

// Safe to call from a listener: typed entries are marked removed, so a running notifyEach() skips
// them, and Raise() stops when its name is gone.
void EventManager::clearAll() {
    ENG_ASSERT_MAIN_THREAD();
    onConsistencyFailedListeners.clear();
    onErrorListeners.clear();
    onJobFinishListeners.clear();
    onStorageChangeListeners.clear();
    onFundChangeListeners.clear();
    onGemChangeListeners.clear();
    onLevelChangeListeners.clear();
    onRespectChangeListeners.clear();
    onBuyMissingMoneyListeners.clear();
    onBuyMissingOilListeners.clear();
    onLoginListeners.clear();
    namedEventsLisneters.clear();
}

// Named listeners carry no owner and stay; they have to go through Clean() or CleanByTag(). The
// result adds up all typed lists, so an owner with one entry in each of two lists gives 2.
std::size_t EventManager::removeListenersOf(const void* owner) {
    ENG_ASSERT_MAIN_THREAD();
    return onConsistencyFailedListeners.removeOwnedBy(owner) + onErrorListeners.removeOwnedBy(owner) +
           onJobFinishListeners.removeOwnedBy(owner) + onStorageChangeListeners.removeOwnedBy(owner) +
           onFundChangeListeners.removeOwnedBy(owner) + onGemChangeListeners.removeOwnedBy(owner) +
           onLevelChangeListeners.removeOwnedBy(owner) + onRespectChangeListeners.removeOwnedBy(owner) +
           onBuyMissingMoneyListeners.removeOwnedBy(owner) + onBuyMissingOilListeners.removeOwnedBy(owner) +
           onLoginListeners.removeOwnedBy(owner);
}

void EventManager::onConsistencyFailed() {
    ENG_ASSERT_MAIN_THREAD();
    onConsistencyFailedListeners.notifyByPosition();
}

void EventManager::showError(const std::string& text) {
    ENG_ASSERT_MAIN_THREAD();
    onErrorListeners.notifyEach(text);
}

// The values are passed on but not stored, so a listener registered later does not learn them
// until the next call.
void EventManager::onFundChange(int funds, int cap) {
    ENG_ASSERT_MAIN_THREAD();
    onFundChangeListeners.notifyEach(funds, cap);
}

void EventManager::onGemChange(int gems) {
    ENG_ASSERT_MAIN_THREAD();
    onGemChangeListeners.notifyEach(gems);
}

void EventManager::onStorageChanged(int value) {
    ENG_ASSERT_MAIN_THREAD();
    onStorageChangeListeners.notifyEach(value);
}

// The job is only lent to the listeners; unlike a payload given to Raise(), it is not deleted
// here.
void EventManager::jobFinish(Job* job) {
    ENG_ASSERT_MAIN_THREAD();
    onJobFinishListeners.notifyEach(job);
}

// Each listener gets its own copy of the retry callback and may keep it after this returns.
// Nothing here calls it, so the purchase is retried only if a listener does so.
void EventManager::onBuyMissingMoney(int amount, const RetryCallback& retry) {
    ENG_ASSERT_MAIN_THREAD();
    onBuyMissingMoneyListeners.notifyEach(amount, retry);
}

void EventManager::onBuyMissingOil(int amount, const RetryCallback& retry) {
    ENG_ASSERT_MAIN_THREAD();
    onBuyMissingOilListeners.notifyEach(amount, retry);
}
