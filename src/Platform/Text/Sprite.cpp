/*
 * Collects textured quads between Begin and End and draws them in batches from one vertex buffer
 * and one fixed index buffer. Draw only queues; Flush orders the queue, sets the device states,
 * and passes it in pieces of up to kQuadsPerFill quads to DrawRange. That builds the vertices in
 * staging_, and Place finds them a slot in the buffer, skipping the upload when a slot already
 * holds the same bytes. held_ mirrors what was written to the buffer, so it and slots_ must change
 * together with it. OnLostDevice drops the buffers and OnResetDevice rebuilds them.
 */
#include "Platform/Text/Sprite.h"

#include "Platform/Graphics/ShaderProgram.h"

#include <algorithm>
#include <cstring>

namespace plat
{

namespace
{

// The field order is the layout that kScreenFvf declares: position with rhw, then colour, then
// texture coordinates. The bytes are copied to the buffer as they are, so struct and flags must
// change together.
struct ScreenVertex
{
    float x, y, z, rhw;
    Color color;
    float u, v;
};
struct ObjectVertex
{
    float x, y, z;
    Color color;
    float u, v;
};
constexpr std::uint32_t kScreenFvf = kFvfXyzRhw | kFvfDiffuse | kFvfTex1;
constexpr std::uint32_t kObjectFvf = kFvfXyz | kFvfDiffuse | kFvfTex1;
// Buffers are sized for this many of the larger ScreenVertex, so a full fill in either format fits
// from offset 0.
constexpr std::uint32_t kVerticesPerFill = Sprite::kQuadsPerFill * 4;

struct StateValue
{
    RenderState state;
    std::uint32_t value;
};

} // namespace

Sprite::Sprite(GraphicsDevice* device) : device_(device) {}

Sprite::~Sprite() = default;

Result Sprite::Create(GraphicsDevice* device, std::unique_ptr<Sprite>* sprite)
{
    if (device == nullptr || sprite == nullptr)
        return kInvalidCall;
    std::unique_ptr<Sprite> made(new Sprite(device));
    Result r = made->CreateBuffers();
    if (Failed(r))
        return r;
    *sprite = std::move(made);
    return kOk;
}

// vertices_ doubles as the sign that the buffers are usable: Begin and OnResetDevice test only
// that. So a failure at a later step lets go of what was already made, and OnResetDevice can try
// again.
Result Sprite::CreateBuffers()
{
    Result r =
        device_->CreateVertexBuffer(kVerticesPerFill * sizeof(ScreenVertex), kUsageDynamic | kUsageWriteOnly,
                                    0, Pool::Default, vertices_.Out());
    if (Failed(r))
        return r;
    r = device_->CreateIndexBuffer(kQuadsPerFill * 6 * sizeof(std::uint16_t), kUsageWriteOnly,
                                   Format::Index16, Pool::Default, indices_.Out());
    if (Failed(r))
    {
        vertices_.Reset();
        return r;
    }
    held_.assign(kVerticesPerFill * sizeof(ScreenVertex), 0);
    staging_.assign(held_.size(), 0);
    slots_.clear();
    slots_.reserve(16);
    void* data = nullptr;
    r = indices_->Lock(0, 0, &data, 0);
    if (Failed(r))
    {
        vertices_.Reset();
        indices_.Reset();
        return r;
    }
    auto* index = static_cast<std::uint16_t*>(data);
    for (std::uint32_t q = 0; q < kQuadsPerFill; ++q)
    {
        // Quad 1 gets indices 4, 5, 6, 6, 5, 7: two triangles of the same winding over the corners
        // DrawRange writes. With 16-bit indices kQuadsPerFill must not exceed 16384.
        auto v = static_cast<std::uint16_t>(q * 4);
        const std::uint16_t six[6] = {v,
                                      static_cast<std::uint16_t>(v + 1),
                                      static_cast<std::uint16_t>(v + 2),
                                      static_cast<std::uint16_t>(v + 2),
                                      static_cast<std::uint16_t>(v + 1),
                                      static_cast<std::uint16_t>(v + 3)};
        std::memcpy(index + q * 6, six, sizeof six);
    }
    indices_->Unlock();
    return kOk;
}

Result Sprite::Begin(std::uint32_t flags)
{
    // Batches do not nest, and after a device loss there is no buffer to draw from until
    // OnResetDevice has made one.
    if (inBatch_ || !vertices_)
        return kInvalidCall;
    inBatch_ = true;
    flags_ = flags;
    queue_.clear();
    return kOk;
}

Result Sprite::Draw(Texture* texture, const Rect* source, const Vec3* center, const Vec3* position,
                    Color color)
{
    if (!inBatch_ || texture == nullptr)
        return kInvalidCall;
    SurfaceDesc desc;
    if (Failed(texture->GetLevelDesc(0, &desc)) || desc.width == 0 || desc.height == 0)
        return kInvalidCall;
    Rect src =
        source != nullptr ? *source : Rect{0, 0, static_cast<int>(desc.width), static_cast<int>(desc.height)};
    Vec3 c = center != nullptr ? *center : Vec3{};
    Vec3 p = position != nullptr ? *position : Vec3{};
    Queued q;
    // The queue holds a reference of its own, so the texture lives until the quad is drawn even if
    // its owner lets go first.
    texture->AddRef();
    q.texture = GraphicsRef<Texture>(texture);
    // The centre is the point of the quad that lands on the position: centre (8, 8) at position
    // (100, 50) puts the top-left corner at (92, 42). The quad takes the size of the source, one
    // texel to one unit.
    q.x0 = p.x - c.x;
    q.y0 = p.y - c.y;
    q.x1 = q.x0 + static_cast<float>(src.right - src.left);
    q.y1 = q.y0 + static_cast<float>(src.bottom - src.top);
    q.z = p.z - c.z;
    // Texels become fractions of the texture: columns 64 to 128 of a texture 256 wide give 0.25 to
    // 0.5.
    q.u0 = static_cast<float>(src.left) / static_cast<float>(desc.width);
    q.u1 = static_cast<float>(src.right) / static_cast<float>(desc.width);
    q.v0 = static_cast<float>(src.top) / static_cast<float>(desc.height);
    q.v1 = static_cast<float>(src.bottom) / static_cast<float>(desc.height);
    q.color = color;
    q.textureOrder = 0;
    queue_.push_back(std::move(q));
    return kOk;
}

void Sprite::SetStates()
{
    savedRender_.clear();
    savedSampler_.clear();
    savedProgram_ = nullptr;
    bool save = (flags_ & kSpriteDoNotSaveState) == 0;
    if (ProgramDevice* programs = GetProgramDevice(device_); programs != nullptr)
    {
        // The program is taken off even when the render states are to be left alone. RestoreStates
        // puts it back unless kSpriteDoNotSaveState is set.
        savedProgram_ = programs->GetProgram();
        programs->SetProgram(nullptr);
    }
    if ((flags_ & kSpriteDoNotModifyRenderState) != 0)
        return;
    // The blend factors expect colour that is not premultiplied by alpha. The alpha test drops
    // pixels of alpha 0, and with culling off a quad shows whichever way it is wound.
    const StateValue render[] = {
        {RenderState::AlphaBlendEnable, (flags_ & kSpriteAlphaBlend) != 0 ? 1u : 0u},
        {RenderState::SrcBlend, kBlendSrcAlpha},
        {RenderState::DestBlend, kBlendInvSrcAlpha},
        {RenderState::BlendOp, kBlendOpAdd},
        {RenderState::SeparateAlphaBlendEnable, 0},
        {RenderState::AlphaTestEnable, 1},
        {RenderState::AlphaFunc, kCmpGreater},
        {RenderState::AlphaRef, 0},
        {RenderState::CullMode, kCullNone},
        {RenderState::Lighting, 0},
        {RenderState::FogEnable, 0},
        {RenderState::FillMode, kFillSolid},
    };
    for (const StateValue& s : render)
    {
        if (save)
            savedRender_.push_back({s.state, device_->GetRenderState(s.state)});
        device_->SetRenderState(s.state, s.value);
    }
    const std::pair<SamplerState, std::uint32_t> sampler[] = {
        {SamplerState::MinFilter, kFilterLinear}, {SamplerState::MagFilter, kFilterLinear},
        {SamplerState::MipFilter, kFilterNone},   {SamplerState::AddressU, kAddressClamp},
        {SamplerState::AddressV, kAddressClamp},
    };
    for (const auto& [state, value] : sampler)
    {
        if (save)
            savedSampler_.push_back({state, device_->GetSamplerState(0, state)});
        device_->SetSamplerState(0, state, value);
    }
}

void Sprite::RestoreStates()
{
    // The device must not hold our buffers when it is reset, nor a texture its owner let go.
    device_->SetTexture(0, nullptr);
    device_->SetStreamSource(0, nullptr, 0, 0);
    device_->SetIndices(nullptr);
    // The lists are empty when nothing was saved or changed, so these loops then leave the
    // device's states as they are.
    for (const SavedRenderState& s : savedRender_)
        device_->SetRenderState(s.state, s.value);
    for (const SavedSamplerState& s : savedSampler_)
        device_->SetSamplerState(0, s.state, s.value);
    if ((flags_ & kSpriteDoNotSaveState) == 0)
        if (ProgramDevice* programs = GetProgramDevice(device_); programs != nullptr)
            programs->SetProgram(savedProgram_);
    savedRender_.clear();
    savedSampler_.clear();
    savedProgram_ = nullptr;
}

// Sends the staged bytes [begin, end) to the slot at `at`.
Result Sprite::Write(std::uint32_t at, std::uint32_t begin, std::uint32_t end, std::uint32_t flags)
{
    void* data = nullptr;
    Result r = vertices_->Lock(at + begin, end - begin, &data, flags);
    if (Failed(r))
        return r;
    std::memcpy(data, staging_.data() + begin, end - begin);
    vertices_->Unlock();
    // Mirrored only after a successful lock, so that held_ does not claim bytes the buffer never
    // got.
    std::memcpy(held_.data() + at + begin, staging_.data() + begin, end - begin);
    return kOk;
}

// Looks for a slot of the same size with the same bytes, then for one to overwrite, then for room
// at the end. Rounds keep fills drawn together from overwriting each other. Say A and B sit in two
// slots: when A comes again in its own round, a new round starts. If B then comes back changed,
// its slot is still of the older round and is overwritten, while A's is spared.
Result Sprite::Place(std::uint32_t size, std::uint32_t* offset)
{
    ++fills_;
    Slot* reuse = nullptr;
    for (Slot& slot : slots_)
    {
        if (slot.size != size)
            continue;
        if (std::memcmp(held_.data() + slot.offset, staging_.data(), size) == 0)
        {
            if (slot.round == round_)
                ++round_;
            slot.round = round_;
            slot.lastUse = fills_;
            *offset = slot.offset;
            return kOk;
        }
        // Of the slots not yet used in this round, the one unused for longest is taken.
        if (slot.round != round_ && (reuse == nullptr || slot.lastUse < reuse->lastUse))
            reuse = &slot;
    }
    if (reuse != nullptr)
    {
        const std::uint8_t* held = held_.data() + reuse->offset;
        std::uint32_t begin = 0, end = size;
        // Only the span from the first to the last differing byte is sent. Neither loop can run
        // past the ends, as this slot has just compared unequal.
        while (held[begin] == staging_[begin])
            ++begin;
        while (held[end - 1] == staging_[end - 1])
            --end;
        Result r = Write(reuse->offset, begin, end, 0);
        if (Failed(r))
            return r;
        reuse->round = round_;
        reuse->lastUse = fills_;
        *offset = reuse->offset;
        return kOk;
    }
    std::uint32_t tail = 0;
    for (const Slot& slot : slots_)
        tail = std::max(tail, slot.offset + slot.size);
    std::uint32_t flags = 0;
    // One fill fits an empty buffer, so starting over is enough. Forgetting the slots matters as
    // much as the discard, since their old contents no longer count as held.
    if (tail + size > held_.size())
    {
        // Full: a fresh buffer from the start, and the other fills find their places again.
        slots_.clear();
        tail = 0;
        flags = kLockDiscard;
    }
    Result r = Write(tail, 0, size, flags);
    if (Failed(r))
        return r;
    slots_.push_back({tail, size, fills_, round_});
    *offset = tail;
    return kOk;
}

Result Sprite::DrawRange(std::size_t first, std::size_t count)
{
    bool objectSpace = (flags_ & kSpriteObjectSpace) != 0;
    std::uint32_t stride = objectSpace ? sizeof(ObjectVertex) : sizeof(ScreenVertex);
    const auto size = static_cast<std::uint32_t>(count) * 4 * stride;
    std::uint8_t* bytes = staging_.data();
    for (std::size_t i = 0; i < count; ++i)
    {
        const Queued& q = queue_[first + i];
        // Screen pixels are addressed by their top-left corners: the half-pixel shift puts texel
        // centres on pixel centres.
        float shift = objectSpace ? 0.0f : 0.5f;
        float xs[2] = {q.x0 - shift, q.x1 - shift}, ys[2] = {q.y0 - shift, q.y1 - shift};
        float us[2] = {q.u0, q.u1}, vs[2] = {q.v0, q.v1};
        for (int corner = 0; corner < 4; ++corner)
        {
            // Bit 0 of the corner picks left or right, bit 1 top or bottom: 0 is top-left, 1
            // top-right, 2 bottom-left, 3 bottom-right. The index pattern relies on this order.
            int cx = corner & 1, cy = corner >> 1;
            std::uint8_t* out = bytes + (i * 4 + corner) * stride;
            if (objectSpace)
            {
                ObjectVertex v{xs[cx], ys[cy], q.z, q.color, us[cx], vs[cy]};
                std::memcpy(out, &v, sizeof v);
            }
            else
            {
                ScreenVertex v{xs[cx], ys[cy], q.z, 1.0f, q.color, us[cx], vs[cy]};
                std::memcpy(out, &v, sizeof v);
            }
        }
    }
    std::uint32_t offset = 0;
    Result r = Place(size, &offset);
    if (Failed(r))
        return r;
    device_->SetFVF(objectSpace ? kObjectFvf : kScreenFvf);
    // The slot's offset goes into the stream, so vertex numbers start at 0 for any slot and the
    // one index buffer serves them all.
    device_->SetStreamSource(0, vertices_.Get(), offset, stride);
    device_->SetIndices(indices_.Get());
    Result result = kOk;
    // One draw call for a run of neighbouring quads with the same texture. After three quads of
    // one texture, two of the next start at vertex 12 and index 18 and make four triangles. A
    // failed run is reported, but the remaining runs are still drawn.
    for (std::size_t run = 0; run < count;)
    {
        std::size_t end = run + 1;
        while (end < count && queue_[first + end].texture.Get() == queue_[first + run].texture.Get())
            ++end;
        device_->SetTexture(0, queue_[first + run].texture.Get());
        auto quads = static_cast<std::uint32_t>(end - run);
        auto start = static_cast<std::uint32_t>(run);
        Result drawn = device_->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, start * 4, quads * 4,
                                                     start * 6, quads * 2);
        if (Failed(drawn))
            result = drawn;
        run = end;
    }
    return result;
}

Result Sprite::Flush()
{
    if (!inBatch_)
        return kInvalidCall;
    if (queue_.empty())
        return kOk;
    if ((flags_ & kSpriteSortTexture) != 0)
    {
        // Grouped by texture in the order each texture was first drawn, keeping the drawing order
        // within a texture: the same result on every run, whatever the textures' addresses. A
        // batch holds few textures, and the lists are kept from batch to batch so that a frame's
        // text allocates nothing.
        textures_.clear();
        for (Queued& q : queue_)
        {
            auto found = std::find(textures_.begin(), textures_.end(), q.texture.Get());
            // For a texture not seen before this is the list's size, the very index push_back then
            // gives it.
            q.textureOrder = static_cast<std::uint32_t>(found - textures_.begin());
            if (found == textures_.end())
                textures_.push_back(q.texture.Get());
        }
        if (textures_.size() > 1)
        {
            // A stable counting sort: where each texture's quads start, then each quad in its place.
            starts_.assign(textures_.size() + 1, 0);
            // Counts go one place further on, so that the running sum leaves each texture's start
            // at its own index. For orders 0, 1, 0 the starts become 0, 2, 3 and the quads go to
            // places 0, 2 and 1.
            for (const Queued& q : queue_)
                ++starts_[q.textureOrder + 1];
            for (std::size_t i = 1; i < starts_.size(); ++i)
                starts_[i] += starts_[i - 1];
            sorted_.resize(queue_.size());
            for (Queued& q : queue_)
                sorted_[starts_[q.textureOrder]++] = std::move(q);
            // Swapping keeps the storage of both lists for later batches; the clear then removes
            // only the emptied entries.
            queue_.swap(sorted_);
            sorted_.clear();
        }
    }
    SetStates();
    Result result = kOk;
    for (std::size_t first = 0; first < queue_.size(); first += kQuadsPerFill)
    {
        Result r = DrawRange(first, std::min<std::size_t>(kQuadsPerFill, queue_.size() - first));
        if (Failed(r))
            result = r;
    }
    RestoreStates();
    // Emptied even after a failure, which also drops the texture references. The batch stays open,
    // so more quads can be queued after a Flush.
    queue_.clear();
    return result;
}

Result Sprite::End()
{
    if (!inBatch_)
        return kInvalidCall;
    Result r = Flush();
    // The batch closes even when the flush failed, so the next Begin is not refused on its
    // account.
    inBatch_ = false;
    return r;
}

Result Sprite::OnLostDevice()
{
    // An open batch is abandoned: its quads and their texture references go, and an End that still
    // follows returns kInvalidCall.
    if (inBatch_)
    {
        queue_.clear();
        inBatch_ = false;
    }
    vertices_.Reset();
    indices_.Reset();
    slots_.clear();
    return kOk;
}

Result Sprite::OnResetDevice()
{
    // Buffers still here mean that no loss came before, so a repeated call changes nothing.
    if (vertices_)
        return kOk;
    return CreateBuffers();
}

} // namespace plat
