#pragma once
// The graphics system of the machine's one adapter: its display modes, capabilities and format
// checks, and the maker of the device.
#include "Platform/Graphics/GraphicsDevice.h"

#include <cstdint>
#include <vector>

namespace plat
{

// What every back end answers alike from its list of modes and its creation flags.
std::uint32_t CountModes(const std::vector<DisplayMode>& modes, Format format);
Result FindMode(const std::vector<DisplayMode>& modes, Format format, std::uint32_t index, DisplayMode* mode);
// True when `behaviour` names exactly one kind of vertex processing.
bool HasOneVertexProcessing(std::uint32_t behaviour);

class GraphicsSystem
{
public:
    virtual ~GraphicsSystem() = default;

    // The adapter's modes of one display format, in the adapter's order.
    virtual std::uint32_t GetAdapterModeCount(Format format) const = 0;
    virtual Result EnumAdapterModes(Format format, std::uint32_t index, DisplayMode* mode) const = 0;
    virtual Result GetAdapterDisplayMode(DisplayMode* mode) const = 0; // the desktop's mode
    virtual Result GetDeviceCaps(DeviceType type, Caps* caps) const = 0;
    virtual Result CheckDepthStencilMatch(DeviceType type, Format adapterFormat, Format renderTargetFormat,
                                          Format depthStencilFormat) const = 0;
    // `qualityLevels` (may be null) receives the number of quality levels of the type.
    virtual Result CheckDeviceMultiSampleType(DeviceType type, Format surfaceFormat, bool windowed,
                                              MultiSampleType multiSample,
                                              std::uint32_t* qualityLevels) const = 0;
    // `behaviour`: one of the kCreate...VertexProcessing values, optionally with other kCreate
    // flags. `params` receives the values actually used.
    virtual Result CreateDevice(DeviceType type, WindowHandle window, std::uint32_t behaviour,
                                PresentParameters* params, GraphicsDevice** device) = 0;
};

} // namespace plat
