#pragma once
// A textured drawable whose vertices follow a flexible vertex format, bound through a vertex
// declaration made from that format.
#include "Display/TexturedRenderableGeometry.h"
#include "Platform/Graphics/GraphicsResources.h"

#include <cstdint>

class FVFTexturedRenderableGeometry : public TexturedRenderableGeometry
{
public:
    FVFTexturedRenderableGeometry() = default;
    ~FVFTexturedRenderableGeometry() override { ReleaseDeclaration(); }

    // Replaces the declaration with one equal to the format; without a device, or for a format
    // no declaration can express, the geometry is left without one.
    plat::Result CreateVertexDeclaration(std::uint32_t fvf);

    // Every stage's texture onto its sampler, file textures first.
    void BindTextures();
    void UnbindTextures();

    plat::VertexDeclaration* GetVertexDeclaration() const { return declaration_; }

    // Primitives that n vertices (or indices) make for a primitive type; 0 for unknown types.
    static std::uint32_t PrimitiveCount(plat::PrimitiveType type, std::uint32_t n);

protected:
    void ReleaseDeclaration();

    plat::VertexDeclaration* declaration_ = nullptr;
};
