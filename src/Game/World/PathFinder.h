#pragma once
// The steering of a creature: where it wants to go and the heading it should walk in. There is
// no search over a map; each step the heading turns toward the target at a limited rate, and
// probes one unit ahead follow the edges of whatever stands in the way. The body state walks the
// body along the heading; stopping a creature is a destination at its own position.
#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/PathFinderLink.h"

#include <vector>

namespace VQ::OBJ
{

class MovementGrid;

struct Vector2
{
    float x = 0.0f;
    float y = 0.0f;
};

class PathFinder : public PathFinderLink
{
public:
    static constexpr float kProbeThreshold = 1.0f;
    static constexpr float kProbeLength = 1.0f;
    // 2160 degrees per 192 game seconds, in radians per game second.
    static constexpr float kMaxTurnRate = 3.1415927f / 180.0f * 2160.0f * (1.0f / 192.0f);
    static constexpr float kArrivalTolerance = 0.3f;
    // The nudge a walker gives a villager in its way, each step.
    static constexpr float kPush = 0.05f;
    static constexpr int kMostTargetShifts = 5;
    // Edge following gives up looking for a steady direction after this many probes.
    static constexpr int kMostFollowRounds = 8;
    static constexpr int kRecordSize = 52;
    enum Mode : int
    {
        kFollowLeft = 0,
        kFollowRight = 1,
        kStraight = 2
    };

    explicit PathFinder(Object* owner);

    // Clamped so the footprint stays inside the area, then moved out of what it would overlap.
    void SetDestination(const Vector3& position) override;
    bool HasArrived() const override;
    Vector3 GetHeading() const override { return {heading.x, heading.y, 0.0f}; }
    // Target less position while active; (0, 0) otherwise.
    Vector3 GetTargetOffset() const override;
    // The heading the owner's orientation faces.
    void SyncHeading();
    void SyncHeading(const Quaternion& orientation) override;
    void Deactivate() override { active = false; }
    bool HasGivenUp() const override { return gaveUp_; }

    void Update(float dt) override;
    // No draw list carries the path finder.
    void Draw(float, const Vector3&, const Quaternion&) override {}
    bool Save(plat::File& file) override;
    bool Load(plat::File& file) override;

    // Pursuing a destination with the heading turned toward the other.
    bool IsComingAt(const Object& other) const;

    // The direction to walk in this step; the objects the probes met nearby are collected.
    Vector2 Steer(std::vector<Object*>& met);

    bool active = true;
    Vector2 target;
    Vector2 heading{1.0f, 0.0f};
    int mode = kStraight;
    Vector2 followDirection;
    Vector2 lastProbePoint;
    Vector2 leavePoint;
    Vector2 leaveDirection{1.0f, 0.0f};

private:
    struct ProbeHit
    {
        Object* object = nullptr;
        float distance = 0.0f; // along the probe, 0 to 1
        Vector2 probe;         // the probe's vector
    };

    MovementGrid* Grid() const;
    ProbeHit Probe(const MovementGrid& grid, const Vector2& direction) const;
    Vector2 EdgeDirection(const ProbeHit& hit) const;
    void Collect(const ProbeHit& hit, std::vector<Object*>& met) const;
    Vector2 Clamped(const MovementGrid& grid, Vector2 point) const;
    // Counts the time the walker gets no nearer its target while it keeps trying, and when that
    // lasts, tries the other side, then backs away, then gives the target up.
    void WatchHeadway(float dt);

    Object* owner_;
    // The side taken round what stood ahead at the last step, kStraight once the way was clear;
    // a step's memory, so not in the record.
    int side_ = kStraight;

    // The watch over a walk's headway; step memory too. A walker loaded from a save starts it
    // afresh.
    enum Escape : int
    {
        kFirstTry,
        kOtherSide,
        kBackingAway,
        kLastTry
    };
    bool watching_ = false;
    Vector2 watchedTarget_;
    Vector2 anchor_; // where the walker stood when it last made headway
    float nearest_ = 0.0f;
    float stalledFor_ = 0.0f;
    int escape_ = kFirstTry;
    int chosenSide_ = kStraight; // the side a stalled walker was sent to try
    Vector2 backAim_;
    Vector2 asked_;
    bool gaveUp_ = false;
};

// Unit length; the fallback for a vector of no length (or no number).
Vector2 Normalised(const Vector2& v, const Vector2& fallback);
// The angle of a unit direction from the x axis, -pi to pi; safe for a direction a little longer
// than 1.
float DirectionAngle(const Vector2& direction);

Data* CreatePathFinderData(Object* owner);

} // namespace VQ::OBJ
