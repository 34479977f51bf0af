#pragma once
// Counted handles on shared engine and game objects. The object carries the count (HandleRef); a
// handle holds one pointer and one count. The count never deletes anything: when a handle lets go
// of the last reference, the handle's own OnLastReference decides what happens to the object
// (most give it back to the manager that made it). QF::Handle is the other kind: there the count
// sits in a counter of its own, and the last release deletes.
//
// Every concrete handle supplies OnLastReference, a copy constructor and assignment that
// forward to the base, and a destructor that calls ReleaseObject (the base's destructor cannot:
// OnLastReference is the concrete handle's).
namespace zr
{

template <typename T> class HandleRef
{
public:
    virtual ~HandleRef() = default;
    virtual int GetRefCount() const { return refCount_; }
    virtual void AddRef() { ++refCount_; }
    virtual void Release() { --refCount_; } // never deletes, never checks for zero

private:
    int refCount_ = 0;
};

template <typename T> class Handle
{
public:
    Handle() = default;
    Handle(const Handle& other) : object_(other.object_)
    {
        if (object_ != nullptr)
            Ref(object_)->AddRef();
    }
    virtual ~Handle() = default;
    // Assignment through the base (or by a concrete handle that declares none) must count too.
    Handle& operator=(const Handle& other) { return Assign(other); }

    virtual T* Get() const { return object_; }
    virtual T* operator->() const { return object_; }

    // The new reference is taken before the old one goes, so assigning a handle to itself (or
    // to another handle on the same object) never disposes of the object on the way.
    virtual Handle& Assign(const Handle& other)
    {
        T* incoming = other.object_;
        if (incoming != nullptr)
            Ref(incoming)->AddRef();
        ReleaseObject();
        object_ = incoming;
        return *this;
    }

    // Wraps an object a manager has just made (or any object) in this handle.
    void Attach(T* object)
    {
        if (object != nullptr)
            Ref(object)->AddRef();
        ReleaseObject();
        object_ = object;
    }

protected:
    virtual void OnLastReference() = 0;

    // Drops this handle's reference; the last one goes to OnLastReference.
    void ReleaseObject()
    {
        if (object_ == nullptr)
            return;
        HandleRef<T>* ref = Ref(object_);
        ref->Release();
        if (ref->GetRefCount() == 0)
            OnLastReference();
        object_ = nullptr;
    }

    T* object_ = nullptr;

private:
    // Objects whose first base is something else reach their count through the HandleRef base.
    static HandleRef<T>* Ref(T* object) { return object; }
};

// The same as destination.Assign(source).
template <typename T> Handle<T>& Assign(const Handle<T>& source, Handle<T>& destination)
{
    return destination.Assign(source);
}

} // namespace zr
