#pragma once
// Base of every object a graphics device makes: an intrusive reference count and the pool the
// object lives in.
//
// Two counts keep an object alive. The user count is what callers hold: a create or get call
// hands out one reference, AddRef/Release move it. The device count is what the device holds
// while the object is bound (render target, depth surface, texture stage, stream, indices): a
// bound object that its user has released stays usable until it is unbound, and the device's
// leak and reset checks look at user counts only. The object deletes itself when both reach 0.
#include "Platform/Graphics/GraphicsTypes.h"

#include <cstdint>

namespace plat
{

class GraphicsObject
{
public:
    GraphicsObject(const GraphicsObject&) = delete;
    GraphicsObject& operator=(const GraphicsObject&) = delete;

    std::uint32_t AddRef() { return ++userRefs_; }
    // Returns the user count left; an extra Release on a count of 0 does nothing.
    std::uint32_t Release();
    std::uint32_t GetRefCount() const { return userRefs_; }

    ResourceType GetType() const { return type_; }
    Pool GetPool() const { return pool_; }

    // For back ends only.
    void AddDeviceRef() { ++deviceRefs_; }
    void ReleaseDeviceRef();
    std::uint32_t GetDeviceRefCount() const { return deviceRefs_; }

    // For back ends only: an object another one keeps for as long as that one lives, as a texture
    // keeps the surfaces of its levels so that a render target pushed every frame is not made
    // anew every frame. While anyone uses the kept object it holds a user reference on its
    // keeper; once nobody does it lets go of that reference instead of deleting itself, and the
    // keeper deletes it when the keeper goes. Kept by `keeper` from its making, when its one user
    // reference is the caller's.
    void KeepFor(GraphicsObject* keeper);
    // One more user reference, handed out by the keeper.
    void HandOutAgain();
    // The keeper is going; the kept object is unused by then, since it would hold the keeper.
    static void DeleteKept(GraphicsObject* kept) { delete kept; }

protected:
    // Starts with the one user reference that the create call hands out.
    GraphicsObject(ResourceType type, Pool pool) : type_(type), pool_(pool) {}
    virtual ~GraphicsObject() = default;

private:
    void DeleteIfUnused();

    ResourceType type_;
    Pool pool_;
    std::uint32_t userRefs_ = 1;
    std::uint32_t deviceRefs_ = 0;
    GraphicsObject* keeper_ = nullptr;
};

// Holds one user reference on an object (or none); for code that wants no manual Release.
template <typename T> class GraphicsRef
{
public:
    GraphicsRef() = default;
    // Takes over the reference the caller holds.
    explicit GraphicsRef(T* object) : object_(object) {}
    GraphicsRef(const GraphicsRef& other) : object_(other.object_)
    {
        if (object_ != nullptr)
            object_->AddRef();
    }
    GraphicsRef& operator=(const GraphicsRef& other)
    {
        if (other.object_ != nullptr)
            other.object_->AddRef();
        Reset();
        object_ = other.object_;
        return *this;
    }
    ~GraphicsRef() { Reset(); }

    void Reset()
    {
        if (object_ != nullptr)
            object_->Release();
        object_ = nullptr;
    }
    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // For create calls: `device.CreateTexture(..., ref.Out())`.
    T** Out()
    {
        Reset();
        return &object_;
    }

private:
    T* object_ = nullptr;
};

} // namespace plat
