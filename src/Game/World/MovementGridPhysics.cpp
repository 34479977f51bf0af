// The physics step of an area: every body integrated over the step, then up to ten passes that
// find where a body climbs above the height limit or runs into another object, rewind it to that
// moment, bounce it and predict the rest of the step; last, every body is set onto the ground.
#include "Game/Objects/DataKind.h"
#include "Game/Objects/Object.h"
#include "Game/Objects/ObjectTypeTable.h"
#include "Game/World/MovementGrid.h"
#include "Game/World/Physics.h"

#include <cmath>

namespace VQ::OBJ
{
namespace
{

constexpr float kBisectionWidth = 0.05f;
constexpr int kBisectionSteps = 5;

Physics* BodyOf(const Object* object)
{
    return FindComponent<Physics>(object, kDataPhysics);
}

float Dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The part of v along n taken out, both signs.
Vector3 WithoutNormal(const Vector3& v, const Vector3& n)
{
    return v - n * (Dot(v, n) / Dot(n, n));
}

Vector3 Mirrored(const Vector3& v, const Vector3& n)
{
    return v - n * (2.0f * Dot(n, v) / Dot(n, n));
}

BoundingBox BoxAt(const Vector3& position, const BoundingBox& box)
{
    return {position + box.min, position + box.max};
}

// A contact time from a few halvings of [lo, hi], where gap(hi) > 0: a handful of evaluations,
// not an exact sweep.
template <typename Gap> float Bisect(Gap gap, float lo, float hi)
{
    const float atLo = gap(lo);
    if (atLo == 0.0f)
        return lo;
    if (gap(hi) == 0.0f)
        return hi;
    float base = atLo < 0.0f ? lo : hi;
    float half = (atLo < 0.0f ? hi - lo : lo - hi) / 2.0f;
    float mid = base + half;
    for (int k = 0; k < kBisectionSteps; ++k)
    {
        mid = base + half;
        if (std::fabs(half) < kBisectionWidth)
            break;
        const float g = gap(mid);
        if (g == 0.0f)
            break;
        if (g < 0.0f)
            base = mid;
        half /= 2.0f;
    }
    return mid;
}

} // namespace

void MovementGrid::StepPhysics(float dt)
{
    physicsList_.Walk(
        [this, dt](const ObjectHandle& object)
        {
            Physics* body = BodyOf(object.Get());
            if (body == nullptr)
                return;
            body->StepStartPosition = object->position;
            body->StepSeparation = {};
            if (body->IsActive())
            {
                body->StepTime = 0.0f;
                body->Advance(*this, object, dt);
            }
            else
            {
                body->StartPosition = object->position;
                body->StartVelocity = body->Velocity;
            }
        });

    for (int pass = 0; pass < kMostContactPasses && FindContacts(dt); ++pass)
    {
        ResolveContacts(dt);
        contacts_.clear();
    }
    contacts_.clear();

    const float perSecond = 1.0f / dt;
    physicsList_.Walk(
        [this, perSecond](const ObjectHandle& object)
        {
            Physics* body = BodyOf(object.Get());
            if (body == nullptr)
                return;
            if (body->IsActive())
            {
                // Back inside the area and onto the ground, up or down, never below height 0.
                const Vector3 v = FootprintPenetration(BoxAt(object->position, object->bounds));
                RemoveFootprint(object);
                object->position = object->position + v;
                AddFootprint(object);
                body->AppliedForce = body->ExtraForce = body->Impulse = {};
            }
            body->MeasuredVelocity = (object->position - body->StepStartPosition) * perSecond;
        });
}

bool MovementGrid::FindContacts(float dt)
{
    const std::uint32_t mark = ++traversalCounter_;
    for (const ObjectHandle& object : physicsList_)
    {
        object->traversalMark = mark;
        const Physics* body = BodyOf(object.Get());
        if (body == nullptr || !body->IsActive())
            continue;
        FindHeightLimitContact(object, dt);
        // Once a body stands over the height limit, this pass looks for nothing else.
        if (contacts_.empty() || contacts_.front().first)
            FindObjectContacts(object, dt);
    }
    return !contacts_.empty();
}

float MovementGrid::HeightLimitGap(const Object& object, float t) const
{
    const Vector3 p = Physics::PositionAt(*this, object, t);
    return FootprintPenetration(BoxAt(p, object.bounds)).z + p.z - HeightLimit;
}

float MovementGrid::PairGap(const Object& a, const Object& b, float t) const
{
    const Footprint ra = Footprint::Of(Physics::PositionAt(*this, a, t), a.bounds);
    const Footprint rb = Footprint::Of(Physics::PositionAt(*this, b, t), b.bounds);
    const float ox = std::min(ra.maxX, rb.maxX) - std::max(ra.minX, rb.minX);
    const float oy = std::min(ra.maxY, rb.maxY) - std::max(ra.minY, rb.minY);
    const float squared = ox * ox + oy * oy;
    return ra.Overlaps(rb) ? squared : -squared;
}

void MovementGrid::FindHeightLimitContact(const ObjectHandle& object, float dt)
{
    if (HeightLimitGap(*object.Get(), dt) <= 0.0f)
        return;
    const float start = BodyOf(object.Get())->StepTime;
    float time = start;
    if (HeightLimitGap(*object.Get(), start) < 0.0f)
        time = Bisect([&](float t) { return HeightLimitGap(*object.Get(), t); }, start, dt);
    contacts_.push_back({ObjectHandle{}, object, time});
}

void MovementGrid::FindObjectContacts(const ObjectHandle& object, float dt)
{
    const Physics* body = BodyOf(object.Get());
    const std::uint32_t mark = NextOverlapMark();
    object->overlapMark = mark;
    const Footprint mine = Footprint::Of(object->position, object->bounds);
    const CellSpan span = CellRange(object->position, object->bounds);
    for (int x = span.firstX; x < span.lastX; ++x)
        for (int y = span.firstY; y < span.lastY; ++y)
            for (const ObjectHandle& other : cells_[std::size_t(x + y * cellsPerSide_)])
            {
                // A body already handled in this pass has searched this pair itself.
                if (other->traversalMark == traversalCounter_ || other->overlapMark == mark)
                    continue;
                other->overlapMark = mark;
                // The footprints first: most neighbours in a cell are far off, and their boxes sit
                // in the object itself, where the body is one more fetch away.
                if (!mine.Overlaps(Footprint::Of(other->position, other->bounds)))
                    continue;
                if (ObjectTypeTable::HasKind(other->GetType(), kDataPhysics))
                    if (const PhysicsLink* otherBody = FindComponent<PhysicsLink>(other.Get(), kDataPhysics))
                        if (!otherBody->IsActive())
                            continue;

                const Vector3 otherAtStart = Physics::PositionAt(*this, *other.Get(), body->StepTime);
                const float myBottom = body->StartPosition.z + object->bounds.min.z;
                const float otherBottom = otherAtStart.z + other->bounds.min.z;
                const bool otherFirst = otherBottom <= myBottom;
                float time = body->StepTime;
                if (!Footprint::Of(body->StartPosition, object->bounds)
                         .Overlaps(Footprint::Of(otherAtStart, other->bounds)))
                    time = Bisect([&](float t) { return PairGap(*object.Get(), *other.Get(), t); },
                                  body->StepTime, dt);
                contacts_.push_back({otherFirst ? other : object, otherFirst ? object : other, time});
            }
}

void MovementGrid::ResolveContacts(float dt)
{
    for (const Contact& contact : contacts_)
    {
        if (contact.first)
            ResolveObjectContact(contact.first, contact.second, contact.time, dt);
        else
            ResolveHeightLimitContact(contact.second, contact.time, dt);
    }
}

void MovementGrid::ResolveHeightLimitContact(const ObjectHandle& object, float tc, float dt)
{
    Physics* body = BodyOf(object.Get());
    if (body == nullptr)
        return;
    body->Rewind(*this, object);
    if (tc > body->StepTime)
    {
        body->Advance(*this, object, tc);
        body->StepTime = tc;
    }
    Vector3 n = GroundNormal(object->position);
    n.z = 0.0f;
    if (std::fabs(n.x) < 0.001f && std::fabs(n.y) < 0.001f)
        n = {size_ / 2.0f - object->position.x, size_ / 2.0f - object->position.y, 0.0f};
    if (std::fabs(n.x) >= 0.001f || std::fabs(n.y) >= 0.001f)
        n = n * (1.0f / std::sqrt(Dot(n, n)));
    // On a flat top in the very middle of the area there is no way off it to push toward.
    if (n.x != 0.0f || n.y != 0.0f)
    {
        const float d = Dot(n, body->Velocity);
        if (d < 0.001f)
            body->Velocity = Mirrored(body->Velocity, n);
        body->AppliedForce = WithoutNormal(body->AppliedForce, n);
        body->Impulse = body->Impulse + n * (body->Mass * Physics::kContactPush);
    }
    body->Advance(*this, object, dt);
}

MovementGrid::Separation MovementGrid::SeparationAxis(const Footprint& a, const Footprint& b)
{
    const float pxp = std::max(a.maxX - b.minX, 0.0f);
    const float pxn = std::min(a.minX - b.maxX, 0.0f);
    const float pyp = std::max(a.maxY - b.minY, 0.0f);
    const float pyn = std::min(a.minY - b.maxY, 0.0f);
    Separation s;
    if (-pxn > pxp)
        s.px = pxp, s.dx = 1.0f;
    else
        s.px = pxn, s.dx = -1.0f;
    if (-pyn > pyp)
        s.py = pyp, s.dy = 1.0f;
    else
        s.py = pyn, s.dy = -1.0f;
    if (std::fabs(s.py) > std::fabs(s.px))
        s.py = s.dy = 0.0f;
    else
        s.px = s.dx = 0.0f;
    return s;
}

void MovementGrid::ResolveObjectContact(ObjectHandle a, ObjectHandle b, float tc, float dt)
{
    if (BodyOf(b.Get()) == nullptr)
        std::swap(a, b);
    Physics* bodyB = BodyOf(b.Get());
    Physics* bodyA = BodyOf(a.Get());
    if (bodyB == nullptr)
        return;
    const Vector3 pA = Physics::PositionAt(*this, *a.Get(), tc);
    const Vector3 pB = Physics::PositionAt(*this, *b.Get(), tc);
    // Each body goes back to where it was at the contact, not on from its end-of-step guess.
    for (auto [object, body] : {std::pair{a, bodyA}, std::pair{b, bodyB}})
        if (body != nullptr)
        {
            body->Rewind(*this, object);
            if (tc > body->StepTime)
            {
                body->Advance(*this, object, tc);
                body->StepTime = tc;
            }
        }

    Footprint ra = Footprint::Of(pA, a->bounds);
    Footprint rb = Footprint::Of(pB, b->bounds);
    Separation s = SeparationAxis(ra, rb);
    // Squeezed between a wall and a body, each pushing it back onto the other (an igloo's wall
    // and a villager standing beside it), it would go to and fro for good and never walk again:
    // the other body is pushed away instead.
    if (bodyA != nullptr && (s.px * bodyB->StepSeparation.x < 0.0f || s.py * bodyB->StepSeparation.y < 0.0f))
    {
        std::swap(a, b);
        std::swap(bodyA, bodyB);
        std::swap(ra, rb);
        s = SeparationAxis(ra, rb);
    }
    // No room between the obstacle and the area's edge: out the other side.
    const float w = rb.maxX - rb.minX, h = rb.maxY - rb.minY;
    const bool noRoomRight = ra.maxX + w >= size_, noRoomLeft = ra.minX - w <= 0.0f;
    if (noRoomRight && !noRoomLeft)
        s.dx = -1.0f, s.px = std::min(ra.minX - rb.maxX, 0.0f);
    else if (noRoomLeft && !noRoomRight)
        s.dx = 1.0f, s.px = std::max(ra.maxX - rb.minX, 0.0f);
    const bool noRoomUp = ra.maxY + h >= size_, noRoomDown = ra.minY - h <= 0.0f;
    if (noRoomUp && !noRoomDown)
        s.dy = -1.0f, s.py = std::min(ra.minY - rb.maxY, 0.0f);
    else if (noRoomDown && !noRoomUp)
        s.dy = 1.0f, s.py = std::max(ra.maxY - rb.minY, 0.0f);
    Vector3 n{s.dx, s.dy, 0.0f};
    if (n.x != 0.0f && n.y != 0.0f)
        n = n * (1.0f / std::sqrt(2.0f));

    RemoveFootprint(b);
    b->position.x += s.px;
    b->position.y += s.py;
    AddFootprint(b);
    bodyB->StepSeparation = bodyB->StepSeparation + Vector3{s.px, s.py, 0.0f};

    if (bodyA != nullptr)
    {
        // The one hit takes over part of the mover's velocity; the mover stops.
        const float total = bodyA->Mass + bodyB->Mass;
        const float r = total > 0.0f ? bodyA->Mass / total : 0.5f;
        bodyA->Velocity = bodyB->Velocity * ((1.0f - r) / 2.0f);
        bodyB->Velocity = {};
        if (Dot(n, bodyA->Velocity) > 0.0f)
            bodyA->Velocity = Mirrored(bodyA->Velocity, n);
        bodyA->AppliedForce = WithoutNormal(bodyA->AppliedForce, n);
        bodyA->Advance(*this, a, dt);
    }
    if (Dot(n, bodyB->Velocity) < 0.001f)
        bodyB->Velocity = Mirrored(bodyB->Velocity, n);
    bodyB->AppliedForce = WithoutNormal(bodyB->AppliedForce, n);
    bodyB->Impulse = bodyB->Impulse + n * (bodyB->Mass * Physics::kContactPush);
    bodyB->Advance(*this, b, dt);
}

} // namespace VQ::OBJ
