#include "Display/FVFTexturedRenderableGeometry.h"

#include "Display/DisplayDevice.h"
#include "Platform/Graphics/VertexFormat.h"

#include <vector>

void FVFTexturedRenderableGeometry::ReleaseDeclaration()
{
    if (declaration_ != nullptr)
    {
        declaration_->Release();
        declaration_ = nullptr;
    }
}

plat::Result FVFTexturedRenderableGeometry::CreateVertexDeclaration(std::uint32_t fvf)
{
    ReleaseDeclaration();
    std::vector<plat::VertexElement> elements;
    // A format no element list can express would leave nothing sound to build from; the geometry
    // then binds by its format instead.
    if (!plat::DeclarationFromFvf(fvf, elements) || elements.empty())
        return plat::kInvalidCall;
    zr::DeviceRef device;
    if (!device)
        return plat::kInvalidCall;
    return device->CreateVertexDeclaration(elements.data(), &declaration_);
}

void FVFTexturedRenderableGeometry::BindTextures()
{
    zr::DeviceRef device;
    if (!device)
        return;
    // A copy of each handle keeps its texture alive while the device takes it. Empty handles
    // are skipped: there is nothing to bind.
    for (const FileStage& stage : fileStages_)
    {
        zr::TextureFileHandle held = stage.second;
        if (held.Get() != nullptr)
            device->SetTexture(stage.first, held->GetTexture());
    }
    for (const RenderTargetStage& stage : renderTargetStages_)
    {
        zr::TextureRenderTargetHandle held = stage.second;
        if (held.Get() != nullptr)
            device->SetTexture(stage.first, held->GetTexture());
    }
}

void FVFTexturedRenderableGeometry::UnbindTextures()
{
    zr::DeviceRef device;
    if (!device)
        return;
    for (const FileStage& stage : fileStages_)
        device->SetTexture(stage.first, nullptr);
    for (const RenderTargetStage& stage : renderTargetStages_)
        device->SetTexture(stage.first, nullptr);
}

std::uint32_t FVFTexturedRenderableGeometry::PrimitiveCount(plat::PrimitiveType type, std::uint32_t n)
{
    switch (type)
    {
    case plat::PrimitiveType::PointList:
        return n;
    case plat::PrimitiveType::LineList:
        return n / 2;
    case plat::PrimitiveType::LineStrip:
        return n - 1;
    case plat::PrimitiveType::TriangleList:
        return n / 3;
    case plat::PrimitiveType::TriangleStrip:
    case plat::PrimitiveType::TriangleFan:
        return n - 2;
    }
    return 0;
}
