// The GL device reset two hundred times with the back buffer's size changing every time: the
// resources the display keeps come back each time, the picture drawn after a reset is the one
// asked for at the new size, and nothing is left held when the device goes.
#include "Platform/GraphicsGL/GlTestSupport.h"
#include "Support/TempDir.h"

#include "Display/DisplayDevice.h"
#include "Display/TextureResourceMgr.h"

#include <cstring>

namespace zr
{
namespace
{

using namespace gltest;

// Opens a window, a graphics system and a device for the test, and registers the device with the
// display before taking the texture manager. TearDown undoes this in the opposite order, so the
// manager's textures are let go before the device is closed.
class DeviceResetGl : public ::test::TempDirTest
{
protected:
    void SetUp() override
    {
        ::test::TempDirTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenGlWindow(&window_));
        system_ = CreateGraphicsSystem(ChosenVideoBackend());
        params_ = TestPresentParameters(window_);
        // The device gets a copy, so params_ stays as the unchanged template from which each reset
        // starts.
        PresentParameters pp = params_;
        ASSERT_EQ(
            system_->CreateDevice(DeviceType::Hal, window_, kCreateMixedVertexProcessing, &pp, &device_),
            kOk);
        KeepGlDriverLoaded();
        SetDisplayDevice(device_);
        textures_ = TextureResourceMgr::AddRef();
    }
    void TearDown() override
    {
        // Null when SetUp stopped before AddRef; a Release then would have no reference to match.
        if (textures_ != nullptr)
            TextureResourceMgr::Release();
        SetDisplayDevice(nullptr);
        // Fails the test when anything still holds the device.
        CloseGlDevice(&device_, &system_);
        ::test::TempDirTest::TearDown();
    }

    WindowHandle window_ = WindowHandle::None;
    std::unique_ptr<GraphicsSystem> system_;
    PresentParameters params_;
    GraphicsDevice* device_ = nullptr;
    TextureResourceMgr* textures_ = nullptr;
};

TEST_F(DeviceResetGl, TwoHundredResetsAtChangingSizesBringThePictureBackAndLeakNothing)
{
    struct Size
    {
        std::uint32_t width, height;
    };
    // Neighbouring sizes differ, also from the last back to the first, so each step of the loop
    // changes the size. Two hundred resets use each one forty times.
    const Size sizes[] = {{32, 32}, {64, 48}, {48, 64}, {96, 40}, {40, 30}};
    constexpr Color kBack = 0xFF204060u;
    constexpr Color kLeft = 0xFFE0C020u;
    constexpr Color kKept = 0xFF336699u;
    // The two targets differ only in the last flag. This one is expected to keep its pixels
    // through the resets, while for the other only the texture itself has to be there again.
    TextureRenderTargetHandle kept = textures_->CreateRenderTarget(16, 16, Format::A8R8G8B8, true);
    TextureRenderTargetHandle plain = textures_->CreateRenderTarget(16, 16, Format::A8R8G8B8, false);
    ASSERT_NE(kept.Get(), nullptr);
    ASSERT_NE(plain.Get(), nullptr);
    {
        // The inner block drops this surface reference before the loop begins to reset the device.
        GraphicsRef<Surface> surface;
        ASSERT_EQ(kept->GetTexture2D()->GetSurfaceLevel(0, surface.Out()), kOk);
        ASSERT_EQ(device_->ColorFill(surface.Get(), nullptr, kKept), kOk);
    }
    for (int reset = 0; reset < 200; ++reset)
    {
        const Size size = sizes[reset % 5];
        SCOPED_TRACE(testing::Message() << "reset " << reset << " at " << size.width << "x" << size.height);
        // The order matters: the manager is told of the loss before Reset and of the return after
        // it, and only then are the textures asked for again.
        textures_->OnLostDevice();
        PresentParameters pp = params_;
        pp.backBufferWidth = size.width;
        pp.backBufferHeight = size.height;
        ASSERT_EQ(device_->Reset(&pp), kOk);
        textures_->OnResetDevice();
        ASSERT_NE(plain->GetTexture2D(), nullptr);
        ASSERT_NE(kept->GetTexture2D(), nullptr);

        // Back colour everywhere, the left half filled over it.
        GraphicsRef<Surface> back;
        // Held for one round only, so the reference to the old back buffer is gone before the next
        // Reset.
        ASSERT_EQ(device_->GetBackBuffer(0, back.Out()), kOk);
        const SurfaceDesc desc = back->GetDesc();
        ASSERT_EQ(desc.width, size.width);
        ASSERT_EQ(desc.height, size.height);
        ASSERT_EQ(device_->Clear(kClearTarget | kClearZBuffer, kBack, 1.0f, 0), kOk);
        const plat::Rect left{0, 0, int(size.width / 2), int(size.height)};
        ASSERT_EQ(device_->ColorFill(back.Get(), &left, kLeft), kOk);
        const std::vector<std::uint8_t> bytes = ReadTargetBytes(device_, back.Get());
        ASSERT_EQ(bytes.size(), std::size_t{size.width} * size.height * 4);
        std::size_t backs = 0, lefts = 0, others = 0;
        for (std::size_t i = 0; i < bytes.size(); i += 4)
        {
            Color c;
            std::memcpy(&c, &bytes[i], 4);
            // Four bytes make a pixel, so i / 4 is its index and the remainder by the width its
            // column. At 64x48, byte 400 is pixel 100, column 36, which is not below 32 and must
            // show the back colour.
            const bool onLeft = (i / 4) % size.width < size.width / 2;
            if (c == (onLeft ? kLeft : kBack))
                ++(onLeft ? lefts : backs);
            else
                ++others;
        }
        ASSERT_EQ(others, 0u) << lefts << " left and " << backs << " back pixels as asked";
        // Every width in the table is even, so the halves are equal: 96x40 gives 48 * 40 = 1920
        // left pixels.
        EXPECT_EQ(lefts, std::size_t{size.width / 2} * size.height);
    }
    // The kept target still holds what was put in before the first reset.
    std::vector<std::uint8_t> texels;
    {
        GraphicsRef<Surface> surface;
        ASSERT_EQ(kept->GetTexture2D()->GetSurfaceLevel(0, surface.Out()), kOk);
        texels = ReadTargetBytes(device_, surface.Get());
    }
    ASSERT_GE(texels.size(), 4u);
    Color first;
    // The fill gave the whole surface one colour, so the first texel is compared for it.
    std::memcpy(&first, texels.data(), 4);
    EXPECT_EQ(first, kKept);
}

} // namespace
} // namespace zr
