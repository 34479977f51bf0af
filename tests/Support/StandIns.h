#pragma once
// Stand-ins for tests and benchmarks that build objects without every part of the game: each
// keeps the values the objects library asks of its kind and does nothing else (no simulation,
// nothing drawn, nothing saved). With them installed every object type can be built, so a
// village can be put together and run by hand. The game itself never links them.
#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/ObjectList.h"

#include "Display/TextureResource.h"

#include <vector>

namespace VQ::OBJ
{

// Gives each kind that has no creator its stand-in; call it after the object manager (or
// InitDataKindTable) has filled the table. The walkers' stand-in is in StandInPathFinder.h.
void InstallStandIns();

// Any kind without needs of its own: path finder, fire, entrances, descriptions of the village,
// terrain, models other than the body.
class StandInComponent : public ClassComponent
{
public:
    void Update(float) override {}
    void Draw(float, const Vector3&, const Quaternion&) override {}
};

class StandInPhysics : public PhysicsLink
{
public:
    explicit StandInPhysics(Object* owner) : owner_(owner) {}
    void Update(float) override {}
    void Draw(float, const Vector3&, const Quaternion&) override {}
    float GetMass() const override { return mass; }
    bool IsActive() const override { return active; }
    void SetActive(bool value) override { active = value; }
    void Reset() override;
    Vector3 GetStartPosition() const override { return startPosition; }
    void SetStartPosition(const Vector3& position) override { startPosition = position; }
    void AddVelocity(const Vector3& push) override { velocity = velocity + push; }
    void AddForce(const Vector3& force) override { appliedForce = appliedForce + force; }
    void ActivateWithMass(float newMass) override;

    float mass = 0.0f;
    float inverseMass = 0.0f;
    bool active = true;
    Vector3 startPosition;
    Vector3 velocity;
    Vector3 appliedForce;
    int resets = 0;

private:
    Object* owner_;
};

// Holds what is placed on it in one list and updates and draws all of it; no cells, no ground.
class StandInGrid : public GridLink
{
public:
    explicit StandInGrid(Object* owner) : owner_(owner) {}
    ~StandInGrid() override;
    void Update(float dt) override;
    void Draw(float t, const Vector3& parentPosition, const Quaternion& parentOrientation) override;
    void PlaceObject(const ObjectHandle& object, const Vector3& position,
                     const Quaternion& orientation) override;
    void RemoveObject(const ObjectHandle& object) override;
    void BumpObjects(const Vector3& velocity) override;
    void Allocate(int, int, float size) override { size_ = size; }
    void SetAllHeights(float height) override { height_ = height; }
    void BuildHeightTree() override {}
    ObjectHandle FindObjectOfType(int type) const override;
    // Only the edges of a sized area block: the stand-in keeps no cells to find overlaps in.
    bool IsFootprintBlocked(const Vector3& position, Object& object) override;

    const ObjectList& GetObjects() const { return objects_; }
    float GetSize() const { return size_; }
    float GetHeight() const { return height_; }

private:
    Object* owner_;
    ObjectList objects_;
    float size_ = 0.0f;
    float height_ = 0.0f;
};

class StandInDecay : public DecayLink
{
public:
    void Update(float) override {}
    void Draw(float, const Vector3&, const Quaternion&) override {}
    float GetFreshness() const override { return freshness; }

    float freshness = 1.0f;
};

class StandInFire : public FireLink
{
public:
    void Update(float) override {}
    void Draw(float, const Vector3&, const Quaternion&) override {}
    float GetIntensity() const override { return intensity; }
    void SetIntensity(float value) override { intensity = value; }

    float intensity = 0.0f;
};

class StandInController : public ControllerLink
{
public:
    void Update(float) override {}
    void Draw(float, const Vector3&, const Quaternion&) override {}
    int GetIndex() const override { return index; }
    Object* GetHome() const override { return home; }
    int GetStateIndex() const override { return stateIndex; }
    bool CanLeaveState() const override { return canLeave; }
    Attraction GetAttraction(int i) const override { return attraction[i]; }
    void SetAttraction(int i, const Attraction& value) override { attraction[i] = value; }
    float GetFamiliarity(int i) const override { return familiarity[i]; }
    void SetFamiliarity(int i, float value) override { familiarity[i] = value; }
    bool IsMale() const override { return isMale; }
    int GetCurrentPerform() const override { return perform; }
    void SetPerform(int value, const ObjectHandle& target) override
    {
        perform = value;
        performTarget = target;
    }
    int GetKissPartnerCount() const override { return kissPartners; }
    void SetUpNewVillager(int slot, Object* homeIgloo, bool male) override;
    void SetHome(Object* igloo) override { home = igloo; }
    void ResumePerform(int newPerform, const ObjectHandle&) override { perform = newPerform; }
    void StopForVillageEnd() override;
    bool WasRewardSparkleDrawn() const override { return sparkleDrawn; }
    void EmitRewardSparkle(const Vector3& at) override { sparkles.push_back(at); }

    int index = 0;
    Object* home = nullptr;
    bool isMale = true;
    int stateIndex = kStateStanding;
    bool canLeave = true;
    int perform = kPerformNone;
    ObjectHandle performTarget;
    int kissPartners = 0;
    Attraction attraction[kVillagerCount];
    float familiarity[kVillagerCount] = {};
    int stops = 0;
    // The body states left, by index, in the order they were left.
    std::vector<int> exitedStates;
    bool sparkleDrawn = false;
    // Where the reward sparkles went, in render space.
    std::vector<Vector3> sparkles;
};

// Any model: keeps its appearance and the body it follows.
class StandInModel : public ModelLink
{
public:
    void Update(float) override {}
    void Draw(float, const Vector3&, const Quaternion&) override {}
    void SetAppearance(int index) override { appearance = index; }
    int GetAppearance() const override { return appearance; }
    void FollowSkeleton(const ModelLink* body) override { follows = body; }
    void SetFirstTexture(const zr::TextureFileHandle& texture) override;

    int appearance = -1;
    const ModelLink* follows = nullptr;
    int textureChanges = 0;
    zr::TextureFileHandle firstTexture;
};

class StandInBodyModel : public BodyModelLink
{
public:
    void Update(float) override {}
    void Draw(float, const Vector3&, const Quaternion&) override {}
    bool IsAnimationPlaying(int animation) const override { return animation == playing; }
    void GetRightHandMatrix(BoneMatrix& out, float) override { out = rightHand; }
    void GetLeftHandMatrix(BoneMatrix& out, float) override { out = leftHand; }
    void GetFootMatrix(bool, BoneMatrix& out, float) override { out = {}; }
    void SetFirstTexture(const zr::TextureFileHandle&) override { ++textureChanges; }
    void PlayAnimation(int animation, float, float, float speed) override
    {
        playing = animation;
        this->speed = speed;
    }
    void PlayAnimationThen(int first, int then, float, float, float speed) override
    {
        playing = first;
        next = then;
        this->speed = speed;
    }
    float GetAnimationProgress() const override { return progress; }
    void SetAppearance(int index) override { appearance = index; }
    int GetAppearance() const override { return appearance; }
    void FollowSkeleton(const ModelLink*) override {}

    int appearance = -1;
    int playing = kAnimIdleCarrying;
    int next = -1;
    float speed = 1.0f;
    float progress = 0.0f;
    BoneMatrix rightHand;
    BoneMatrix leftHand;
    int textureChanges = 0;
};

class StandInOutdoorWeather : public OutdoorWeatherLink
{
public:
    void Update(float) override {}
    void Draw(float, const Vector3&, const Quaternion&) override {}
    float GetAirTemperature() const override { return airTemperature; }
    float GetWindSpeed() const override { return windSpeed; }
    float GetWindDirection() const override { return windDirection; }

    float airTemperature = -10.0f;
    float windSpeed = 0.0f;
    float windDirection = 0.0f;
};

class StandInIndoorWeather : public IndoorWeatherLink
{
public:
    void Update(float) override {}
    void Draw(float, const Vector3&, const Quaternion&) override {}
    float GetTemperature() const override { return temperature; }

    float temperature = 20.0f;
};

} // namespace VQ::OBJ
