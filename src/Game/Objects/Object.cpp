/*
 * Implements an object as a fixed array of components, one for each kind its type lists, with the
 * list's order giving the slots. Create checks everything the constructor relies on, and the
 * constructor then fills the array. Update and Draw walk slot lists from the type table, while
 * Save and Load go through every slot in order after the pose. That shared order is what lets a
 * record be read back, so changing a type's kinds or their order changes its record too.
 */
#include "Game/Objects/Object.h"

#include "Foundation/Log.h"
#include "Game/Objects/Data.h"
#include "Game/Objects/DataKind.h"
#include "Game/Objects/GameLinks.h"
#include "Game/Objects/ObjectTypeTable.h"
#include "Game/Objects/RecordIO.h"

#include <cmath>

namespace VQ::OBJ
{
namespace
{

// Stops at the first failed write. ReadVector must take the components in the same order.
bool WriteVector(plat::File& file, const Vector3& v)
{
    return WriteF32(file, v.x) && WriteF32(file, v.y) && WriteF32(file, v.z);
}

bool ReadVector(plat::File& file, Vector3& v)
{
    return ReadF32(file, v.x) && ReadF32(file, v.y) && ReadF32(file, v.z);
}

// False for NaN as well as for either infinity, in any one component.
bool IsFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool IsFinite(const Quaternion& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

} // namespace

Object* Object::Create(int type)
{
    if (type < 0 || type >= kObjectTypeCount)
    {
        QF::LogLine(QF::kLogObject, QF::kLogError)
            << "Cannot build an object of unknown type " << type << ".";
        return nullptr;
    }
    // The type is known to be in range from here on, so its name and its kinds can be looked up.
    // The kinds are asked for only once the table exists.
    if (!ObjectTypeTable::IsBuilt())
    {
        QF::LogLine(QF::kLogObject, QF::kLogError) << "Cannot build a " << ObjectTypeTable::TypeName(type)
                                                   << " object before the object type table exists.";
        return nullptr;
    }
    // Refuse the whole object rather than hand out one with a component missing.
    for (int kind : ObjectTypeTable::TypeKinds(type))
    {
        if (GetDataKindCreator(kind) == nullptr)
        {
            QF::LogLine(QF::kLogObject, QF::kLogError)
                << "Cannot build a " << ObjectTypeTable::TypeName(type) << " object: data kind " << kind
                << " (" << DataKindClassName(kind) << ") has no component class in this build.";
            return nullptr;
        }
    }
    // The constructor calls each creator without a null check, which holds because the loop above
    // has found one for every kind. The caller should put the result in an ObjectHandle, whose
    // last release deletes it.
    return new Object(type);
}

Object::Object(int type) : type_(type)
{
    const auto kinds = ObjectTypeTable::TypeKinds(type);
    componentCount_ = int(kinds.size());
    if (componentCount_ == 0)
        return;
    components_ = static_cast<Data**>(QF::MemAllocAligned(sizeof(Data*) * kinds.size()));
    // Cleared before any creator runs, because each creator is given this object and may ask it
    // for other components. It then finds those of earlier slots, and null for its own and later
    // ones.
    for (int slot = 0; slot < componentCount_; ++slot)
        components_[slot] = nullptr;
    for (int slot = 0; slot < componentCount_; ++slot)
        components_[slot] = GetDataKindCreator(kinds[slot])(this);
}

Object::~Object()
{
    for (int slot = 0; slot < componentCount_; ++slot)
        delete components_[slot];
    if (components_ != nullptr)
        QF::MemFreeAligned(components_);
}

Data* Object::GetComponent(int slot) const
{
    return slot >= 0 && slot < componentCount_ ? components_[slot] : nullptr;
}

void Object::Update(float dt)
{
    const std::uint32_t frame = CurrentLogicFrame();
    if (updateStamp == frame)
        return;
    // Stamped before the components run, so an update that leads back to this object in the same
    // frame returns at once instead of recursing.
    updateStamp = frame;
    for (std::uint8_t slot : ObjectTypeTable::UpdateSlots(type_))
        if (Data* component = GetComponent(slot))
            component->Update(dt);
}

void Object::Draw(float t, const Vector3& parentPosition, const Quaternion& parentOrientation)
{
    // No frame stamp here: an object is drawn as often as it is asked. The parent's pose is handed
    // on as it came, and combining it with the object's own is left to the components.
    for (std::uint8_t slot : ObjectTypeTable::DrawSlots(type_))
        if (Data* component = GetComponent(slot))
            component->Draw(t, parentPosition, parentOrientation);
}

bool Object::Save(plat::File& file) const
{
    // The reader refuses such a pose: written, it would be a save that never loads again.
    if (!IsFinite(position) || !IsFinite(orientation) || !IsFinite(bounds.min) || !IsFinite(bounds.max))
    {
        QF::LogLine(QF::kLogObject, QF::kLogError)
            << "A " << ObjectTypeTable::TypeName(type_)
            << " object cannot be saved: its position, orientation or bounds is no finite number.";
        return false;
    }
    // The type takes 4 bytes, the position 12, the orientation 16 and the box 24, which makes 56.
    // Load reads the fields in this same order. A failure here or in a component leaves what was
    // already written in the file.
    const bool pose = WriteU32(file, std::uint32_t(type_)) && WriteVector(file, position) &&
                      WriteF32(file, orientation.x) && WriteF32(file, orientation.y) &&
                      WriteF32(file, orientation.z) && WriteF32(file, orientation.w) &&
                      WriteVector(file, bounds.min) && WriteVector(file, bounds.max);
    if (!pose)
        return false;
    for (int slot = 0; slot < componentCount_; ++slot)
        if (!components_[slot]->Save(file))
            return false;
    return true;
}

bool Object::Load(plat::File& file)
{
    std::uint32_t storedType;
    if (!ReadU32(file, storedType))
    {
        QF::LogLine(QF::kLogObject, QF::kLogError)
            << "The record of a " << ObjectTypeTable::TypeName(type_) << " object ends early.";
        return false;
    }
    // The type was fixed when the object was built; a record of another type would feed its
    // components the wrong fields.
    if (storedType >= std::uint32_t(kObjectTypeCount) || storedType != std::uint32_t(type_))
    {
        QF::LogLine(QF::kLogObject, QF::kLogError)
            << "An object record of type " << storedType << " does not fit a "
            << ObjectTypeTable::TypeName(type_) << " object (type " << type_ << ").";
        return false;
    }
    // Read aside first: a refused pose must not leave the object half moved to it.
    Vector3 p;
    Quaternion q;
    BoundingBox box;
    const bool pose = ReadVector(file, p) && ReadF32(file, q.x) && ReadF32(file, q.y) && ReadF32(file, q.z) &&
                      ReadF32(file, q.w) && ReadVector(file, box.min) && ReadVector(file, box.max);
    if (!pose)
    {
        QF::LogLine(QF::kLogObject, QF::kLogError)
            << "The record of a " << ObjectTypeTable::TypeName(type_) << " object ends early.";
        return false;
    }
    // Every distance, ray and footprint of the object would come out as no number either.
    if (!IsFinite(p) || !IsFinite(q) || !IsFinite(box.min) || !IsFinite(box.max))
    {
        QF::LogLine(QF::kLogObject, QF::kLogError)
            << "The record of a " << ObjectTypeTable::TypeName(type_)
            << " object holds a position, orientation or bounds that is no finite number.";
        return false;
    }
    // Set before the components load, so one that looks at its owner meanwhile sees the new pose.
    // If a component then fails, the new pose stays.
    position = p;
    orientation = q;
    bounds = box;
    for (int slot = 0; slot < componentCount_; ++slot)
    {
        if (!components_[slot]->Load(file))
        {
            // The slot also indexes the type's kind list, since the constructor filled the array
            // from that list.
            QF::LogLine(QF::kLogObject, QF::kLogError)
                << "The " << DataKindClassName(ObjectTypeTable::TypeKinds(type_)[slot]) << " record of a "
                << ObjectTypeTable::TypeName(type_) << " object could not be read.";
            return false;
        }
    }
    return true;
}

void* Object::GetData(int kind) const
{
    // Leans on GetComponent's range check: a slot outside the array, such as -1, comes out as
    // null. The payload is untyped, so GetDataAs is right only when T is the type that kind's Get
    // points to.
    const int slot = ObjectTypeTable::KindSlot(type_, kind);
    Data* component = GetComponent(slot);
    return component != nullptr ? component->Get() : nullptr;
}

} // namespace VQ::OBJ
