/*
 * Holds one process-wide device pointer, null until set, and counts no references.
 */
#include "Display/DisplayDevice.h"

namespace zr
{
namespace
{
plat::GraphicsDevice* g_device = nullptr;
}

plat::GraphicsDevice* GetDisplayDevice()
{
    return g_device;
}
void SetDisplayDevice(plat::GraphicsDevice* device)
{
    g_device = device;
}

} // namespace zr
