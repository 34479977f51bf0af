#pragma once
// What users hold of a shared object: each handle owns one reference on a RefCounter.
#include <utility>

namespace QF
{

template <typename Counter> class Handle
{
public:
    Handle() = default;
    // Adopts the reference the caller holds on `counter` (a fresh counter's first one).
    explicit Handle(Counter* counter) : counter_(counter) {}
    Handle(const Handle& other) : counter_(other.counter_)
    {
        if (counter_ != nullptr)
            counter_->AddRef();
    }
    Handle(Handle&& other) noexcept : counter_(std::exchange(other.counter_, nullptr)) {}
    Handle& operator=(Handle other) noexcept
    {
        std::swap(counter_, other.counter_);
        return *this;
    }
    virtual ~Handle() { Reset(); }

    void Reset()
    {
        Counter* counter = std::exchange(counter_, nullptr);
        if (counter != nullptr)
            counter->Release();
    }

    auto* Get() const { return counter_ != nullptr ? counter_->Get() : nullptr; }
    auto* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    Counter* GetCounter() const { return counter_; }

private:
    Counter* counter_ = nullptr;
};

} // namespace QF
