#pragma once
// A drawable made of a static vertex buffer and a static index buffer (terrain sections among
// others).
#include "Display/FVFTexturedRenderableGeometry.h"
#include "Display/IBResource.h"
#include "Display/VBResource.h"

#include <cstdint>

class IndexedRenderableGeometry : public FVFTexturedRenderableGeometry
{
public:
    IndexedRenderableGeometry() = default;
    ~IndexedRenderableGeometry() override
    {
        indexBuffer_ = zr::IBHandle();
        vertexBuffer_ = zr::VBHandle();
    }

    // Each replaces its buffer with a new static one, left empty while its buffer manager does
    // not exist or the buffer cannot be made.
    void CreateVertexBuffer(unsigned vertexCount, unsigned stride, std::uint32_t fvf,
                            plat::PrimitiveType type);
    void CreateIndexBuffer(unsigned indexCount, std::uint32_t format); // 101: 16-bit, 102: 32-bit

    void Bind(bool softwareProcessing, int passFlags) override;
    void Draw(float sinceLastStep, int passFlags) override;
    void Unbind() override;

    zr::VBHandle& GetVertexBuffer() { return vertexBuffer_; }
    const zr::VBHandle& GetVertexBuffer() const { return vertexBuffer_; }
    zr::IBHandle& GetIndexBuffer() { return indexBuffer_; }
    const zr::IBHandle& GetIndexBuffer() const { return indexBuffer_; }
    plat::PrimitiveType GetPrimitiveType() const { return primitiveType_; }

protected:
    zr::VBHandle vertexBuffer_;
    zr::IBHandle indexBuffer_;
    plat::PrimitiveType primitiveType_ = plat::PrimitiveType::TriangleList;
};
