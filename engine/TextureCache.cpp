#include "engine/TextureCache.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/AssetSizes.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/MissingAssets.h"

namespace eng {
namespace {

// Why a name cannot be a picture, or "" when it can.
std::string refusalReason(const std::string& name) {
    if (!FileUtils::isSafeRelativeName(name)) return "unsafe picture name";
    if (!Texture::isPictureName(name)) return "not a picture name (.png, .jpg or .pvr.ccz)";
    return "";
}

struct LoadJob {
    std::string name;
    std::string fullPath;       // "" when the name was refused
    std::string refusal;        // why the name was refused, for the log line
    std::optional<Size> known;  // already cached when asked for
    TextureCache::Completion done;
};

// Main-thread cache, sorted so listings and clean-up follow name order.
std::map<std::string, RefPtr<Texture>, std::less<>>& cache() {
    static auto* c = new std::map<std::string, RefPtr<Texture>, std::less<>>();
    return *c;
}

// Shared with the loader thread. Leaked on purpose: a loader still waiting
// at process exit must not meet a destroyed mutex.
struct Loader {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<LoadJob> jobs;
    std::thread thread;
    bool stopping = false;
    // Asked for and not yet posted back; guards `waitUntilIdle`.
    std::size_t unfinished = 0;
};

Loader& loader() {
    static auto* l = new Loader();
    return *l;
}

Texture* insert(const std::string& name, Size pixels) {
    auto* texture = makeObject<Texture>(name, pixels);
    if (!texture) return nullptr;
    cache()[name] = texture;
    return texture;
}

// Runs on the main thread when a load's completion is drained.
void finish(const std::string& name, std::optional<Size> pixels, const std::string& refusal,
            const TextureCache::Completion& done) {
    Texture* texture = TextureCache::find(name);
    if (!texture && pixels) texture = insert(name, *pixels);
    if (!texture) {
        if (!refusal.empty()) Log::warn("textures", refusal + ": \"" + Log::outside(name) + "\"");
        MissingAssets::record(name, "picture");
    }
    if (done) done(texture);
}

void loaderMain() {
    Loader& l = loader();
    for (;;) {
        LoadJob job;
        {
            std::unique_lock<std::mutex> lock(l.mutex);
            l.wake.wait(lock, [&] { return l.stopping || !l.jobs.empty(); });
            if (l.jobs.empty()) return;  // stopping, and every job is done
            job = std::move(l.jobs.front());
            l.jobs.pop_front();
        }
        std::optional<Size> pixels = job.known;
        if (!pixels && job.refusal.empty()) pixels = AssetSizes::pictureSize(job.name, job.fullPath);
        MainThread::post([name = std::move(job.name), pixels, refusal = std::move(job.refusal),
                          done = std::move(job.done)] { finish(name, pixels, refusal, done); });
        std::lock_guard<std::mutex> lock(l.mutex);
        if (--l.unfinished == 0) l.idle.notify_all();
    }
}

}  // namespace

Texture* TextureCache::add(const std::string& name) {
    ENG_ASSERT_MAIN_THREAD();
    if (Texture* cached = find(name)) return cached;
    std::string refusal = refusalReason(name);
    if (!refusal.empty()) {
        Log::warn("textures", refusal + ": \"" + Log::outside(name) + "\"");
        MissingAssets::record(name, "picture");
        return nullptr;
    }
    AssetSizes::ensureLoaded();
    auto pixels = AssetSizes::pictureSize(name, FileUtils::fullPath(name));
    Texture* texture = pixels ? insert(name, *pixels) : nullptr;
    if (!texture) MissingAssets::record(name, "picture");
    return texture;
}

void TextureCache::addAsync(const std::string& name, Completion done) {
    ENG_ASSERT_MAIN_THREAD();
    LoadJob job;
    job.name = name;
    job.refusal = refusalReason(name);
    if (job.refusal.empty()) job.fullPath = FileUtils::fullPath(name);
    if (Texture* cached = find(name)) job.known = cached->pixelSize();
    job.done = std::move(done);
    // The manifest is read here, on the main thread, so the loader only ever
    // reads it.
    AssetSizes::ensureLoaded();

    Loader& l = loader();
    std::lock_guard<std::mutex> lock(l.mutex);
    if (!l.thread.joinable()) {
        l.stopping = false;
        l.thread = std::thread(loaderMain);
    }
    l.jobs.push_back(std::move(job));
    ++l.unfinished;
    l.wake.notify_one();
}

Texture* TextureCache::find(const std::string& name) {
    auto it = cache().find(name);
    return it == cache().end() ? nullptr : it->second.get();
}

bool TextureCache::remove(const std::string& name) {
    ENG_ASSERT_MAIN_THREAD();
    return cache().erase(name) > 0;
}

void TextureCache::clear() {
    ENG_ASSERT_MAIN_THREAD();
    // Swap first so a texture whose destruction reaches the cache finds it
    // already empty.
    std::map<std::string, RefPtr<Texture>, std::less<>> dropped;
    dropped.swap(cache());
}

std::size_t TextureCache::count() {
    return cache().size();
}

std::vector<std::string> TextureCache::names() {
    std::vector<std::string> out;
    out.reserve(cache().size());
    for (const auto& entry : cache()) out.push_back(entry.first);
    return out;
}

void TextureCache::waitUntilIdle() {
    Loader& l = loader();
    std::unique_lock<std::mutex> lock(l.mutex);
    l.idle.wait(lock, [&] { return l.unfinished == 0; });
}

void TextureCache::shutdown() {
    Loader& l = loader();
    std::thread worker;
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        if (!l.thread.joinable()) return;
        l.stopping = true;
        worker = std::move(l.thread);
    }
    l.wake.notify_all();
    worker.join();
    std::lock_guard<std::mutex> lock(l.mutex);
    l.stopping = false;
}

std::size_t TextureCache::pendingLoads() {
    Loader& l = loader();
    std::lock_guard<std::mutex> lock(l.mutex);
    return l.unfinished;
}

}  // namespace eng
