#pragma once
// Animation and morphing run at most once per rendered frame however often a model is drawn in
// it. Without a render manager there are no frames to tell apart, so every call counts.
#include "Display/RenderMgr.h"

#include <cstdint>

namespace zr
{

class FrameStamp
{
public:
    // True for the first call of a rendered frame, and stamps that frame.
    bool Take()
    {
        const RenderMgr* render = RenderMgr::Instance();
        if (render == nullptr)
        {
            stamped_ = false;
            return true;
        }
        const std::uint32_t frame = render->GetFrameCounter();
        if (stamped_ && frame_ == frame)
            return false;
        frame_ = frame;
        stamped_ = true;
        return true;
    }
    void Reset() { stamped_ = false; }

private:
    std::uint32_t frame_ = 0;
    bool stamped_ = false;
};

} // namespace zr
