#pragma once
// The per-pass render queue of the 3D scene. Drawables submit a geometry, a world matrix, the
// effects to draw it with and their per-object values; the game renders the queue once per scene
// pass and clears it. Items are bucketed by effect so that each effect is begun and walked
// through its passes once per render however many objects use it.
#include "Display/FXResource.h"
#include "Display/RenderableGeometry.h"
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"
#include "Platform/Math/Matrix.h"

#include <compare>
#include <map>
#include <vector>

namespace zr
{

struct RenderQueueItem
{
    RenderableGeometry* geometry = nullptr;                   // not owned
    plat::Matrix world;                                       // already transposed back
    const std::vector<EffectParameter>* parameters = nullptr; // not owned; null counts as empty
};

class SceneMgr : public QF::Singleton<SceneMgr>, public QF::PoolObject
{
public:
    static constexpr std::size_t kItemGrowth = 50;
    static constexpr std::size_t kBucketStart = 20;
    static constexpr std::size_t kBucketGrowth = 10;

    SceneMgr();
    ~SceneMgr() override;
    SceneMgr(const SceneMgr&) = delete;
    SceneMgr& operator=(const SceneMgr&) = delete;

    // `transposedWorld` is the transpose of the matrix to draw with. The geometry and the
    // parameter list must live until Clear. Empty effect handles are dropped: nothing could
    // ever draw them.
    void Submit(RenderableGeometry* geometry, const plat::Matrix& transposedWorld,
                const std::vector<FXHandle>& effects, const std::vector<EffectParameter>* parameters,
                const FXHandle* extra = nullptr);
    // sinceLastStep goes through to every geometry's Draw.
    void Render(float sinceLastStep);
    // Empties the queue; buckets (and the effect references they hold) stay for later frames.
    void Clear();

    std::size_t GetItemCount() const { return itemCount_; }
    std::size_t GetItemCapacity() const { return items_.size(); }
    std::size_t GetBucketCount() const { return buckets_.size(); }
    // Capacity of the bucket of this effect; 0 when it has none.
    std::size_t GetBucketCapacity(const FXHandle& effect) const;
    // What the queue holds, for the drawables' tests and debug views: an item (below
    // GetItemCount) and the items filed under an effect, in queue order.
    const RenderQueueItem& GetItem(std::size_t index) const { return items_.at(index); }
    std::vector<int> GetBucketItems(const FXHandle& effect) const;

private:
    // Buckets draw in the render-buffer order of their effects; within a class the effects
    // that ask to come last (the ground, under everything that stands on it) follow the others,
    // and the rest go by the address of the effect object. The rank is a copy taken when the
    // bucket is filed: an effect's class can change (a recompile, a reset choosing another
    // technique), and a key changing inside the map would break its order.
    struct Rank
    {
        RenderBufferId sortKey = 0;
        bool last = false;
        auto operator<=>(const Rank&) const = default;
    };
    struct BucketKey
    {
        Rank rank;
        const FXResource* effect;
        bool operator<(const BucketKey& other) const;
    };
    struct Bucket
    {
        FXHandle effect; // holds the effect for the life of the bucket
        std::vector<int> indices = std::vector<int>(kBucketStart);
        std::size_t count = 0;
    };

    void AddToBucket(const FXHandle& effect, int index);

    std::vector<RenderQueueItem> items_;
    std::size_t itemCount_ = 0;
    std::map<BucketKey, Bucket> buckets_;
    std::map<const FXResource*, Rank> filedKeys_; // the rank each effect is filed under
};

} // namespace zr
