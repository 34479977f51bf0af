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
    explicit RefCounter(T* object) : object_(object) {}
    RefCounter(const RefCounter&) = delete;
    RefCounter& operator=(const RefCounter&) = delete;
    virtual ~RefCounter() = default;

    void AddRef() { ++count_; }
    void Release()
    {
        if (--count_ == 0)
        {
            T* object = object_;
            object_ = nullptr;
            Deleter()(object);
            delete this;
        }
    }

    T* Get() const { return object_; }
    int Count() const { return count_; }

private:
    T* object_;
    int count_ = 1;
};

} // namespace QF
