#include "Platform/Graphics/GraphicsSystem.h"

#include <algorithm>

namespace plat
{

std::uint32_t CountModes(const std::vector<DisplayMode>& modes, Format format)
{
    return static_cast<std::uint32_t>(
        std::count_if(modes.begin(), modes.end(), [&](const DisplayMode& m) { return m.format == format; }));
}

Result FindMode(const std::vector<DisplayMode>& modes, Format format, std::uint32_t index, DisplayMode* mode)
{
    if (mode == nullptr)
        return kInvalidCall;
    for (const DisplayMode& m : modes)
    {
        if (m.format != format)
            continue;
        if (index-- == 0)
        {
            *mode = m;
            return kOk;
        }
    }
    return kInvalidCall;
}

bool HasOneVertexProcessing(std::uint32_t behaviour)
{
    const std::uint32_t processing =
        behaviour &
        (kCreateSoftwareVertexProcessing | kCreateHardwareVertexProcessing | kCreateMixedVertexProcessing);
    return processing == kCreateSoftwareVertexProcessing || processing == kCreateHardwareVertexProcessing ||
           processing == kCreateMixedVertexProcessing;
}

} // namespace plat
