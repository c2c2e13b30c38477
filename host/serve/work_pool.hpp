// A fixed set of threads taking tasks from a queue of bounded length. A task
// offered to a full queue is refused at once, so that the caller can answer
// "try again later" rather than wait.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace cutting::host::serve {

class WorkPool {
public:
    // `threads` run tasks; at most `maxQueued` wait for one.
    WorkPool(std::size_t threads, std::size_t maxQueued);
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;
    ~WorkPool();  // runs no more queued tasks; waits for the running ones

    // Queues the task; false (and the task dropped) when the queue is full
    // or the pool is closing.
    bool TryPost(std::function<void()> task);

    // Drops the queued tasks and waits for the running ones.
    void Close();

private:
    void Work();

    std::size_t maxQueued_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> queue_;
    bool closing_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace cutting::host::serve
