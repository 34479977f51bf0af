#pragma once
// Keeps every live T in one program-wide list, in construction order: derive T from
// TAutoList<T>. An object is listed exactly from its construction to its destruction.
#include <algorithm>
#include <cstddef>
#include <vector>

template <typename T> class TAutoList
{
public:
    // The live objects, oldest first. A copy, so walking it may create or destroy objects;
    // Contains tells whether one seen earlier is still alive.
    static std::vector<T*> Instances()
    {
        std::vector<T*> out;
        out.reserve(Registry().size());
        for (TAutoList* entry : Registry())
            out.push_back(static_cast<T*>(entry));
        return out;
    }
    static std::size_t Count() { return Registry().size(); }
    static bool Contains(const T* object)
    {
        const auto& list = Registry();
        return std::any_of(list.begin(), list.end(),
                           [object](const TAutoList* entry)
                           { return static_cast<const T*>(entry) == object; });
    }

protected:
    TAutoList() { Registry().push_back(this); }
    TAutoList(const TAutoList&) { Registry().push_back(this); } // a copy is a new object
    TAutoList& operator=(const TAutoList&) { return *this; }
    virtual ~TAutoList()
    {
        auto& list = Registry();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }

private:
    // Built on first use and never destroyed, so objects that outlive the statics (or are
    // static themselves) can still leave the list safely.
    static std::vector<TAutoList*>& Registry()
    {
        static std::vector<TAutoList*>* list = new std::vector<TAutoList*>();
        return *list;
    }
};
