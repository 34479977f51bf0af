#pragma once
// The batches on the display: each batch owns a dynamic vertex buffer and a dynamic index buffer
// (32-bit indices) of its size, filled from what its ranges hold when it draws, and each range
// draws through the effect its key finds in the particle effect source, with the render manager
// binding, passing and ending it, and the scene's depth surface bound. The particle manager
// installs it when it is made on a display.
#include "Display/DynamicIBResource.h"
#include "Display/DynamicVBResource.h"
#include "Display/FXResource.h"
#include "Particles/ParticleBatch.h"
#include "Platform/Graphics/GraphicsObject.h"

#include <map>

namespace zr
{

class ParticleDisplayDevice : public ParticleBatchDevice
{
public:
    // Whether particles can be drawn on the display as it stands: a device and both buffer makers.
    static bool IsDisplayReady();

    bool CreateVertexBuffer(const ParticleBatch& batch, unsigned count) override;
    bool CreateIndexBuffer(const ParticleBatch& batch, unsigned count) override;
    void ReleaseBuffers(const ParticleBatch& batch) override;
    std::uint32_t GetMaxPrimitiveCount() const override;
    void SetWorldIdentity() override;
    void BeginBatch(const ParticleBatch& batch) override;
    void BeginRange(const ParticleBatch& batch, const BatchKey& key) override;
    bool NextPass() override;
    void Draw(const ParticleBatch& batch, const ParticleDrawCall& call) override;
    void EndRange() override;

    // The effect a key draws with: the first of its list in the installed source; empty without.
    static FXHandle EffectFor(const BatchKey& key);

    std::size_t GetBufferCount() const { return buffers_.size(); }
    // Draw calls sent to the device since it was made.
    std::size_t GetDrawCount() const { return draws_; }

private:
    struct Buffers
    {
        DynamicVBHandle vertices;
        DynamicIBHandle indices;
        bool filled = false; // this draw's geometry reached both buffers
    };

    std::map<const ParticleBatch*, Buffers> buffers_;
    FXHandle effect_; // the current range's
    bool begun_ = false;
    plat::GraphicsRef<plat::Surface> keptDepth_; // the depth surface bound before the range
    bool depthBound_ = false;
    std::size_t draws_ = 0;
};

} // namespace zr
