#include "Display/RenderMgr.h"

#include "Display/DisplayMgr.h"
#include "Display/FXResourceMgr.h"

namespace zr
{

namespace
{
int DeviceLevel()
{
    const DisplayMgr* display = DisplayMgr::Instance();
    return display != nullptr ? display->GetPixelShaderLevel() : 0;
}
} // namespace

RenderMgr::RenderMgr() : pixelShaderLevel_(DeviceLevel()) {}

RenderMgr::~RenderMgr() = default;

void RenderMgr::SetPixelShaderLevel(int level)
{
    if (level > DeviceLevel())
        return;
    pixelShaderLevel_ = level;
    // The effects choose their techniques by the same level.
    if (FXResourceMgr* effects = FXResourceMgr::Instance())
        effects->SetPixelShaderLevel(level);
}

} // namespace zr
