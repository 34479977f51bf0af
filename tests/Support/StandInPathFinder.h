#pragma once
// For tests of the minds without the world: a walker heads straight for its destination, and
// since no physics step moves stand-in bodies, this stand-in also carries its owner by the
// velocity the standing state gave the body, on the ground of the owner's area.
#include "Game/Objects/PathFinderLink.h"

namespace VQ::OBJ
{

class Object;

// Gives the path finder's kind this stand-in, in place of whatever it had.
void InstallStandInPathFinder();

class StandInPathFinder : public PathFinderLink
{
public:
    // Nearer than this the walker has arrived.
    static constexpr float kArrivedDistance = 0.05f;

    explicit StandInPathFinder(Object* owner) : owner_(owner) {}
    void Update(float dt) override;
    void Draw(float, const Vector3&, const Quaternion&) override {}

    void SetDestination(const Vector3& destination) override;
    bool HasArrived() const override;
    Vector3 GetHeading() const override;
    Vector3 GetTargetOffset() const override;
    void SyncHeading(const Quaternion&) override {}
    void Deactivate() override { hasDestination_ = false; }
    bool IsSteering() const { return hasDestination_; }

    const Vector3& GetDestination() const { return destination_; }

private:
    Object* owner_;
    Vector3 destination_;
    bool hasDestination_ = false;
};

} // namespace VQ::OBJ
