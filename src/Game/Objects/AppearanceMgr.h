#pragma once
// Every look of the game, loaded once at start-up: one prototype model and one effect list per
// appearance index, in four separate index spaces (static, animated, morph, particle). Model
// components copy a prototype by index and draw with the list of the same index; the terrain,
// the decals and the particle batches read lists by index too. Read only after construction.
#include "Display/FXResource.h"
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"
#include "Models/MorphModel.h"
#include "Models/TexturedModel.h"
#include "Particles/ParticleEffectSource.h"

#include <set>
#include <utility>
#include <vector>

namespace VQ
{

class AppearanceMgr : public QF::Singleton<AppearanceMgr>,
                      public QF::PoolObject,
                      public zr::ParticleEffectSource
{
public:
    using EffectList = std::vector<zr::FXHandle>;

    static constexpr int kAnimatedCount = 5;
    static constexpr int kStaticCount = 98;
    static constexpr int kMorphCount = 3;
    static constexpr int kParticleCount = 10;
    // The highlight effects: the first of static list 97 (static models and faces) and of
    // animated list 4.
    static constexpr int kStaticGlow = 97;
    static constexpr int kAnimatedGlow = 4;

    enum Space : int
    {
        kParticleSpace = 1, // the batch-key groups of the particle batches
        kStaticSpace = 2,
        kAnimatedSpace = 3,
        kMorphSpace = 4
    };

    // Loads everything, with one log line per group and one message box per missing file;
    // becomes the particle batches' effect source.
    AppearanceMgr();
    ~AppearanceMgr() override;
    AppearanceMgr(const AppearanceMgr&) = delete;
    AppearanceMgr& operator=(const AppearanceMgr&) = delete;

    // Copies of the first effect of a list; empty for an empty list.
    zr::FXHandle GetModelPassEffect(int staticIndex) const;
    zr::FXHandle GetAnimatedPassEffect(int animatedIndex) const;
    // A model of its own (skeleton, clock, queue) on the prototype's shared resource; empty when
    // the prototype is.
    zr::AnimatedModel GetAnimatedModel(int animatedIndex) const;

    // An index outside its table reads as an empty prototype and an empty list, and is logged
    // once: indices come from save files and tables, and must never reach past the arrays.
    const zr::TexturedModel& GetStaticPrototype(int index) const;
    const zr::MorphModel& GetMorphPrototype(int index) const;
    const EffectList& GetStaticEffects(int index) const;
    const EffectList& GetAnimatedEffects(int index) const;
    const EffectList& GetMorphEffects(int index) const;
    const EffectList& GetParticleEffects(int index) const;

    // The list of a batch key's group and index; null when it is empty or outside its table.
    const EffectList* GetBatchEffects(const zr::BatchKey& key) const override;

    // One row of the load table: a model file or none, its effect files.
    struct Row;

private:
    void Load(Space space, int index, const Row& row);
    void AddEffect(const char* file, EffectList& list);
    bool InRange(Space space, int index, int count) const;

    zr::AnimatedModel animatedPrototypes_[kAnimatedCount];
    zr::TexturedModel staticPrototypes_[kStaticCount];
    zr::MorphModel morphPrototypes_[kMorphCount];
    EffectList animatedEffects_[kAnimatedCount];
    EffectList staticEffects_[kStaticCount];
    EffectList morphEffects_[kMorphCount];
    EffectList particleEffects_[kParticleCount];
    // The bad indices already logged, by space.
    mutable std::set<std::pair<int, int>> reported_;
};

} // namespace VQ
