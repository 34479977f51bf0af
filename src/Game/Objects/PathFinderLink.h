#pragma once
// Data kind 11: a walker's heading toward its destination. The villagers' minds steer through
// this alone, so they run the same over the world's path finder and over a test's straight-line
// stand-in. Every "stop" is SetDestination with the walker's own position.
#include "Game/Objects/Data.h"

namespace VQ::OBJ
{

class PathFinderLink : public ClassComponent
{
public:
    virtual void SetDestination(const Vector3& destination) = 0;
    virtual bool HasArrived() const = 0;
    // Ground direction to walk in (z 0); not normalised.
    virtual Vector3 GetHeading() const = 0;
    // From the walker to its destination on the ground (z 0).
    virtual Vector3 GetTargetOffset() const = 0;
    // The heading follows a pose set by hand (a villager placed out of its bed).
    virtual void SyncHeading(const Quaternion& orientation) = 0;
    // The walker stops steering toward its destination until it is given a new one (pushed
    // aside, it does not walk straight back). A walker that keeps no destination ignores it.
    virtual void Deactivate() {}
    // The walker got no nearer its destination for long, whichever way it tried, and stopped;
    // set until it is given a destination elsewhere.
    virtual bool HasGivenUp() const { return false; }
};

} // namespace VQ::OBJ
