/*
 * Counts references inside each object, defers releases through a pool and keeps a registry of
 * live objects for leak checks. Construction and destruction update the registry under a mutex,
 * which the LiveObjects queries also take. The counts and the pool have no lock.
 */
#include "engine/Ref.h"

#include <cxxabi.h>

#include <cassert>
#include <cstdlib>
#include <mutex>
#include <typeinfo>
#include <unordered_set>

namespace eng {
namespace {

// Objects are made on the main thread, but the texture loader and tests
// create some elsewhere, so the registry is locked.
std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}
std::unordered_set<const Ref*>& registry() {
    // Never deleted, so the set still exists when static objects destroy their last Refs at exit.
    static auto* set = new std::unordered_set<const Ref*>();
    return *set;
}
std::vector<Ref*>& pool() {
    static auto* v = new std::vector<Ref*>();
    return *v;
}

}  // namespace

Ref::Ref() {
    std::lock_guard<std::mutex> lock(registryMutex());
    registry().insert(this);
}

Ref::~Ref() {
    // Null until aliveFlag() is first called, so objects without weak handles never allocate a
    // flag.
    if (alive_) *alive_ = false;
    std::lock_guard<std::mutex> lock(registryMutex());
    registry().erase(this);
}

void Ref::retain() {
    assert(refs_ > 0 && "retain of a destroyed object");
    ++refs_;
}

void Ref::release() {
    assert(refs_ > 0 && "release of a destroyed object");
    if (--refs_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::add(this);
    return this;
}

const std::shared_ptr<bool>& Ref::aliveFlag() {
    if (!alive_) alive_ = std::make_shared<bool>(true);
    return alive_;
}

void AutoreleasePool::add(Ref* obj) {
    pool().push_back(obj);
}

void AutoreleasePool::drain() {
    // Releasing may destroy objects whose destructors pool others; keep going
    // until the pool stays empty.
    while (!pool().empty()) {
        std::vector<Ref*> batch;
        // Swapped out first, because a destructor that calls add() would otherwise grow the vector
        // being iterated.
        batch.swap(pool());
        for (Ref* obj : batch) obj->release();
    }
}

std::size_t AutoreleasePool::size() {
    return pool().size();
}

std::size_t LiveObjects::total() {
    std::lock_guard<std::mutex> lock(registryMutex());
    return registry().size();
}

std::size_t LiveObjects::count(const std::string& typeName) {
    auto all = byType();
    auto it = all.find(typeName);
    return it == all.end() ? 0 : it->second;
}

std::map<std::string, std::size_t> LiveObjects::byType() {
    std::lock_guard<std::mutex> lock(registryMutex());
    std::map<std::string, std::size_t> out;
    // typeid on the dereferenced object gives its most derived type; on the pointer it would give
    // the same type for every entry.
    for (const Ref* obj : registry()) ++out[demangle(typeid(*obj).name())];
    return out;
}

std::string LiveObjects::demangle(const char* mangled) {
    int status = 0;
    char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = (status == 0 && name) ? name : mangled;
    // The demangler allocates with malloc, hence free(); the null left by a failure is a no-op.
    std::free(name);
    return out;
}

}  // namespace eng
