/*
 * Works out, step by step, which way a walker should face to reach its target and get round what
 * stands between. SetDestination fits the request into the area and starts the walk; Update reads
 * the heading back from the owner's orientation, lets WatchHeadway judge progress, asks Steer for
 * a direction and turns the heading toward it. Steer and WatchHeadway talk through shared state:
 * the watch picks a side to try or a point to back off to, and Steer obeys it at its next choice.
 * A walker that is inactive counts as arrived, which is what ends a walk that was given up.
 */
#include "Game/World/PathFinder.h"

#include "Foundation/Log.h"
#include "Game/Objects/DataKind.h"
#include "Game/Objects/Object.h"
#include "Game/Objects/ObjectTypeTable.h"
#include "Game/Objects/RecordIO.h"
#include "Game/World/MovementGrid.h"
#include "Game/World/Physics.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace VQ::OBJ
{
namespace
{

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
// How far past the line where edge following began the walker must get to be clear of the edge.
constexpr float kLeaveMargin = 0.05f;
// Half a unit, squared: the walker must have moved that far since the last probe point before
// Steer looks round the corner again.
constexpr float kProbeSpacingSquared = 0.25f;
// Edge directions lie along an axis, so two of them are either equal or differ by at least 1 in
// some component; this merely tells the cases apart.
constexpr float kSteadyDirection = 0.01f;
// Growing the walker's footprint about its centre leaves a gap of a twentieth of its width when a
// target is shifted clear of an obstacle.
constexpr float kEnlargement = 1.1f;
// A walker that got no nearer its target by a headway, nor strayed a roam from where it stood,
// for the stall time (thirty steps at 384 times) is boxed in.
constexpr float kStallSeconds = 384.0f;
constexpr float kHeadway = 0.5f;
constexpr float kRoam = 1.5f;
constexpr float kBackDistance = 2.0f;
// A destination moved this far is another walk: the watch over the headway starts afresh.
constexpr float kNewGoal = 1.0f;
// A destination this near the walker is a stop.
constexpr float kStop = 0.01f;

float Dot(const Vector2& a, const Vector2& b)
{
    return a.x * b.x + a.y * b.y;
}

Vector2 Minus(const Vector2& a, const Vector2& b)
{
    return {a.x - b.x, a.y - b.y};
}

Vector2 Ground(const Vector3& v)
{
    return {v.x, v.y};
}

bool WriteVector(plat::File& file, const Vector2& v)
{
    return WriteF32(file, v.x) && WriteF32(file, v.y);
}

bool ReadVector(plat::File& file, Vector2& v)
{
    return ReadF32(file, v.x) && ReadF32(file, v.y);
}

} // namespace

Vector2 Normalised(const Vector2& v, const Vector2& fallback)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    // Written as a negated test so that a NaN length, which fails every comparison, takes the
    // fallback as well as zero does.
    if (!(length > 0.0f) || !std::isfinite(length))
        return fallback;
    return {v.x / length, v.y / length};
}

float DirectionAngle(const Vector2& d)
{
    // Rounding may leave a unit vector a hair longer than 1, and acos takes nothing beyond.
    const float angle = std::acos(std::clamp(d.x, -1.0f, 1.0f));
    // acos covers only 0 to pi, so the sign of y picks the half circle: (0, -1) gives -pi/2.
    return d.y < 0.0f ? -angle : angle;
}

PathFinder::PathFinder(Object* owner) : owner_(owner) {}

MovementGrid* PathFinder::Grid() const
{
    if (owner_ == nullptr)
        return nullptr;
    // Looked up afresh on each call, so an owner that moves to another container is steered by the
    // grid of its new surroundings.
    return FindComponent<MovementGrid>(owner_->container, kDataMovementGrid);
}

// The bounds are relative to the position, so the limits depend on the box. In an area of size 10
// with a box from -0.5 to 0.5, a point at -1 becomes 0.5 and one at 9.8 becomes 9.5. The owner
// must not be null; a grid found through Grid proves that.
Vector2 PathFinder::Clamped(const MovementGrid& grid, Vector2 point) const
{
    const BoundingBox& box = owner_->bounds;
    const float size = grid.GetSize();
    for (auto [t, low, high] :
         {std::tuple{&point.x, box.min.x, box.max.x}, std::tuple{&point.y, box.min.y, box.max.y}})
    {
        if (low + *t < 0.0f)
            *t = -low;
        if (high + *t > size)
            *t = size - high;
    }
    return point;
}

void PathFinder::SetDestination(const Vector3& position)
{
    const Vector2 asked{position.x, position.y};
    if (gaveUp_)
    {
        // Asked again for what it gave up (its mind asks every step): it stays where it is.
        const Vector2 again = Minus(asked, asked_);
        // A request for the walker's own position is a stop, not a repeat, and must clear the
        // giving up. asked_ is left alone on a refusal, so small changes add up until the request
        // lies more than a unit from the one refused.
        const Vector2 stop = owner_ != nullptr ? Minus(asked, Ground(owner_->position)) : Vector2{};
        if (Dot(again, again) <= kNewGoal * kNewGoal && Dot(stop, stop) > kStop * kStop)
        {
            active = false;
            return;
        }
        gaveUp_ = false;
        watching_ = false;
    }
    // The request is kept as it came, before clamping and shifting, so that a later request is
    // compared with like.
    asked_ = asked;
    active = true;
    target = asked;
    mode = kStraight;
    MovementGrid* grid = Grid();
    if (grid == nullptr)
        return;

    const BoundingBox& box = owner_->bounds;
    const float size = grid->GetSize();
    target = Clamped(*grid, target);

    // A shift out of one object may land in another, hence the repeats. The count bounds the work;
    // after the last shift the target may still overlap something.
    for (int shift = 0; shift < kMostTargetShifts; ++shift)
    {
        const Vector3 at{target.x, target.y, owner_->position.z};
        const ObjectHandle other = grid->FindOverlappingObject(*owner_, at);
        if (!other)
            break;
        MovementGrid::Footprint own = MovementGrid::Footprint::Of(at, box);
        const float cx = (own.minX + own.maxX) * 0.5f, cy = (own.minY + own.maxY) * 0.5f;
        const float hw = (own.maxX - own.minX) * 0.5f * kEnlargement;
        const float hh = (own.maxY - own.minY) * 0.5f * kEnlargement;
        own = {cx - hw, cy - hh, cx + hw, cy + hh};
        const MovementGrid::Footprint obstacle = MovementGrid::Footprint::Of(other->position, other->bounds);

        struct Candidate
        {
            float shift;
            bool alongX;
            bool allowed;
        };
        // Each shift brings one edge of the grown footprint to the obstacle's opposite edge. A
        // walker one unit wide aimed at x = 2 grows to 1.45..2.55; against an obstacle at 2..3 the
        // choices are +1.55 and -0.55. The shorter puts the target at 1.45, so the real footprint
        // ends at 1.95, clear by 0.05.
        Candidate candidates[] = {{obstacle.maxX - own.minX, true, false},
                                  {obstacle.minX - own.maxX, true, false},
                                  {obstacle.maxY - own.minY, false, false},
                                  {obstacle.minY - own.maxY, false, false}};
        const float middle = size * 0.5f;
        if (other->container != nullptr && other->container->GetType() == kTypeIgloo)
        {
            // Indoors only toward the middle of the floor, away from the walls.
            candidates[0].allowed = cx <= middle;
            candidates[1].allowed = cx >= middle;
            candidates[2].allowed = cy <= middle;
            candidates[3].allowed = cy >= middle;
        }
        else
            for (Candidate& c : candidates)
            {
                // The whole grown footprint has to fit after the shift, on the axis it moves along
                // and on the other one too.
                const float lo = (c.alongX ? own.minX : own.minY) + c.shift;
                const float hi = (c.alongX ? own.maxX : own.maxY) + c.shift;
                const float otherLo = c.alongX ? own.minY : own.minX;
                const float otherHi = c.alongX ? own.maxY : own.maxX;
                c.allowed = lo >= 0.0f && hi <= size && otherLo >= 0.0f && otherHi <= size;
            }
        // The shortest allowed shift wins; on a tie the earlier candidate stays, so x goes before
        // y.
        const Candidate* best = nullptr;
        for (const Candidate& c : candidates)
            if (c.allowed && (best == nullptr || std::fabs(c.shift) < std::fabs(best->shift)))
                best = &c;
        if (best == nullptr)
            continue;
        (best->alongX ? target.x : target.y) += best->shift;
    }
}

Vector3 PathFinder::GetTargetOffset() const
{
    if (!active || owner_ == nullptr)
        return {};
    const Vector2 offset = Minus(target, Ground(owner_->position));
    return {offset.x, offset.y, 0.0f};
}

// The tolerance is a square around the target, not a circle. An inactive walker has a zero offset
// and so has arrived.
bool PathFinder::HasArrived() const
{
    const Vector3 o = GetTargetOffset();
    return -kArrivalTolerance < o.x && o.x < kArrivalTolerance && -kArrivalTolerance < o.y &&
           o.y < kArrivalTolerance;
}

void PathFinder::SyncHeading()
{
    if (owner_ != nullptr)
        SyncHeading(owner_->orientation);
}

void PathFinder::SyncHeading(const Quaternion& q)
{
    // Rounding can push w past 1, which would put a negative number under the root.
    const float s = std::fabs(q.w) >= 1.0f ? 0.0f : std::sqrt(1.0f - q.w * q.w);
    // The angle is 2 acos(w) and z / s is the axis, whose sign gives the sense of the turn. Close
    // to no rotation s vanishes, and the tiny z stands in to avoid the division.
    const float yaw = s < 0.00001f ? q.z : q.z * 2.0f * std::acos(q.w) / s;
    // No turn faces (0, -1). A quarter turn, w = z = 0.7071, gives a yaw of pi/2 and the heading
    // (1, 0).
    heading = {std::sin(yaw), -std::cos(yaw)};
}

// Runs from Update before Steer, so a change of side or a point to back off to takes effect in the
// same step. The stages go first try, other side, backing away, last try, and making headway does
// not set them back; a target moved far enough does.
void PathFinder::WatchHeadway(float dt)
{
    const MovementGrid* grid = Grid();
    if (grid == nullptr)
        return;
    const Vector2 p = Ground(owner_->position);
    const Vector2 toTarget = Minus(target, p);
    const float distance = std::sqrt(Dot(toTarget, toTarget));
    const auto restart = [&]
    {
        anchor_ = p;
        nearest_ = distance;
        stalledFor_ = 0.0f;
    };
    // Measured from the target the watch began with, so a target creeping along restarts it once
    // the creeping adds up to more than a unit.
    const Vector2 shifted = Minus(target, watchedTarget_);
    if (!watching_ || Dot(shifted, shifted) > kNewGoal * kNewGoal)
    {
        watching_ = true;
        watchedTarget_ = target;
        escape_ = kFirstTry;
        chosenSide_ = kStraight;
        restart();
        return;
    }
    // Carried or thrown, it is not trying.
    const PhysicsLink* body = FindComponent<PhysicsLink>(owner_, kDataPhysics);
    if (body != nullptr && !body->IsActive())
        return;
    stalledFor_ += dt;
    if (escape_ == kBackingAway)
    {
        const Vector2 left = Minus(backAim_, p);
        // Backing away ends on reaching the point or when the stall time runs out, so a blocked
        // retreat cannot hold the walker for good.
        if (Dot(left, left) > kArrivalTolerance * kArrivalTolerance && stalledFor_ < kStallSeconds)
            return;
        escape_ = kLastTry;
        mode = side_ = kStraight;
        restart();
        return;
    }
    const Vector2 roamed = Minus(p, anchor_);
    if (distance < nearest_ - kHeadway || Dot(roamed, roamed) > kRoam * kRoam)
    {
        anchor_ = p;
        // The record distance is not raised when the walker merely roams, so wandering off and
        // coming back does not pass for getting nearer.
        nearest_ = std::min(nearest_, distance);
        stalledFor_ = 0.0f;
        return;
    }
    if (stalledFor_ < kStallSeconds)
        return;
    // The next stage gets a full stall time of its own, measured from here.
    restart();
    switch (escape_)
    {
    case kFirstTry:
    {
        escape_ = kOtherSide;
        // Steer may have gone back to straight while still remembering its side, so side_ is asked
        // first. Having followed left, the walker tries right; in the other cases it tries left.
        const int was = side_ != kStraight ? side_ : mode;
        chosenSide_ = was == kFollowLeft ? kFollowRight : kFollowLeft;
        // Clearing the mode makes Steer draw a new leave line and take up chosenSide_; left as it
        // was, the old edge would be followed on.
        mode = side_ = kStraight;
        break;
    }
    case kOtherSide:
        // Both sides lead into a pocket: out of it the way it came in, away from the target.
        escape_ = kBackingAway;
        chosenSide_ = kStraight;
        mode = side_ = kStraight;
        {
            const Vector2 away = Normalised(toTarget, heading);
            // Clamped like a target, so the walker is not sent to a point where its footprint
            // would leave the area.
            backAim_ = Clamped(*grid, {p.x - away.x * kBackDistance, p.y - away.y * kBackDistance});
        }
        break;
    default:
        gaveUp_ = true;
        active = false;
        break;
    }
}

void PathFinder::Update(float dt)
{
    // The heading is taken from the orientation first, so turning builds on how far the owner has
    // really turned, not on what was wished for last step.
    SyncHeading();
    if (HasArrived())
        return;
    WatchHeadway(dt);
    // The watch may just have given the target up.
    if (!active)
        return;
    std::vector<Object*> met;
    const Vector2 d = Normalised(Steer(met), heading);

    for (Object* other : met)
    {
        if (other->GetType() == kTypeVondri)
            if (Physics* body = FindComponent<Physics>(other, kDataPhysics))
            {
                const Vector3 away = other->position - owner_->position;
                const float length = std::sqrt(away.x * away.x + away.y * away.y + away.z * away.z);
                // Two bodies at the same spot have no direction between them; the heading serves
                // instead.
                const Vector3 unit =
                    length > 0.0f ? away * (1.0f / length) : Vector3{heading.x, heading.y, 0.0f};
                // The nudge is a force: the body's own step turns it into motion.
                body->AppliedForce = body->AppliedForce + unit * kPush;
            }
        // Whoever is in the way stops walking until it is given a destination again.
        if (PathFinder* finder = FindComponent<PathFinder>(other, kDataPathFinder))
            finder->active = false;
    }

    const float a = DirectionAngle(d);
    const float h = DirectionAngle(heading);
    // Brings the turn into -pi to pi, the short way round. From 3.0 to -3.0 it is 3.283 - 3.0 =
    // 0.283, not -6; from 0 to -1 it is first 5.283 and then -1.
    float f = (h > a ? a + kTwoPi : a) - h;
    if (f > kPi)
        f -= kTwoPi;
    const float g = kMaxTurnRate * dt;
    // A turn that fits in this step lands exactly on the direction, so the heading does not swing
    // past it and back.
    if (g > std::fabs(f))
        heading = d;
    else
    {
        const float turned = h + (f < 0.0f ? -g : g);
        heading = {std::cos(turned), std::sin(turned)};
    }
}

bool PathFinder::IsComingAt(const Object& other) const
{
    if (owner_ == nullptr || HasArrived())
        return false;
    const Vector2 toOther = Minus(Ground(other.position), Ground(owner_->position));
    // Positive within a quarter turn either side of the heading; something exactly abreast does
    // not count.
    return Dot(heading, toOther) > 0.0f;
}

// Casts a ray from each leading corner of the footprint and keeps the nearest hit. Without a hit
// the object is null and the distance stays 0, so callers must test the object before the
// distance.
PathFinder::ProbeHit PathFinder::Probe(const MovementGrid& grid, const Vector2& v) const
{
    const MovementGrid::Footprint f = MovementGrid::Footprint::Of(owner_->position, owner_->bounds);
    // The leading corners: two for a direction along an axis, three for a diagonal one.
    Vector2 corners[4];
    int count = 0;
    const auto add = [&](float x, float y)
    {
        // A diagonal direction reaches the corner between its two leading edges twice; it is cast
        // once.
        for (int k = 0; k < count; ++k)
            if (corners[k].x == x && corners[k].y == y)
                return;
        corners[count++] = {x, y};
    };
    if (v.x != 0.0f)
    {
        const float x = v.x > 0.0f ? f.maxX : f.minX;
        add(x, f.minY);
        add(x, f.maxY);
    }
    if (v.y != 0.0f)
    {
        const float y = v.y > 0.0f ? f.maxY : f.minY;
        add(f.minX, y);
        add(f.maxX, y);
    }
    ProbeHit best;
    best.probe = {v.x * kProbeLength, v.y * kProbeLength};
    float limit = 1.0f;
    for (int k = 0; k < count; ++k)
    {
        ObjectHandle hit;
        float t = limit;
        // The nearest hit so far bounds the next ray, so a farther object cannot replace a nearer
        // one.
        grid.CastFootprintRay(t, hit, {corners[k].x, corners[k].y, best.probe.x, best.probe.y}, limit);
        if (hit)
            best.object = hit.Get(), best.distance = t, limit = t;
    }
    return best;
}

// Places the walker where the probe touched and takes the pair of facing edges with the smallest
// gap as the contact; n points from the obstacle to the walker. Touching with its right edge, n is
// (-1, 0), and following left gives (0, 1), right (0, -1). It reads mode, so that must be set
// first, and the hit must hold an object.
Vector2 PathFinder::EdgeDirection(const ProbeHit& hit) const
{
    const Vector3 moved{owner_->position.x + hit.probe.x * hit.distance,
                        owner_->position.y + hit.probe.y * hit.distance, owner_->position.z};
    const MovementGrid::Footprint a = MovementGrid::Footprint::Of(moved, owner_->bounds);
    const MovementGrid::Footprint b = MovementGrid::Footprint::Of(hit.object->position, hit.object->bounds);
    const float l = std::fabs(a.minX - b.maxX), r = std::fabs(a.maxX - b.minX);
    const float bottom = std::fabs(a.minY - b.maxY), top = std::fabs(a.maxY - b.minY);
    Vector2 n;
    if (l < r && l < bottom && l < top)
        n = {1.0f, 0.0f};
    else if (r < bottom && r < top)
        n = {-1.0f, 0.0f};
    else if (bottom < top)
        n = {0.0f, 1.0f};
    else
        n = {0.0f, -1.0f};
    return mode == kFollowLeft ? Vector2{n.y, -n.x} : Vector2{-n.y, n.x};
}

// Takes an empty hit too, so callers need not test. An object met by several probes is entered
// once for each.
void PathFinder::Collect(const ProbeHit& hit, std::vector<Object*>& met) const
{
    if (hit.object != nullptr && hit.distance * kProbeLength <= kProbeThreshold)
        met.push_back(hit.object);
}

Vector2 PathFinder::Steer(std::vector<Object*>& met)
{
    const MovementGrid* grid = Grid();
    if (grid == nullptr)
        return heading;
    const Vector2 p = Ground(owner_->position);
    // leaveDirection points to the side taken. Heading along (1, 0) and going left it is (0, 1),
    // so 0.05 units of progress that way ends the following. If the way is still blocked, side_
    // makes the next choice the same side.
    if (mode != kStraight && Dot(Minus(p, leavePoint), leaveDirection) > kLeaveMargin)
        mode = kStraight;
    const Vector2 toTarget = Minus(escape_ == kBackingAway ? backAim_ : target, p);
    const Vector2 s = Normalised(toTarget, heading);
    const float dist = std::sqrt(Dot(toTarget, toTarget));

    const PhysicsLink* body = FindComponent<PhysicsLink>(owner_, kDataPhysics);
    if (body != nullptr && !body->IsActive())
    {
        // A body that is not active is not walking, so the edge it followed and the side it took
        // are forgotten.
        mode = kStraight;
        side_ = kStraight;
        return s;
    }
    const ProbeHit ahead = Probe(*grid, s);
    // Nothing ahead, or the obstacle lies beyond the target.
    if (ahead.object == nullptr || dist <= ahead.distance * kProbeLength)
    {
        mode = kStraight;
        side_ = kStraight;
        return s;
    }
    Collect(ahead, met);

    if (mode == kStraight)
    {
        leavePoint = p;
        leaveDirection = {s.y, -s.x};
        // Two walkers meeting head on, each choosing its side afresh every step from where the
        // other stands, swap sides back and forth as they turn; both keep to the right instead.
        const PathFinder* oncoming = FindComponent<PathFinder>(ahead.object, kDataPathFinder);
        // Squeezed between two obstacles with no room between them (an igloo's corner and a
        // walker beside it), a walker choosing afresh is sent to one side by the one and back by
        // the other, step after step; while anything stays ahead it keeps the side it took.
        if (chosenSide_ != kStraight)
            mode = chosenSide_;
        else if (side_ != kStraight)
            mode = side_;
        else if (oncoming != nullptr && oncoming->IsComingAt(*owner_))
            mode = kFollowRight;
        else if (Dot(Minus(Ground(ahead.object->position), p), leaveDirection) >= 0.0f)
            mode = kFollowLeft;
        else
            mode = kFollowRight;
        // Set up pointing to the right of the way to the target; going left turns it round.
        if (mode == kFollowLeft)
            leaveDirection = {-leaveDirection.x, -leaveDirection.y};
        side_ = mode;
        followDirection = EdgeDirection(ahead);
        // Starting the distance here keeps the corner probe below from running until half a unit
        // has been walked along the edge.
        lastProbePoint = p;
    }

    for (int round = 0; round < kMostFollowRounds; ++round)
    {
        const Vector2 moved = Minus(p, lastProbePoint);
        if (Dot(moved, moved) >= kProbeSpacingSquared)
        {
            // Turned toward the obstacle: free there means its corner has been rounded.
            const Vector2 f = followDirection;
            const Vector2 c = mode == kFollowLeft ? Vector2{f.y, -f.x} : Vector2{-f.y, f.x};
            const ProbeHit side = Probe(*grid, c);
            if (side.object == nullptr)
            {
                followDirection = c;
                lastProbePoint = p;
                // The corner is rounded: the next step goes on from this new direction.
                return c;
            }
            Collect(side, met);
        }
        const ProbeHit along = Probe(*grid, followDirection);
        // The probe point is left alone, so the distance walked along a clear edge adds up over
        // the steps until the corner is probed.
        if (along.object == nullptr)
            return followDirection;
        Collect(along, met);
        const Vector2 before = followDirection;
        followDirection = EdgeDirection(along);
        lastProbePoint = p;
        // The new obstacle's edge runs the same way as the last, so further rounds would change
        // nothing.
        if (std::fabs(followDirection.x - before.x) < kSteadyDirection &&
            std::fabs(followDirection.y - before.y) < kSteadyDirection)
            return followDirection;
    }
    // Boxed in between edges that keep turning the walker: go on along the last one.
    return followDirection;
}

// Two floats for each of six vectors and one word for the mode make the 52 bytes of kRecordSize.
// Load reads in this same order, so the two must change together.
bool PathFinder::Save(plat::File& file)
{
    return WriteVector(file, target) && WriteVector(file, heading) && WriteU32(file, std::uint32_t(mode)) &&
           WriteVector(file, followDirection) && WriteVector(file, lastProbePoint) &&
           WriteVector(file, leavePoint) && WriteVector(file, leaveDirection);
}

bool PathFinder::Load(plat::File& file)
{
    std::uint32_t storedMode = 0;
    // Reading stops at the first failure, and the fields read before it keep their new values.
    if (!(ReadVector(file, target) && ReadVector(file, heading) && ReadU32(file, storedMode) &&
          ReadVector(file, followDirection) && ReadVector(file, lastProbePoint) &&
          ReadVector(file, leavePoint) && ReadVector(file, leaveDirection)))
    {
        QF::LogLine(QF::kLogObject, QF::kLogError) << "The path finder record ends early.";
        return false;
    }
    mode = int(storedMode);
    return true;
}

Data* CreatePathFinderData(Object* owner)
{
    return new PathFinder(owner);
}

} // namespace VQ::OBJ
