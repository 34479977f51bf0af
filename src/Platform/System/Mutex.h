#pragma once
// A re-entrant mutex (what CreateMutexA / WaitForSingleObject / ReleaseMutex give the game).
#include <mutex>

namespace plat
{

class Mutex
{
public:
    void Lock() { mutex_.lock(); }
    void Unlock() { mutex_.unlock(); }
    bool TryLock() { return mutex_.try_lock(); }

private:
    std::recursive_mutex mutex_;
};

// Holds any lock with Lock and Unlock for a scope.
template <typename M> class ScopedLock
{
public:
    explicit ScopedLock(M& m) : m_(m) { m_.Lock(); }
    ~ScopedLock() { m_.Unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    M& m_;
};

using MutexLock = ScopedLock<Mutex>;

} // namespace plat
