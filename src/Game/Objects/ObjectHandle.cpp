/*
 * Moves, counts and releases references to objects, and deletes the object when its last reference
 * goes.
 */
#include "Game/Objects/ObjectHandle.h"

#include "Game/Objects/Object.h"

#include <utility>

namespace VQ::OBJ
{

ObjectHandle::ObjectHandle(Object* object)
{
    Attach(object);
}

ObjectHandle::ObjectHandle(const ObjectHandle& other) : Handle(other) {}

ObjectHandle::ObjectHandle(ObjectHandle&& other) noexcept
{
    // The reference changes hands, so the count stays as it is and the source ends up empty.
    object_ = std::exchange(other.object_, nullptr);
}

ObjectHandle& ObjectHandle::operator=(const ObjectHandle& other)
{
    Handle::Assign(other);
    return *this;
}

ObjectHandle& ObjectHandle::operator=(ObjectHandle&& other) noexcept
{
    // Without this test a self-move would release the very object it is meant to keep.
    if (this != &other)
    {
        ReleaseObject();
        object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
}

// From the destructor the last reference reaches this class's OnLastReference.
ObjectHandle::~ObjectHandle()
{
    ReleaseObject();
}

void ObjectHandle::Assign(Object* object)
{
    Attach(object);
}

void ObjectHandle::OnLastReference()
{
    delete object_;
    object_ = nullptr;
}

} // namespace VQ::OBJ
