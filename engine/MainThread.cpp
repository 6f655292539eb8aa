#include "engine/MainThread.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

namespace eng {
namespace {

struct Queue {
    std::mutex mutex;
    std::deque<MainThread::Task> tasks;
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
    std::deque<Task> batch;
    {
        std::lock_guard<std::mutex> lock(queue().mutex);
        batch.swap(queue().tasks);
    }
    for (auto& task : batch) task();
    return batch.size();
}

std::size_t MainThread::pending() {
    std::lock_guard<std::mutex> lock(queue().mutex);
    return queue().tasks.size();
}

void MainThread::discardAll() {
    std::deque<Task> dropped;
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
