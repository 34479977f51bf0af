#pragma once
// Anything the scene queue and the render manager can draw. Once per effect pass they bind it,
// set the item's effect parameters, draw it and unbind it.
//
// Deliberately outside namespace zr: drawables of every subsystem derive from it.

class RenderableGeometry
{
public:
    RenderableGeometry() = default;
    RenderableGeometry(const RenderableGeometry&) = delete;
    RenderableGeometry& operator=(const RenderableGeometry&) = delete;
    virtual ~RenderableGeometry() = default;

    // softwareProcessing: the technique being drawn runs its vertex shader on the processor, so
    // the system-memory copies of the buffers are the ones to bind.
    virtual void Bind(bool softwareProcessing, int passFlags) = 0;
    // sinceLastStep: seconds since the last logic step, for drawables that interpolate.
    virtual void Draw(float sinceLastStep, int passFlags) = 0;
    virtual void Unbind() = 0;
};
