#pragma once
// The sprite batch every text and 2D image draws through: textured rectangles queued between
// Begin and End and drawn in as few calls as the textures allow, on screen in pixels or, in
// object space, through the device's world, view and projection transforms.
//
// Drawing the batch sets what it needs (blending by the flags, no culling, lighting or fog, the
// alpha test that skips empty texels, clamped linear sampling on stage 0, the fixed-function
// pipeline) and then puts those states back, unless the flags say not to; it leaves no texture,
// stream or index buffer bound. Its vertex and index
// buffers live in the device's default pool: the owner calls OnLostDevice before the device is
// reset and OnResetDevice after.
//
// A frame's texts are mostly the last frame's again, so each fill's vertices keep their own
// place in the vertex buffer beside the other batches': a fill the buffer already holds is drawn
// from there without being sent again, and a changed one sends only the bytes that differ.
#include "Platform/Graphics/GraphicsDevice.h"
#include "Platform/Math/Vector.h"
#include "Platform/Text/TextTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace plat
{

class ShaderProgram;

class Sprite
{
public:
    static Result Create(GraphicsDevice* device, std::unique_ptr<Sprite>* sprite);
    ~Sprite();
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    GraphicsDevice* GetDevice() const { return device_; }

    // kInvalidCall inside a batch or while the device is lost.
    Result Begin(std::uint32_t flags);
    // Queues `source` (null: the whole texture) of the texture with its `center` (null: the
    // corner) at `position` (null: the origin), every texel multiplied by `color`. The sprite
    // holds the texture until it is drawn.
    Result Draw(Texture* texture, const Rect* source, const Vec3* center, const Vec3* position, Color color);
    // Draws what is queued and keeps the batch open.
    Result Flush();
    Result End();

    Result OnLostDevice();
    Result OnResetDevice();

    // Quads drawn by one buffer fill; larger batches take several.
    static constexpr std::uint32_t kQuadsPerFill = 512;

private:
    struct Queued
    {
        GraphicsRef<Texture> texture;
        float x0, y0, x1, y1; // corners before the half-pixel shift
        float u0, v0, u1, v1;
        float z;
        Color color;
        std::uint32_t textureOrder; // first use of the texture in this batch
    };
    struct SavedRenderState
    {
        RenderState state;
        std::uint32_t value;
    };
    struct SavedSamplerState
    {
        SamplerState state;
        std::uint32_t value;
    };

    explicit Sprite(GraphicsDevice* device);
    Result CreateBuffers();
    void SetStates();
    void RestoreStates();
    Result DrawRange(std::size_t first, std::size_t count);
    Result Place(std::uint32_t size, std::uint32_t* offset);
    Result Write(std::uint32_t at, std::uint32_t begin, std::uint32_t end, std::uint32_t flags);

    GraphicsDevice* device_;
    GraphicsRef<VertexBuffer> vertices_;
    GraphicsRef<IndexBuffer> indices_;
    bool inBatch_ = false;
    std::uint32_t flags_ = 0;
    std::vector<Queued> queue_;
    std::vector<Queued> sorted_;           // the queue sorted by texture, kept for its room
    std::vector<const Texture*> textures_; // a batch's textures in their first use
    std::vector<std::size_t> starts_;      // where each texture's quads go
    // Where a fill's vertices were written. A round is our guess at a frame: it ends when a fill
    // finds its vertices in a slot already drawn from in it. A changed fill overwrites, in place,
    // the least recently used slot of its size that no fill of the round drew from (most likely
    // its own of the frame before), so that two batches never take turns in one slot.
    struct Slot
    {
        std::uint32_t offset, size;
        std::uint64_t lastUse; // fill number
        std::uint64_t round;
    };
    std::vector<std::uint8_t> held_;    // the vertex buffer's bytes as written
    std::vector<std::uint8_t> staging_; // a fill's vertices before they are placed
    std::vector<Slot> slots_;
    std::uint64_t fills_ = 0, round_ = 0;
    std::vector<SavedRenderState> savedRender_;
    std::vector<SavedSamplerState> savedSampler_;
    ShaderProgram* savedProgram_ = nullptr;
};

} // namespace plat
