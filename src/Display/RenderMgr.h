#pragma once
// A stand-in until the renderer is built: made and released in order, it draws nothing. It keeps
// the frame stamp already: the main loop stamps every frame with the number of frames rendered so
// far, so per-frame work can tell one frame from the next.
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"

#include <cstdint>

namespace zr
{

class RenderMgr : public QF::Singleton<RenderMgr>, public QF::PoolObject
{
public:
    RenderMgr();
    ~RenderMgr() override;
    RenderMgr(const RenderMgr&) = delete;
    RenderMgr& operator=(const RenderMgr&) = delete;

    std::uint32_t GetFrameCounter() const { return frameCounter_; }

    // Techniques are chosen for this level; one above what the device offers is refused, so 0
    // (fixed function) is always taken.
    void SetPixelShaderLevel(int level);
    int GetPixelShaderLevel() const { return pixelShaderLevel_; }
    void OnResetDevice() {} // no render targets yet to rebuild
    void SetFrameCounter(std::uint32_t frame) { frameCounter_ = frame; }

private:
    std::uint32_t frameCounter_ = 0;
    int pixelShaderLevel_ = 0;
};

} // namespace zr
