#pragma once
// Light references to a model instance owned elsewhere (model particles share one instance). The
// last handle letting go leaves the instance alone. The animated handle carries its own command
// buffer, built on the referenced instance's resource, so that many handles on one animated
// instance each keep a pose of their own.
#include "Foundation/CountedHandle.h"
#include "Models/ModelSkeleton.h"
#include "Models/TexturedModel.h"

namespace zr
{

class TexturedModelHandle : public Handle<TexturedModel>
{
public:
    TexturedModelHandle() = default;
    explicit TexturedModelHandle(TexturedModel* model) { Attach(model); }
    TexturedModelHandle(const TexturedModelHandle& other) : Handle(other) {}
    TexturedModelHandle& operator=(const TexturedModelHandle& other)
    {
        Assign(other);
        return *this;
    }
    ~TexturedModelHandle() override { ReleaseObject(); }

    // Draws the referenced instance; nothing without one.
    virtual void Draw(int passFlags)
    {
        if (TexturedModel* model = Get())
            model->Draw(passFlags);
    }

protected:
    void OnLastReference() override {}
};

class AnimatedTexturedModelHandle : public TexturedModelHandle
{
public:
    AnimatedTexturedModelHandle() = default;
    explicit AnimatedTexturedModelHandle(TexturedModel* model);
    // A copy refers to the same instance with a skeleton and animations of its own.
    AnimatedTexturedModelHandle(const AnimatedTexturedModelHandle& other);
    AnimatedTexturedModelHandle& operator=(const AnimatedTexturedModelHandle& other);
    ~AnimatedTexturedModelHandle() override;

    // Refers to another instance (or none); the own buffer is rebuilt on its resource.
    void Refer(TexturedModel* model);
    // The referenced instance's resource and textures in this handle's own pose.
    void Draw(int passFlags) override;
    AnimationCommandBuffer& Animation() { return animation_; }
    const AnimationCommandBuffer& Animation() const { return animation_; }

private:
    void DropAnimation();

    AnimationCommandBuffer animation_;
};

} // namespace zr
