#pragma once
// A counted reference to a game object; the object is deleted when the last handle lets go.
namespace VQ::OBJ
{

class Object;

class ObjectHandle
{
public:
    ObjectHandle() = default;
    explicit ObjectHandle(Object* object);
    ObjectHandle(const ObjectHandle& other);
    ObjectHandle(ObjectHandle&& other) noexcept;
    ObjectHandle& operator=(const ObjectHandle& other);
    ObjectHandle& operator=(ObjectHandle&& other) noexcept;
    virtual ~ObjectHandle();

    virtual Object* Get() const { return object_; }
    virtual Object* operator->() const { return object_; }
    // Lets go of the held object and takes (and counts) the new one; null empties the handle.
    virtual void Assign(Object* object);

    void Reset() { Assign(nullptr); }
    bool IsEmpty() const { return object_ == nullptr; }
    explicit operator bool() const { return object_ != nullptr; }

    friend bool operator==(const ObjectHandle& a, const ObjectHandle& b) { return a.object_ == b.object_; }
    friend bool operator==(const ObjectHandle& a, const Object* b) { return a.object_ == b; }

protected:
    // Called when a release leaves the count at 0: deletes the object.
    virtual void OnLastReference();

private:
    void Let();

    Object* object_ = nullptr;
};

} // namespace VQ::OBJ
