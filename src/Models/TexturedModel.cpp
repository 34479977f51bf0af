/*
 * Ties each model instance to one counted reference on its resource and passes its texture
 * overrides to the shared draw call. References change hands in SetResource, which constructors,
 * assignments and the destructor go through. AnimatedModel adds a skeleton copied from that
 * resource, so the base part takes its reference before the skeleton is built or copied.
 */
#include "Models/TexturedModel.h"

#include "Models/ModelDraw.h"

namespace zr
{

TexturedModel::TexturedModel(ModelResource* resource)
{
    SetResource(resource);
    if (resource_ != nullptr)
        textures_.assign(resource_->GetMaterialCount(), TextureFileHandle());
}

// A copy is a new instance: no handle refers to it yet.
TexturedModel::TexturedModel(const TexturedModel& other) : HandleRef(), textures_(other.textures_)
{
    SetResource(other.resource_);
}

TexturedModel& TexturedModel::operator=(const TexturedModel& other)
{
    if (this != &other)
    {
        SetResource(other.resource_);
        textures_ = other.textures_;
    }
    return *this;
}

TexturedModel::~TexturedModel()
{
    SetResource(nullptr);
}

void TexturedModel::SetResource(ModelResource* resource)
{
    // The new reference is taken before the old one is released, so setting the same resource
    // again cannot bring its count to zero in between.
    if (resource != nullptr)
        resource->AddRef();
    ModelResource* old = resource_;
    resource_ = resource;
    if (old != nullptr)
        old->Release();
}

void TexturedModel::Assign(const TexturedModel& other)
{
    SetResource(other.resource_);
    // Slots that remain keep their override and added ones start as default handles. With a null
    // resource the list is left alone.
    if (resource_ != nullptr)
        textures_.resize(other.textures_.size());
}

// Slots run through the containers in order: with 2 and 3 materials in the first two, material 1
// of container 2 is slot 2 + 3 + 1 = 6. Needs a resource, and material is not range checked.
std::size_t TexturedModel::TextureSlot(std::size_t container, std::size_t material) const
{
    std::size_t base = 0;
    const std::vector<MeshContainer*>& containers = resource_->GetContainers();
    for (std::size_t c = 0; c < container && c < containers.size(); ++c)
        base += containers[c]->materials.size();
    return base + material;
}

void TexturedModel::Draw(int passFlags)
{
    DrawPosed(passFlags, nullptr);
}

void TexturedModel::DrawPosed(int passFlags, ModelSkeleton* skeleton, MorphData* morph)
{
    if (resource_ == nullptr)
        return;
    ModelDrawArgs args;
    args.textures = &textures_;
    args.skeleton = skeleton;
    args.morph = morph;
    DrawModel(args, *resource_, passFlags);
}

AnimatedModel::AnimatedModel(ModelResource* resource) : TexturedModel(resource)
{
    animation_.SetResource(resource);
    if (resource != nullptr)
        animation_.Build(*resource);
}

AnimatedModel::AnimatedModel(const AnimatedModel& other) : TexturedModel(other)
{
    // Copies frames, animations and key data, but the copy's clock starts at 0 with an empty
    // queue.
    if (resource_ != nullptr)
        animation_.CopyFrom(other.animation_);
}

AnimatedModel& AnimatedModel::operator=(const AnimatedModel& other)
{
    if (this != &other)
    {
        TexturedModel::operator=(other);
        // Done here as well as in CopyFrom, because CopyFrom is not called when the new resource
        // is null.
        animation_.DestroyHierarchy();
        animation_.Reset();
        if (resource_ != nullptr)
            animation_.CopyFrom(other.animation_);
    }
    return *this;
}

AnimatedModel::~AnimatedModel()
{
    // The skeleton's frames go before the resource they were copied from.
    animation_.DestroyHierarchy();
    animation_.Reset();
}

void AnimatedModel::Assign(const AnimatedModel& other)
{
    TexturedModel::Assign(other);
    animation_.DestroyHierarchy();
    animation_.Reset();
    if (resource_ != nullptr)
        animation_.CopyFrom(other.animation_);
}

void AnimatedModel::Draw(int passFlags)
{
    // Uses the pose left by the last update; drawing does not advance the clock.
    DrawPosed(passFlags, &animation_);
}

} // namespace zr
