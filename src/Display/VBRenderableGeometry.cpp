/*
 * Draws a vertex buffer in three steps: Bind sets stream, vertex format and textures, Draw issues
 * the primitives and Unbind takes the textures off. Bind and Draw each do nothing without a buffer
 * or a device.
 */
#include "Display/VBRenderableGeometry.h"

#include "Display/DisplayDevice.h"
#include "Display/VBResourceMgr.h"

void VBRenderableGeometry::CreateVertexBuffer(plat::PrimitiveType type, unsigned vertexCount, unsigned stride,
                                              std::uint32_t fvf)
{
    primitiveType_ = type;
    vertexBuffer_ = zr::VBHandle();
    if (zr::VBResourceMgr::Instance() != nullptr)
        vertexBuffer_ = zr::VBHandle(vertexCount, stride, fvf, false);
    CreateVertexDeclaration(fvf);
}

void VBRenderableGeometry::Bind(bool softwareProcessing, int)
{
    zr::VBResource* vb = vertexBuffer_.Get();
    zr::DeviceRef device;
    if (vb == nullptr || !device)
        return;
    device->SetStreamSource(0, vb->GetBuffer(softwareProcessing), 0, vb->GetStride());
    // The declaration takes precedence; the buffer's FVF code serves only when there is none.
    if (declaration_ != nullptr)
        device->SetVertexDeclaration(declaration_);
    else
        device->SetFVF(vb->GetFVF());
    BindTextures();
}

void VBRenderableGeometry::Draw(float, int)
{
    zr::VBResource* vb = vertexBuffer_.Get();
    zr::DeviceRef device;
    if (vb == nullptr || !device)
        return;
    // Too few vertices for one primitive draw nothing rather than ask the device for zero.
    std::uint32_t count = PrimitiveCount(primitiveType_, vb->GetVertexCount());
    // The second test catches unsigned wrap-around: a strip of 1 vertex, counted as 1 - 2, would
    // come out as 4294967295.
    if (count == 0 || count > vb->GetVertexCount())
        return;
    device->DrawPrimitive(primitiveType_, 0, count);
}

void VBRenderableGeometry::Unbind()
{
    UnbindTextures();
}
