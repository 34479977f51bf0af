#pragma once
// A game object: a type, a place in its container, a pose, a box and the components its type
// calls for. All behaviour lives in the components; holders keep objects through ObjectHandle
// and the last handle to let go deletes the object.
#include "Foundation/CountedHandle.h"
#include "Foundation/Memory.h"
#include "Game/Objects/ObjectMath.h"

#include <cstdint>

namespace plat
{
class File;
}

namespace VQ::OBJ
{

class Data;

class Object : public zr::HandleRef<Object>, public QF::PoolObject
{
public:
    // Builds an object of the type with one component per kind of the type. Null, with a log
    // line, when the type is unknown, the type table is not built or a kind has no component
    // class in this build.
    static Object* Create(int type);

    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    int GetType() const { return type_; }
    int GetComponentCount() const { return componentCount_; }
    // Null outside 0..count-1.
    Data* GetComponent(int slot) const;

    // Runs the updating components once per logic frame: a grid or inventory that reaches the
    // object twice in a frame updates it once.
    void Update(float dt);
    void Draw(float t, const Vector3& parentPosition, const Quaternion& parentOrientation);

    // The object record: type, pose and box (56 bytes), then the components' records in slot order.
    bool Save(plat::File& file) const;
    // False with a log line when the record is short, names another type, or a component refuses
    // its record; the object may then hold part of the record.
    bool Load(plat::File& file);

    // The payload of the component of that kind; null when the type lacks the kind.
    void* GetData(int kind) const;
    template <typename T> T* GetDataAs(int kind) const { return static_cast<T*>(GetData(kind)); }

    // The object whose grid or inventory holds this one (not counted); null when none.
    Object* container = nullptr;
    Vector3 position;                // in the container's frame
    Quaternion orientation;          // relative to the container
    BoundingBox bounds;              // relative to position, not turned by the orientation
    std::uint32_t traversalMark = 0; // the movement grid's marks
    std::uint32_t overlapMark = 0;
    std::uint32_t updateStamp = 0; // logic frame of the last Update

private:
    explicit Object(int type);

    int type_;
    int componentCount_ = 0;
    Data** components_ = nullptr;
};

} // namespace VQ::OBJ
