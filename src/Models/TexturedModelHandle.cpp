/*
 * Keeps each animated handle's own command buffer in step with the shared model it refers to:
 * Refer attaches the instance and rebuilds the buffer on its resource, and Draw hands that buffer
 * to the model as the pose.
 */
#include "Models/TexturedModelHandle.h"

namespace zr
{

AnimatedTexturedModelHandle::AnimatedTexturedModelHandle(TexturedModel* model)
{
    Refer(model);
}

AnimatedTexturedModelHandle::AnimatedTexturedModelHandle(const AnimatedTexturedModelHandle& other)
    : TexturedModelHandle(other)
{
    animation_.CopyFrom(other.animation_);
}

AnimatedTexturedModelHandle& AnimatedTexturedModelHandle::operator=(const AnimatedTexturedModelHandle& other)
{
    if (this != &other)
    {
        TexturedModelHandle::operator=(other);
        animation_.CopyFrom(other.animation_);
    }
    return *this;
}

AnimatedTexturedModelHandle::~AnimatedTexturedModelHandle()
{
    DropAnimation();
}

void AnimatedTexturedModelHandle::Refer(TexturedModel* model)
{
    Attach(model);
    DropAnimation();
    ModelResource* resource = model != nullptr ? model->GetResource() : nullptr;
    animation_.SetResource(resource);
    // A null model, or one without a resource, ends with an emptied and unbuilt buffer, since
    // Build needs a resource to dereference.
    if (resource != nullptr)
        animation_.Build(*resource);
}

void AnimatedTexturedModelHandle::Draw(int passFlags)
{
    if (TexturedModel* model = Get())
        model->DrawPosed(passFlags, &animation_);
}

void AnimatedTexturedModelHandle::DropAnimation()
{
    animation_.DestroyHierarchy();
    animation_.Reset();
}

} // namespace zr
