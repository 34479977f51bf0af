/*
 * Turns display settings into a graphics device and keeps it usable when the settings change or
 * the device is lost. Init makes the graphics system, reads its capabilities and the desktop mode,
 * derives the present parameters, then creates and publishes the device. Later changes go through
 * Reset, which has the resource managers let go, resets the device with present_, refits the
 * window and has the managers rebuild. The steps share settings_, present_, desktop_ and
 * windowSize_, so the desktop mode has to be read before the parameters are built from it.
 */
#include "Display/DisplayMgr.h"

#include "Application/ConfigurationMgr.h"
#include "Application/Window/Win32_Window.h"
#include "Display/DisplayDevice.h"
#include "Display/FXResource.h"
#include "Display/FXResourceMgr.h"
#include "Display/IBResourceMgr.h"
#include "Display/QuadMgr.h"
#include "Display/RenderMgr.h"
#include "Display/SurfaceResourceMgr.h"
#include "Display/TextMgr.h"
#include "Display/TextureResourceMgr.h"
#include "Display/VBResourceMgr.h"
#include "Foundation/Log.h"
#include "Platform/Graphics/GraphicsFactory.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Environment.h"
#include "Platform/System/MessageBox.h"
#include "Platform/Window/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>

namespace zr
{
namespace
{

// Shown both when no graphics system could be made and when that system yields no device.
constexpr const char* kNoDeviceText = "Could not initialize Direct3D. You may\n"
                                      "want to check that the latest version of\n"
                                      "DirectX is correctly installed on your\n"
                                      "system.  This game requires at least\n"
                                      "DirectX 9.0c to run.  Download DirectX at\n"
                                      "http://www.microsoft.com/directx\n";

constexpr const char* kLeakText = "A D3D object has a non-zero reference\n"
                                  "count (meaning things were not properly\n"
                                  " cleaned up).";

constexpr const char* kMinimumText = "Your graphics card does not meet the minimum requirements. Would you "
                                     "like to continue anyways? Behavior will be undefined.";

// The display manager's own lines go to the graphics log (its window when the windows exist).
void LogGraphics(int level, const char* text)
{
    QF::LogLine(QF::kLogGraphics, level) << text;
}

// Guards the broadcasts below: a manager that was not created, or that has no users, is passed
// over.
template <typename T> bool Exists()
{
    return T::Instance() != nullptr && T::UserCount() > 0;
}

// The depth formats in the order of preference.
constexpr plat::Format kDepthFormats[] = {plat::Format::D24S8, plat::Format::D15S1, plat::Format::D24FS8,
                                          plat::Format::D16,   plat::Format::D24X8, plat::Format::D24X4S4};

// Within about 0.001 of 4:3, in the float arithmetic the check has always used.
bool IsFourByThree(std::uint32_t width, std::uint32_t height)
{
    // Keeps a mode without a height out of the division.
    if (height == 0)
        return false;
    const float ratio = static_cast<float>(width) / static_cast<float>(height);
    // The margin lets in sizes that cannot hit the ratio exactly: 1366 x 1024 is about 1.33398 and
    // passes, while 1280 x 1024 is 1.25 and fails the lower bound.
    return ratio + 0.001f > 1.3333334f && ratio < 1.3343334f;
}

// The largest 4:3 picture a width x height area holds, never empty: the menus and the view are
// laid out for that shape, and any other stretches them.
std::pair<std::uint32_t, std::uint32_t> FourByThreeWithin(int width, int height)
{
    // Compares the shapes by cross-multiplying, without rounding. 1920 x 1080 gives 5760 > 4320,
    // so the height rules and the picture is 1440 x 1080; 1280 x 1024 gives 3840 against 4096, so
    // the width rules and it is 1280 x 960. The divisions round down, which keeps the picture
    // inside the area.
    const bool wide = width * 3 > height * 4;
    return {static_cast<std::uint32_t>(std::max(wide ? height * 4 / 3 : width, 1)),
            static_cast<std::uint32_t>(std::max(wide ? height : width * 3 / 4, 1))};
}

} // namespace

DisplayMgr::DisplayMgr()
{
    RegisterDisplayCommands();
}

DisplayMgr::~DisplayMgr()
{
    ReleaseDevice();
}

void DisplayMgr::UseGraphicsSystem(std::unique_ptr<plat::GraphicsSystem> system)
{
    injected_ = std::move(system);
}

void DisplayMgr::ReleaseDevice()
{
    // Does nothing for the device when there is none, so Init can call this on a fresh object and
    // the destructor after a failed Init.
    if (device_ != nullptr)
    {
        // Nobody may reach the device once it is going.
        if (GetDisplayDevice() == device_)
            SetDisplayDevice(nullptr);
        // The member is cleared before the release, so code that runs during it already finds no
        // device here. Release returns the references that remain; a count other than zero means
        // that something still holds the device or an object on it.
        const std::uint32_t stillHeld = std::exchange(device_, nullptr)->Release();
        if (stillHeld != 0 && reportLeaks_)
            plat::ShowMessageBox("Error", kLeakText, plat::MessageBoxButtons::Ok);
    }
    // The system goes after the device that it created.
    system_.reset();
    // The lists must not outlive their adapter: EnumerateDisplayModes leaves them as they are when
    // a format has no modes, and ChooseDisplayMode takes an empty list as its sign to use the
    // desktop's mode.
    modes_.clear();
    resolutions_.clear();
}

int DisplayMgr::Init(QF::Win32_Window* mainWindow, void* instance, plat::WindowHandle window,
                     DisplaySettings& settings, const plat::Menu* menu)
{
    // A second Init starts from nothing: the old device and its graphics system go before new ones
    // are made.
    ReleaseDevice();
    mainWindow_ = mainWindow;
    window_ = window;
    instance_ = instance;
    menu_.reset();
    if (menu != nullptr)
        menu_ = *menu;

    // An injected system serves one Init. The move empties injected_, so a later Init goes back to
    // the environment's choice unless another is handed in.
    system_ = injected_ ? std::move(injected_) : plat::CreateGraphicsSystem(plat::ChosenVideoBackend());
    if (!system_)
    {
        plat::ShowMessageBox("Error", kNoDeviceText, plat::MessageBoxButtons::Ok);
        return plat::kFail;
    }
    LogGraphics(QF::kLogDetail, "D3D Object Created");

    // Set before the present parameters are built, because the depth and multisample checks ask
    // about this device type.
    deviceType_ = settings.referenceDevice ? plat::DeviceType::Reference : plat::DeviceType::Hal;
    system_->GetDeviceCaps(deviceType_, &caps_);
    if (plat::GetEnv(kNoShadersVariable) == "1")
        caps_.pixelShaderVersion = caps_.vertexShaderVersion = 0;
    // Direct3D keeps the shader version in the low 16 bits, under a tag in the high ones. Pixel
    // shader 2.0 is 0xFFFF0200 and leaves 0x0200 after the mask; 0xFFFF0000 leaves zero, which
    // means no support although the whole value is not zero.
    if ((caps_.pixelShaderVersion & 0xFFFFu) == 0 || (caps_.vertexShaderVersion & 0xFFFFu) == 0)
    {
        // Answering No ends the start-up before a device exists; another answer carries on with
        // the capabilities as reported.
        if (plat::ShowMessageBox("Error", kMinimumText, plat::MessageBoxButtons::YesNo) == plat::kIdNo)
        {
            system_.reset();
            return plat::kFail;
        }
    }
    // Has to come before BuildPresentParameters, which limits a window to the desktop and falls
    // back on the desktop's size when no 4:3 mode is listed.
    ReadDesktopMode();

    // Direct3D wants exactly one of the vertex processing flags, hence the chain with a final
    // else; the multithreading flag is independent of them.
    std::uint32_t behaviour = settings.multithreaded ? plat::kCreateMultithreaded : 0;
    if (settings.vertexProcessing == 1)
        behaviour |= plat::kCreateSoftwareVertexProcessing;
    else if (settings.vertexProcessing == 2)
        behaviour |= plat::kCreateHardwareVertexProcessing;
    else
        behaviour |= plat::kCreateMixedVertexProcessing;

    plat::Result result = BuildPresentParameters(settings);
    if (plat::Failed(result))
        return result;

    plat::GraphicsDevice* device = nullptr;
    // The test variable skips the creation and supplies a failed result, so the error path below
    // runs just as for a real refusal.
    result = plat::GetEnv(kFailDeviceVariable) == "1"
                 ? plat::kNotAvailable
                 : system_->CreateDevice(deviceType_, window, behaviour, &present_, &device);
    // A success code without a device counts as a failure too, and is turned into kFail so that
    // the caller sees a negative result.
    if (plat::Failed(result) || device == nullptr)
    {
        plat::ShowMessageBox("Error", kNoDeviceText, plat::MessageBoxButtons::Ok);
        return plat::Failed(result) ? result : plat::kFail;
    }
    device_ = device;
    // From here on the resource managers can find the device.
    SetDisplayDevice(device_);

    // Reports what was really obtained. In a window that is the client area, not the back buffer:
    // 1280 x 720 on a larger desktop is written back as 1280 x 720 although the picture is 960 x
    // 720. In full screen it is the back buffer's size.
    settings_.width = settings_.windowed ? windowSize_.first : static_cast<int>(present_.backBufferWidth);
    settings_.height = settings_.windowed ? windowSize_.second : static_cast<int>(present_.backBufferHeight);
    settings.width = settings_.width;
    settings.height = settings_.height;
    if (settings_.windowed)
        PlaceWindow();

    LogGraphics(QF::kLogDetail, "Direct 3D Device Created");
    pixelShaderLevel_ = PixelShaderLevelOfVersion(caps_.pixelShaderVersion);
    // Copied after the size was corrected, so that the display commands start editing from the
    // values in force.
    pending_ = settings_;
    return 0;
}

int DisplayMgr::GetScreenWidth() const
{
    return fixed800x600_ ? 800 : static_cast<int>(present_.backBufferWidth);
}

int DisplayMgr::GetScreenHeight() const
{
    return fixed800x600_ ? 600 : static_cast<int>(present_.backBufferHeight);
}

// Rebuilds present_ from an empty record. The flags are added with OR and the multisample fields
// are written only when wanted, so values from an earlier build would otherwise survive. The mode
// is chosen before multisampling because that check needs the back buffer format.
plat::Result DisplayMgr::BuildPresentParameters(const DisplaySettings& settings)
{
    settings_ = settings;
    present_ = {};
    present_.deviceWindow = window_;
    present_.windowed = settings.windowed;
    if (plat::Result result = ChooseDisplayMode(settings); plat::Failed(result))
        return result;
    present_.swapEffect = plat::SwapEffect::Discard;
    present_.backBufferCount = 1;
    // Lets the driver drop the depth and stencil contents at each present, so a frame cannot count
    // on those of the one before.
    present_.flags |= plat::kPresentFlagDiscardDepthStencil;
    present_.enableAutoDepthStencil = true;
    present_.presentationInterval =
        settings.verticalSync ? plat::kPresentIntervalDefault : plat::kPresentIntervalImmediate;
    if (settings.multisampleType != 0)
        ChooseMultiSample(settings);
    return plat::kOk;
}

// Settles the colour format, the back buffer size, the refresh rate and the depth format. There
// are three cases: a window, full screen without a listed 4:3 mode, and full screen in a listed
// mode. Each ends in the depth format check, whose failure fails the whole choice.
plat::Result DisplayMgr::ChooseDisplayMode(const DisplaySettings& settings)
{
    plat::Format displayFormat = plat::Format::X8R8G8B8;
    plat::Format backBufferFormat = plat::Format::X8R8G8B8;
    if (settings.colourDepth != 32)
    {
        // For 16-bit colour the 5-5-5 display format is preferred when the adapter lists modes for
        // it, with a back buffer that adds one alpha bit. Otherwise both formats are 5-6-5.
        if (system_->GetAdapterModeCount(plat::Format::X1R5G5B5) > 0)
        {
            displayFormat = plat::Format::X1R5G5B5;
            backBufferFormat = plat::Format::A1R5G5B5;
        }
        else
        {
            displayFormat = backBufferFormat = plat::Format::R5G6B5;
        }
    }
    present_.backBufferFormat = backBufferFormat;
    windowSize_ = {settings.width, settings.height};
    EnumerateDisplayModes(displayFormat);
    present_.fullScreenRefreshRate = 0;
    const int desktopWidth = static_cast<int>(desktop_.width),
              desktopHeight = static_cast<int>(desktop_.height);
    if (settings.windowed)
    {
        // A window is as large as asked whatever modes the display lists, as long as the desktop
        // holds it.
        int width = std::max(settings.width, 1), height = std::max(settings.height, 1);
        // A desktop size that could not be read is zero; clamping to it would shrink the window to
        // nothing, so the request then stands as it is.
        if (desktopWidth > 0 && desktopHeight > 0)
        {
            width = std::min(width, desktopWidth);
            height = std::min(height, desktopHeight);
        }
        // The picture keeps its shape in a window of another: the device shows it between bars.
        windowSize_ = {width, height};
        std::tie(present_.backBufferWidth, present_.backBufferHeight) = FourByThreeWithin(width, height);
        return ChooseDepthStencilFormat(displayFormat, displayFormat);
    }
    // Many panels list their own wide mode only: the picture keeps its 4:3 shape, as large as
    // the desktop holds, and the desktop's mode shows it between bars.
    if (modes_.empty())
    {
        LogGraphics(QF::kLogWarning, "No 4:3 display mode is available in the display format");
        // Without modes the desktop's size is the sole thing left to derive a picture from. A 1920
        // x 1080 desktop gives a 1440 x 1080 back buffer.
        if (desktopWidth <= 0 || desktopHeight <= 0)
            return plat::kFail;
        std::tie(present_.backBufferWidth, present_.backBufferHeight) =
            FourByThreeWithin(desktopWidth, desktopHeight);
        present_.flags |= plat::kPresentFlagDesktopMode;
        return ChooseDepthStencilFormat(displayFormat, displayFormat);
    }

    // Looks for an exact match first. A refresh rate of 0 matches whichever rate is listed, and
    // the first hit in the adapter's order wins.
    const plat::DisplayMode* found = nullptr;
    for (const plat::DisplayMode& mode : modes_)
        if (static_cast<int>(mode.width) == settings.width &&
            static_cast<int>(mode.height) == settings.height &&
            (settings.refreshRate == 0 || static_cast<int>(mode.refreshRate) == settings.refreshRate))
        {
            found = &mode;
            break;
        }
    const plat::DisplayMode mode =
        found != nullptr ? *found : FindClosestMode(settings.width, settings.height, settings.refreshRate);

    present_.backBufferWidth = mode.width;
    present_.backBufferHeight = mode.height;
    // With no rate asked for, 0 leaves the choice to the adapter even though the mode found lists
    // a rate of its own.
    present_.fullScreenRefreshRate = settings.refreshRate != 0 ? mode.refreshRate : 0;
    // The closest mode keeps its listed format: an unknown one would match no depth format.
    const plat::Format renderTargetFormat =
        mode.format != plat::Format::Unknown ? mode.format : displayFormat;
    return ChooseDepthStencilFormat(displayFormat, renderTargetFormat);
}

void DisplayMgr::EnumerateDisplayModes(plat::Format format)
{
    const std::uint32_t count = system_->GetAdapterModeCount(format);
    if (count == 0)
        return;
    modes_.clear();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        plat::DisplayMode mode;
        // Modes that cannot be read or are not near 4:3 are dropped, so modes_ can end up empty
        // although the adapter listed some.
        if (plat::Succeeded(system_->EnumAdapterModes(format, i, &mode)) &&
            IsFourByThree(mode.width, mode.height))
            modes_.push_back(mode);
    }
    resolutions_.clear();
    for (const plat::DisplayMode& mode : modes_)
    {
        const std::pair<int, int> size{static_cast<int>(mode.width), static_cast<int>(mode.height)};
        // Stricter than the filter above: the ratio must be exact, so 1366 x 1024 stays in modes_
        // but is not offered (4098 against 4096). A size listed at several refresh rates appears
        // once.
        if (size.first >= 640 && size.second >= 480 && size.first * 3 == size.second * 4 &&
            std::find(resolutions_.begin(), resolutions_.end(), size) == resolutions_.end())
            resolutions_.push_back(size);
    }
}

// Picks the size first, by straight-line distance in pixels, and then the refresh rate within that
// size. For 1000 x 700, 800 x 600 is about 224 away and 1024 x 768 about 72, so the latter is
// taken.
plat::DisplayMode DisplayMgr::FindClosestMode(int width, int height, int refreshRate) const
{
    if (modes_.empty()) // ChooseDisplayMode refuses an empty list before it asks
        return {};
    std::size_t best = 0;
    float bestDistance = 0.0f;
    for (std::size_t i = 0; i < modes_.size(); ++i)
    {
        const float dx = static_cast<float>(modes_[i].width) - static_cast<float>(width);
        const float dy = static_cast<float>(modes_[i].height) - static_cast<float>(height);
        const float distance = std::sqrt(dx * dx + dy * dy);
        // The strict comparison keeps the first of equally distant modes, so best is the first
        // entry of its size and the refresh rate scan below can run forward from it.
        if (i == 0 || distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    plat::DisplayMode result = modes_[best];
    result.refreshRate = 0;
    if (refreshRate != 0)
    {
        // Minus one marks that no rate has been compared yet. The scan covers the run of
        // neighbouring entries with the chosen size, so it relies on the adapter listing them
        // together. With 60 and 75 listed, a request for 70 has gaps of 10 and 5 and gets 75.
        long bestGap = -1;
        for (std::size_t i = best; i < modes_.size() && modes_[i].width == modes_[best].width &&
                                   modes_[i].height == modes_[best].height;
             ++i)
        {
            const long gap = std::labs(static_cast<long>(modes_[i].refreshRate) - refreshRate);
            if (bestGap < 0 || gap < bestGap)
            {
                bestGap = gap;
                result.refreshRate = modes_[i].refreshRate;
            }
        }
    }
    return result;
}

// Takes the first entry of kDepthFormats that works with both the display and the render target
// format; the order of that table is therefore the policy. Fails when none fits.
plat::Result DisplayMgr::ChooseDepthStencilFormat(plat::Format adapterFormat, plat::Format renderTargetFormat)
{
    for (plat::Format depth : kDepthFormats)
        if (plat::Succeeded(
                system_->CheckDepthStencilMatch(deviceType_, adapterFormat, renderTargetFormat, depth)))
        {
            present_.autoDepthStencilFormat = depth;
            return plat::kOk;
        }
    return plat::kFail;
}

void DisplayMgr::ChooseMultiSample(const DisplaySettings& settings)
{
    // Starts at zero because the result of the check is not looked at: a refusal that writes
    // nothing reads as no levels, and multisampling stays off.
    std::uint32_t levels = 0;
    system_->CheckDeviceMultiSampleType(deviceType_, present_.backBufferFormat, settings.windowed,
                                        static_cast<plat::MultiSampleType>(settings.multisampleType),
                                        &levels);
    if (levels == 0)
        return;
    present_.multiSampleType = static_cast<plat::MultiSampleType>(settings.multisampleType);
    // Valid qualities run from 0 to levels - 1. With 4 levels, setting 1 gives quality 2 and
    // setting 2 gives quality 3.
    if (settings.multisampleQuality == 1)
        present_.multiSampleQuality = levels / 2;
    else if (settings.multisampleQuality == 2)
        present_.multiSampleQuality = levels - 1;
    else
        present_.multiSampleQuality = 0;
}

plat::Result DisplayMgr::Reset(const DisplaySettings* settings)
{
    if (device_ == nullptr)
        return plat::kInvalidCall;
    // Direct3D refuses to reset a device while default-pool resources exist, so the managers let
    // go first. The early returns below leave them in that lost state.
    BroadcastLostDevice();
    if (settings != nullptr)
    {
        const DisplaySettings wanted = *settings; // it may be our own current copy
        if (plat::Result result = BuildPresentParameters(wanted); plat::Failed(result))
            return result;
    }
    else if (settings_.windowed)
    {
        // A recovery keeps the parameters in use, but a window's back buffer takes the colour
        // format of the desktop mode last read.
        present_.backBufferFormat = desktop_.format;
    }
    if (plat::Result result = device_->Reset(&present_); plat::Failed(result))
        return result;

    // The style comes before the placement: PlaceWindow measures the frame from the style and menu
    // the window has at that moment.
    ApplyWindowStyle();
    // Edits made by the display commands are replaced by what is now in force.
    pending_ = settings_;
    PlaceWindow();

    if (plat::Result result = BroadcastResetDevice(); plat::Failed(result))
    {
        // Nothing stays half rebuilt: everything is lost again until the next reset works.
        BroadcastLostDevice();
        return result;
    }
    return plat::kOk;
}

void DisplayMgr::ApplyWindowStyle()
{
    if (window_ == plat::WindowHandle::None)
        return;
    if (settings_.windowed)
    {
        // Full screen removed the menu from the window, so the stored copy is put back.
        if (menu_)
            plat::SetMenu(window_, *menu_);
        plat::SetWindowExStyle(window_, 0);
        plat::SetWindowStyle(window_, plat::kWsCaption | plat::kWsSysMenu | plat::kWsMinimizeBox);
    }
    else
    {
        plat::SetMenu(window_, std::nullopt);
        plat::SetWindowExStyle(window_, plat::kWsExTopmost);
        plat::SetWindowStyle(window_, plat::kWsPopup);
    }
}

void DisplayMgr::PlaceWindow()
{
    if (window_ == plat::WindowHandle::None)
        return;
    const int size[2] = {windowSize_.first, windowSize_.second};
    if (mainWindow_ != nullptr)
    {
        // The begin and end calls bracket both the new limits and the move. The same size is given
        // for both limits.
        mainWindow_->BeginDisplaySwitch();
        mainWindow_->SetSizeLimits(size, size);
    }
    // The back buffer's size is the client area's: the frame comes on top of it.
    plat::Rect outer{0, 0, size[0], size[1]};
    // Grows the rectangle outwards, so its left and top may turn negative; the width and height
    // below are differences and include the whole frame. With 3-pixel borders and a 25-pixel
    // caption, 800 x 600 becomes 806 x 631.
    plat::AdjustWindowRect(outer, plat::GetWindowStyle(window_), plat::HasMenu(window_),
                           plat::GetWindowExStyle(window_));
    // Windows caches the frame, so a changed style takes effect only with the frame-changed flag.
    plat::SetWindowPos(window_, 0, 0, outer.Width(), outer.Height(),
                       plat::kSwpShowWindow | plat::kSwpFrameChanged);
    if (mainWindow_ != nullptr)
        mainWindow_->EndDisplaySwitch();
}

// Can run several times in a row: after a failed reset the next attempt broadcasts the loss again,
// so a manager's OnLostDevice has to accept being called when it holds nothing.
plat::Result DisplayMgr::BroadcastLostDevice()
{
    if (Exists<TextureResourceMgr>())
        TextureResourceMgr::Instance()->OnLostDevice();
    if (Exists<FXResourceMgr>())
        FXResourceMgr::Instance()->OnLostDevice();
    if (Exists<VBResourceMgr>())
        VBResourceMgr::Instance()->OnLostDevice();
    if (Exists<IBResourceMgr>())
        IBResourceMgr::Instance()->OnLostDevice();
    if (Exists<TextMgr>())
        TextMgr::Instance()->OnLostDevice();
    // Models keep their meshes and textures in the managed pool: they have nothing to let go.
    if (Exists<SurfaceResourceMgr>())
        SurfaceResourceMgr::Instance()->OnLostDevice();
    // The surfaces its target stack still holds keep the device from resetting.
    if (Exists<RenderMgr>())
        RenderMgr::Instance()->OnLostDevice();
    return plat::kOk;
}

plat::Result DisplayMgr::BroadcastResetDevice()
{
    // Every manager is asked even after one has failed, so the lost broadcast that follows a
    // failure finds each in a known state.
    bool allBack = true;
    if (Exists<TextureResourceMgr>())
        TextureResourceMgr::Instance()->OnResetDevice();
    if (Exists<FXResourceMgr>())
        FXResourceMgr::Instance()->OnResetDevice();
    // The call stands left of && on purpose: with allBack first, an earlier failure would
    // short-circuit and skip this manager. The results of the vertex, index and surface managers
    // decide the outcome.
    if (Exists<VBResourceMgr>())
        allBack = VBResourceMgr::Instance()->OnResetDevice() && allBack;
    if (Exists<IBResourceMgr>())
        allBack = IBResourceMgr::Instance()->OnResetDevice() && allBack;
    if (Exists<QuadMgr>())
        QuadMgr::Instance()->OnResetDevice();
    if (Exists<TextMgr>())
        TextMgr::Instance()->OnResetDevice();
    if (Exists<SurfaceResourceMgr>())
        allBack = SurfaceResourceMgr::Instance()->OnResetDevice() && allBack;
    // Last: its render targets and shared parameters come after every resource.
    if (Exists<RenderMgr>())
        RenderMgr::Instance()->OnResetDevice();
    return allBack ? plat::kOk : plat::kFail;
}

void DisplayMgr::ToggleWindowed()
{
    if (device_ == nullptr)
        return;
    // Going full screen takes the desktop's mode as it is now.
    if (settings_.windowed)
        ReadDesktopMode();
    settings_.windowed = !settings_.windowed;
    // The choice is stored before the reset and does not depend on how it ends.
    if (ConfigurationMgr* config = ConfigurationMgr::Instance())
        config->StartWindowed().value = settings_.windowed;
    Reset(&settings_);
}

void DisplayMgr::ReadDesktopMode()
{
    if (system_)
        system_->GetAdapterDisplayMode(&desktop_);
}

// Meant to be asked again and again while drawing is impossible. A lost device cannot be reset
// yet; once it reports that it is ready for a reset, this call performs it, and drawing may resume
// if that works.
bool DisplayMgr::TestDevice()
{
    if (device_ == nullptr)
        return false;
    const plat::Result level = device_->TestCooperativeLevel();
    if (level == plat::kOk)
        return true;
    if (level == plat::kDeviceLost)
    {
        // Keeps a caller that polls in a loop from using up the processor while the device is
        // away.
        plat::Sleep(kLostDeviceSleep);
        return false;
    }
    if (level == plat::kDeviceNotReset)
        return plat::Succeeded(Reset(nullptr));
    return false;
}

} // namespace zr
