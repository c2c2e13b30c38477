/*
 * Threads started by the constructor loop in Work, waiting on changed_ until a task is queued or
 * closing_ is set. TryPost, Work and Close share the queue and the flag under mutex_.
 */
#include "serve/work_pool.hpp"

#include <utility>

namespace cutting::host::serve {

WorkPool::WorkPool(std::size_t threads, std::size_t maxQueued) : maxQueued_(maxQueued) {
    for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

WorkPool::~WorkPool() { Close(); }

bool WorkPool::TryPost(std::function<void()> task) {
    {
        const std::lock_guard lock(mutex_);
        // A maxQueued of 0 refuses every task, since 0 >= 0 holds at once.
        if (closing_ || queue_.size() >= maxQueued_) return false;
        queue_.push_back(std::move(task));
    }
    changed_.notify_one();
    return true;
}

void WorkPool::Close() {
    std::deque<std::function<void()>> dropped;
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
        // Swapped out under the lock; the dropped tasks are destroyed when Close returns and are
        // never run.
        dropped.swap(queue_);
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) {
        // The joinable check lets the destructor call Close again after an explicit Close.
        if (thread.joinable()) thread.join();
    }
}

void WorkPool::Work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return closing_ || !queue_.empty(); });
            if (closing_) return;
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        task();
    }
}

}  // namespace cutting::host::serve
