/*
 * Draws a mesh from one static vertex buffer and one static index buffer with a single indexed
 * call. Bind sets stream, declaration, indices and textures, Draw relies on that device state, and
 * Unbind takes the textures off, so they run in that order. Bind and Draw do nothing when a buffer
 * or the device is absent.
 */
#include "Display/IndexedRenderableGeometry.h"

#include "Display/DisplayDevice.h"
#include "Display/IBResourceMgr.h"
#include "Display/VBResourceMgr.h"

void IndexedRenderableGeometry::CreateVertexBuffer(unsigned vertexCount, unsigned stride, std::uint32_t fvf,
                                                   plat::PrimitiveType type)
{
    primitiveType_ = type;
    vertexBuffer_ = zr::VBHandle();
    if (zr::VBResourceMgr::Instance() != nullptr)
        vertexBuffer_ = zr::VBHandle(vertexCount, stride, fvf, false);
    CreateVertexDeclaration(fvf);
}

void IndexedRenderableGeometry::CreateIndexBuffer(unsigned indexCount, std::uint32_t format)
{
    indexBuffer_ = zr::IBHandle();
    if (zr::IBResourceMgr::Instance() != nullptr)
        indexBuffer_ = zr::IBHandle(indexCount, format);
}

void IndexedRenderableGeometry::Bind(bool softwareProcessing, int)
{
    zr::VBResource* vb = vertexBuffer_.Get();
    zr::IBResource* ib = indexBuffer_.Get();
    zr::DeviceRef device;
    if (vb == nullptr || ib == nullptr || !device)
        return;
    device->SetStreamSource(0, vb->GetBuffer(softwareProcessing), 0, vb->GetStride());
    device->SetVertexDeclaration(declaration_);
    device->SetIndices(ib->GetBuffer(softwareProcessing));
    BindTextures();
}

void IndexedRenderableGeometry::Draw(float, int)
{
    zr::VBResource* vb = vertexBuffer_.Get();
    zr::IBResource* ib = indexBuffer_.Get();
    zr::DeviceRef device;
    if (vb == nullptr || ib == nullptr || !device)
        return;
    // 36 indices in a triangle list make 12 primitives. A count above the index count cannot be
    // real; it catches a subtraction that wrapped because there were too few indices for one
    // primitive.
    std::uint32_t count = PrimitiveCount(primitiveType_, ib->GetIndexCount());
    if (count == 0 || count > ib->GetIndexCount())
        return;
    device->DrawIndexedPrimitive(primitiveType_, 0, 0, vb->GetVertexCount(), 0, count);
}

void IndexedRenderableGeometry::Unbind()
{
    UnbindTextures();
}
