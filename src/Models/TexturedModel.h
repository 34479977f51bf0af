#pragma once
// Model instances: what game code holds. Each shares a model resource (one reference per
// instance) and adds its own texture overrides, one per material of all containers in order.
#include "Display/TextureResource.h"
#include "Foundation/CountedHandle.h"
#include "Models/ModelResource.h"
#include "Models/ModelSkeleton.h"

#include <vector>

namespace zr
{

class MorphData;

// The count of HandleRef is the handles' (TexturedModelHandle), not the resource's.
class TexturedModel : public HandleRef<TexturedModel>
{
public:
    TexturedModel() = default;
    explicit TexturedModel(ModelResource* resource);
    TexturedModel(const TexturedModel& other);
    TexturedModel& operator=(const TexturedModel& other);
    ~TexturedModel() override;

    // Takes the other's resource; keeps the own overrides, resized to the new material count.
    void Assign(const TexturedModel& other);

    ModelResource* GetResource() const { return resource_; }
    std::vector<TextureFileHandle>& Textures() { return textures_; }
    const std::vector<TextureFileHandle>& Textures() const { return textures_; }
    // The override slot of a container's material.
    std::size_t TextureSlot(std::size_t container, std::size_t material) const;

    // Inside the pass the scene queue opened, under the render manager's world matrix. The
    // animation clock is the owner's to advance first; an empty instance draws nothing.
    virtual void Draw(int passFlags);
    // Draws the resource with these textures in the pose of a skeleton (null: the frames' own
    // pose) or blended by morph data: the body of every instance's and handle's Draw.
    void DrawPosed(int passFlags, ModelSkeleton* skeleton, MorphData* morph = nullptr);

protected:
    void SetResource(ModelResource* resource);
    ModelResource* resource_ = nullptr;
    std::vector<TextureFileHandle> textures_;
};

class AnimatedModel : public TexturedModel
{
public:
    AnimatedModel() = default;
    explicit AnimatedModel(ModelResource* resource);
    AnimatedModel(const AnimatedModel& other);
    AnimatedModel& operator=(const AnimatedModel& other);
    ~AnimatedModel() override;

    void Assign(const AnimatedModel& other);
    void Draw(int passFlags) override;
    AnimationCommandBuffer& Animation() { return animation_; }
    const AnimationCommandBuffer& Animation() const { return animation_; }

private:
    AnimationCommandBuffer animation_;
};

} // namespace zr
