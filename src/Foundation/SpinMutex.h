#pragma once
// A re-entrant lock for short critical sections taken very often (the memory pool's, on every
// request and release). A blocking mutex must release with an atomic exchange to learn whether
// anyone sleeps on it, and on x86 that is a full barrier: it waits for every store the critical
// section left pending, cache misses included. Here the release is a plain store; a waiter
// yields, then sleeps in short naps, so a long hold (the final memory report) costs the others no
// more than a polling thread.
#include "Platform/System/Mutex.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace QF
{

class SpinMutex
{
public:
    void Lock()
    {
        const void* me = ThisThread();
        if (owner_.load(std::memory_order_relaxed) == me)
        {
            ++depth_;
            return;
        }
        for (int round = 0; busy_.exchange(true, std::memory_order_acquire); ++round)
        {
            while (busy_.load(std::memory_order_relaxed))
            {
                if (round < kYieldRounds)
                    std::this_thread::yield();
                else
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                ++round;
            }
        }
        Own(me);
    }

    bool TryLock()
    {
        const void* me = ThisThread();
        if (owner_.load(std::memory_order_relaxed) == me)
        {
            ++depth_;
            return true;
        }
        if (busy_.exchange(true, std::memory_order_acquire))
            return false;
        Own(me);
        return true;
    }

    void Unlock()
    {
        if (--depth_ != 0)
            return;
        owner_.store(nullptr, std::memory_order_relaxed);
        busy_.store(false, std::memory_order_release);
    }

private:
    static constexpr int kYieldRounds = 1000;

    // A thread's own id: the address of its copy of a thread-local, which is one instruction
    // away, where asking the thread library for its id is a call on every lock.
    static const void* ThisThread()
    {
        static thread_local const char tag = 0;
        return &tag;
    }

    // Only the owner stores its own id, so a thread that reads its id back owns the lock.
    void Own(const void* me)
    {
        owner_.store(me, std::memory_order_relaxed);
        depth_ = 1;
    }

    std::atomic<bool> busy_{false};
    std::atomic<const void*> owner_{nullptr};
    int depth_ = 0; // the owner's alone
};

using SpinMutexLock = plat::ScopedLock<SpinMutex>;

} // namespace QF
