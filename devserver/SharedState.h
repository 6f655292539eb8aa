#pragma once
// The stand-in server's game state (accounts, homes, armies...). Handlers run
// on the server's worker threads while tests read the same state from theirs,
// so every access goes through one lock:
//
//     auto state = server.lockState();          // held until `state` goes
//     auto& book = state.get<AccountBook>();     // made on first use
//
// Each game area keeps its own state type in its own file; one lock covers
// them all, so a handler may touch several areas at once. Take it once per
// handler: it is not recursive.

#include <map>
#include <memory>
#include <mutex>
#include <typeindex>
#include <typeinfo>

namespace devserver {

class SharedState {
public:
    class Lock {
    public:
        // The state of type T, default-constructed on first use.
        template <class T>
        T& get() {
            std::unique_ptr<Slot>& slot = owner_->slots_[std::type_index(typeid(T))];
            if (!slot) slot = std::make_unique<Typed<T>>();
            return static_cast<Typed<T>&>(*slot).value;
        }

    private:
        friend class SharedState;
        explicit Lock(SharedState& owner) : owner_(&owner), lock_(owner.mutex_) {}

        SharedState* owner_;
        std::unique_lock<std::mutex> lock_;
    };

    Lock lock() { return Lock(*this); }
    // Forgets every piece of state (a fresh server world).
    void reset() {
        std::lock_guard<std::mutex> guard(mutex_);
        slots_.clear();
    }

private:
    struct Slot {
        virtual ~Slot() = default;
    };
    template <class T>
    struct Typed : Slot {
        T value{};
    };

    std::mutex mutex_;
    std::map<std::type_index, std::unique_ptr<Slot>> slots_;
};

}  // namespace devserver
