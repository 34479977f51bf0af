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
    explicit Handle(Counter* counter) : m_counter(counter) {}
    Handle(const Handle& other) : m_counter(other.m_counter)
    {
        if (m_counter != nullptr)
            m_counter->AddRef();
    }
    Handle(Handle&& other) noexcept : m_counter(std::exchange(other.m_counter, nullptr)) {}
    Handle& operator=(Handle other) noexcept
    {
        std::swap(m_counter, other.m_counter);
        return *this;
    }
    virtual ~Handle() { Reset(); }

    void Reset()
    {
        Counter* counter = std::exchange(m_counter, nullptr);
        if (counter != nullptr)
            counter->Release();
    }

    auto* Get() const { return m_counter != nullptr ? m_counter->Get() : nullptr; }
    auto* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    Counter* GetCounter() const { return m_counter; }

private:
    Counter* m_counter = nullptr;
};

} // namespace QF
