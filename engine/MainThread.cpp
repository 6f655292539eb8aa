#include "engine/MainThread.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace eng {
namespace {

struct Queue {
    std::mutex mutex;
    std::vector<MainThread::Task> tasks;
    // The room of the last drained batch, handed back to `tasks` so that a
    // frame's posts reuse it: a drain allocates nothing once the queue has
    // grown to its usual size (the runner drains every frame, mostly empty).
    std::vector<MainThread::Task> spare;
    std::atomic<std::thread::id> owner{std::this_thread::get_id()};
};

Queue& queue() {
    static auto* q = new Queue();
    return *q;
}

}  // namespace

void MainThread::post(Task task) {
    std::lock_guard<std::mutex> lock(queue().mutex);
    queue().tasks.push_back(std::move(task));
}

std::size_t MainThread::drain() {
    Queue& q = queue();
    std::vector<Task> batch;
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        if (q.tasks.empty()) return 0;
        batch.swap(q.tasks);
        q.tasks.swap(q.spare);
    }
    // Work posted meanwhile (by these tasks too) lands in `tasks` and waits
    // for the next drain.
    for (auto& task : batch) task();
    const std::size_t ran = batch.size();
    batch.clear();
    std::lock_guard<std::mutex> lock(q.mutex);
    if (q.spare.capacity() < batch.capacity()) q.spare.swap(batch);
    return ran;
}

std::size_t MainThread::pending() {
    std::lock_guard<std::mutex> lock(queue().mutex);
    return queue().tasks.size();
}

void MainThread::discardAll() {
    std::vector<Task> dropped;
    std::lock_guard<std::mutex> lock(queue().mutex);
    dropped.swap(queue().tasks);
}

void MainThread::bindToCurrentThread() {
    queue().owner = std::this_thread::get_id();
}

bool MainThread::isCurrent() {
    return queue().owner.load() == std::this_thread::get_id();
}

}  // namespace eng
