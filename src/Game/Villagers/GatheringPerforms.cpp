/*
 * Takes a villager through a gathering visit and decides what it brings back. Update splits
 * progress into an entry up to 0.25, a stay up to 0.75 and an exit up to 1, with a walk to the
 * door before progress starts to count. On reaching 0.25 it calls the yield function given at
 * construction, which turns the weather or the clock into grade odds, draws a grade and puts the
 * new item into the hands. Begin has to run first, because it takes over the body and resets the
 * exit spot. The random tables are shared by all villagers, one table for each kind of gathering.
 */
#include "Game/Villagers/GatheringPerforms.h"

#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/Entrance.h"
#include "Game/Objects/Inventory.h"
#include "Game/Objects/ItemFactories.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/Objects/PathFinderLink.h"
#include "Game/Objects/Time.h"
#include "Game/Villagers/ActionInitiation.h"
#include "Game/Villagers/VondriController.h"
#include "Game/World/MovementGrid.h"
#include "Game/World/OutdoorWeather.h"
#include "Game/World/RandomTable.h"

#include <algorithm>
#include <cmath>

namespace VQ::OBJ
{
namespace
{

enum : int
{
    kSoundGatherFish = 27,
    kSoundGatherSnow = 28,
    kSoundGatherWood = 29
};

// clang-format off
// Fish by grade (rows) and day period (columns: morning, daytime, evening, night).
const float kFishOdds[5][kDayPeriodCount] = {
    {0.0f, 0.1f, 0.15f, 0.1f},
    {0.0f, 0.3f, 0.2f, 0.45f},
    {0.0f, 0.4f, 0.25f, 0.4f},
    {0.1f, 0.2f, 0.4f, 0.05f},
    {0.9f, 0.0f, 0.0f, 0.0f}};
// clang-format on

zr::RandomTable& Draws(int which)
{
    // Table 0 serves wood, 1 fish and 2 snow, so a draw for one kind does not shift the sequence
    // of the others.
    static zr::RandomTable draws[3];
    return draws[which];
}

// Works on its own copy of the point; without a grid the point comes back unchanged.
Vector3 OnGround(const MovementGrid* grid, Vector3 p)
{
    if (grid != nullptr)
        grid->SnapToGround(p);
    return p;
}

// The nearest container above the object that has the component.
template <typename T> const T* FromAbove(const Object& object, int kind)
{
    // The search starts at the container, so a component on the object itself is not considered.
    for (const Object* c = object.container; c != nullptr; c = c->container)
        if (const T* found = FindComponent<T>(c, kind))
            return found;
    return nullptr;
}

// A straight mix by s: 0.2 calm and 0.4 stormy at s = 0.25 give 0.25. Where both sets sum to 1,
// the result does too.
GradeOdds Blend(const GradeOdds& calm, const GradeOdds& stormy, float s)
{
    GradeOdds odds;
    for (std::size_t i = 0; i < odds.size(); ++i)
        odds[i] = calm[i] + (stormy[i] - calm[i]) * s;
    return odds;
}

// The weather's moisture and storm; a calm dry day where the place has no weather above it.
void DayWeather(const Object& place, float& m, float& s)
{
    const OutdoorWeather* weather = FromAbove<OutdoorWeather>(place, kDataOutdoorWeather);
    m = weather != nullptr ? weather->moisture : 0.0f;
    s = weather != nullptr ? weather->storm : 0.0f;
}

// One item of the drawn grade into the gatherer's hands; only the viewed villager hears it.
void Yield(VondriPerformGather& perform, Object& place, int sound, int which, const GradeOdds& odds,
           ObjectHandle (*create)(int))
{
    const ObjectMgr* objects = ObjectMgr::Instance();
    if (objects != nullptr && objects->GetViewVondri() == perform.owner)
        PlayObjectSound(sound, place.position);
    // The index DrawGrade returns, 0 to 4, is handed straight to the create function as the grade.
    const ObjectHandle item = create(DrawGrade(odds, Draws(which).Next()));
    if (Inventory* hands = FindComponent<Inventory>(perform.owner, kDataVillagerInventory); hands && item)
        hands->AddItem(item, Quaternion{0.0f, 0.0f, 0.0f, 1.0f}, Vector3{});
}

} // namespace

// Mixes two columns of the table by the clock's fraction. Half way from daytime to evening the
// odds are 0.125, 0.25, 0.325, 0.3 and 0. Each column sums to 1, and an edit must keep it so.
GradeOdds FishOdds(const Time& clock)
{
    int from = 0, to = 0;
    clock.BlendPeriods(from, to);
    const float w = clock.BlendFraction();
    GradeOdds odds;
    for (std::size_t i = 0; i < odds.size(); ++i)
        odds[i] = kFishOdds[i][from] + (kFishOdds[i][to] - kFishOdds[i][from]) * w;
    return odds;
}

GradeOdds WoodOdds(float m, float s)
{
    const GradeOdds calm{0.15f * m, 0.05f + 0.1f * m, 0.1f + 0.05f * m, 0.15f + 0.25f * m, 0.7f - 0.55f * m};
    const GradeOdds stormy{0.4f + 0.2f * m, 0.3f - 0.1f * m, 0.15f - 0.05f * m, 0.1f - 0.05f * m, 0.05f};
    return Blend(calm, stormy, s);
}

// Balanced like the wood odds, but here a storm helps: the best grade has chance 0 in calm
// weather, 0.45 in a dry full storm and 1 when m and s are both 1.
GradeOdds SnowOdds(float m, float s)
{
    const GradeOdds calm{0.2f - 0.15f * m, 0.2f, 0.35f, 0.25f + 0.15f * m, 0.0f};
    const GradeOdds stormy{0.05f - 0.05f * m, 0.05f - 0.05f * m, 0.15f - 0.15f * m, 0.3f - 0.3f * m,
                           0.45f + 0.55f * m};
    return Blend(calm, stormy, s);
}

int DrawGrade(const GradeOdds& odds, float r)
{
    // The last grade takes whatever rounding leaves over.
    int i = 0;
    // With odds 0.1, 0.3, 0.4, 0.2, 0 and r = 0.5, r drops to 0.4 and then 0.1, which is below
    // 0.4, so the grade is 2. Because the test is >=, a grade of chance 0 is passed over even when
    // r is 0.
    while (i < int(odds.size()) - 1 && r >= odds[std::size_t(i)])
        r -= odds[std::size_t(i++)];
    return i;
}

void ResetGatheringDraws()
{
    // The count has to match the array in Draws.
    for (int which = 0; which < 3; ++which)
        Draws(which) = zr::RandomTable();
}

void GatherWoodYield(VondriPerformGather& perform, Object& forest)
{
    float m = 0.0f, s = 0.0f;
    DayWeather(forest, m, s);
    Yield(perform, forest, kSoundGatherWood, 0, WoodOdds(m, s), &CreateWood);
}

void GatherFishYield(VondriPerformGather& perform, Object& fishingHut)
{
    const Time* clock = FromAbove<Time>(fishingHut, kDataTime);
    // Without a clock above the hut the whole chance lies on the best grade; the draw is still
    // used up.
    GradeOdds odds{0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    if (clock != nullptr)
        odds = FishOdds(*clock);
    Yield(perform, fishingHut, kSoundGatherFish, 1, odds, &CreateFish);
}

void GatherSnowYield(VondriPerformGather& perform, Object& snowMine)
{
    float m = 0.0f, s = 0.0f;
    DayWeather(snowMine, m, s);
    Yield(perform, snowMine, kSoundGatherSnow, 2, SnowOdds(m, s), &CreateSnow);
}

void VondriPerformGather::Animate(int empty, int carrying, float blend, float speed)
{
    // The hands are looked at on each call, so the carrying animation takes over in the update
    // after the item arrives.
    const Inventory* hands = FindComponent<Inventory>(owner, kDataVillagerInventory);
    if (VondriController* c = ControllerOf(owner))
        c->PlayAnimationAtSpeed(hands != nullptr && hands->GetCount() > 0 ? carrying : empty, 0.0f, blend,
                                speed);
}

// Returns true when the visit is over. Both ways out call EndMoving first, to close what
// BeginMoving opened.
bool VondriPerformGather::Update(float dt, ObjectHandle target)
{
    Object* place = target.Get();
    const Entrance* entrance = FindEntrance(place, kDataOutsideEntrance);
    // If the place or its entrance is gone, the visit ends at once, wherever the villager stands.
    if (place == nullptr || entrance == nullptr)
    {
        EndMoving();
        return true;
    }
    const MovementGrid* grid = FindComponent<MovementGrid>(place->container, kDataMovementGrid);
    const Vector3 door = place->position + entrance->offset;
    // The length of the entrance's direction sets how deep inside the villager goes.
    const Vector3 inside = door + entrance->direction;
    const Vector3 doorOnGround = OnGround(grid, door);
    if (progress < 0.25f)
    {
        Animate(11, kAnimWalkCarrying, 0.25f, walkSpeed_);
        const float dx = doorOnGround.x - owner->position.x;
        const float dy = doorOnGround.y - owner->position.y;
        // Progress stays 0 during this walk, so it lasts as long as the distance needs and
        // kDuration counts from the door only. The door counts as reached within 0.1 on the
        // ground, the square root of 0.01.
        if (progress == 0.0f && dx * dx + dy * dy > 0.01f)
        {
            const Vector3 v = doorOnGround - owner->position;
            const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
            const float step = dt * kApproachSpeed;
            // The step is cut to the distance left, so the villager cannot overshoot the door. The
            // length is above 0.1 here, so the division is sound.
            const Vector3 move = step <= length ? v * (step / length) : v;
            MoveTo(OnGround(grid, owner->position + move), owner->orientation);
            // Recorded on each step, so that the entry starts from where the walk ended.
            startPosition = owner->position;
            startOrientation = owner->orientation;
            return false;
        }
        // f covers the way in over the first quarter, and the turn runs twice as fast: at progress
        // 0.1, f is 0.4 and g is 0.8, and from 0.125 on the villager faces fully along the
        // entrance.
        const float f = 4.0f * progress;
        const float g = std::min(2.0f * f, 1.0f);
        MoveTo(OnGround(grid, startPosition + (inside - startPosition) * f),
               TurnToward(startOrientation, entrance->orientation, g));
        progress += dt * (1.0f / kDuration);
        // Runs once per visit, since the next update finds progress past this branch.
        if (progress >= 0.25f)
            yield_(*this, *place);
        return false;
    }
    if (progress < 0.75f)
    {
        Animate(8, kAnimIdleCarrying, 0.1f, 1.0f);
        progress += dt * (1.0f / kDuration);
        return false;
    }
    Animate(11, kAnimWalkCarrying, 0.25f, walkSpeed_);
    const Vector3 out =
        OnGround(grid, out_.Spot(*owner, FindComponent<MovementGrid>(place->container, kDataMovementGrid),
                                 doorOnGround, entrance->direction));
    // Maps the last quarter to 0 to 1: progress 0.875 gives 0.5, half way from inside to the exit
    // spot.
    const float f = 4.0f * (progress - 0.75f);
    const Quaternion outward = TurnedAround(entrance->orientation);
    MoveTo(OnGround(grid, inside + (out - inside) * f), outward);
    progress += dt * (1.0f / kDuration);
    if (progress < 1.0f)
        return false;
    // It stands where it came out and keeps facing out.
    if (VondriController* c = ControllerOf(owner))
    {
        c->Stop();
        // The standing target and the path finder's heading both take the final orientation, so
        // they agree with the body when hand placement ends.
        c->standing.facingTarget = owner->orientation;
        if (PathFinderLink* path = c->GetPathFinder())
            path->SyncHeading(owner->orientation);
    }
    EndMoving();
    return true;
}

VondriPerform* GatheringPerforms::At(int perform)
{
    switch (perform)
    {
    case kPerformIndexGatherWood:
        return &wood;
    case kPerformIndexGatherFish:
        return &fish;
    case kPerformIndexGatherSnow:
        return &snow;
    default:
        return nullptr;
    }
}

} // namespace VQ::OBJ
