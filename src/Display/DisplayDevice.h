#pragma once
// Where the engine's resource managers find the graphics device. The display manager owns the
// device and sets it here once it has made it (and clears it before it lets it go); tests that
// make a device of their own set it themselves. The pointer holds no reference.
#include "Platform/Graphics/GraphicsDevice.h"

namespace zr
{

plat::GraphicsDevice* GetDisplayDevice();
void SetDisplayDevice(plat::GraphicsDevice* device);

// A reference on the current device for the length of one operation; empty without a device.
class DeviceRef
{
public:
    DeviceRef() : device_(GetDisplayDevice())
    {
        if (device_ != nullptr)
            device_->AddRef();
    }
    ~DeviceRef()
    {
        if (device_ != nullptr)
            device_->Release();
    }
    DeviceRef(const DeviceRef&) = delete;
    DeviceRef& operator=(const DeviceRef&) = delete;

    plat::GraphicsDevice* Get() const { return device_; }
    plat::GraphicsDevice* operator->() const { return device_; }
    explicit operator bool() const { return device_ != nullptr; }

private:
    plat::GraphicsDevice* device_;
};

} // namespace zr
