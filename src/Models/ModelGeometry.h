#pragma once
// A model instance as the scene queue sees it. Instances are values that components copy, and
// renderable geometry cannot be copied, so the queue gets this small wrapper around one instance
// (or one handle) owned elsewhere. Bind and Unbind have nothing to do: each container binds its
// own mesh when a subset draws.
#include "Display/RenderableGeometry.h"
#include "Models/TexturedModel.h"
#include "Models/TexturedModelHandle.h"

namespace zr
{

class ModelGeometry : public RenderableGeometry
{
public:
    ModelGeometry() = default;
    explicit ModelGeometry(TexturedModel* model) : model_(model) {}
    explicit ModelGeometry(TexturedModelHandle* handle) : handle_(handle) {}

    // Draws this instance (or handle) from now on; null for nothing.
    void SetModel(TexturedModel* model)
    {
        model_ = model;
        handle_ = nullptr;
    }
    void SetHandle(TexturedModelHandle* handle)
    {
        handle_ = handle;
        model_ = nullptr;
    }
    // The instance draws in another's pose: a shadow twin follows its body's skeleton (the two
    // frame trees have one shape). Null: the instance's own pose, if it has one.
    void SetPoseFrom(ModelSkeleton* skeleton) { poseFrom_ = skeleton; }
    TexturedModel* GetModel() const { return model_; }
    TexturedModelHandle* GetHandle() const { return handle_; }

    void Bind(bool, int) override {}
    void Draw(float, int passFlags) override
    {
        if (handle_ != nullptr)
            handle_->Draw(passFlags);
        else if (model_ != nullptr && poseFrom_ != nullptr)
            model_->DrawPosed(passFlags, poseFrom_);
        else if (model_ != nullptr)
            model_->Draw(passFlags);
    }
    void Unbind() override {}

private:
    TexturedModel* model_ = nullptr;
    TexturedModelHandle* handle_ = nullptr;
    ModelSkeleton* poseFrom_ = nullptr;
};

} // namespace zr
