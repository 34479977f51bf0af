#pragma once
// An animated instance's own copy of a model's frames with the model's animations in its own key
// arrays, sampled and cross-faded here; and the command buffer that starts queued animation
// requests when their delay has run out.
#include "Models/FrameStamp.h"
#include "Models/ModelResource.h"
#include "Platform/Math/Quaternion.h"

#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace zr
{

// Key times are ticks of 1/4800 s, whatever rate the file gives.
inline constexpr float kTicksToSeconds = 0.00020833334f;

struct AnimationTrack
{
    struct VectorKey
    {
        float time;
        plat::Vec3 value;
    };
    struct RotationKey
    {
        float time;
        plat::Quaternion value;
    };
    std::string name;
    std::vector<VectorKey> scaleKeys;
    std::vector<RotationKey> rotationKeys;
    std::vector<VectorKey> translationKeys;
    plat::Matrix* target = nullptr;

    struct Sample
    {
        plat::Vec3 scale{1, 1, 1};
        plat::Quaternion rotation;
        plat::Vec3 translation;
    };
    Sample SampleAt(float t) const;
    static plat::Matrix ToMatrix(const Sample& s);
    void Apply(float t) const;
};

struct SkeletonAnimation
{
    std::string name;
    std::vector<AnimationTrack> tracks;
    float period = 0.0f;
    float offset = 0.0f;
    float startTime = 0.0f;
    // Local time at a clock; an animation of period 0 holds its first pose.
    float LocalTime(float clock) const;
};

class ModelSkeleton
{
public:
    ModelSkeleton() = default;
    ModelSkeleton(const ModelSkeleton&) = delete;
    ModelSkeleton& operator=(const ModelSkeleton&) = delete;
    virtual ~ModelSkeleton() { DestroyHierarchy(); }

    void Build(const ModelResource& resource);
    void DestroyHierarchy();
    // Steps the blend by elapsed, then poses at the clock.
    void Pose(float clock, float elapsed);
    // The blend's own progress: elapsed taken off what is left, the target current once done.
    void AdvanceBlend(float elapsed);
    // Poses at the clock as if the blend had gone on by `ahead`, changing no state, so that a
    // frame drawn between two steps shows the same pose however many frames came before it.
    void PoseAhead(float clock, float ahead);
    static void CopyPoseTo(const ModelFrame* own, ModelFrame* shared, const plat::Matrix& world);
    // The named frame's combined matrix transposed, its first three rows; identity rows (and a
    // log line) for a name the skeleton lacks.
    void GetBoneMatrix(const std::string& bone, float out[3][4]) const;
    plat::Matrix GetFrameMatrix(const std::string& frame) const;
    float GetAnimationProgress(float time) const;

    ModelFrame* GetOwnRoot() const { return ownRoot_; }
    ModelFrame* GetSharedRoot() const { return sharedRoot_; }
    const std::vector<SkeletonAnimation>& GetAnimations() const { return animations_; }
    int GetCurrentAnimation() const { return current_; }
    bool IsBlending() const { return blending_; }
    float GetBlendLength() const { return blendLength_; }
    float GetBlendRemaining() const { return blendRemaining_; }
    // The weight of the target in the running cross-fade.
    float BlendWeight() const { return BlendWeight(blendRemaining_); }
    // The target's share with `left` of the blend to go.
    float BlendWeight(float left) const;

protected:
    void CopyFrames(const ModelFrame* from);
    void BindTracks();

    ModelFrame* sharedRoot_ = nullptr;
    ModelFrame* ownRoot_ = nullptr;
    std::vector<SkeletonAnimation> animations_;
    int current_ = 0;
    float blendLength_ = 0.0f;
    float blendRemaining_ = 0.0f;
    int blendSource_ = 0;
    int blendTarget_ = 0;
    bool blending_ = false;
    std::unordered_map<std::string, ModelFrame*> framesByName_;
};

struct AnimationCommand
{
    float delayConstant = 0.0f;
    float blendConstant = 0.0f;
    float sourceBlendFactor = 0.0f;
    float targetBlendFactor = 0.0f;
    float sourceDelayFactor = 0.0f;
    bool flush = false;
    int sourceAnimation = 0;
    int targetAnimation = 0;
    float startDelay = 0.0f;
    float blendLength = 0.0f;
    float startTime = 0.0f;
};

class AnimationCommandBuffer : public ModelSkeleton
{
public:
    // Queue length; a target outside the animations is refused with a log line.
    std::size_t Queue(const AnimationCommand& command, int targetAnimation);
    void Advance(float elapsed);
    // Once per rendered frame (a second call in the same frame does nothing).
    void Update(float time);
    bool IsPlaying(int animation) const;
    void ClearQueue() { queue_.clear(); }
    void CopyFrom(const AnimationCommandBuffer& other);
    void Reset();

    void SetResource(const ModelResource* resource) { resource_ = resource; }
    float baseTime = 0.0f;
    float clock = 0.0f;
    float speed = 1.0f;
    const std::deque<AnimationCommand>& GetQueue() const { return queue_; }

private:
    const ModelResource* resource_ = nullptr;
    std::deque<AnimationCommand> queue_;
    FrameStamp frameStamp_;
};

} // namespace zr
