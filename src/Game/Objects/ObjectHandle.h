#pragma once
// A counted reference to a game object; the object is deleted when the last handle lets go.
#include "Foundation/CountedHandle.h"

namespace VQ::OBJ
{

class Object;

class ObjectHandle : public zr::Handle<Object>
{
public:
    ObjectHandle() = default;
    explicit ObjectHandle(Object* object);
    ObjectHandle(const ObjectHandle& other);
    ObjectHandle(ObjectHandle&& other) noexcept;
    ObjectHandle& operator=(const ObjectHandle& other);
    ObjectHandle& operator=(ObjectHandle&& other) noexcept;
    ~ObjectHandle() override;

    using zr::Handle<Object>::Assign;
    // Lets go of the held object and takes (and counts) the new one; null empties the handle.
    void Assign(Object* object);

    void Reset() { Assign(nullptr); }
    bool IsEmpty() const { return object_ == nullptr; }
    explicit operator bool() const { return object_ != nullptr; }

    friend bool operator==(const ObjectHandle& a, const ObjectHandle& b) { return a.object_ == b.object_; }
    friend bool operator==(const ObjectHandle& a, const Object* b) { return a.object_ == b; }

protected:
    // Deletes the object.
    void OnLastReference() override;
};

} // namespace VQ::OBJ
