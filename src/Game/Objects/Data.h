#pragma once
// A component of a game object. Every piece of state and behaviour an object has lives in one of
// these; the object's type decides which kinds it carries and which of them update and draw.
#include "Foundation/Memory.h"
#include "Game/Objects/ObjectMath.h"

#include <cstddef>
#include <typeinfo>

namespace plat
{
class File;
}

namespace VQ::OBJ
{

class Data : public QF::PoolObject
{
public:
    Data() = default;
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;
    virtual ~Data() = default;

    virtual void Update(float dt) = 0; // dt in game seconds
    virtual void Draw(float t, const Vector3& parentPosition, const Quaternion& parentOrientation) = 0;
    // The payload: the component itself for class components, the value's address for values.
    virtual void* Get() = 0;
    virtual const void* GetConst() const = 0;
    // A kind that keeps nothing in the save file writes and reads nothing. False when the file
    // failed or its record cannot be taken; the load as a whole is then abandoned.
    virtual bool Save(plat::File& file);
    virtual bool Load(plat::File& file);
};

// A component that is a class of its own is its own payload.
class ClassComponent : public Data
{
public:
    void* Get() override { return this; }
    const void* GetConst() const override { return this; }
};

// The component as T, or null when it is of another class: what dynamic_cast answers, without
// its search through the class tree (and the name comparisons of that search) on every call. The
// answer depends on the component's own class alone, so each thread keeps the last few classes
// it met for each T, with where the T lies inside them.
template <typename T> T* DataCast(Data* data)
{
    if (data == nullptr)
        return nullptr;
    struct Known
    {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = 0;
        bool isT = false;
    };
    constexpr unsigned kKept = 4;
    thread_local Known known[kKept];
    thread_local unsigned next = 0;
    const std::type_info* type = &typeid(*data);
    auto* bytes = reinterpret_cast<unsigned char*>(data);
    for (const Known& k : known)
        if (k.type == type)
            return k.isT ? reinterpret_cast<T*>(bytes + k.offset) : nullptr;
    T* cast = dynamic_cast<T*>(data);
    known[next++ % kKept] = {type, cast != nullptr ? reinterpret_cast<unsigned char*>(cast) - bytes : 0,
                             cast != nullptr};
    return cast;
}

// The Update or Draw of a component whose kind the object passes never call: one warning on the
// object channel, "<className>::<operation> should never get called.", and nothing else.
void LogShouldNeverGetCalled(const char* className, const char* operation);

} // namespace VQ::OBJ
