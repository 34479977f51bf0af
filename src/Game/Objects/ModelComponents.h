#pragma once
// How objects appear: each model component holds an appearance index and its own instance copied
// from the appearance manager's prototype, turns the object's pose into a world matrix and queues
// the instance in the scene with the appearance's effect list. Models are authored at 84 units
// per game unit and in render axes (y up), so every matrix is scaled and has its y and z swapped.
#include "Display/FXResource.h"
#include "Display/RenderableGeometry.h"
#include "Game/Objects/ComponentLinks.h"
#include "Models/ModelGeometry.h"
#include "Models/MorphModel.h"
#include "Models/TexturedModel.h"
#include "Platform/Math/Matrix.h"

#include <string>
#include <vector>

namespace VQ::OBJ
{

inline constexpr float kModelScale = 0.011904762f;       // 1 / 84
inline constexpr float kVisualTimeScale = 0.0052083335f; // 1 / 192: game seconds to visual seconds

// The pose as a matrix for column vectors in render axes: rotation S·R·S (S swapping the second
// and third axes), translation (p.x, p.z, p.y). It is what the scene queue takes as the
// transposed world.
plat::Matrix WorldMatrix(const Vector3& position, const Quaternion& orientation);
// Three rows of a render-space transform in column form, turned into game axes.
BoneMatrix RenderToGame(const float m[3][4]);

// Kinds 27 to 30: a textured model. Draws at the pose it is given.
class StaticModel : public ModelLink, public ModelPickLink
{
public:
    explicit StaticModel(Object* owner);
    void Update(float) override {}
    void Draw(float t, const Vector3& parentPosition, const Quaternion& parentOrientation) override;
    bool Save(plat::File& file) override;
    bool Load(plat::File& file) override;

    void SetAppearance(int index) override;
    int GetAppearance() const override { return appearance_; }
    void FollowSkeleton(const ModelLink*) override {}
    float IntersectRay(const Vector3& origin, const Vector3& direction) override;

    const zr::TexturedModel& GetModel() const { return model_; }

protected:
    void DrawAt(const Vector3& position, const Quaternion& orientation);

    Object* owner_;
    int appearance_ = 0;
    zr::TexturedModel model_;
    std::vector<zr::EffectParameter> parameters_;
    zr::ModelGeometry geometry_{&model_};
};

// Kinds 28 to 30: seen from outside, so not while the view is inside the owner.
class ExteriorModel : public StaticModel
{
public:
    using StaticModel::StaticModel;
    void Draw(float t, const Vector3& parentPosition, const Quaternion& parentOrientation) override;
};

// Kind 27: the inside of an igloo, only while the view is in it.
class InteriorModel : public StaticModel
{
public:
    using StaticModel::StaticModel;
    void Draw(float t, const Vector3& parentPosition, const Quaternion& parentOrientation) override;
};

// Kinds 31 and 32: a skinned model with its animation queue. The shadow (31) follows the body's
// skeleton instead of running its own.
class AnimatedModel : public BodyModelLink
{
public:
    explicit AnimatedModel(Object* owner);
    void Update(float dt) override;
    void Draw(float t, const Vector3& parentPosition, const Quaternion& parentOrientation) override;
    bool Save(plat::File& file) override;
    bool Load(plat::File& file) override;

    void SetAppearance(int index) override;
    int GetAppearance() const override { return appearance_; }
    void FollowSkeleton(const ModelLink* body) override;

    bool IsAnimationPlaying(int animation) const override;
    void GetRightHandMatrix(BoneMatrix& out, float visualTime) override;
    void GetLeftHandMatrix(BoneMatrix& out, float visualTime) override;
    void GetFootMatrix(bool right, BoneMatrix& out, float visualTime) override;
    void SetFirstTexture(const zr::TextureFileHandle& texture) override;
    // Queued unless the animation is already current, blending or queued; the speed always set.
    void PlayAnimation(int animation, float delay, float blend, float speed) override;
    // `then` takes over during the last `overlap` share of `first`, which blends in over
    // firstBlend of its own length; skipped when `first` is already current, blending or queued.
    void PlayAnimationThen(int first, int then, float firstBlend, float overlap, float speed) override;
    float GetAnimationProgress() const override;

    // Poses the skeleton (at most once per rendered frame and visual time) at the visual time
    // past the clock; a follower poses the body it follows.
    void PoseAt(float visualTime);
    // The bone's matrix in the game frame, at the models' scale, posed at the visual time.
    void BoneAt(const char* bone, BoneMatrix& out, float visualTime);
    // The skeleton this model draws with: its own or the followed body's.
    zr::AnimationCommandBuffer* GetSkeleton();
    const zr::AnimatedModel& GetModel() const { return model_; }
    zr::AnimatedModel& GetModel() { return model_; }

private:
    // The queue to put the animation on, its speed set; null without a model or while the
    // animation is current, blending or queued already.
    zr::AnimationCommandBuffer* QueueFor(int animation, float speed);

    Object* owner_;
    int appearance_ = 0;
    zr::AnimatedModel model_;
    std::vector<zr::EffectParameter> parameters_;
    zr::ModelGeometry geometry_{&model_};
    AnimatedModel* follows_ = nullptr;
    zr::FrameStamp poseStamp_;
    float posedAt_ = 0.0f; // the visual time of the last pose
};

// Kind 33: the face, placed on the body's head bone.
class MorphModel : public ModelLink
{
public:
    explicit MorphModel(Object* owner);
    void Update(float) override {}
    void Draw(float t, const Vector3& parentPosition, const Quaternion& parentOrientation) override;
    bool Save(plat::File& file) override;
    bool Load(plat::File& file) override;

    void SetAppearance(int index) override;
    int GetAppearance() const override { return appearance_; }
    void FollowSkeleton(const ModelLink*) override {}
    void SetFirstTexture(const zr::TextureFileHandle& texture) override;

    zr::MorphModel& GetModel() { return model_; }

private:
    Object* owner_;
    int appearance_ = 0;
    zr::MorphModel model_;
    std::vector<zr::EffectParameter> parameters_;
    zr::ModelGeometry geometry_{&model_};
};

// Hands the model kinds' creators to the data-kind table; after the object manager has filled it.
void InstallModelComponents();

} // namespace VQ::OBJ
