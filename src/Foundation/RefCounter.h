#pragma once
// Shared ownership of one object: the last Release deletes the object through the deleter, then
// the counter itself.
#include "Foundation/Memory.h"

namespace QF
{

template <typename T> struct DeleteFunctor
{
    void operator()(T* object) const { delete object; }
};

template <typename T, typename Deleter = DeleteFunctor<T>> class RefCounter : public PoolObject
{
public:
    // Starts with the one reference of whoever made it.
    explicit RefCounter(T* object) : m_object(object) {}
    RefCounter(const RefCounter&) = delete;
    RefCounter& operator=(const RefCounter&) = delete;
    virtual ~RefCounter() = default;

    void AddRef() { ++m_count; }
    void Release()
    {
        if (--m_count == 0)
        {
            T* object = m_object;
            m_object = nullptr;
            Deleter()(object);
            delete this;
        }
    }

    T* Get() const { return m_object; }
    int Count() const { return m_count; }

private:
    T* m_object;
    int m_count = 1;
};

} // namespace QF
