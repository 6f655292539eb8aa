#include "engine/MissingAssets.h"

#include <algorithm>
#include <mutex>

#include "engine/Log.h"

namespace eng {
namespace {

// Recorded on the main thread in practice (loader failures are recorded when
// their completion runs), but the lock keeps a stray call from another
// thread from corrupting the list.
struct MissingState {
    std::mutex mutex;
    std::vector<std::string> names;
};

MissingState& state() {
    static auto* s = new MissingState();
    return *s;
}

}  // namespace

void MissingAssets::record(std::string_view name, std::string_view kind) {
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        auto& names = state().names;
        if (std::find(names.begin(), names.end(), name) != names.end()) return;
        names.emplace_back(name);
    }
    Log::warn("assets", "missing " + std::string(kind) + ": \"" + Log::outside(name) + "\"");
}

bool MissingAssets::contains(std::string_view name) {
    std::lock_guard<std::mutex> lock(state().mutex);
    const auto& names = state().names;
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::vector<std::string> MissingAssets::names() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().names;
}

std::size_t MissingAssets::count() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().names.size();
}

void MissingAssets::clear() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().names.clear();
}

}  // namespace eng
