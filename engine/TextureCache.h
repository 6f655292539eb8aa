#pragma once
// The shared texture cache. A texture is made once per name and kept until it
// is removed or the cache is cleared (scene reset, tests), so sprites of the
// same picture share one object and leak checks can return to a baseline.
//
// Asynchronous loads run on one loader thread, in the order they were asked
// for; each completion is posted to the main-thread queue, also when the
// load failed, so a scene counting its finished loads never waits for ever.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/Texture.h"

namespace eng {

class TextureCache {
public:
    // Receives the texture, or none when the picture is unknown.
    using Completion = std::function<void(Texture* texture)>;

    // The cached texture, else a new one sized from the manifest or the PNG
    // header. An unknown, unsafe or non-picture name gives none and is added to
    // the missing assets. Main thread.
    static Texture* add(const std::string& name);
    // Loads on the loader thread; `done` runs on the main thread in a later
    // frame step, never inside this call. Main thread.
    static void addAsync(const std::string& name, Completion done);

    // The cached texture or none; never loads.
    static Texture* find(const std::string& name);
    static bool remove(const std::string& name);
    // Drops every cached texture. Loads in flight still complete and cache
    // what they made.
    static void clear();
    static std::size_t count();
    // Cached names, sorted.
    static std::vector<std::string> names();

    // Blocks until every load asked for so far has posted its completion. The
    // runner calls this before a step so that a completion lands in the same
    // step on every run, whatever the machine's speed.
    static void waitUntilIdle();
    // Finishes the loads asked for, then stops the loader thread (engine
    // shutdown, end of a test). A later `addAsync` starts it again.
    static void shutdown();
    static std::size_t pendingLoads();
};

}  // namespace eng
