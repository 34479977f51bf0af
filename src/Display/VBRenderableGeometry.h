#pragma once
// A drawable made of one static vertex buffer.
#include "Display/FVFTexturedRenderableGeometry.h"
#include "Display/VBResource.h"

#include <cstdint>

class VBRenderableGeometry : public FVFTexturedRenderableGeometry
{
public:
    VBRenderableGeometry() = default;
    ~VBRenderableGeometry() override { vertexBuffer_ = zr::VBHandle(); }

    // Replaces the vertex buffer with a new static one (left empty while there is no vertex
    // buffer manager or the buffer cannot be made) and the declaration with the format's.
    void CreateVertexBuffer(plat::PrimitiveType type, unsigned vertexCount, unsigned stride,
                            std::uint32_t fvf);

    void Bind(bool softwareProcessing, int passFlags) override;
    void Draw(float sinceLastStep, int passFlags) override;
    void Unbind() override;

    zr::VBHandle& GetVertexBuffer() { return vertexBuffer_; }
    const zr::VBHandle& GetVertexBuffer() const { return vertexBuffer_; }
    plat::PrimitiveType GetPrimitiveType() const { return primitiveType_; }

protected:
    zr::VBHandle vertexBuffer_;
    plat::PrimitiveType primitiveType_ = plat::PrimitiveType::TriangleList;
};
