/*
 * Builds a private frame tree per instance and poses it from keyed tracks. Build copies the
 * resource's frames and converts its animation sets, and BindTracks then points each track at the
 * transformation of the frame it names. The command buffer drives the rest: Update sets the clock,
 * Advance may turn the oldest queued request into a cross-fade, and Pose samples the tracks,
 * writes the transformations and recomputes the combined matrices. Track targets and the name map
 * point into the own tree, so whatever replaces that tree must bind the tracks again before the
 * next pose.
 */
#include "Models/ModelSkeleton.h"

#include "Foundation/Log.h"

#include <cmath>

namespace zr
{

namespace
{

// The pair of keys around t and the fraction between them; past either end the end key holds.
template <typename Key> void FindKeys(const std::vector<Key>& keys, float t, std::size_t* i, float* fraction)
{
    *fraction = 0.0f;
    // Keys must not be empty, which SampleAt checks, and must be sorted by time. Returning the end
    // keys here also means the search below has at least two keys to work on.
    if (t <= keys.front().time)
    {
        *i = 0;
        return;
    }
    if (t >= keys.back().time)
    {
        *i = keys.size() - 1;
        return;
    }
    std::size_t lo = 0;
    std::size_t hi = keys.size() - 1;
    // Keeps keys[lo].time <= t < keys[hi].time until the two are neighbours. With keys at 0, 1, 2
    // and 4 and t = 1.5, lo moves to 1, then hi to 2, and the fraction is 0.5.
    while (hi - lo > 1)
    {
        const std::size_t mid = (lo + hi) / 2;
        if (keys[mid].time <= t)
            lo = mid;
        else
            hi = mid;
    }
    *i = lo;
    const float span = keys[hi].time - keys[lo].time;
    *fraction = span > 0.0f ? (t - keys[lo].time) / span : 0.0f;
}

// Time into one period (period > 0), a time before the start wrapping forward by whole periods.
float WrapTime(float t, float period)
{
    // fmod keeps the sign of its first argument, so a negative time is lifted to zero or above
    // first: t = -0.5 with period 2 adds one period and gives 1.5.
    if (t < 0.0f)
        t += std::ceil(-t / period) * period;
    return std::fmod(t, period);
}

plat::Vec3 Lerp(const plat::Vec3& a, const plat::Vec3& b, float w)
{
    return a + (b - a) * w;
}

// Recurses into children but loops over siblings, so stack depth follows the depth of the tree.
// The frames must come from CopyTree, which allocates them as ModelFrame.
void DestroyOwnTree(plat::Frame* frame)
{
    while (frame != nullptr)
    {
        // Read before the delete, since the link is gone with the frame.
        plat::Frame* sibling = frame->sibling;
        DestroyOwnTree(frame->firstChild);
        delete static_cast<ModelFrame*>(frame);
        frame = sibling;
    }
}

// Copies the frame, its children and its following siblings, entering named frames in the map on
// the way. The caller owns the result.
ModelFrame* CopyTree(const plat::Frame* from, std::unordered_map<std::string, ModelFrame*>& byName)
{
    if (from == nullptr)
        return nullptr;
    auto* copy = new ModelFrame();
    copy->name = from->name;
    // Frames no track drives keep the pose they were loaded with.
    copy->transformation = from->transformation;
    copy->combined = plat::Matrix();
    // Unnamed frames cannot be looked up. emplace keeps the first entry, so of frames with the
    // same name the one met first, parent before child before sibling, is the one tracks drive.
    if (!copy->name.empty())
        byName.emplace(copy->name, copy);
    copy->firstChild = CopyTree(from->firstChild, byName);
    copy->sibling = CopyTree(from->sibling, byName);
    return copy;
}

} // namespace

// A kind of key the track lacks leaves the default in the sample, such as a scale of 1. The i + 1
// tests cover the last key, which has no successor to mix with.
AnimationTrack::Sample AnimationTrack::SampleAt(float t) const
{
    Sample s;
    std::size_t i;
    float w;
    if (!scaleKeys.empty())
    {
        FindKeys(scaleKeys, t, &i, &w);
        s.scale = i + 1 < scaleKeys.size() ? Lerp(scaleKeys[i].value, scaleKeys[i + 1].value, w)
                                           : scaleKeys[i].value;
    }
    if (!rotationKeys.empty())
    {
        FindKeys(rotationKeys, t, &i, &w);
        s.rotation = i + 1 < rotationKeys.size()
                         ? plat::Slerp(rotationKeys[i].value, rotationKeys[i + 1].value, w)
                         : rotationKeys[i].value;
    }
    if (!translationKeys.empty())
    {
        FindKeys(translationKeys, t, &i, &w);
        s.translation = i + 1 < translationKeys.size()
                            ? Lerp(translationKeys[i].value, translationKeys[i + 1].value, w)
                            : translationKeys[i].value;
    }
    return s;
}

plat::Matrix AnimationTrack::ToMatrix(const Sample& s)
{
    // The exact comparison is enough: a scale slightly off 1 merely takes the general path.
    if (s.scale.x != 1.0f || s.scale.y != 1.0f || s.scale.z != 1.0f)
        return plat::TransformationMatrix(nullptr, nullptr, &s.scale, nullptr, &s.rotation, &s.translation);
    return plat::AffineTransformationMatrix(1.0f, nullptr, &s.rotation, &s.translation);
}

void AnimationTrack::Apply(float t) const
{
    if (target != nullptr)
        *target = ToMatrix(SampleAt(t));
}

float SkeletonAnimation::LocalTime(float clock) const
{
    // Written as a negation so that a NaN period also ends here instead of reaching the division
    // in WrapTime.
    if (!(period > 0.0f))
        return offset;
    // The offset moves the wrapped time onto the keys' own time line. Started at 10 with period 2
    // and offset 0.5, clock 13 gives 1 + 0.5 = 1.5.
    return WrapTime(clock - startTime, period) + offset;
}

// Deletes the own frames but only forgets the shared root, which belongs to the resource. The
// animations stay, with track targets that must not be used until BindTracks has run; PoseAhead
// does nothing while there is no own tree.
void ModelSkeleton::DestroyHierarchy()
{
    DestroyOwnTree(ownRoot_);
    ownRoot_ = nullptr;
    sharedRoot_ = nullptr;
    framesByName_.clear();
    current_ = 0;
    blendLength_ = blendRemaining_ = 0.0f;
    blendSource_ = blendTarget_ = 0;
    blending_ = false;
}

// Overwrites the root without freeing it, so DestroyHierarchy has to come first.
void ModelSkeleton::CopyFrames(const ModelFrame* from)
{
    ownRoot_ = CopyTree(from, framesByName_);
}

// Each frame is its own heap object, so the addresses taken here hold until the tree is destroyed.
// A track left with a null target is passed over when posing.
void ModelSkeleton::BindTracks()
{
    for (SkeletonAnimation& animation : animations_)
    {
        for (AnimationTrack& track : animation.tracks)
        {
            auto found = framesByName_.find(track.name);
            track.target = found != framesByName_.end() ? &found->second->transformation : nullptr;
            if (track.target == nullptr)
                QF::LogLine(QF::kLogGraphics, QF::kLogError)
                    << "Animation " << animation.name << " drives frame " << track.name
                    << ", which the model lacks; the track is skipped";
        }
    }
}

void ModelSkeleton::Build(const ModelResource& resource)
{
    // Clears the blend state and the name map too, so a rebuilt skeleton starts on animation 0.
    DestroyHierarchy();
    animations_.clear();
    sharedRoot_ = resource.GetRoot();
    CopyFrames(sharedRoot_);
    const plat::AnimationController* controller = resource.GetAnimationController();
    const std::uint32_t sets = controller != nullptr ? controller->GetNumAnimationSets() : 0;
    for (std::uint32_t i = 0; i < sets; ++i)
    {
        // Sets are read last to first: with three sets, animation 0 is set 2. Indexes given to
        // Queue follow this reversed order.
        const plat::KeyframedAnimationSet* set = controller->GetAnimationSet(sets - 1 - i);
        SkeletonAnimation animation;
        if (set->GetName() != nullptr)
            animation.name = set->GetName();
        for (std::uint32_t j = 0; j < set->GetNumAnimations(); ++j)
        {
            const plat::KeyframedAnimation* source = set->GetAnimation(j);
            AnimationTrack track;
            track.name = source->frameName;
            for (const plat::VectorKey& k : source->scaleKeys)
                track.scaleKeys.push_back({k.time * kTicksToSeconds, k.value});
            // For a unit quaternion, negating w alone gives the inverse rotation, as (x, y, z, -w)
            // and (-x, -y, -z, w) turn the same way.
            for (const plat::QuaternionKey& k : source->rotationKeys)
                track.rotationKeys.push_back(
                    {k.time * kTicksToSeconds, {k.value.x, k.value.y, k.value.z, -k.value.w}});
            for (const plat::VectorKey& k : source->translationKeys)
                track.translationKeys.push_back({k.time * kTicksToSeconds, k.value});
            animation.tracks.push_back(std::move(track));
        }
        // The first track's rotation keys set the timing of the whole animation. Keys from 480 to
        // 5280 ticks give offset 0.1 s and period 1 s; without such keys both stay 0 and the
        // animation holds one pose.
        if (!animation.tracks.empty() && !animation.tracks[0].rotationKeys.empty())
        {
            const auto& keys = animation.tracks[0].rotationKeys;
            animation.period = keys.back().time - keys.front().time;
            animation.offset = keys.front().time;
        }
        animations_.push_back(std::move(animation));
    }
    BindTracks();
}

float ModelSkeleton::BlendWeight(float left) const
{
    // Avoids dividing by a length near zero; the weight stays with the source until AdvanceBlend
    // ends the blend.
    if (!(blendLength_ > 0.001f))
        return 0.0f;
    // Clamped so the weight stays within 0 and 1. With length 0.5 and 0.2 left, it is 1 - 0.4 =
    // 0.6.
    const float remaining = std::fmin(std::fmax(left, 0.0f), blendLength_);
    return 1.0f - remaining / blendLength_;
}

void ModelSkeleton::Pose(float clock, float elapsed)
{
    AdvanceBlend(elapsed);
    PoseAhead(clock, 0.0f);
}

void ModelSkeleton::AdvanceBlend(float elapsed)
{
    if (!blending_)
        return;
    const float remaining = blendRemaining_ - elapsed;
    // Exactly zero left still counts as blending; the target becomes current on the step that goes
    // below zero.
    if (remaining < 0.0f)
    {
        blendRemaining_ = 0.0f;
        blending_ = false;
        current_ = blendTarget_;
    }
    else
    {
        blendRemaining_ = remaining;
    }
}

void ModelSkeleton::PoseAhead(float clock, float ahead)
{
    if (ownRoot_ == nullptr)
        return;
    const int count = static_cast<int>(animations_.size());
    // Worked out locally, so blendRemaining_ changes only in AdvanceBlend and when a new blend
    // starts.
    const float remaining = blendRemaining_ - ahead;
    // A blend that would be over by now shows its target.
    const int shown = blending_ && remaining < 0.0f ? blendTarget_ : current_;
    bool posed = false;
    if (blending_ && remaining >= 0.0f && blendSource_ < count && blendTarget_ < count)
    {
        const SkeletonAnimation& source = animations_[blendSource_];
        const SkeletonAnimation& target = animations_[blendTarget_];
        const float ts = source.LocalTime(clock);
        const float tt = target.LocalTime(clock);
        const float w = BlendWeight(remaining);
        // Tracks pair by the frame they drive: two sets need not list their bones alike.
        std::unordered_map<std::string, const AnimationTrack*> targetTracks;
        for (const AnimationTrack& t : target.tracks)
            targetTracks.emplace(t.name, &t);
        // A frame driven by both animations gets the mix. One driven by a single animation takes
        // that animation's pose at full strength, with no fade.
        for (const AnimationTrack& s : source.tracks)
        {
            if (s.target == nullptr)
                continue;
            const AnimationTrack::Sample a = s.SampleAt(ts);
            auto found = targetTracks.find(s.name);
            if (found == targetTracks.end())
            {
                *s.target = AnimationTrack::ToMatrix(a);
                continue;
            }
            const AnimationTrack::Sample b = found->second->SampleAt(tt);
            AnimationTrack::Sample mixed;
            mixed.scale = Lerp(a.scale, b.scale, w);
            mixed.translation = Lerp(a.translation, b.translation, w);
            mixed.rotation = plat::Slerp(a.rotation, b.rotation, w);
            *s.target = AnimationTrack::ToMatrix(mixed);
            // What remains in the map after the loop is the tracks only the target animation has,
            // applied below.
            targetTracks.erase(found);
        }
        for (const auto& [name, t] : targetTracks)
            t->Apply(tt);
        posed = true;
    }
    if (!posed && shown >= 0 && shown < count)
    {
        const SkeletonAnimation& animation = animations_[shown];
        const float t = animation.LocalTime(clock);
        for (const AnimationTrack& track : animation.tracks)
            track.Apply(t);
    }
    // Starting from identity keeps the combined matrices in model space; CopyPoseTo brings in the
    // world matrix later.
    const plat::Matrix identity;
    UpdateFrameMatrices(ownRoot_, &identity);
}

void ModelSkeleton::CopyPoseTo(const ModelFrame* own, ModelFrame* shared, const plat::Matrix& world)
{
    // Walks both trees in step, which works because the own tree was copied with the shared tree's
    // shape. Only the combined matrices are written, so the shared frames hold the pose of
    // whichever instance was copied last.
    while (own != nullptr && shared != nullptr)
    {
        shared->combined = own->combined * world;
        CopyPoseTo(static_cast<const ModelFrame*>(own->firstChild),
                   static_cast<ModelFrame*>(shared->firstChild), world);
        own = static_cast<const ModelFrame*>(own->sibling);
        shared = static_cast<ModelFrame*>(shared->sibling);
    }
}

plat::Matrix ModelSkeleton::GetFrameMatrix(const std::string& frame) const
{
    auto found = framesByName_.find(frame);
    if (found == framesByName_.end())
    {
        QF::LogLine(QF::kLogGraphics, QF::kLogError) << "Frame " << frame << " is not in the skeleton";
        return plat::Matrix();
    }
    // Reflects the last pose; before the first one it is the identity that CopyTree stored.
    return plat::Transpose(found->second->combined);
}

void ModelSkeleton::GetBoneMatrix(const std::string& bone, float out[3][4]) const
{
    const plat::Matrix m = GetFrameMatrix(bone);
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 4; ++c)
            out[r][c] = m.m[r][c];
    }
}

// The fraction of the current period played, without the key offset: started at 10 with period 2,
// time 13 gives 0.5. During a cross-fade, current_ is still the animation being left.
float ModelSkeleton::GetAnimationProgress(float time) const
{
    if (current_ < 0 || current_ >= static_cast<int>(animations_.size()))
        return 0.0f;
    const SkeletonAnimation& a = animations_[current_];
    if (!(a.period > 0.0f))
        return 0.0f;
    return std::fmin(1.0f, std::fmax(0.0f, WrapTime(time - a.startTime, a.period) / a.period));
}

std::size_t AnimationCommandBuffer::Queue(const AnimationCommand& command, int target)
{
    // Checked before the flush, so a refused request leaves the queue as it was.
    if (target < 0 || target >= static_cast<int>(animations_.size()))
    {
        QF::LogLine(QF::kLogGraphics, QF::kLogError)
            << "Animation " << target << " asked for, but the model has " << animations_.size();
        return queue_.size();
    }
    if (command.flush)
        ClearQueue();
    // The animation expected to play when this request starts: the last queued target, else the
    // target of a running blend, else the current one. The flush has to come before this choice.
    const int source =
        !queue_.empty() ? queue_.back().targetAnimation : (blending_ ? blendTarget_ : current_);
    const float sourcePeriod =
        source >= 0 && source < static_cast<int>(animations_.size()) ? animations_[source].period : 0.0f;
    AnimationCommand queued = command;
    queued.sourceAnimation = source;
    queued.targetAnimation = target;
    queued.blendLength = animations_[target].period * command.targetBlendFactor +
                         sourcePeriod * command.sourceBlendFactor + command.blendConstant;
    // Delays add up along the queue, so each counts from now. With a source period of 2, a delay
    // factor of 0.5 and 1.5 on the request before, this one waits 2.5.
    queued.startDelay = sourcePeriod * command.sourceDelayFactor + command.delayConstant +
                        (queue_.empty() ? 0.0f : queue_.back().startDelay);
    if (queued.startDelay < 0.0f)
        queued.startDelay = 0.0f;
    queue_.push_back(queued);
    return queue_.size();
}

void AnimationCommandBuffer::Advance(float elapsed)
{
    if (queue_.empty())
        return;
    for (AnimationCommand& c : queue_)
        c.startDelay -= elapsed;
    // Only the front is examined, so requests start in queue order and at most one per call, even
    // when several delays have run out.
    AnimationCommand& oldest = queue_.front();
    if (oldest.startDelay > 0.0f)
        return;
    oldest.startTime = clock;
    blendTarget_ = oldest.targetAnimation;
    blendLength_ = blendRemaining_ = oldest.blendLength;
    blendSource_ = current_;
    blending_ = true;
    // The target starts its period at this clock, which Update must have set already.
    animations_[oldest.targetAnimation].startTime = clock;
    // Comes last because oldest refers to the element removed here.
    queue_.pop_front();
}

void AnimationCommandBuffer::Update(float time)
{
    if (!frameStamp_.Take())
        return;
    const float newClock = time * speed + baseTime;
    // Measured on the scaled clock, so speed also stretches delays and blends. The clock derives
    // from absolute time: going from speed 1 to 2 at time 10 jumps it from 10 to 20 unless
    // baseTime drops by 10.
    const float elapsed = newClock - clock;
    clock = newClock;
    Advance(elapsed);
    Pose(clock, elapsed);
}

// Requests still waiting count as playing, both for their target and for the animation they expect
// to leave.
bool AnimationCommandBuffer::IsPlaying(int animation) const
{
    if (blending_ ? (animation == blendSource_ || animation == blendTarget_) : animation == current_)
        return true;
    for (const AnimationCommand& c : queue_)
    {
        if (c.sourceAnimation == animation || c.targetAnimation == animation)
            return true;
    }
    return false;
}

void AnimationCommandBuffer::Reset()
{
    ClearQueue();
    baseTime = clock = 0.0f;
    speed = 1.0f;
    frameStamp_.Reset();
}

void AnimationCommandBuffer::CopyFrom(const AnimationCommandBuffer& other)
{
    DestroyHierarchy();
    Reset();
    resource_ = other.resource_;
    sharedRoot_ = other.sharedRoot_;
    animations_ = other.animations_;
    CopyFrames(other.ownRoot_);
    // The copied tracks still point into the other's frames until this call. The other's queue,
    // clock and blend are not taken over.
    BindTracks();
}

} // namespace zr
