#include "Support/StandIns.h"

#include "Game/Objects/DataKind.h"

namespace VQ::OBJ
{
namespace
{

template <typename T> Data* Create(Object*)
{
    return new T();
}

template <typename T> Data* CreateOwned(Object* owner)
{
    return new T(owner);
}

DataCreator StandInCreator(int kind)
{
    switch (kind)
    {
    case kDataOutdoorWeather:
        return &Create<StandInOutdoorWeather>;
    case kDataIndoorWeather:
        return &Create<StandInIndoorWeather>;
    case kDataPhysics:
        return &CreateOwned<StandInPhysics>;
    case kDataMovementGrid:
        return &CreateOwned<StandInGrid>;
    case kDataController:
        return &Create<StandInController>;
    case kDataBodyModel:
        return &Create<StandInBodyModel>;
    case kDataDecay:
        return &Create<StandInDecay>;
    case kDataFire:
        return &Create<StandInFire>;
    case kDataInteriorModel:
    case kDataExteriorModel:
    case kDataSpareExteriorModel:
    case kDataShadowModel:
    case kDataVillagerShadowModel:
    case kDataFaceModel:
        return &Create<StandInModel>;
    default:
        return &Create<StandInComponent>;
    }
}

} // namespace

void InstallStandIns()
{
    for (int kind = 0; kind < kDataKindCount; ++kind)
        if (GetDataKindCreator(kind) == nullptr)
            SetDataKindCreator(kind, StandInCreator(kind));
}

void StandInPhysics::Reset()
{
    velocity = {};
    if (owner_ != nullptr)
        startPosition = owner_->position;
    ++resets;
}

// An inactive body is reset twice and an active one once, so resets rises by 2 or by 1. The mass
// must not be zero, as its inverse is stored: 4 gives 0.25.
void StandInPhysics::ActivateWithMass(float newMass)
{
    if (!active)
        Reset();
    active = true;
    mass = newMass;
    inverseMass = 1.0f / newMass;
    Reset();
}

StandInGrid::~StandInGrid()
{
    // Nothing placed here keeps a link to an area that is gone.
    for (const ObjectHandle& object : objects_)
        TakeOutOf(owner_, *object.Get());
}

void StandInGrid::Update(float dt)
{
    objects_.Walk(
        [dt](const ObjectHandle& object)
        {
            if (ObjectTypeTable::TypeHasUpdate(object->GetType()))
                object->Update(dt);
        });
}

void StandInGrid::Draw(float t, const Vector3& parentPosition, const Quaternion& parentOrientation)
{
    for (const ObjectHandle& object : objects_)
        object->Draw(t, parentPosition, parentOrientation);
}

void StandInGrid::PlaceObject(const ObjectHandle& object, const Vector3& position,
                              const Quaternion& orientation)
{
    if (!object || owner_ == nullptr)
        return;
    objects_.Append(object);
    PutInto(*owner_, *object.Get(), position, orientation);
}

void StandInGrid::RemoveObject(const ObjectHandle& object)
{
    if (!object)
        return;
    // The argument may refer to an entry of objects_ itself, so a copy takes its place while the
    // entries are removed.
    const ObjectHandle keep = object;
    TakeOutOf(owner_, *keep.Get());
    objects_.RemoveAll(keep.Get());
}

void StandInGrid::BumpObjects(const Vector3& velocity)
{
    // Objects without a physics component are passed over.
    for (const ObjectHandle& object : objects_)
        if (PhysicsLink* body = FindComponent<PhysicsLink>(object.Get(), kDataPhysics))
            body->AddVelocity(velocity);
}

ObjectHandle StandInGrid::FindObjectOfType(int type) const
{
    // The first match in list order wins; an empty handle means there is none.
    for (const ObjectHandle& object : objects_)
        if (object->GetType() == type)
            return object;
    return {};
}

void StandInModel::SetFirstTexture(const zr::TextureFileHandle& texture)
{
    // Counts calls, not changes: setting the same texture again still adds one.
    ++textureChanges;
    firstTexture = texture;
}

bool StandInGrid::IsFootprintBlocked(const Vector3& position, Object& object)
{
    // An area never sized has no edges to leave.
    if (size_ <= 0.0f)
        return false;
    // Touching an edge is allowed, and height does not count. With size 10 and bounds of 0.5
    // either way, x = 0.5 is free (low 0), while x = 9.6 is blocked (high 10.1).
    const Vector3 low = position + object.bounds.min;
    const Vector3 high = position + object.bounds.max;
    return low.x < 0.0f || low.y < 0.0f || high.x > size_ || high.y > size_;
}

void StandInController::SetUpNewVillager(int slot, Object* homeIgloo, bool male)
{
    index = slot;
    home = homeIgloo;
    isMale = male;
    // Only the three body states can be left; "none" is not one of them.
    if (stateIndex != kStateStanding && stateIndex >= kStateStanding && stateIndex <= kStateSleeping)
        exitedStates.push_back(stateIndex);
    // Set only after the old state has been recorded above. A villager who was already standing
    // leaves no entry.
    stateIndex = kStateStanding;
}

void StandInController::StopForVillageEnd()
{
    // Ending the village adds nothing to exitedStates, even when a body state was running.
    ++stops;
    stateIndex = kStateNone;
}

} // namespace VQ::OBJ
