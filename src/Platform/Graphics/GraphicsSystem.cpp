/*
 * Answers adapter queries from the description that the back end's Adapter() returns, asked for
 * anew on each call, so no copy is kept here.
 */
#include "Platform/Graphics/GraphicsSystem.h"

namespace plat
{

std::uint32_t AdapterGraphicsSystem::GetAdapterModeCount(Format format) const
{
    return CountModes(Adapter().modes, format);
}

Result AdapterGraphicsSystem::EnumAdapterModes(Format format, std::uint32_t index, DisplayMode* mode) const
{
    return FindMode(Adapter().modes, format, index, mode);
}

Result AdapterGraphicsSystem::GetAdapterDisplayMode(DisplayMode* mode) const
{
    if (mode == nullptr)
        return kInvalidCall;
    *mode = Adapter().desktop;
    return kOk;
}

Result AdapterGraphicsSystem::GetDeviceCaps(DeviceType type, Caps* caps) const
{
    if (caps == nullptr)
        return kInvalidCall;
    *caps = Adapter().caps;
    // Replaces the type the description carries: a query for Reference reports Reference even if
    // Adapter() says Hal.
    caps->deviceType = type;
    return kOk;
}

Result AdapterGraphicsSystem::CheckDepthStencilMatch(DeviceType, Format, Format renderTargetFormat,
                                                     Format depthStencilFormat) const
{
    // Needs the plat:: prefix, since the bare name would find this member and hide the namespace's
    // function. Device type and adapter format don't affect the answer.
    return plat::CheckDepthStencilMatch(Adapter(), renderTargetFormat, depthStencilFormat);
}

Result AdapterGraphicsSystem::CheckDeviceMultiSampleType(DeviceType, Format, bool,
                                                         MultiSampleType multiSample,
                                                         std::uint32_t* qualityLevels) const
{
    return CheckMultiSample(Adapter(), multiSample, qualityLevels);
}

} // namespace plat
