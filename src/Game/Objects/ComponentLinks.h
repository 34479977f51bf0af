#pragma once
// What the needs, the inventories and the object manager use of components that other parts of
// the game build: rigid bodies, movement grids, villager controllers, igloo descriptions, the
// villager's body model and the two weathers. Those classes derive from these links, so this
// library needs none of the libraries above it (and tests can run it over stand-ins).
#include "Game/Objects/Data.h"
#include "Game/Objects/DataKind.h"
#include "Game/Objects/Object.h"
#include "Game/Objects/ObjectHandle.h"
#include "Game/Objects/ObjectTypeTable.h"

namespace zr
{
class TextureFileHandle;
}

namespace VQ::OBJ
{

// Data kind 5: the rigid body that the area's physics step moves.
class PhysicsLink : public ClassComponent
{
public:
    virtual float GetMass() const = 0;
    virtual bool IsActive() const = 0;
    // An inactive body is left out of the physics step: a perform moves it by hand meanwhile.
    virtual void SetActive(bool active) = 0;
    // Motion cleared, the step starting at the owner's position.
    virtual void Reset() = 0;
    // Where the body stood when the step began; drawing interpolates from there.
    virtual Vector3 GetStartPosition() const = 0;
    virtual void SetStartPosition(const Vector3& position) = 0;
    // A push from outside the physics step ("Obj_BumpObjects").
    virtual void AddVelocity(const Vector3& velocity) = 0;
    // A push that the next physics step turns into motion (a shove).
    virtual void AddForce(const Vector3& force) = 0;
    // A new item or villager: simulated from now on with that mass (and its inverse), its
    // motion cleared at the owner's position.
    virtual void ActivateWithMass(float mass) = 0;
};

// Data kind 10: an area's ground and the objects standing on it.
class GridLink : public ClassComponent
{
public:
    // Sets the pose and the container link and holds the object.
    virtual void PlaceObject(const ObjectHandle& object, const Vector3& position,
                             const Quaternion& orientation) = 0;
    virtual void RemoveObject(const ObjectHandle& object) = 0;
    // Adds the velocity to every body on the area.
    virtual void BumpObjects(const Vector3& velocity) = 0;
    // Sizes the area: 2^g height cells and 2^c object cells per side over a square of the size.
    virtual void Allocate(int geometryExponent, int cellExponent, float size) = 0;
    // The ground: every height the same; BuildHeightTree afterwards.
    virtual void SetAllHeights(float height) = 0;
    virtual void BuildHeightTree() = 0;
    // The first held object of the type; empty when none.
    virtual ObjectHandle FindObjectOfType(int type) const = 0;
    // The object at that position would leave the area or overlap another footprint.
    virtual bool IsFootprintBlocked(const Vector3& position, Object& object) = 0;
};

// Data kind 15: the fire of a fireplace.
class FireLink : public ClassComponent
{
public:
    virtual float GetIntensity() const = 0;
    virtual void SetIntensity(float intensity) = 0;
};

// Data kind 34: how long a perishable item keeps.
class DecayLink : public ClassComponent
{
public:
    // What is left of the item's freshness; at 0 or below the item is gone from its area.
    virtual float GetFreshness() const = 0;
};

// Performs of the villager controller: getting into and out of bed, entering and leaving an
// igloo and the three gatherings keep a villager from anything else.
enum PerformId : int
{
    kPerformGetIntoBed = 0,
    kPerformGatherSnow = 6,
    kPerformNone = 23
};

// Body state indices of the villager controller.
enum BodyState : int
{
    kStateStanding = 0,
    kStateSitting = 1,
    kStateSleeping = 2,
    kStateNone = 4
};

struct Attraction
{
    float visual = 0.0f;
    float emotional = 0.0f;
};

// Data kind 12: the villager's behaviour.
class ControllerLink : public ClassComponent
{
public:
    static constexpr int kVillagerCount = 8;

    // The villager's slot 0..7 among the object manager's villagers.
    virtual int GetIndex() const = 0;
    // The villager's home igloo; null when it has none.
    virtual Object* GetHome() const = 0;
    virtual int GetStateIndex() const = 0;
    // Whether the current body state's minimum stay has run out.
    virtual bool CanLeaveState() const = 0;
    // Toward the villager of that index (0..7).
    virtual Attraction GetAttraction(int index) const = 0;
    virtual void SetAttraction(int index, const Attraction& attraction) = 0;
    virtual float GetFamiliarity(int index) const = 0;
    virtual void SetFamiliarity(int index, float familiarity) = 0;
    virtual bool IsMale() const = 0;
    // The perform under way; kPerformNone when there is none.
    virtual int GetCurrentPerform() const = 0;
    // Makes that timed action current and begins it; kPerformNone with an empty target stops
    // the one under way.
    virtual void SetPerform(int perform, const ObjectHandle& target) = 0;
    // The entries of the Vondri-Kiss partner list, as many as the HUD fills hearts.
    virtual int GetKissPartnerCount() const = 0;
    // A villager made for a new village: its slot, home and gender, standing (a state it is not
    // in is never left: a fresh controller is in no state at all), its body's animation afresh
    // at speed 1 and no negative action cooldown.
    virtual void SetUpNewVillager(int index, Object* home, bool isMale) = 0;
    // A loaded villager's home: the igloo its record was read with.
    virtual void SetHome(Object* igloo) = 0;
    // Takes up a perform again after a load (getting into or out of bed) with its target.
    virtual void ResumePerform(int perform, const ObjectHandle& target) = 0;
    // After a load: a villager found outside in that igloo's doorway walks on out of it from
    // where it stands, rather than standing inside the igloo's walls for the physics to throw
    // out. A controller without the walk leaves it standing.
    virtual void ResumeWalkOut(Object& /*igloo*/) {}
    // Before the village goes: drops every request, leaves the body state and the task and
    // ends the perform, so nothing the villager started outlives it.
    virtual void StopForVillageEnd() = 0;
    // Whether the villager's reward sparkle was drawn in the last frame: a sparkle that nobody
    // sees is not emitted. A controller without a sparkle never shows one.
    virtual bool WasRewardSparkleDrawn() const { return false; }
    // The sparkle of a reward put in, at the point in render space (x, height, ground y).
    virtual void EmitRewardSparkle(const Vector3&) {}
};

// Reward types of the igloo description.
enum RewardType : int
{
    kRewardSuit = 0,
    kRewardBed = 1,
    kRewardFireplace = 2,
    kRewardShelf = 3
};

// Data kind 25: an igloo's furniture and its queue of upgrades.
class IglooLink : public ClassComponent
{
public:
    // The igloo's bed; null when it has none.
    virtual Object* GetBed() const = 0;
    // The igloo's fireplace, whose fire warms and lights it; null when it has none.
    virtual Object* GetFireplace() const = 0;
    // Applied on the igloo's next update.
    virtual void QueueReward(int type, int level) = 0;
};

// Data kinds 27 to 33: how an object looks, an index into the appearance manager.
class ModelLink : public ClassComponent
{
public:
    virtual void SetAppearance(int index) = 0;
    virtual int GetAppearance() const = 0;
    // A shadow that takes the pose of the body's skeleton instead of posing its own.
    virtual void FollowSkeleton(const ModelLink* body) = 0;
    // The texture the model's first material shows: the body's suit, the face's composed
    // face. A model without materials of its own ignores it.
    virtual void SetFirstTexture(const zr::TextureFileHandle&) {}
};

// Three rows of four floats in game axes, the translation in the fourth column.
struct BoneMatrix
{
    float m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    Vector3 Translation() const { return {m[0][3], m[1][3], m[2][3]}; }
};

// Animations of the villager's body that show what it carries: put down, eat or drink, pick
// up, idle and walk while carrying.
enum AnimationId : int
{
    kAnimPutDown = 1,
    kAnimEatOrDrink = 2,
    kAnimPickUp = 4,
    kAnimIdleCarrying = 9,
    kAnimWalkCarrying = 12
};

// Data kind 32: the villager's body model.
class BodyModelLink : public ModelLink
{
public:
    // The current animation, or either of two being blended.
    virtual bool IsAnimationPlaying(int animation) const = 0;
    // The hands at the visual time, translations already in game units.
    virtual void GetRightHandMatrix(BoneMatrix& out, float visualTime) = 0;
    virtual void GetLeftHandMatrix(BoneMatrix& out, float visualTime) = 0;
    // A foot, the same way: where a step leaves its print.
    virtual void GetFootMatrix(bool right, BoneMatrix& out, float visualTime) = 0;
    // Blends from the current animation to this one over the blend time (seconds); value is
    // the start offset. The speed scales the animation clock.
    virtual void PlayAnimation(int animation, float value, float blend, float speed) = 0;
    // The first animation once, then the second looping.
    virtual void PlayAnimationThen(int first, int then, float value, float blend, float speed) = 0;
    // Where the current animation stands in its cycle, 0 to 1.
    virtual float GetAnimationProgress() const = 0;
};

// Data kind 1: the village's weather.
class OutdoorWeatherLink : public ClassComponent
{
public:
    virtual float GetAirTemperature() const = 0; // degrees Celsius
    virtual float GetWindSpeed() const = 0;      // metres per second
    virtual float GetWindDirection() const = 0;  // radians, from the ground's x axis toward y
};

// Data kind 2: an igloo's climate.
class IndoorWeatherLink : public ClassComponent
{
public:
    virtual float GetTemperature() const = 0; // degrees Celsius
};

// Data kind 28: the model an object shows from outside, which answers the cursor's ray. An
// interface beside the component's own base, so a model component can be both a model and a pick.
class ModelPickLink
{
public:
    virtual ~ModelPickLink() = default;
    // The ray in the frame of the object's container; the ray parameter of the nearest hit on
    // the model, -1 when it misses or there is no model.
    virtual float IntersectRay(const Vector3& origin, const Vector3& direction) = 0;
};

// The object's component of that kind as T; null when the object is null, its type lacks the
// kind, or the component is of another class.
template <typename T> T* FindComponent(const Object* object, int kind)
{
    if (object == nullptr)
        return nullptr;
    return DataCast<T>(object->GetComponent(ObjectTypeTable::KindSlot(object->GetType(), kind)));
}

// After an object is put in a new place: a simulated body starts afresh there, a resting one
// only moves its step start, so drawing does not slide the object over from where it was.
inline void SettleBody(Object& object)
{
    if (PhysicsLink* body = FindComponent<PhysicsLink>(&object, kDataPhysics))
    {
        if (body->IsActive())
            body->Reset();
        else
            body->SetStartPosition(object.position);
    }
}

// What every holder does when it takes an object: the pose in the holder's frame, the link to
// the holder, the body settled there.
inline void PutInto(Object& holder, Object& object, const Vector3& position, const Quaternion& orientation)
{
    object.position = position;
    object.orientation = orientation;
    object.container = &holder;
    SettleBody(object);
}

// What every holder does when it lets go: the link goes unless the object has moved on since.
inline void TakeOutOf(const Object* holder, Object& object)
{
    if (object.container == holder)
        object.container = nullptr;
}

} // namespace VQ::OBJ
