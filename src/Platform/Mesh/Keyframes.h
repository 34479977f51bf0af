#pragma once
// Keyframed animations as an X file holds them: sets of animations, each driving one frame by
// name with scale, rotation and translation keys in ticks. The store only keeps and answers;
// the game samples the keys itself. Matrix keys are split into the three kinds on load.
#include "Platform/Math/Quaternion.h"
#include "Platform/Math/Vector.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plat
{

// Ticks per second when a file does not say.
inline constexpr double kDefaultTicksPerSecond = 4800.0;

struct VectorKey
{
    float time = 0.0f; // ticks
    Vec3 value;
};

// The rotation exactly as the file writes it (w, x, y, z there); X files turn the other way
// from our rotation matrices, so users take the conjugate.
struct QuaternionKey
{
    float time = 0.0f;
    Quaternion value;
};

struct KeyframedAnimation
{
    std::string frameName;
    std::vector<VectorKey> scaleKeys;
    std::vector<QuaternionKey> rotationKeys;
    std::vector<VectorKey> translationKeys;
};

class KeyframedAnimationSet
{
public:
    KeyframedAnimationSet(std::string name, double ticksPerSecond, std::vector<KeyframedAnimation> animations)
        : name_(std::move(name)), ticksPerSecond_(ticksPerSecond), animations_(std::move(animations))
    {
    }

    // Null when the set has no name.
    const char* GetName() const { return name_.empty() ? nullptr : name_.c_str(); }
    double GetSourceTicksPerSecond() const { return ticksPerSecond_; }
    std::uint32_t GetNumAnimations() const { return static_cast<std::uint32_t>(animations_.size()); }
    const char* GetAnimationNameByIndex(std::uint32_t i) const
    {
        return i < animations_.size() ? animations_[i].frameName.c_str() : nullptr;
    }
    const KeyframedAnimation* GetAnimation(std::uint32_t i) const
    {
        return i < animations_.size() ? &animations_[i] : nullptr;
    }

private:
    std::string name_;
    double ticksPerSecond_;
    std::vector<KeyframedAnimation> animations_;
};

// The animation sets of one file. Sets are numbered newest first: the last set of the file is
// number 0, the first is number count - 1.
class AnimationController
{
public:
    explicit AnimationController(std::vector<KeyframedAnimationSet> setsInFileOrder)
        : sets_(std::move(setsInFileOrder))
    {
    }
    std::uint32_t GetNumAnimationSets() const { return static_cast<std::uint32_t>(sets_.size()); }
    const KeyframedAnimationSet* GetAnimationSet(std::uint32_t i) const
    {
        return i < sets_.size() ? &sets_[sets_.size() - 1 - i] : nullptr;
    }

private:
    std::vector<KeyframedAnimationSet> sets_;
};

} // namespace plat
