#pragma once
// Reference-counted singleton that every manager derives from: the first AddRef creates the
// instance, the last Release deletes it. Users read Instance() once the singleton exists.
#include <utility>

namespace QF
{

template <typename T> class Singleton
{
public:
    virtual ~Singleton() = default;

    template <typename... Args> static T* AddRef(Args&&... args)
    {
        if (s_instance == nullptr || s_count == 0)
        {
            // A failed construction leaves the pointer null while the count still goes up.
            try
            {
                s_instance = new T(std::forward<Args>(args)...);
            }
            catch (...)
            {
                s_instance = nullptr;
            }
        }
        ++s_count;
        return s_instance;
    }

    static void Release()
    {
        // A release with no users left must not drive the count negative: the next AddRef
        // would then fail to create the instance.
        if (s_count <= 0)
        {
            s_count = 0;
            return;
        }
        if (--s_count == 0)
        {
            T* instance = s_instance;
            s_instance = nullptr;
            delete instance;
        }
    }

    static T* Instance() { return s_instance; }
    static int UserCount() { return s_count; }

private:
    static inline T* s_instance = nullptr;
    static inline int s_count = 0;
};

} // namespace QF
