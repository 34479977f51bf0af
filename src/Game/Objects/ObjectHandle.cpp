#include "Game/Objects/ObjectHandle.h"

#include "Game/Objects/Object.h"

#include <utility>

namespace VQ::OBJ
{

ObjectHandle::ObjectHandle(Object* object) : object_(object)
{
    if (object_ != nullptr)
        object_->AddRef();
}

ObjectHandle::ObjectHandle(const ObjectHandle& other) : object_(other.object_)
{
    if (object_ != nullptr)
        object_->AddRef();
}

ObjectHandle::ObjectHandle(ObjectHandle&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}

ObjectHandle& ObjectHandle::operator=(const ObjectHandle& other)
{
    Assign(other.object_);
    return *this;
}

ObjectHandle& ObjectHandle::operator=(ObjectHandle&& other) noexcept
{
    if (this != &other)
    {
        Let();
        object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
}

// From the destructor the last reference reaches this class's OnLastReference.
ObjectHandle::~ObjectHandle()
{
    Let();
}

void ObjectHandle::Assign(Object* object)
{
    // Count the new one first, so assigning the held object to itself cannot delete it.
    if (object != nullptr)
        object->AddRef();
    Let();
    object_ = object;
}

void ObjectHandle::OnLastReference()
{
    delete object_;
    object_ = nullptr;
}

void ObjectHandle::Let()
{
    if (object_ == nullptr)
        return;
    object_->Release();
    if (object_->GetRefCount() == 0)
        OnLastReference();
    object_ = nullptr;
}

} // namespace VQ::OBJ
