/*
 * Runs a villager's body as three states whose Update does the work of a frame and returns the
 * state wanted next, so a state asks for a change instead of making it. Standing follows the path
 * finder's heading, turns towards facingTarget, leaves footprints and spends energy; sitting and
 * sleeping give energy back. The lower of mind and body energy links them: at 0 it sends a
 * standing or sitting villager to sleep, and sleep ends once it has recovered far enough. Enter
 * prepares what Update and Exit rely on, above all the bounds that Sleeping swaps for a bed and
 * Exit puts back. Save and Load use the same field order and must change together.
 */
#include "Game/Villagers/VondriState.h"

#include "Audio/AudioMgr.h"
#include "Audio/SoundFXMgr.h"
#include "Foundation/Log.h"
#include "Game/Objects/EnergySystem.h"
#include "Game/Objects/GameLinks.h"
#include "Game/Objects/Inventory.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/Objects/PathFinderLink.h"
#include "Game/Objects/RecordIO.h"
#include "Game/Objects/Time.h"
#include "Game/Villagers/ActionInitiation.h"
#include "Game/Villagers/VondriController.h"
#include "Game/World/MovementGrid.h"
#include "Game/World/OutdoorWeather.h"
#include "Game/World/VillageDecalMgr.h"
#include "Platform/System/Random.h"

#include <algorithm>
#include <cmath>

namespace VQ::OBJ
{
namespace
{

// 1/3600, turning seconds into hours, so the energy rates below read as amounts per hour.
constexpr float kHours = 0.00027777778f;
// Relative to the villager's position, like the bounds it replaces: 1 wide, 1.5 long and 1 high,
// lying wholly on the negative x side.
constexpr BoundingBox kBedBox = {{-2.0f, -0.75f, 0.5f}, {-1.0f, 0.75f, 1.5f}};

enum : int
{
    kAnimCollapse = 3,
    kAnimStandUp = 6,
    kAnimSitDown = 7,
    kAnimIdle = 8,
    kAnimWalk = 11,
    kAnimSittingLoop = 14,
    kAnimSleepInBed = 15,
    kAnimSleepOnFloor = 18
};

bool Carrying(const Object& villager)
{
    const Inventory* hands = FindComponent<Inventory>(&villager, kDataVillagerInventory);
    return hands != nullptr && hands->GetCount() > 0;
}

int Idle(const Object& v)
{
    return Carrying(v) ? int(kAnimIdleCarrying) : int(kAnimIdle);
}

int Walk(const Object& v)
{
    return Carrying(v) ? int(kAnimWalkCarrying) : int(kAnimWalk);
}

// The weaker of the two energies decides, so mind 0.9 with body 0.4 counts as 0.4. A villager
// without an energy system reads as 0, which means exhausted: it is sent to sleep and does not
// qualify to wake.
float LowerEnergy(const Object& v)
{
    const EnergySystem* e = FindComponent<EnergySystem>(&v, kDataEnergySystem);
    return e != nullptr ? std::min(e->energy.mind, e->energy.body) : 0.0f;
}

float LargestNeed(const Object& v)
{
    const EnergySystem* e = FindComponent<EnergySystem>(&v, kDataEnergySystem);
    return e != nullptr ? std::max({e->needs.food, e->needs.water, e->needs.shelter}) : 0.0f;
}

// Null when the object manager, the village or its clock is absent, so callers need a fallback.
const Time* VillageClock()
{
    const ObjectMgr* objects = ObjectMgr::Instance();
    const ObjectHandle village = objects != nullptr ? objects->GetVillage() : ObjectHandle();
    return village ? village->GetDataAs<Time>(kDataTime) : nullptr;
}

// Picks one of two neighbouring sounds by the lowest random bit: 41 or 42 for a male, 43 or 44
// otherwise.
void PlayFaintSound(const Object& v)
{
    const VondriController* c = ControllerOf(&v);
    if (c == nullptr || !IsAudible(v))
        return;
    const int r = plat::Rand();
    PlayObjectSound((c->isMale ? 41 : 43) + (r & 1), c->GetSpeechPosition());
}

// Flushes rounding residue, and negative zero with it, to plain 0.
float Sign0(float v)
{
    return std::fabs(v) < 1e-10f ? 0.0f : v;
}

// Brings the quaternion to unit length before flushing tiny parts. One of length 0 skips the
// division and stays zero instead of becoming NaN.
Quaternion Clean(Quaternion q)
{
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (n > 0.0f)
        q = {q.x / n, q.y / n, q.z / n, q.w / n};
    return {Sign0(q.x), Sign0(q.y), Sign0(q.z), Sign0(q.w)};
}

} // namespace

void SpendStandingEnergy(Object& villager, float dt, float speed)
{
    EnergySystem* e = FindComponent<EnergySystem>(&villager, kDataEnergySystem);
    if (e == nullptr)
        return;
    const Inventory* hands = FindComponent<Inventory>(&villager, kDataVillagerInventory);
    const float mass = hands != nullptr ? hands->GetTotalMass() : 0.0f;
    // Carried mass outweighs walking by far: full speed 0.04 adds 0.000016 per hour, a mass of 5
    // adds 0.01. Standing still with empty hands costs 0.0125 body and 0.00625 mind per hour.
    const float load = speed * speed * 0.01f + mass * 0.002f;
    const float hours = dt * kHours;
    e->SpendBodyEnergy((load + 0.0125f) * hours);
    e->SpendMindEnergy((load + 0.00625f) * hours);
}

void VondriStateStanding::Enter(int previous)
{
    // Starting from the present orientation keeps a target left from an earlier spell of standing
    // from turning the villager. It is set before the controller check so that it holds without a
    // controller too.
    facingTarget = owner->orientation;
    VondriController* c = ControllerOf(owner);
    if (c == nullptr)
        return;
    if (previous == kStateSitting)
        c->PlayAnimationThenAtSpeed(kAnimStandUp, Idle(*owner), 0.1f, 0.1f, 1.0f);
    else
        c->PlayAnimationAtSpeed(Idle(*owner), 0.0f, previous == kStateSleeping ? 0.0f : 0.5f, 1.0f);
}

bool VondriStateStanding::Save(plat::File& file) const
{
    const Quaternion& q = facingTarget;
    return WriteF32(file, q.x) && WriteF32(file, q.y) && WriteF32(file, q.z) && WriteF32(file, q.w);
}

bool VondriStateStanding::Load(plat::File& file)
{
    // Read into a local first, so a record that breaks off leaves facingTarget as it was.
    Quaternion q;
    if (!(ReadF32(file, q.x) && ReadF32(file, q.y) && ReadF32(file, q.z) && ReadF32(file, q.w)))
        return false;
    facingTarget = q;
    return true;
}

int VondriStateStanding::RequestState(int requested)
{
    // A request to stand or wake, or an unknown one, keeps the villager standing.
    return requested == kRequestSit     ? kStateSitting
           : requested == kRequestSleep ? kStateSleeping
                                        : kStateStanding;
}

float VondriStateStanding::StepSpeed(float d2)
{
    // Full speed beyond a distance of 1.5, then falling in proportion without a jump: 1.5 gives
    // 0.04, 0.75 gives 0.02. At about 0.3 it reaches kIdleSpeed, where Update changes from the
    // walk to the idle animation.
    return d2 > kSlowDownRadiusSquared ? kStepSpeed : std::sqrt(d2) * 0.6666667f * kStepSpeed;
}

float VondriStateStanding::SnowDrag(float snowfall)
{
    // The heaviest snowfall, 1, leaves five sixths of the speed.
    return 1.0f - snowfall * 0.16666667f;
}

void VondriStateStanding::FaceDirection(float dx, float dy)
{
    // The turn about z that takes (0, -1) onto (dx, dy).
    const float angle = std::atan2(dx, -dy);
    // A quaternion holds half the turn: facing (1, 0) is an angle of 90 degrees, so z and w are
    // both about 0.707.
    facingTarget = {0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f)};
}

void VondriStateStanding::FaceTowards(const Vector3& point)
{
    float dx = point.x - owner->position.x;
    float dy = point.y - owner->position.y;
    // A point practically underfoot gives no direction and would divide by a length near 0, so the
    // villager faces along +x instead.
    if (std::fabs(dx) < 0.001f && std::fabs(dy) < 0.001f)
    {
        dx = 1.0f;
        dy = 0.0f;
    }
    else
    {
        const float n = std::sqrt(dx * dx + dy * dy);
        dx /= n;
        dy /= n;
    }
    FaceDirection(dx, dy);
}

// Reports two steps per loop of the walk, at progress 0.3625 and 0.8625, with stepThreshold
// holding the one awaited next. For example 0.87 steps and arms 0.3625; 0.95 is above that but
// does not step, since the loop has not restarted; 0.05 sets wrapped; 0.37 then steps and arms
// 0.8625. In a fresh state the threshold is 0, so the first call steps at once.
bool VondriStateStanding::DetectStep(float x)
{
    // Progress running backwards is the sign that the animation has started over.
    if (x < previousWalkProgress)
        wrapped = true;
    bool step = false;
    if (x >= stepThreshold)
    {
        if (stepThreshold != kSecondStep)
        {
            stepThreshold = kSecondStep;
            wrapped = false;
            step = true;
        }
        else if (wrapped)
        {
            stepThreshold = kFirstStep;
            wrapped = false;
            step = true;
        }
    }
    previousWalkProgress = x;
    return step;
}

// A 1 x 1 print under the foot that stepped, turned along the walk.
static void LeaveFootprint(const Object& villager, BodyModelLink& body, bool right, const MovementGrid* grid)
{
    zr::VillageDecalMgr* decals = zr::VillageDecalMgr::Instance();
    if (decals == nullptr)
        return;
    BoneMatrix foot;
    body.GetFootMatrix(right, foot, 0.0f);
    // The bone's translation is in the villager's own frame, so it is rotated before the position
    // is added.
    const Vector3 p = villager.position + Rotate(villager.orientation, foot.Translation());
    // A villager faces (0, -1, 0) when unrotated, the same convention FaceDirection builds on.
    Vector3 f = Rotate(villager.orientation, {0.0f, -1.0f, 0.0f});
    const float length = std::sqrt(f.x * f.x + f.y * f.y);
    float angle = 0.0f;
    if (length > 1e-10f)
    {
        // acos covers just half a circle, so directions with positive y are mirrored below: (0,
        // -1) gives 1.57 and (0, 1) gives 4.71. The clamp keeps a rounded 1.0000001 from yielding
        // NaN.
        angle = std::acos(std::clamp(f.x / length, -1.0f, 1.0f));
        if (f.y > 0.0f)
            angle = 6.28f - angle;
    }
    const float corners[4][2] = {{p.x - 0.5f, p.y - 0.5f},
                                 {p.x - 0.5f, p.y + 0.5f},
                                 {p.x + 0.5f, p.y - 0.5f},
                                 {p.x + 0.5f, p.y + 0.5f}};
    decals->AddDecal(zr::kDecalFootprint, corners, angle, 0.7f, grid);
}

int VondriStateStanding::Update(float dt)
{
    VondriController* c = ControllerOf(owner);
    float speed = 0.0f;
    MovementGrid* grid = FindComponent<MovementGrid>(owner->container, kDataMovementGrid);
    const bool hasGrid = ObjectTypeTable::HasKind(
        owner->container != nullptr ? owner->container->GetType() : -1, kDataMovementGrid);
    // Without a grid component the container's type decides. Off the ground there is no steering,
    // turning or footstep, yet energy is still spent.
    bool onGround = hasGrid;
    if (grid != nullptr)
    {
        const BoundingBox box{owner->position + owner->bounds.min, owner->position + owner->bounds.max};
        // The small tolerance keeps a villager hovering by less than 0.01 from losing its footing.
        onGround = grid->FootprintPenetration(box).z > -0.01f;
    }
    if (onGround && c != nullptr)
    {
        PhysicsLink* body = FindComponent<PhysicsLink>(owner, kDataPhysics);
        if (body != nullptr && body->IsActive())
        {
            // A running perform keeps its own animation and blocks walking, but the turn towards
            // facingTarget below goes on.
            if (c->currentPerform == kPerformIndexNone)
            {
                PathFinderLink* path = c->GetPathFinder();
                if (path == nullptr || path->HasArrived())
                {
                    c->PlayAnimationAtSpeed(Idle(*owner), 0.0f, 0.1f, 1.0f);
                }
                else
                {
                    Vector3 h = path->GetHeading();
                    // Flattened to unit length, so StepSpeed alone sets the pace. A heading
                    // without a horizontal part stays zero and adds no velocity.
                    const float hn = std::sqrt(h.x * h.x + h.y * h.y);
                    if (hn > 0.0f)
                        h = {h.x / hn, h.y / hn, 0.0f};
                    FaceDirection(h.x, h.y);
                    const Vector3 o = path->GetTargetOffset();
                    speed = StepSpeed(o.x * o.x + o.y * o.y);
                    Vector3 v{h.x * speed, h.y * speed, 0.0f};
                    if (const auto* weather =
                            FindComponent<OutdoorWeather>(owner->container, kDataOutdoorWeather))
                    {
                        // Drag slows the velocity but not speed, so the idle threshold and the
                        // energy cost are those of the undragged pace.
                        const float drag = SnowDrag(weather->GetSnowfall());
                        v.x *= drag;
                        v.y *= drag;
                    }
                    body->AddVelocity(v);
                    if (speed <= kIdleSpeed)
                    {
                        c->PlayAnimationAtSpeed(Idle(*owner), 0.0f, 1.0f, 1.0f);
                    }
                    else
                    {
                        // The playback speed is the square of 40 times the velocity: 0.04 gives
                        // 1.6 squared, or 2.56, and full snowfall lowers that to about 1.78.
                        const float sx = v.x * 40.0f;
                        const float sy = v.y * 40.0f;
                        c->PlayAnimationAtSpeed(Walk(*owner), 0.0f, 0.1f, sx * sx + sy * sy);
                    }
                }
            }
            // Turning: 30 % of the remaining rotation each step, along the shorter arc.
            const Quaternion q = Clean(owner->orientation);
            Quaternion t = Clean(facingTarget);
            // The share is per update and does not depend on dt: a turn of 90 degrees has 63 left
            // after one update and about 44 after two.
            owner->orientation = Clean(TurnToward(q, t, 0.3f));
        }
        BodyModelLink* model = FindComponent<BodyModelLink>(owner, kDataBodyModel);
        // DetectStep changes its state when called, so it stands last and runs just while a walk
        // animation plays.
        if (model != nullptr &&
            (model->IsAnimationPlaying(kAnimWalk) || model->IsAnimationPlaying(kAnimWalkCarrying)) &&
            DetectStep(model->GetAnimationProgress()))
        {
            ++footsteps;
            // DetectStep has already armed the next threshold, so kFirstStep here means the step
            // at 0.3625 was just made, which is the right foot's.
            if (owner->container->GetType() == kTypeVillage)
                LeaveFootprint(*owner, *model, stepThreshold == kFirstStep, grid);
            if (IsAudible(*owner))
            {
                const int r = plat::Rand();
                const Vector3 p = owner->position;
                if (owner->container->GetType() == kTypeIgloo)
                    PlayObjectSound(52 + (r & 3), p, 255);
                else if (grid != nullptr && p.z + grid->GroundPenetration(p).z > 0.001f)
                    PlayObjectSound(56 + (r & 1), p, 128);
                else
                    PlayObjectSound(45 + r % 7, p, 255);
            }
        }
    }
    // Outside the ground check on purpose of the flow: speed is still 0 unless the villager walked
    // in this update.
    SpendStandingEnergy(*owner, dt, speed);
    // Exhaustion waits for a running perform to finish; the collapse follows in the first update
    // without one.
    if (c != nullptr && c->currentPerform == kPerformIndexNone && LowerEnergy(*owner) <= 0.0f)
    {
        PlayFaintSound(*owner);
        c->PlayAnimationAtSpeed(kAnimCollapse, 0.0f, 0.25f, 1.0f);
        return kStateSleeping;
    }
    return kStateStanding;
}

void VondriStateSitting::Enter(int previous)
{
    // CanLeave holds back until this has run down to 0.
    stayTimer = 200.0f;
    VondriController* c = ControllerOf(owner);
    if (c == nullptr)
        return;
    if (previous == kStateStanding)
        c->PlayAnimationThenAtSpeed(kAnimSitDown, kAnimSittingLoop, 0.1f, 0.1f, 1.0f);
    else
        c->PlayAnimationAtSpeed(kAnimSittingLoop, 0.0f, 0.5f, 1.0f);
}

int VondriStateSitting::RequestState(int requested)
{
    switch (requested)
    {
    case kRequestStand:
    // Waking a sitting villager amounts to standing it up.
    case kRequestWake:
        return kStateStanding;
    case kRequestSleep:
        return kStateSleeping;
    default:
        return kStateSitting;
    }
}

int VondriStateSitting::Update(float dt)
{
    if (dt > 0.0f)
        stayTimer -= dt;
    VondriController* c = ControllerOf(owner);
    if (c != nullptr)
    {
        c->PlayAnimationAtSpeed(kAnimSittingLoop, 0.0f, 1.0f, 1.0f);
        c->Stop();
    }
    // 0.01 per hour, a tenth of what sleep restores.
    if (EnergySystem* e = FindComponent<EnergySystem>(owner, kDataEnergySystem))
        e->RestoreEnergy(dt * kHours * 0.01f);
    // Unlike standing, this needs no controller and starts no collapse animation.
    if (LowerEnergy(*owner) <= 0.0f)
    {
        PlayFaintSound(*owner);
        return kStateSleeping;
    }
    return kStateSitting;
}

void VondriStateSleeping::Enter(int)
{
    if (const Time* clock = VillageClock())
    {
        startDay = clock->day;
        startHour = clock->hour;
    }
    // Must come before the bed box is applied below, or Exit would restore the box. It and the
    // start time are also what Save writes, so they are set before the game is saved.
    savedBounds = owner->bounds;
    const VondriController* c = ControllerOf(owner);
    // Falling asleep is where the player's game is kept; a failed save has logged why.
    if (c != nullptr && c->IsHuman())
        SaveCurrentSlot();
    stayTimer = 500.0f;
    // Someone asleep on the floor keeps the ordinary bounds.
    if (owner->container != nullptr && owner->container->GetType() == kTypeBedding)
        owner->bounds = kBedBox;
}

void VondriStateSleeping::Exit(int next)
{
    // Done whatever comes next, which relies on Enter or Load having filled savedBounds.
    owner->bounds = savedBounds;
    Object* bed = owner->container;
    // Leaving for "no state" is the village going: nobody gets up in it any more.
    if (next != kStateNone && bed != nullptr &&
        ObjectTypeTable::HasKind(bed->GetType(), kDataFurnitureInventory) &&
        ObjectTypeTable::HasKind(bed->GetType(), kDataOutsideEntrance) && bed->container != nullptr &&
        ObjectTypeTable::HasKind(bed->container->GetType(), kDataMovementGrid))
    {
        // The perform takes a handle to the bed, since the villager is still inside it at this
        // point.
        if (VondriController* c = ControllerOf(owner))
            c->SetPerform(kPerformIndexGetOutOfBed, ObjectHandle(bed));
    }
    if (!snore.IsEmpty())
    {
        // Stopping needs the handle, so it comes before the reset.
        if (zr::AudioMgr* audio = zr::AudioMgr::Instance())
            audio->Control(snore, kAudioStop);
        snore.Reset();
    }
}

bool VondriStateSleeping::Save(plat::File& file) const
{
    // The timer and the snore are not kept; Update fetches the sound again when it can be heard.
    const BoundingBox& b = savedBounds;
    return WriteU32(file, startDay) && WriteU32(file, startHour) && WriteF32(file, b.min.x) &&
           WriteF32(file, b.min.y) && WriteF32(file, b.min.z) && WriteF32(file, b.max.x) &&
           WriteF32(file, b.max.y) && WriteF32(file, b.max.z);
}

bool VondriStateSleeping::Load(plat::File& file)
{
    // All eight values must arrive before a member changes, so a short record leaves the state
    // whole.
    std::uint32_t day = 0, hour = 0;
    BoundingBox b;
    if (!(ReadU32(file, day) && ReadU32(file, hour) && ReadF32(file, b.min.x) && ReadF32(file, b.min.y) &&
          ReadF32(file, b.min.z) && ReadF32(file, b.max.x) && ReadF32(file, b.max.y) &&
          ReadF32(file, b.max.z)))
        return false;
    startDay = day;
    startHour = hour;
    savedBounds = b;
    return true;
}

int VondriStateSleeping::RequestState(int requested)
{
    // Being woken takes half energy, less than waking unaided usually needs. Other requests,
    // standing included, leave the sleeper asleep.
    if (requested == kRequestWake)
        return LowerEnergy(*owner) >= 0.5f ? kStateStanding : kStateSleeping;
    return kStateSleeping;
}

bool VondriStateSleeping::MayWake(bool inBed, std::uint32_t day, std::uint32_t hour) const
{
    const float e = LowerEnergy(*owner);
    // Full energy is enough; a need at its maximum wakes the sleeper from half energy on.
    const bool rested = e >= 1.0f || (LargestNeed(*owner) >= 1.0f && e >= 0.5f);
    if (!inBed)
        return rested;
    // A bed also holds the sleeper until 6 in the morning. Asleep on day 3 at 22, it may rise on
    // day 4 from 6; asleep on day 4 at 2, that same day from 6; asleep on day 4 at 7, not before
    // day 5 at 6.
    return hour >= 6 && (day != startDay || startHour < 6) && rested;
}

int VondriStateSleeping::Update(float dt)
{
    // Ahead of the controller check, so a villager without one still recovers, though it cannot
    // wake here.
    if (EnergySystem* e = FindComponent<EnergySystem>(owner, kDataEnergySystem))
        e->RestoreEnergy(dt * kHours * 0.1f);
    if (dt > 0.0f)
        stayTimer -= dt;
    VondriController* c = ControllerOf(owner);
    if (c == nullptr)
        return kStateSleeping;
    zr::SoundFXMgr* effects = zr::SoundFXMgr::Instance();
    if (IsAudible(*owner) && effects != nullptr)
    {
        // The empty handle marks a snore not yet started, so it is played once and afterwards just
        // moved along.
        if (snore.IsEmpty())
        {
            snore = effects->GetHandle(c->isMale ? 88 : 89);
            if (!snore.IsEmpty())
                if (zr::AudioMgr* audio = zr::AudioMgr::Instance())
                    audio->Control(snore, kAudioPlay);
        }
        if (!snore.IsEmpty())
            if (zr::AudioMgr* audio = zr::AudioMgr::Instance())
            {
                const Vector3 p = c->GetSpeechPosition();
                // Sound space has height as its second axis, so y and z change places: (1, 2, 3)
                // becomes (1, 3, 2).
                const zr::AudioMgr::Vector at{p.x, p.z, p.y};
                const zr::AudioMgr::Vector still{0.0f, 0.0f, 0.0f};
                audio->Set3DAttributes(snore, &at, &still);
            }
    }
    else if (!snore.IsEmpty())
    {
        // Out of earshot the sound is stopped and let go, and coming back into earshot starts it
        // afresh.
        if (zr::AudioMgr* audio = zr::AudioMgr::Instance())
            audio->Control(snore, kAudioStop);
        snore.Reset();
    }
    const bool inBed = owner->container != nullptr && owner->container->GetType() == kTypeBedding;
    c->PlayAnimationAtSpeed(inBed ? kAnimSleepInBed : kAnimSleepOnFloor, 0.0f, 1.0f, 1.0f);
    const Time* clock = VillageClock();
    // Without a clock the time stands at the start of sleep, which fails the bed's morning rule,
    // so just a floor sleeper can wake.
    const std::uint32_t day = clock != nullptr ? clock->day : startDay;
    const std::uint32_t hour = clock != nullptr ? clock->hour : startHour;
    return MayWake(inBed, day, hour) ? kStateStanding : kStateSleeping;
}

} // namespace VQ::OBJ
