/*
 * Turns the interface's quads into a few indexed draws per 2D layer. A quad's setters change only
 * its own vertices and mark its layer; Rebuild then packs all layers back to back into the two
 * dynamic buffers, or UpdateDirtyLayers rewrites marked layers in place. Both record batches,
 * which DrawLayer replays, so a refresh must come before the draw. Creating a quad asks for the
 * full rebuild, while releasing one only marks its layer.
 */
#include "Display/QuadMgr.h"

#include "Display/DisplayDevice.h"
#include "Display/FXResourceMgr.h"
#include "Display/IBResourceMgr.h"
#include "Display/RenderMgr.h"
#include "Display/TwoDimensionalMgr.h"
#include "Display/VBResourceMgr.h"
#include "Foundation/Log.h"

#include <algorithm>

namespace zr
{
namespace
{

// The weights of the left (top) and right (bottom) edge at each of the four grid lines: the
// texture is always cut into equal thirds.
constexpr float kNear[4] = {1.0f, 0.6666667f, 0.33333334f, 0.0f};
constexpr float kFar[4] = {0.0f, 0.33333334f, 0.6666667f, 1.0f};

// Both inner lines go to the middle when they have passed each other, so a panel smaller than
// its two borders folds its centre away instead of turning inside out.
void UncrossInner(float lines[4])
{
    const bool outerInOrder = lines[0] <= lines[3];
    const bool innerInOrder = lines[1] <= lines[2];
    if (outerInOrder != innerInOrder)
        lines[1] = lines[2] = 0.5f * (lines[0] + lines[3]);
}

} // namespace

Quad::Quad(int borderMode) : borderMode_(borderMode)
{
    // Writes without marking: layer_ is still 0 here, so MarkDirty would dirty layer 0 for a quad
    // that is on no list yet.
    WriteTextureCoords({0.0f, 0.0f}, {1.0f, 1.0f});
}

void Quad::MarkDirty() const
{
    // Without a manager the change simply stays in the quad's own vertices.
    if (QuadMgr* quads = QuadMgr::Instance())
        quads->MarkLayerDirty(layer_);
}

void Quad::SetTextureCoords(QuadPoint uvTopLeft, QuadPoint uvBottomRight)
{
    WriteTextureCoords(uvTopLeft, uvBottomRight);
    MarkDirty();
}

void Quad::WriteTextureCoords(QuadPoint uvTopLeft, QuadPoint uvBottomRight)
{
    if (!IsNineSlice())
    {
        // Vertices run top left, top right, bottom left, bottom right. SetRect and the index
        // pattern in FillLayer depend on this order.
        vertices_[0].u = uvTopLeft.x, vertices_[0].v = uvTopLeft.y;
        vertices_[1].u = uvBottomRight.x, vertices_[1].v = uvTopLeft.y;
        vertices_[2].u = uvTopLeft.x, vertices_[2].v = uvBottomRight.y;
        vertices_[3].u = uvBottomRight.x, vertices_[3].v = uvBottomRight.y;
    }
    else
    {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
            {
                ScreenQuadVertex& vertex = vertices_[static_cast<std::size_t>(4 * r + c)];
                // The two weights of a grid line add up to one, so a texture range from 0.2 to 0.8
                // is cut at 0.2, 0.4, 0.6 and 0.8.
                vertex.u = uvTopLeft.x * kNear[c] + uvBottomRight.x * kFar[c];
                vertex.v = uvTopLeft.y * kNear[r] + uvBottomRight.y * kFar[r];
            }
    }
}

void Quad::SetRect(QuadPoint topLeft, QuadPoint bottomRight, float border)
{
    // The rectangle is kept in screen fractions so that OnResetDevice can run this method again
    // with a new screen size.
    topLeft_ = topLeft;
    bottomRight_ = bottomRight;
    border_ = border;
    unsigned w = 0, h = 0;
    RenderMgr::GetScreenSize(&w, &h);
    const float width = static_cast<float>(w), height = static_cast<float>(h);
    // The half-pixel shift puts texel centres on pixel centres.
    auto pixelX = [width](float x) { return x * width - 0.5f; };
    // On a screen 600 pixels high, y 0.5 becomes 299.5 and y 1 becomes 599.5.
    auto pixelY = [height](float y) { return y * height - 0.5f; };

    if (!IsNineSlice())
    {
        const float left = pixelX(topLeft.x), right = pixelX(bottomRight.x);
        const float top = pixelY(topLeft.y), bottom = pixelY(bottomRight.y);
        vertices_[0].x = left, vertices_[0].y = top;
        vertices_[1].x = right, vertices_[1].y = top;
        vertices_[2].x = left, vertices_[2].y = bottom;
        vertices_[3].x = right, vertices_[3].y = bottom;
        MarkDirty();
        return;
    }

    // The same border in pixels on all four sides.
    const float borderY = border * width / height;
    // On a 1600 by 800 screen a border of 0.01 is 16 pixels wide; borderY becomes 0.02, which is
    // 16 pixels high.
    float columns[4], rows[4];
    if (borderMode_ == kBorderInside)
    {
        // Inside mode takes the border out of the rectangle, whose edges stay the outermost lines.
        const float cx[4] = {topLeft.x, topLeft.x + border, bottomRight.x - border, bottomRight.x};
        const float ry[4] = {topLeft.y, topLeft.y + borderY, bottomRight.y - borderY, bottomRight.y};
        std::copy(cx, cx + 4, columns);
        std::copy(ry, ry + 4, rows);
    }
    else
    {
        // Outside mode makes the rectangle the centre cell and lets the border grow around it.
        const float cx[4] = {topLeft.x - border, topLeft.x, bottomRight.x, bottomRight.x + border};
        const float ry[4] = {topLeft.y - borderY, topLeft.y, bottomRight.y, bottomRight.y + borderY};
        std::copy(cx, cx + 4, columns);
        std::copy(ry, ry + 4, rows);
    }
    for (int i = 0; i < 4; ++i)
    {
        columns[i] = pixelX(columns[i]);
        rows[i] = pixelY(rows[i]);
    }
    // In outside mode the inner lines are the rectangle's own edges, so a wide border can push
    // them past each other only in inside mode.
    if (borderMode_ == kBorderInside)
    {
        UncrossInner(columns);
        UncrossInner(rows);
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            ScreenQuadVertex& vertex = vertices_[static_cast<std::size_t>(4 * r + c)];
            vertex.x = columns[c];
            vertex.y = rows[r];
        }
    MarkDirty();
}

void Quad::SetColor(std::uint32_t argb)
{
    // The first vertex speaks for the whole quad, since they all start white and the loop below
    // gives them one colour.
    if (argb == vertices_[0].colour)
        return;
    for (unsigned i = 0; i < GetVertexCount(); ++i)
        vertices_[i].colour = argb;
    MarkDirty();
}

void Quad::SetTexture(const TextureFileHandle& texture)
{
    // Setting the same texture again, even every frame, causes no rewrite of the layer.
    if (texture.Get() == texture_.Get())
        return;
    texture_ = texture;
    MarkDirty();
}

void QuadHandle::OnLastReference()
{
    // The manager takes the quad off its layer's list before deleting it. A plain delete while the
    // manager lives would leave a dangling pointer for the next refill.
    if (QuadMgr* quads = QuadMgr::Instance())
        quads->ReleaseQuad(object_);
    else
        delete object_;
}

QuadMgr::QuadMgr()
{
    // A missing manager leaves its handle empty and nothing here tries again, so the buffer
    // managers must exist before this one for quads to be drawn.
    if (VBResourceMgr* vbs = VBResourceMgr::Instance())
        vertexBuffer_ = vbs->CreateDynamicVB(kVertexCapacity, kStride, kFvf, false);
    // 16-bit indices are enough: 64 quads of 16 vertices reach vertex 1023 at most.
    if (IBResourceMgr* ibs = IBResourceMgr::Instance())
        indexBuffer_ =
            ibs->CreateDynamicIB(kIndexCapacity, static_cast<std::uint32_t>(plat::Format::Index16));
    if (FXResourceMgr* effects = FXResourceMgr::Instance())
        effect_ = effects->LoadFX(kQuadFx);
}

QuadMgr::~QuadMgr()
{
    // Widgets let go of their quads before the manager goes; whatever is left goes with it.
    for (QuadLayer& layer : layers_)
    {
        for (Quad* quad : layer.quads)
            delete quad;
        layer.quads.clear();
    }
}

const QuadLayer* QuadMgr::GetLayer(int layer) const
{
    if (layer < 0 || layer >= static_cast<int>(layers_.size()))
        return nullptr;
    return &layers_[static_cast<std::size_t>(layer)];
}

QuadHandle QuadMgr::CreateQuad(int layer, int borderMode)
{
    // The limit counts quads, whatever their kind, so even 64 nine-slice quads, with 1024 vertices
    // and 3456 indices, just fill the buffers and the totals never exceed them.
    if (quadCount_ >= MAX_QUADS)
    {
        QF::LogLine(QF::kLogGraphics, QF::kLogError) << "Increase MAX_QUADS in the QuadMgr";
        return {};
    }
    // A quad on a layer the overlay never draws would grow the layer records without bound and
    // hold buffer space for nothing: it is refused, and the log names each such layer once.
    const TwoDimensionalMgr* layering = TwoDimensionalMgr::Instance();
    // With no layer manager the count is 0, so every layer is refused.
    const int layerCount = layering != nullptr ? layering->GetLayerCount() : 0;
    if (layer < 0 || layer >= layerCount)
    {
        if (refusedLayers_.insert(layer).second)
            QF::LogLine(QF::kLogGraphics, QF::kLogError)
                << "Quad on layer " << layer << " dropped: there are " << layerCount << " 2D layers";
        return {};
    }
    // Growing may move the records in memory. Quads store a layer number and not a pointer, so
    // they are not affected.
    if (layer >= static_cast<int>(layers_.size()))
        layers_.resize(static_cast<std::size_t>(layer) + 1);

    Quad* quad = new Quad(borderMode);
    quad->layer_ = layer;
    layers_[static_cast<std::size_t>(layer)].quads.push_back(quad);
    totalVertices_ += quad->GetVertexCount();
    totalIndices_ += quad->GetIndexCount();
    ++quadCount_;
    // The new quad lengthens its layer and so shifts the start of each later one; an in-place
    // rewrite cannot do that.
    rebuildAll_ = true;

    QuadHandle handle;
    handle.Attach(quad);
    return handle;
}

void QuadMgr::ReleaseQuad(Quad* quad)
{
    if (quad == nullptr)
        return;
    if (quad->layer_ >= 0 && quad->layer_ < static_cast<int>(layers_.size()))
    {
        QuadLayer* layer = &layers_[static_cast<std::size_t>(quad->layer_)];
        const auto it = std::find(layer->quads.begin(), layer->quads.end(), quad);
        // The totals change only for a quad found on the list. They must match the sum over the
        // lists, because Rebuild locks exactly that much.
        if (it != layer->quads.end())
        {
            layer->quads.erase(it);
            --quadCount_;
            totalVertices_ -= quad->GetVertexCount();
            totalIndices_ -= quad->GetIndexCount();
            // The layer keeps its place in the buffers and is rewritten with fewer quads.
            MarkLayerDirty(quad->layer_);
        }
    }
    delete quad;
}

void QuadMgr::MarkLayerDirty(int layer)
{
    if (layer < 0 || layer >= static_cast<int>(layers_.size()))
        return;
    QuadLayer& record = layers_[static_cast<std::size_t>(layer)];
    // Ten setter calls on one layer count once. UpdateDirtyLayers takes one off the count for each
    // marked layer and stops at zero.
    if (record.dirty)
        return;
    record.dirty = true;
    ++dirtyLayers_;
}

// Both pointers already stand at the layer's start, while firstIndex and firstVertex must have
// been set by the caller, as batches and index values are absolute. Null pointers are allowed only
// for a layer without quads.
void QuadMgr::FillLayer(QuadLayer& layer, std::uint16_t* indices, ScreenQuadVertex* vertices)
{
    layer.batches.clear();
    layer.dirty = false;
    layer.vertexCount = 0;
    layer.indexCount = 0;
    for (const Quad* quad : layer.quads)
    {
        // Only neighbours share a batch: textures A, A, B, A give three batches. Merging the last
        // A into the first would change the drawing order, and with it which quad covers which.
        if (layer.batches.empty() || layer.batches.back().texture.Get() != quad->texture_.Get())
        {
            QuadBatch batch;
            // The batch's own handle keeps the texture alive for drawing, even when its quad is
            // released before the next refill.
            batch.texture = quad->texture_;
            batch.firstIndex = layer.firstIndex + layer.indexCount;
            batch.firstVertex = layer.firstVertex + layer.vertexCount;
            layer.batches.push_back(batch);
        }
        // Index values count from the start of the whole buffer. In a layer that begins at vertex
        // 20, the second plain quad gets 24, 25, 26, 26, 25, 27.
        const auto v = static_cast<std::uint16_t>(layer.firstVertex + layer.vertexCount);
        std::uint16_t* out = indices + layer.indexCount;
        if (!quad->IsNineSlice())
        {
            // The two triangles share the edge from top right to bottom left and wind the same
            // way, so culling treats them alike.
            const std::uint16_t pattern[6] = {0, 1, 2, 2, 1, 3};
            for (std::uint16_t i : pattern)
                *out++ = static_cast<std::uint16_t>(v + i);
        }
        else
        {
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                {
                    // This is the cell's top left corner in the 4 by 4 grid. With v at 0, row 1
                    // and column 2 give 6, so the cell's indices are 6, 7, 10, 10, 7, 11.
                    const auto a = static_cast<std::uint16_t>(v + 4 * r + c);
                    const std::uint16_t cell[6] = {0, 1, 4, 4, 1, 5};
                    for (std::uint16_t i : cell)
                        *out++ = static_cast<std::uint16_t>(a + i);
                }
        }
        std::copy_n(quad->vertices_.begin(), quad->GetVertexCount(), vertices + layer.vertexCount);

        QuadBatch& batch = layer.batches.back();
        batch.vertexCount += quad->GetVertexCount();
        batch.indexCount += quad->GetIndexCount();
        // Advanced only after the copy, since the old counts are this quad's offsets for its index
        // values, index output and vertices.
        layer.vertexCount += quad->GetVertexCount();
        layer.indexCount += quad->GetIndexCount();
    }
}

void QuadMgr::Rebuild()
{
    DynamicIBResource* ib = indexBuffer_.Get();
    DynamicVBResource* vb = vertexBuffer_.Get();
    std::uint16_t* indices = nullptr;
    ScreenQuadVertex* vertices = nullptr;
    // Nothing to write leaves nothing to lock: the layers are only laid out empty.
    if (totalIndices_ > 0)
    {
        // Discard lets the driver hand out fresh memory instead of waiting for draws that still
        // read the old contents. That suits this path because it writes every layer again.
        if (ib != nullptr)
            indices =
                static_cast<std::uint16_t*>(ib->Lock(0, plat::kLockDiscard, static_cast<int>(totalIndices_)));
        if (vb != nullptr)
            vertices = static_cast<ScreenQuadVertex*>(
                vb->Lock(0, plat::kLockDiscard, static_cast<int>(totalVertices_)));
        if (vertices == nullptr || indices == nullptr)
        {
            if (vertices == nullptr)
                QF::LogLine(QF::kLogGraphics, QF::kLogError) << "Could not lock Vertex Buffer in QuadMgr";
            if (indices == nullptr)
                QF::LogLine(QF::kLogGraphics, QF::kLogError) << "Could not lock Index Buffer in QuadMgr";
            if (vertices != nullptr)
                vb->Unlock();
            if (indices != nullptr)
                ib->Unlock();
            return; // still marked: the next frame tries again
        }
    }
    unsigned firstIndex = 0, firstVertex = 0;
    for (QuadLayer& layer : layers_)
    {
        // The starts must be set before FillLayer reads them. A first layer of two plain quads
        // takes 12 indices and 8 vertices, so the next one starts at 12 and 8.
        layer.firstIndex = firstIndex;
        layer.firstVertex = firstVertex;
        FillLayer(layer, indices + firstIndex, vertices + firstVertex);
        firstIndex += layer.indexCount;
        firstVertex += layer.vertexCount;
    }
    if (totalIndices_ > 0)
    {
        vb->Unlock();
        ib->Unlock();
    }
    rebuildAll_ = false;
    // FillLayer has cleared the mark of each layer, so the count goes back to zero with them.
    dirtyLayers_ = 0;
}

void QuadMgr::UpdateDirtyLayers()
{
    DynamicIBResource* ib = indexBuffer_.Get();
    DynamicVBResource* vb = vertexBuffer_.Get();
    for (QuadLayer& layer : layers_)
    {
        if (dirtyLayers_ <= 0)
            break;
        if (!layer.dirty)
            continue;
        --dirtyLayers_;

        // Counted from the list, because the layer's own counts still tell what the last fill
        // wrote, and that is the room available.
        unsigned vertexCount = 0, indexCount = 0;
        for (const Quad* quad : layer.quads)
        {
            vertexCount += quad->GetVertexCount();
            indexCount += quad->GetIndexCount();
        }
        // The rewrite stays inside the layer's old range; a layer that would leave it (it can
        // only grow by a new quad, which asks for a full rebuild anyway) waits for that rebuild.
        if (vertexCount > layer.vertexCount || indexCount > layer.indexCount)
        {
            // The layer's mark stays set although its count is already taken off; the requested
            // Rebuild clears it.
            rebuildAll_ = true;
            continue;
        }
        // An emptied layer needs no lock, but FillLayer must still run: it drops the old batches
        // and zeroes the counts, so DrawLayer skips the layer.
        if (indexCount == 0)
        {
            FillLayer(layer, nullptr, nullptr);
            continue;
        }
        // A discard here would throw away the other layers' contents, which this path does not
        // write again.
        std::uint16_t* indices =
            ib != nullptr ? static_cast<std::uint16_t*>(ib->Lock(layer.firstIndex, plat::kLockNoOverwrite,
                                                                 static_cast<int>(layer.indexCount)))
                          : nullptr;
        ScreenQuadVertex* vertices =
            vb != nullptr ? static_cast<ScreenQuadVertex*>(vb->Lock(layer.firstVertex, plat::kLockNoOverwrite,
                                                                    static_cast<int>(layer.vertexCount)))
                          : nullptr;
        if (indices != nullptr && vertices != nullptr)
            FillLayer(layer, indices, vertices);
        else
            rebuildAll_ = true; // the old contents stay; the next frame writes everything
        // Whichever lock was granted is given back, so a failure of the other leaves no buffer
        // locked for the draw.
        if (vertices != nullptr)
            vb->Unlock();
        if (indices != nullptr)
            ib->Unlock();
    }
}

void QuadMgr::DrawLayer(int layer)
{
    const QuadLayer* record = GetLayer(layer);
    RenderMgr* render = RenderMgr::Instance();
    DeviceRef device;
    if (record == nullptr || record->vertexCount == 0 || render == nullptr || !device ||
        vertexBuffer_.Get() == nullptr || indexBuffer_.Get() == nullptr)
        return;
    render->SetEffect(effect_);
    // Must come before the stream is set, since its answer picks the vertex buffer to draw from.
    const bool software = render->BeginEffect(nullptr, false);
    device->SetFVF(kFvf);
    device->SetIndices(indexBuffer_->GetBuffer());
    device->SetStreamSource(0, vertexBuffer_->GetBuffer(software), 0, kStride);
    while (render->NextPass())
    {
        for (const QuadBatch& batch : record->batches)
        {
            // A batch without a texture sets null, or it would be drawn with the texture of the
            // batch before it.
            device->SetTexture(0, batch.texture.Get() != nullptr ? batch.texture->GetTexture() : nullptr);
            if (effect_.Get() != nullptr && effect_->GetEffect() != nullptr)
                effect_->GetEffect()->CommitChanges();
            // The base vertex is 0 because the indices are already absolute; firstVertex and
            // vertexCount only name the range they reach. One nine-slice quad has 54 indices,
            // hence 18 triangles.
            device->DrawIndexedPrimitive(plat::PrimitiveType::TriangleList, 0, batch.firstVertex,
                                         batch.vertexCount, batch.firstIndex, batch.indexCount / 3);
        }
    }
    render->EndEffect();
}

void QuadMgr::OnResetDevice()
{
    // The dynamic buffers are made anew around a reset, so everything has to be written again.
    // SetRect recomputes only positions; colours and texture coordinates do not depend on the
    // screen size.
    rebuildAll_ = true;
    for (QuadLayer& layer : layers_)
        for (Quad* quad : layer.quads)
            quad->SetRect(quad->topLeft_, quad->bottomRight_, quad->border_);
}

} // namespace zr
