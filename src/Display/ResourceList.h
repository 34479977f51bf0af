#pragma once
// The list a device-resource manager keeps of the resources it made: plain pointers (no
// counted references), told of device loss and reset in list order.
#include "Foundation/Log.h"
#include "Platform/Graphics/GraphicsTypes.h"

#include <algorithm>
#include <vector>

namespace zr
{

template <typename T> class ResourceList
{
public:
    void Add(T* resource) { resources_.push_back(resource); }

    // Brings a new resource onto the device and lists it, in a handle of type H; one that cannot
    // be made logs failureLine and is deleted, and the handle stays empty.
    template <typename H> H Create(T* resource, const char* failureLine)
    {
        H handle;
        if (plat::Failed(resource->OnCreateDevice()) || plat::Failed(resource->OnResetDevice()))
        {
            QF::LogLine(QF::kLogGraphics, QF::kLogError) << failureLine;
            delete resource;
            return handle;
        }
        Add(resource);
        handle.Attach(resource);
        return handle;
    }

    void OnLostDevice()
    {
        for (T* resource : resources_)
            if (resource != nullptr)
                resource->OnLostDevice();
    }
    // False when one could not come back; the others are still asked.
    bool OnResetDevice()
    {
        bool all = true;
        for (T* resource : resources_)
            if (resource != nullptr && plat::Failed(resource->OnResetDevice()))
                all = false;
        return all;
    }

    // Tears down and deletes a listed resource; one that is not listed is left alone.
    void Release(T* resource)
    {
        auto it = std::find(resources_.begin(), resources_.end(), resource);
        if (it == resources_.end() || resource == nullptr)
            return;
        resources_.erase(it);
        resource->OnLostDevice();
        resource->OnDestroyDevice();
        delete resource;
    }

    // At shutdown: the resources still listed lose their device data but are not deleted, as
    // handles may still hold them.
    void Forget()
    {
        OnLostDevice();
        resources_.clear();
    }

    std::size_t Size() const { return resources_.size(); }
    bool Contains(const T* resource) const
    {
        return std::find(resources_.begin(), resources_.end(), resource) != resources_.end();
    }

private:
    std::vector<T*> resources_;
};

} // namespace zr
