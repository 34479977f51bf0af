#pragma once
// The graphics system of the machine's one adapter: its display modes, capabilities and format
// checks, and the maker of the device.
#include "Platform/Graphics/DeviceRules.h"
#include "Platform/Graphics/GraphicsDevice.h"

#include <cstdint>
#include <vector>

namespace plat
{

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

// For back ends: a system that answers every adapter query from a description of its adapter,
// by the rules of DeviceRules.h.
class AdapterGraphicsSystem : public GraphicsSystem
{
public:
    std::uint32_t GetAdapterModeCount(Format format) const final;
    Result EnumAdapterModes(Format format, std::uint32_t index, DisplayMode* mode) const final;
    Result GetAdapterDisplayMode(DisplayMode* mode) const final;
    Result GetDeviceCaps(DeviceType type, Caps* caps) const final;
    Result CheckDepthStencilMatch(DeviceType type, Format adapterFormat, Format renderTargetFormat,
                                  Format depthStencilFormat) const final;
    Result CheckDeviceMultiSampleType(DeviceType type, Format surfaceFormat, bool windowed,
                                      MultiSampleType multiSample, std::uint32_t* qualityLevels) const final;

protected:
    virtual AdapterInfo Adapter() const = 0;
};

} // namespace plat
