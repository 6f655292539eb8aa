#pragma once
// Reference counting for everything the engine and the game share: nodes,
// game objects, jobs, actions. An object starts with one reference, owned by
// whoever created it; `autorelease` hands that reference to the pool, which
// drops it at the end of the frame step unless someone retained the object.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain();
    void release();
    // Moves the creator's reference into the pool; returns this for chaining.
    Ref* autorelease();
    unsigned referenceCount() const { return refs_; }

    // Shared flag that turns false when this object is destroyed; weak handles
    // hold it so they can tell a dead object from a live one.
    const std::shared_ptr<bool>& aliveFlag();

protected:
    Ref();
    virtual ~Ref();

private:
    unsigned refs_ = 1;
    std::shared_ptr<bool> alive_;
};

// Owning pointer: retains on copy, releases on destruction.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) {
        if (p_) p_->retain();
    }  // NOLINT: implicit by design
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~RefPtr() { reset(); }
    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    void reset() {
        if (auto* p = std::exchange(p_, nullptr)) p->release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const RefPtr& o) const { return p_ == o.p_; }
    bool operator!=(const RefPtr& o) const { return p_ != o.p_; }

private:
    T* p_ = nullptr;
};

// Non-owning handle that reads as gone once its object is destroyed. Reply
// callbacks and timers that may outlive a scene capture these.
template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(T* p) : p_(p), alive_(p ? p->aliveFlag() : nullptr) {}  // NOLINT
    T* get() const { return (alive_ && *alive_) ? p_ : nullptr; }
    bool expired() const { return get() == nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    T* p_ = nullptr;
    std::shared_ptr<bool> alive_;
};

// Objects handed to `autorelease`; drained at the end of each frame step.
class AutoreleasePool {
public:
    static void add(Ref* obj);
    // Releases every pooled reference, including those pooled while draining.
    static void drain();
    static std::size_t size();
};

// Counts live reference-counted objects by their most derived type, so leak
// tests can compare against a baseline after a scene switch.
class LiveObjects {
public:
    static std::size_t total();
    static std::size_t count(const std::string& typeName);
    // Type name (demangled) -> live count, sorted by name.
    static std::map<std::string, std::size_t> byType();
    static std::string demangle(const char* mangled);
};

// Construct, then init; none if init fails, else a pooled object.
template <class T, class... Args>
T* makeObject(Args&&... args) {
    T* obj = new T();
    if (!obj->init(std::forward<Args>(args)...)) {
        obj->release();
        return nullptr;
    }
    obj->autorelease();
    return obj;
}

}  // namespace eng
