/*
 * Queues draw requests and replays them grouped by effect. Submit copies a request into an item
 * array and files its index in the bucket of each effect; Render walks the buckets in key order
 * and draws their items in every pass; Clear resets the counts for the next round. Two maps must
 * change together: filedKeys_ gives the rank under which an effect sits in buckets_, and a bucket
 * is looked up by that stored rank.
 */
#include "Display/SceneMgr.h"

#include "Display/RenderMgr.h"

namespace zr
{

bool SceneMgr::BucketKey::operator<(const BucketKey& other) const
{
    if (rank != other.rank)
        return rank < other.rank;
    // std::less orders unrelated pointers consistently, which a plain < does not promise.
    return std::less<const FXResource*>()(effect, other.effect);
}

SceneMgr::SceneMgr() : items_(kItemGrowth) {}

SceneMgr::~SceneMgr()
{
    buckets_.clear();
    filedKeys_.clear();
    items_.clear();
}

std::size_t SceneMgr::GetBucketCapacity(const FXHandle& effect) const
{
    auto filed = filedKeys_.find(effect.Get());
    if (filed == filedKeys_.end())
        return 0;
    // Counts the slots, used or not; at() relies on both maps holding the same rank.
    return buckets_.at({filed->second, effect.Get()}).indices.size();
}

std::vector<int> SceneMgr::GetBucketItems(const FXHandle& effect) const
{
    auto filed = filedKeys_.find(effect.Get());
    if (filed == filedKeys_.end())
        return {};
    const Bucket& bucket = buckets_.at({filed->second, effect.Get()});
    // Only the first count slots are current; the rest hold zeros or indices of earlier frames.
    return {bucket.indices.begin(), bucket.indices.begin() + std::ptrdiff_t(bucket.count)};
}

void SceneMgr::AddToBucket(const FXHandle& effect, int index)
{
    FXResource* resource = effect.Get();
    if (resource == nullptr)
        return;
    const Rank key{resource->GetSortKey(), resource->IsDrawnLast()};
    auto filed = filedKeys_.find(resource);
    Bucket* bucket = nullptr;
    if (filed == filedKeys_.end())
    {
        filedKeys_[resource] = key;
        bucket = &buckets_[{key, resource}];
        bucket->effect = effect;
    }
    else if (filed->second != key)
    {
        // Refiled under the class the effect has now: out with the old key, in with the new.
        auto old = buckets_.find({filed->second, resource});
        // Moved out before the erase, so the indices already filed this frame survive the change
        // of rank.
        Bucket moved = std::move(old->second);
        buckets_.erase(old);
        filed->second = key;
        bucket = &(buckets_[{key, resource}] = std::move(moved));
    }
    else
    {
        bucket = &buckets_[{key, resource}];
    }
    // A new bucket has 20 slots, so the 21st index grows it to 30.
    if (bucket->count == bucket->indices.size())
        bucket->indices.resize(bucket->indices.size() + kBucketGrowth);
    bucket->indices[bucket->count++] = index;
}

void SceneMgr::Submit(RenderableGeometry* geometry, const plat::Matrix& transposedWorld,
                      const std::vector<FXHandle>& effects, const std::vector<EffectParameter>* parameters,
                      const FXHandle* extra)
{
    // Growth can move the items, which is why buckets keep indices and not pointers.
    if (itemCount_ == items_.size())
        items_.resize(items_.size() + kItemGrowth);
    const int index = static_cast<int>(itemCount_);
    RenderQueueItem& item = items_[itemCount_++];
    item.geometry = geometry;
    item.world = plat::Transpose(transposedWorld);
    item.parameters = parameters;
    for (const FXHandle& effect : effects)
        AddToBucket(effect, index);
    // Duplicates are not merged: an extra effect that is also in the list files the item twice,
    // and it draws twice per pass.
    if (extra != nullptr)
        AddToBucket(*extra, index);
}

void SceneMgr::Render(float sinceLastStep)
{
    RenderMgr* render = RenderMgr::Instance();
    if (render == nullptr)
        return;
    static const std::vector<EffectParameter> kNone;
    for (auto& [key, bucket] : buckets_)
    {
        // Clear leaves empty buckets in the map; skipping them avoids beginning an effect with
        // nothing to draw.
        if (bucket.count == 0)
            continue;
        render->SetEffect(bucket.effect);
        const bool software = render->BeginEffect(nullptr, true);
        const int flags = render->GetRenderPassFlags();
        while (render->NextPass())
        {
            for (std::size_t i = 0; i < bucket.count; ++i)
            {
                RenderQueueItem& item = items_[static_cast<std::size_t>(bucket.indices[i])];
                render->SetWorld(item.world);
                if (item.geometry != nullptr)
                    item.geometry->Bind(software, flags);
                render->SetEffectParameters(item.parameters != nullptr ? *item.parameters : kNone);
                if (item.geometry != nullptr)
                {
                    item.geometry->Draw(sinceLastStep, flags);
                    item.geometry->Unbind();
                }
            }
        }
        render->EndEffect();
    }
}

void SceneMgr::Clear()
{
    for (auto& entry : buckets_)
        entry.second.count = 0;
    itemCount_ = 0;
}

} // namespace zr
