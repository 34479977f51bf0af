// The same device calls against the headless device and the GL device: both must answer every one
// of them alike, as Direct3D does, so that a rule that drifts on one back end fails here.
#include "GlTestSupport.h"

#include <gmock/gmock.h>

#include "Platform/Graphics/NullDevice.h"
#include "Platform/Graphics/PixelFormat.h"

#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using namespace gltest;
using namespace plat;

namespace
{

// The headless device, on no window.
class HeadlessBackend
{
public:
    // Both back ends offer the same four members, so the fixture and its tests are written once
    // against Backend. Nothing has to be opened or closed here, because the system is a plain
    // member that lives as long as the fixture.
    void Open() {}
    void Close() {}
    GraphicsSystem& System() { return system_; }
    WindowHandle Window() const { return WindowHandle::None; }

private:
    NullGraphicsSystem system_;
};

// The GL device, on a small window.
class GlBackend
{
public:
    void Open()
    {
        // A fatal failure in a called function leaves only that function. This macro passes it on,
        // so Open stops before it creates a system without a window.
        ASSERT_NO_FATAL_FAILURE(OpenGlWindow(&window_));
        system_ = CreateGraphicsSystem(ChosenVideoBackend());
    }
    void Close()
    {
        // The system goes before the window it was opened with; by then TearDown has already
        // released the device.
        system_.reset();
        CloseGlWindow();
    }
    // The pointer is filled by Open and emptied by Close, so this may be called only between the
    // two.
    GraphicsSystem& System() { return *system_; }
    WindowHandle Window() const { return window_; }

private:
    WindowHandle window_ = WindowHandle::None;
    std::unique_ptr<GraphicsSystem> system_;
};

// Each test below is built once per back end. The base class depends on the template parameter, so
// the test bodies have to reach its members through this.
template <typename Backend> class DeviceRulesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // When the back end fails to open, SetUp ends here. The test body is then skipped but
        // TearDown still runs, with device_ still null.
        ASSERT_NO_FATAL_FAILURE(backend_.Open());
        params_ = TestPresentParameters(backend_.Window());
        // CreateDevice takes a pointer it can write through, so it gets a copy, and params_ stays
        // the plain request that tests start from.
        PresentParameters pp = params_;
        ASSERT_EQ(System().CreateDevice(DeviceType::Hal, backend_.Window(), kCreateMixedVertexProcessing, &pp,
                                        &device_),
                  kOk);
        KeepGlDriverLoaded();
    }
    void TearDown() override
    {
        // Null when SetUp failed before or in CreateDevice.
        if (device_ != nullptr)
        {
            // The references held by a test's locals are gone by now, so a count above 0 means
            // that some test lost a reference. This makes every test a leak check as well, which
            // is why raw pointers in the tests must be released by hand.
            EXPECT_EQ(device_->Release(), 0u) << "objects still held when the device went";
        }
        backend_.Close();
    }

    GraphicsSystem& System() { return backend_.System(); }

    // Returns the reference that GetSurfaceLevel added, owned by the caller. The check is an
    // EXPECT because fatal assertions cannot be used in a function that returns a value; after a
    // failure the reference comes back empty.
    GraphicsRef<Surface> Level(Texture* texture)
    {
        GraphicsRef<Surface> surface;
        EXPECT_EQ(texture->GetSurfaceLevel(0, surface.Out()), kOk);
        return surface;
    }
    // The level of a new render-target texture, which the level keeps alive.
    GraphicsRef<Surface> RenderTarget(std::uint32_t width, std::uint32_t height, Format format)
    {
        // This reference ends with the function, so afterwards the returned level is what holds
        // the texture. If creation failed the result is empty, and callers test for that before
        // they use it.
        GraphicsRef<Texture> texture;
        EXPECT_EQ(device_->CreateTexture(width, height, 1, kUsageRenderTarget, format, Pool::Default,
                                         texture.Out()),
                  kOk);
        return texture ? Level(texture.Get()) : GraphicsRef<Surface>{};
    }
    // For surfaces a test needs as helpers, where a refusal is itself a failure. Tests that expect
    // a refusal call the device directly.
    GraphicsRef<Surface> Plain(std::uint32_t width, std::uint32_t height, Format format, Pool pool)
    {
        GraphicsRef<Surface> surface;
        EXPECT_EQ(device_->CreateOffscreenPlainSurface(width, height, format, pool, surface.Out()), kOk);
        return surface;
    }
    // Callers index the result as rows packed without padding, so pixel x, y starts at (y * width
    // + x) * bytes per pixel.
    std::vector<std::uint8_t> ReadBack(Surface* target) { return ReadTargetBytes(device_, target); }

    Backend backend_;
    // Tests copy this before changing it, so a change made for one case does not reach the next.
    PresentParameters params_;
    // Holds the one reference that CreateDevice gave out, which TearDown releases. Tests must not
    // release it themselves.
    GraphicsDevice* device_ = nullptr;
};

// Google Test asks this for the suffix of each instantiated suite and would otherwise number them.
// Whatever is not the headless type is called Gl, so a third back end needs its own branch here.
struct BackendNames
{
    template <typename T> static std::string GetName(int)
    {
        return std::is_same_v<T, HeadlessBackend> ? "Headless" : "Gl";
    }
};

using Backends = ::testing::Types<HeadlessBackend, GlBackend>;
TYPED_TEST_SUITE(DeviceRulesTest, Backends, BackendNames);

// The layout must match kFvfXyz | kFvfDiffuse: 12 bytes of position, then 4 of colour, 16 in all.
// The draw test passes sizeof of this as its stride.
struct ColorVertex
{
    float x, y, z;
    std::uint32_t color;
};

// Each row of the table is one creation call with its expected answer. The three kinds of texture
// are made through their own calls, then checked together through their common base.
TYPED_TEST(DeviceRulesTest, TexturesFollowTheFormatPoolAndUsageRules)
{
    struct Case
    {
        ResourceType type;
        // Depth is used for volumes only, and a cube takes its edge from the width, so its height
        // is not passed on.
        std::uint32_t width, height, depth, levels, usage;
        Format format;
        Pool pool;
        std::uint32_t madeLevels; // 0: refused
        // The size of the last level made, which shows that the levels halve properly and not just
        // that their number is right.
        std::uint32_t lastWidth, lastHeight;
    };
    const std::uint32_t rt = kUsageRenderTarget, dynamic = kUsageDynamic;
    const ResourceType t2 = ResourceType::Texture, cube = ResourceType::CubeTexture,
                       volume = ResourceType::VolumeTexture;
    // Asking for 0 levels gives the full chain, where each side halves down to 1: 64x32, 32x16,
    // 16x8, 8x4, 4x2, 2x1, 1x1 makes 7. Three levels of it end at 16x8. An 8x8 texture has 4
    // levels, so 5 are refused; a cube of edge 16 has 5, and a volume of 8x4x2 has 4.
    const Case cases[] = {
        {t2, 64, 32, 1, 0, 0, Format::A8R8G8B8, Pool::Managed, 7, 1, 1}, // the full chain
        {t2, 64, 32, 1, 3, 0, Format::A8R8G8B8, Pool::Managed, 3, 16, 8},
        {t2, 8, 8, 1, 5, 0, Format::A8R8G8B8, Pool::Managed, 0, 0, 0}, // more levels than the chain
        {t2, 0, 8, 1, 1, 0, Format::A8R8G8B8, Pool::Managed, 0, 0, 0},
        {t2, 8, 8, 1, 0, 0, Format::Dxt1, Pool::Managed, 4, 1, 1},
        {t2, 8, 8, 1, 1, 0, Format::L8, Pool::Managed, 1, 8, 8},
        {t2, 8, 8, 1, 1, 0, Format::D24S8, Pool::Managed, 0, 0, 0},
        {t2, 8, 8, 1, 1, 0, Format::Index16, Pool::Managed, 0, 0, 0},
        {t2, 8, 8, 1, 1, rt, Format::A8R8G8B8, Pool::Default, 1, 8, 8},
        {t2, 8, 8, 1, 1, rt, Format::R32F, Pool::Default, 1, 8, 8},
        {t2, 8, 8, 1, 1, rt, Format::L8, Pool::Default, 0, 0, 0}, // sampled only
        {t2, 8, 8, 1, 1, rt, Format::R8G8B8, Pool::Default, 0, 0, 0},
        {t2, 8, 8, 1, 1, rt, Format::Dxt1, Pool::Default, 0, 0, 0},
        {t2, 8, 8, 1, 1, rt, Format::A8R8G8B8, Pool::Managed, 0, 0, 0}, // render targets live in the device
        {t2, 8, 8, 1, 1, dynamic, Format::A8R8G8B8, Pool::Managed, 0, 0, 0},
        {t2, 8, 8, 1, 1, dynamic, Format::A8R8G8B8, Pool::Default, 1, 8, 8},
        {t2, 8, 8, 1, 1, kUsageDepthStencil, Format::D24S8, Pool::Default, 0, 0, 0},
        {cube, 16, 16, 1, 0, 0, Format::X8R8G8B8, Pool::Managed, 5, 1, 1},
        {cube, 16, 16, 1, 1, rt, Format::A8R8G8B8, Pool::Default, 1, 16, 16},
        {volume, 8, 4, 2, 0, 0, Format::L8, Pool::Managed, 4, 1, 1},
        {volume, 4, 4, 4, 1, rt, Format::A8R8G8B8, Pool::Default, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        // All rows share the assertions below, so the trace is what tells which row failed.
        SCOPED_TRACE(testing::Message()
                     << "type " << static_cast<int>(c.type) << ", " << c.width << "x" << c.height << "x"
                     << c.depth << ", levels " << c.levels << ", usage " << c.usage << ", format "
                     << static_cast<std::uint32_t>(c.format) << ", pool " << static_cast<int>(c.pool));
        // Stays null when the call is refused; the shared checks and the release go through it.
        BaseTexture* made = nullptr;
        Result r = kFail;
        SurfaceDesc last;
        if (c.type == t2)
        {
            Texture* texture = nullptr;
            r = this->device_->CreateTexture(c.width, c.height, c.levels, c.usage, c.format, c.pool,
                                             &texture);
            // Reads the smallest level, whose index is one below the level count.
            if (texture != nullptr)
                texture->GetLevelDesc(texture->GetLevelCount() - 1, &last);
            made = texture;
        }
        else if (c.type == cube)
        {
            CubeTexture* texture = nullptr;
            r = this->device_->CreateCubeTexture(c.width, c.levels, c.usage, c.format, c.pool, &texture);
            if (texture != nullptr)
                texture->GetLevelDesc(texture->GetLevelCount() - 1, &last);
            made = texture;
        }
        else
        {
            VolumeTexture* texture = nullptr;
            r = this->device_->CreateVolumeTexture(c.width, c.height, c.depth, c.levels, c.usage, c.format,
                                                   c.pool, &texture);
            // Volumes describe their levels with a type of their own, so the sides are copied into
            // the common description. The depth check fits the one volume row that succeeds, whose
            // full chain ends at depth 1. A row with a shorter chain could end deeper and would
            // fail it.
            VolumeDesc d;
            if (texture != nullptr && Succeeded(texture->GetLevelDesc(texture->GetLevelCount() - 1, &d)))
            {
                last.width = d.width;
                last.height = d.height;
                EXPECT_EQ(d.depth, 1u);
            }
            made = texture;
        }
        EXPECT_EQ(r, c.madeLevels > 0 ? kOk : kInvalidCall);
        // Checks both directions: a refused call must leave the pointer null, and a successful one
        // must fill it. It is fatal because the lines below use the pointer.
        ASSERT_EQ(made != nullptr, c.madeLevels > 0);
        if (made == nullptr)
            continue;
        EXPECT_EQ(made->GetLevelCount(), c.madeLevels);
        EXPECT_EQ(last.width, c.lastWidth);
        EXPECT_EQ(last.height, c.lastHeight);
        // Without this the texture would still be held when TearDown releases the device.
        made->Release();
    }

    Caps caps;
    ASSERT_EQ(this->device_->GetDeviceCaps(&caps), kOk);
    // The limit is read from the device, not written down here, since it may differ between back
    // ends and drivers. One texel more in width must be refused.
    Texture* tooWide = nullptr;
    EXPECT_EQ(this->device_->CreateTexture(caps.maxTextureWidth + 1, 1, 1, 0, Format::A8R8G8B8, Pool::Managed,
                                           &tooWide),
              kInvalidCall);
    EXPECT_EQ(this->device_->CreateTexture(8, 8, 1, 0, Format::A8R8G8B8, Pool::Managed, nullptr),
              kInvalidCall);
}

TYPED_TEST(DeviceRulesTest, BuffersFollowThePoolRulesAndTheirLocksNest)
{
    GraphicsDevice& device = *this->device_;
    // Shared by the refused vertex buffers and checked once after them. Apart from the empty one,
    // each asks for a sound size of 64 and breaks one rule: the scratch pool, dynamic in the
    // managed pool, render-target usage, or a vertex format lacking a position.
    VertexBuffer* refused = nullptr;
    EXPECT_EQ(device.CreateVertexBuffer(0, 0, kFvfXyz, Pool::Managed, &refused), kInvalidCall);
    EXPECT_EQ(device.CreateVertexBuffer(64, 0, kFvfXyz, Pool::Scratch, &refused), kInvalidCall);
    EXPECT_EQ(device.CreateVertexBuffer(64, kUsageDynamic, kFvfXyz, Pool::Managed, &refused), kInvalidCall);
    EXPECT_EQ(device.CreateVertexBuffer(64, kUsageRenderTarget, kFvfXyz, Pool::Default, &refused),
              kInvalidCall);
    EXPECT_EQ(device.CreateVertexBuffer(64, 0, kFvfNormal, Pool::Managed, &refused),
              kInvalidCall); // no position
    EXPECT_EQ(refused, nullptr);
    IndexBuffer* refusedIndices = nullptr;
    // The format of an index buffer must be an index format; the size of 12 bytes is not what is
    // wrong.
    EXPECT_EQ(device.CreateIndexBuffer(12, 0, Format::X8R8G8B8, Pool::Managed, &refusedIndices),
              kInvalidCall);
    EXPECT_EQ(refusedIndices, nullptr);

    GraphicsRef<VertexBuffer> vb;
    ASSERT_EQ(device.CreateVertexBuffer(64, 0, kFvfXyz, Pool::Managed, vb.Out()), kOk);
    void* data = nullptr;
    // Bytes 48 to 79 would run past the 64 the buffer has.
    EXPECT_EQ(vb->Lock(48, 32, &data, 0), kInvalidCall);
    EXPECT_EQ(data, nullptr);
    // A size of 0 stands for the rest of the buffer, and from offset 64 there is no rest.
    EXPECT_EQ(vb->Lock(64, 0, &data, 0), kInvalidCall);
    EXPECT_EQ(vb->Lock(0, 0, nullptr, 0), kInvalidCall);
    EXPECT_EQ(vb->Unlock(), kInvalidCall) << "nothing was locked";
    ASSERT_EQ(vb->Lock(16, 16, &data, 0), kOk);
    // Taken while the first lock is still held. The lock from offset 0 must give the start of the
    // same memory, so 16 bytes further on lies the pointer the first lock gave.
    void* again = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &again, 0), kOk) << "buffer locks nest";
    EXPECT_EQ(static_cast<std::uint8_t*>(again) + 16, data);
    // Each lock needs its own unlock: two succeed for the two locks, and the third finds nothing
    // locked.
    EXPECT_EQ(vb->Unlock(), kOk);
    EXPECT_EQ(vb->Unlock(), kOk);
    EXPECT_EQ(vb->Unlock(), kInvalidCall);

    GraphicsRef<IndexBuffer> ib;
    // Twelve bytes hold three 32-bit indices. Dynamic usage is paired with the default pool here,
    // as the managed pool refuses it, and it is what goes with the discarding lock below.
    ASSERT_EQ(device.CreateIndexBuffer(12, kUsageDynamic | kUsageWriteOnly, Format::Index32, Pool::Default,
                                       ib.Out()),
              kOk);
    EXPECT_EQ(ib->GetDesc().format, Format::Index32);
    EXPECT_EQ(ib->Lock(0, 12, &data, kLockDiscard), kOk);
    EXPECT_EQ(ib->Unlock(), kOk);
}

TYPED_TEST(DeviceRulesTest, SurfacesTakeTheAdapterDepthFormatsAndPlainFormats)
{
    struct Case
    {
        Format format;
        // A plain number: 0 is no multisampling, 1 the non-maskable type, and higher values are
        // sample counts.
        MultiSampleType multiSample;
        std::uint32_t quality;
        Result expected;
    };
    // The quality must lie below the number of levels offered. With one level only quality 0
    // passes, so 4 samples at quality 1 are refused, and so is quality 1 without multisampling.
    // The count of 3 is not offered at all.
    const Case depthCases[] = {
        {Format::D24S8, 0, 0, kOk},
        {Format::D16, 0, 0, kOk},
        {Format::D24FS8, 0, 0, kInvalidCall},
        {Format::D16Lockable, 0, 0, kInvalidCall}, // not offered
        {Format::A8R8G8B8, 0, 0, kInvalidCall},
        {Format::D24S8, 4, 0, kOk},
        {Format::D24S8, 1, 0, kOk}, // the non-maskable type at its one quality level
        {Format::D24S8, 3, 0, kInvalidCall},
        {Format::D24S8, 4, 1, kInvalidCall},
        {Format::D24S8, 0, 1, kInvalidCall},
    };
    for (const Case& c : depthCases)
    {
        GraphicsRef<Surface> surface;
        EXPECT_EQ(this->device_->CreateDepthStencilSurface(16, 16, c.format, c.multiSample, c.quality, false,
                                                           surface.Out()),
                  c.expected)
            << "format " << static_cast<std::uint32_t>(c.format) << ", " << c.multiSample
            << " samples, quality " << c.quality;
        // Only the accepted rows have something to describe. The description must give back the
        // type asked for, including the non-maskable 1, and not a sample count put in its place.
        if (surface)
        {
            EXPECT_EQ(surface->GetDesc().usage, kUsageDepthStencil);
            EXPECT_EQ(surface->GetDesc().multiSampleType, c.multiSample);
        }
    }

    struct PlainCase
    {
        Format format;
        Pool pool;
        Result expected;
    };
    // Plain surfaces may be in system, default or scratch memory but not in the managed pool, and
    // depth formats are refused. The 8x8 size used below is a whole number of 4x4 blocks, so the
    // compressed row fails for no other reason.
    const PlainCase plainCases[] = {
        {Format::A8R8G8B8, Pool::SystemMem, kOk},
        {Format::R5G6B5, Pool::Default, kOk},
        {Format::Dxt1, Pool::Scratch, kOk},
        {Format::A8R8G8B8, Pool::Managed, kInvalidCall},
        {Format::D24S8, Pool::SystemMem, kInvalidCall},
    };
    for (const PlainCase& c : plainCases)
    {
        GraphicsRef<Surface> surface;
        EXPECT_EQ(this->device_->CreateOffscreenPlainSurface(8, 8, c.format, c.pool, surface.Out()),
                  c.expected)
            << "format " << static_cast<std::uint32_t>(c.format) << ", pool " << static_cast<int>(c.pool);
    }
}

TYPED_TEST(DeviceRulesTest, LocksCheckTheirRectangleAndDoNotNest)
{
    GraphicsRef<Texture> texture;
    // Two levels, so that level 2 is the first one missing when it is asked for further down.
    ASSERT_EQ(this->device_->CreateTexture(8, 8, 2, 0, Format::A8R8G8B8, Pool::Managed, texture.Out()), kOk);
    LockedRect whole;
    ASSERT_EQ(texture->LockRect(0, &whole, nullptr, 0), kOk);
    // Eight pixels of 4 bytes each.
    EXPECT_EQ(whole.pitch, 32);
    LockedRect nested;
    // Unlike a buffer, a texture level takes one lock at a time, and the refused one must give out
    // no pointer.
    EXPECT_EQ(texture->LockRect(0, &nested, nullptr, 0), kInvalidCall);
    EXPECT_EQ(nested.bits, nullptr);
    ASSERT_EQ(texture->UnlockRect(0), kOk);
    // The refused lock did not count, so the single unlock above already ended the locking.
    EXPECT_EQ(texture->UnlockRect(0), kInvalidCall);

    struct Case
    {
        // Left, top, right, bottom, with right and bottom just outside the rectangle.
        Rect rect;
        bool locks;
        std::ptrdiff_t offset;
    };
    // The first row starts in row 2 at column 1, so 2 * 32 + 1 * 4 = 68 bytes in. The refused ones
    // are, in order, empty in width, left of the surface, one pixel too wide, and with left beyond
    // right. The full 8x8 rectangle is allowed and starts at 0.
    const Case cases[] = {
        {{1, 2, 3, 4}, true, 2 * 32 + 4}, {{0, 0, 8, 8}, true, 0},  {{2, 2, 2, 4}, false, 0},
        {{-1, 0, 2, 2}, false, 0},        {{0, 0, 9, 8}, false, 0}, {{3, 1, 2, 4}, false, 0},
    };
    for (const Case& c : cases)
    {
        LockedRect locked;
        Result r = texture->LockRect(0, &locked, &c.rect, 0);
        EXPECT_EQ(r, c.locks ? kOk : kInvalidCall)
            << c.rect.left << ", " << c.rect.top << ", " << c.rect.right << ", " << c.rect.bottom;
        // A refused lock leaves nothing to unlock.
        if (Failed(r))
            continue;
        // The pointer in whole comes from a lock that has already ended, so this comparison counts
        // on a managed texture handing out the same memory at each lock.
        EXPECT_EQ(static_cast<std::uint8_t*>(locked.bits) - static_cast<std::uint8_t*>(whole.bits), c.offset);
        texture->UnlockRect(0);
    }
    LockedRect locked;
    EXPECT_EQ(texture->LockRect(2, &locked, nullptr, 0), kInvalidCall) << "a level it lacks";
    EXPECT_EQ(texture->LockRect(0, nullptr, nullptr, 0), kInvalidCall);

    // Compressed rectangles start at their block.
    GraphicsRef<Texture> dxt;
    // DXT1 packs 4x4 pixels into 8 bytes, so a row of 16 pixels is 4 blocks, or 32 bytes. The
    // pitch is that of a row of blocks, not of a row of pixels.
    ASSERT_EQ(this->device_->CreateTexture(16, 16, 1, 0, Format::Dxt1, Pool::Managed, dxt.Out()), kOk);
    ASSERT_EQ(dxt->LockRect(0, &whole, nullptr, 0), kOk);
    EXPECT_EQ(whole.pitch, 32);
    dxt->UnlockRect(0);
    // The corner at 4, 8 is block column 1 and block row 2, which gives 1 * 8 + 2 * 32 = 72 bytes.
    const Rect block{4, 8, 8, 12};
    ASSERT_EQ(dxt->LockRect(0, &locked, &block, 0), kOk);
    EXPECT_EQ(static_cast<std::uint8_t*>(locked.bits) - static_cast<std::uint8_t*>(whole.bits), 2 * 32 + 8);
    dxt->UnlockRect(0);

    // Device-memory textures lock only when dynamic.
    GraphicsRef<Texture> fixed, dynamic;
    // Identical to the next texture except for the missing dynamic usage, so that alone decides
    // whether the lock is given.
    ASSERT_EQ(this->device_->CreateTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Default, fixed.Out()), kOk);
    EXPECT_EQ(fixed->LockRect(0, &locked, nullptr, 0), kInvalidCall);
    ASSERT_EQ(
        this->device_->CreateTexture(4, 4, 1, kUsageDynamic, Format::A8R8G8B8, Pool::Default, dynamic.Out()),
        kOk);
    EXPECT_EQ(dynamic->LockRect(0, &locked, nullptr, kLockDiscard), kOk);
    EXPECT_EQ(dynamic->UnlockRect(0), kOk);
    fixed.Reset();
    dynamic.Reset();

    GraphicsRef<VolumeTexture> volume;
    ASSERT_EQ(this->device_->CreateVolumeTexture(4, 4, 4, 1, 0, Format::L8, Pool::Managed, volume.Out()),
              kOk);
    LockedBox box;
    // Left, top, right, bottom, then front and back. A back of 5 lies outside the 4 slices, while
    // the box below takes just the last slice, 3 to 4.
    const Box deep{0, 0, 4, 4, 0, 5};
    EXPECT_EQ(volume->LockBox(0, &box, &deep, 0), kInvalidCall);
    const Box slice{1, 2, 3, 4, 3, 4};
    ASSERT_EQ(volume->LockBox(0, &box, &slice, 0), kOk);
    // The pitches are those of the whole level, not of the 2x2 box: 4 pixels of one byte make a
    // row, and 4 such rows make a slice.
    EXPECT_EQ(box.rowPitch, 4);
    EXPECT_EQ(box.slicePitch, 16);
    volume->UnlockBox(0);
}

TYPED_TEST(DeviceRulesTest, ResetCompletesAndChecksThePresentParameters)
{
    GraphicsDevice& device = *this->device_;
    // Zero sizes, an unknown format and a count of 0 leave the choice to the device. Reset writes
    // what it chose back into p, and the back buffer must agree with that.
    PresentParameters p = this->params_;
    p.backBufferWidth = 0;
    p.backBufferHeight = 0;
    p.backBufferFormat = Format::Unknown;
    p.backBufferCount = 0;
    ASSERT_EQ(device.Reset(&p), kOk);
    GraphicsRef<Surface> back;
    ASSERT_EQ(device.GetBackBuffer(0, back.Out()), kOk);
    EXPECT_GT(p.backBufferWidth, 0u) << "a windowed size 0 is the window's client size";
    EXPECT_EQ(back->GetDesc().width, p.backBufferWidth);
    EXPECT_EQ(back->GetDesc().height, p.backBufferHeight);
    EXPECT_EQ(p.backBufferFormat, Format::X8R8G8B8) << "the desktop's";
    EXPECT_EQ(p.backBufferCount, 1u);
    // Direct3D wants references to the back buffer given up before a reset, and more resets
    // follow.
    back.Reset();

    // Each refusal says which rule refused it.
    struct Case
    {
        // The text the device prints after "present parameters with", so it must match the
        // device's wording exactly.
        const char* rule;
        // The lambdas capture nothing, which lets them convert to plain function pointers.
        void (*change)(PresentParameters&);
    };
    // Each row starts from accepted parameters and breaks one rule, so the message shows that this
    // rule was the one that refused. A row that broke two would depend on the order in which a
    // device checks them.
    const Case cases[] = {
        {"a refresh rate in a window", [](PresentParameters& q) { q.fullScreenRefreshRate = 60; }},
        {"a format a back buffer cannot have", [](PresentParameters& q) { q.backBufferFormat = Format::L8; }},
        {"a format a back buffer cannot have",
         [](PresentParameters& q) { q.backBufferFormat = Format::A4R4G4B4; }},
        {"multisampling the adapter lacks", [](PresentParameters& q) { q.multiSampleType = 3; }},
        {"multisampling the adapter lacks", [](PresentParameters& q) { q.multiSampleQuality = 1; }},
        {"a lockable multisampled back buffer",
         [](PresentParameters& q)
         {
             // Four samples are offered, so neither the count nor the flag is refused for itself,
             // only the two together.
             q.multiSampleType = 4;
             q.flags |= kPresentFlagLockableBackBuffer;
         }},
        {"a depth format the adapter lacks",
         [](PresentParameters& q) { q.autoDepthStencilFormat = Format::D24FS8; }},
        {"a full-screen mode the display does not list",
         [](PresentParameters& q)
         {
             // Leaving windowed mode makes the size count as a display mode. 123x45 is chosen as
             // one that no display is expected to list.
             q.windowed = false;
             q.backBufferWidth = 123;
             q.backBufferHeight = 45;
         }},
    };
    for (const Case& c : cases)
    {
        // A fresh copy per row, so the changes do not add up.
        PresentParameters q = this->params_;
        c.change(q);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(device.Reset(&q), kInvalidCall) << c.rule;
        // This also ends the capture. Google Test allows one capture of stderr at a time, so every
        // path through the loop has to come by here before the next one starts.
        EXPECT_THAT(::testing::internal::GetCapturedStderr(),
                    ::testing::HasSubstr(std::string("Reset refused: present parameters with ") + c.rule));
    }
    // After all those refusals a sound request must still work and leave the device ready for use.
    p = this->params_;
    ASSERT_EQ(device.Reset(&p), kOk);
    EXPECT_EQ(device.TestCooperativeLevel(), kOk);

    // Held device-memory objects keep a reset from happening, and so does a missing request.
    GraphicsRef<Surface> depth;
    // Depth surfaces belong to the default pool. The count of 1 in the message below also shows
    // that the device's own back buffer and depth buffer are not counted among the held objects.
    ASSERT_EQ(device.CreateDepthStencilSurface(8, 8, Format::D24S8, 0, 0, false, depth.Out()), kOk);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(device.Reset(&p), kInvalidCall);
    EXPECT_THAT(::testing::internal::GetCapturedStderr(),
                ::testing::HasSubstr("Reset refused: objects of the default pool still held: 1"));
    // Given up before the next call, so that the refusal there can come only from the missing
    // parameters.
    depth.Reset();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(device.Reset(nullptr), kInvalidCall);
    EXPECT_THAT(::testing::internal::GetCapturedStderr(),
                ::testing::HasSubstr("Reset refused: no present parameters"));
    // The same parameters that were refused while the depth surface was held are accepted now.
    EXPECT_EQ(device.Reset(&p), kOk);
}

TYPED_TEST(DeviceRulesTest, APresentComesOutsideAScene)
{
    GraphicsDevice& device = *this->device_;
    ASSERT_EQ(device.BeginScene(), kOk);
    ::testing::internal::CaptureStderr();
    // The refusal must leave the scene open, because the EndScene below has to succeed.
    EXPECT_EQ(device.Present(), kInvalidCall);
    EXPECT_THAT(::testing::internal::GetCapturedStderr(),
                ::testing::HasSubstr("Present refused: inside a scene"));
    ASSERT_EQ(device.EndScene(), kOk);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(device.Present(), kOk);
    // A present that succeeds must print nothing. Any output to stderr during the call fails this,
    // wherever it comes from.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TYPED_TEST(DeviceRulesTest, TheAdapterAnswersByTheSameRules)
{
    GraphicsSystem& system = this->System();
    // The formats are those of the adapter, the render target and the depth surface. A4R4G4B4
    // passes as a render target here although Reset refuses it for a back buffer, so the two rules
    // must be kept apart.
    EXPECT_EQ(
        system.CheckDepthStencilMatch(DeviceType::Hal, Format::X8R8G8B8, Format::A4R4G4B4, Format::D24S8),
        kOk);
    EXPECT_EQ(system.CheckDepthStencilMatch(DeviceType::Hal, Format::X8R8G8B8, Format::L8, Format::D24S8),
              kNotAvailable);
    EXPECT_EQ(
        system.CheckDepthStencilMatch(DeviceType::Hal, Format::X8R8G8B8, Format::X8R8G8B8, Format::D24FS8),
        kNotAvailable);
    // Both offer 4 samples (GL's drivers all render them), as that type and as the non-maskable
    // type's one quality level.
    struct MultiSampleCase
    {
        MultiSampleType type;
        Result expected;
        std::uint32_t levels;
    };
    for (const MultiSampleCase& c : {MultiSampleCase{0, kOk, 1}, MultiSampleCase{1, kOk, 1},
                                     MultiSampleCase{4, kOk, 1}, MultiSampleCase{3, kNotAvailable, 0}})
    {
        // Starts at a value no row expects, so a call that leaves the count unwritten is noticed.
        // A type that is not available must write 0.
        std::uint32_t levels = 7;
        EXPECT_EQ(system.CheckDeviceMultiSampleType(DeviceType::Hal, Format::X8R8G8B8, true, c.type, &levels),
                  c.expected)
            << c.type;
        EXPECT_EQ(levels, c.levels) << c.type;
    }
    std::uint32_t modes = system.GetAdapterModeCount(Format::X8R8G8B8);
    EXPECT_GT(modes, 0u);
    DisplayMode mode;
    // Modes are numbered from 0, so the count itself is the first index past the end.
    EXPECT_EQ(system.EnumAdapterModes(Format::X8R8G8B8, modes, &mode), kInvalidCall);
    Caps caps;
    // Caps can be asked for the reference type as well, and they must name the type asked for
    // rather than the one the device was made with.
    ASSERT_EQ(system.GetDeviceCaps(DeviceType::Reference, &caps), kOk);
    EXPECT_EQ(caps.deviceType, DeviceType::Reference);
    DisplayMode desktop, shown;
    ASSERT_EQ(system.GetAdapterDisplayMode(&desktop), kOk);
    ASSERT_EQ(this->device_->GetDisplayMode(&shown), kOk);
    EXPECT_EQ(shown, desktop) << "a windowed device shows the desktop's mode";

    struct Case
    {
        const char* what;
        // Exactly one kind of vertex processing must be named: 0 names none, and mixed together
        // with hardware names two.
        std::uint32_t behaviour;
        void (*change)(PresentParameters&);
    };
    const Case cases[] = {
        {"a luminance back buffer", kCreateMixedVertexProcessing,
         [](PresentParameters& q) { q.backBufferFormat = Format::L8; }},
        {"a quality level the adapter lacks", kCreateMixedVertexProcessing,
         [](PresentParameters& q) { q.multiSampleQuality = 1; }},
        {"no kind of vertex processing", 0, [](PresentParameters&) {}},
        {"two kinds of vertex processing", kCreateMixedVertexProcessing | kCreateHardwareVertexProcessing,
         [](PresentParameters&) {}},
    };
    // Every request is the fixture's own accepted one with one thing changed, either in the
    // parameters or in the behaviour flags.
    for (const Case& c : cases)
    {
        PresentParameters q = this->params_;
        c.change(q);
        GraphicsDevice* other = nullptr;
        EXPECT_EQ(system.CreateDevice(DeviceType::Hal, this->backend_.Window(), c.behaviour, &q, &other),
                  kInvalidCall)
            << c.what;
        // A refused creation must hand out no device, so there is nothing to release here.
        EXPECT_EQ(other, nullptr);
    }
}

TYPED_TEST(DeviceRulesTest, StatesKeepTheirRanges)
{
    GraphicsDevice& device = *this->device_;
    // These are the values a new device starts with, so they have to be read before anything sets
    // them. Depth testing starts on because the parameters ask for an automatic depth buffer.
    EXPECT_EQ(device.GetRenderState(RenderState::ZEnable), kZBufferTrue) << "with an automatic depth buffer";
    EXPECT_EQ(device.GetRenderState(RenderState::CullMode), kCullCcw);
    EXPECT_EQ(device.GetSamplerState(0, SamplerState::MinFilter), kFilterPoint);
    // The limits used here are one past the last valid number, the smallest values that must be
    // refused. Streams run from 0 to 15. A null texture or buffer does not excuse a bad number.
    EXPECT_EQ(device.SetRenderState(static_cast<RenderState>(kRenderStateLimit), 1), kInvalidCall);
    EXPECT_EQ(device.SetSamplerState(kSamplerCount, SamplerState::MinFilter, kFilterLinear), kInvalidCall);
    EXPECT_EQ(device.SetTexture(kSamplerCount, nullptr), kInvalidCall);
    EXPECT_EQ(device.SetStreamSource(16, nullptr, 0, 0), kInvalidCall);

    GraphicsRef<Texture> texture;
    ASSERT_EQ(device.CreateTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed, texture.Out()), kOk);
    GraphicsRef<BaseTexture> bound;
    // An empty stage is no error: the call succeeds and gives null.
    ASSERT_EQ(device.GetTexture(3, bound.Out()), kOk) << "an empty stage";
    EXPECT_EQ(bound.Get(), nullptr);
    EXPECT_EQ(device.GetTexture(kSamplerCount, bound.Out()), kInvalidCall);
    ASSERT_EQ(device.SetTexture(3, texture.Get()), kOk);
    ASSERT_EQ(device.GetTexture(3, bound.Out()), kOk);
    EXPECT_EQ(bound.Get(), texture.Get());
    // With both references of the test gone, the stage's own hold is what keeps the texture alive
    // for the next call.
    bound.Reset();
    texture.Reset();
    ASSERT_EQ(device.GetTexture(3, bound.Out()), kOk) << "the stage holds the texture it was given";
    EXPECT_NE(bound.Get(), nullptr);
    bound.Reset();
    ASSERT_EQ(device.SetTexture(3, nullptr), kOk);

    EXPECT_EQ(device.SetFVF(kFvfXyzB5), kInvalidCall) << "five blend weights have no element type";
    // A vertex format without a position is refused here just as it is for a vertex buffer.
    EXPECT_EQ(device.SetFVF(kFvfNormal), kInvalidCall);
    ASSERT_EQ(device.SetFVF(kFvfXyz | kFvfDiffuse), kOk);
    EXPECT_EQ(device.GetFVF(), kFvfXyz | kFvfDiffuse);

    // Two elements for the same usage and usage index are refused even though their offsets, 0 and
    // 12, do not overlap.
    const VertexElement twice[] = {{0, 0, DeclType::Float3, 0, DeclUsage::Position, 0},
                                   {0, 12, DeclType::Float3, 0, DeclUsage::Position, 0},
                                   kDeclEnd};
    // Stream 16 is the first one past the last, matching the limit of SetStreamSource.
    const VertexElement farStream[] = {{16, 0, DeclType::Float3, 0, DeclUsage::Position, 0}, kDeclEnd};
    const VertexElement badType[] = {{0, 0, DeclType::Unused, 0, DeclUsage::Position, 0}, kDeclEnd};
    // No length is passed with the elements, so each array has to finish with kDeclEnd; that is
    // also why arrays of different lengths fit in one list of pointers.
    for (const VertexElement* elements : {twice, farStream, badType})
    {
        VertexDeclaration* declaration = nullptr;
        EXPECT_EQ(device.CreateVertexDeclaration(elements, &declaration), kInvalidCall);
        EXPECT_EQ(declaration, nullptr);
    }
    const VertexElement position[] = {{0, 0, DeclType::Float3, 0, DeclUsage::Position, 0}, kDeclEnd};
    GraphicsRef<VertexDeclaration> declaration;
    ASSERT_EQ(device.CreateVertexDeclaration(position, declaration.Out()), kOk);
    // The end marker is counted: one position and the end make 2.
    EXPECT_EQ(declaration->GetElements().size(), 2u);
    ASSERT_EQ(device.SetVertexDeclaration(declaration.Get()), kOk);
    EXPECT_EQ(device.GetFVF(), 0u) << "a declaration replaces the FVF";

    Matrix world;
    ASSERT_EQ(device.GetTransform(TransformState::World, &world), kOk);
    // A transform that was never set reads as a default-constructed matrix.
    EXPECT_EQ(world, Matrix{});
    ASSERT_EQ(device.SetTransform(TransformState::World, TranslationMatrix(1, 2, 3)), kOk);
    device.GetTransform(TransformState::World, &world);
    EXPECT_EQ(world, TranslationMatrix(1, 2, 3));

    // This relies on the fixture creating its device with mixed vertex processing; Direct3D lets
    // only such a device switch at run time.
    ASSERT_EQ(device.SetSoftwareVertexProcessing(true), kOk) << "a mixed device switches";
    EXPECT_TRUE(device.GetSoftwareVertexProcessing());

    // The fields are x, y, width, height and the depth range. One pixel wider than the target is
    // refused, and so is a depth range that reaches beyond 1.
    EXPECT_EQ(device.SetViewport({0, 0, kSize + 1, kSize, 0.0f, 1.0f}), kInvalidCall);
    EXPECT_EQ(device.SetViewport({4, 4, 4, 4, 0.0f, 1.5f}), kInvalidCall);
    const Viewport inside{4, 6, 8, 10, 0.25f, 0.75f};
    ASSERT_EQ(device.SetViewport(inside), kOk);
    Viewport viewport;
    device.GetViewport(&viewport);
    EXPECT_EQ(viewport, inside);
}

TYPED_TEST(DeviceRulesTest, RenderTargetsAndDepthSurfacesMustServeAsSuch)
{
    GraphicsDevice& device = *this->device_;
    GraphicsRef<Surface> level = this->RenderTarget(8, 4, Format::A8R8G8B8);
    // The same size, format and pool as the level above, so only the missing render-target usage
    // can be the reason for its refusal.
    GraphicsRef<Surface> plain = this->Plain(8, 4, Format::A8R8G8B8, Pool::Default);
    ASSERT_TRUE(level && plain);
    GraphicsRef<Surface> back;
    ASSERT_EQ(device.GetBackBuffer(0, back.Out()), kOk);
    EXPECT_EQ(device.GetBackBuffer(1, back.Out()), kInvalidCall);
    // The refused call was given this same reference to fill, so it is fetched again for the last
    // SetRenderTarget on this device.
    ASSERT_EQ(device.GetBackBuffer(0, back.Out()), kOk);

    EXPECT_EQ(device.SetRenderTarget(0, nullptr), kInvalidCall);
    EXPECT_EQ(device.SetRenderTarget(0, plain.Get()), kInvalidCall);
    EXPECT_EQ(device.SetRenderTarget(1, level.Get()), kInvalidCall) << "one render target";
    ASSERT_EQ(device.SetRenderTarget(0, level.Get()), kOk);
    Viewport viewport;
    device.GetViewport(&viewport);
    // The viewport covers the whole new target, 8x4, whatever was set before.
    EXPECT_EQ(viewport, (Viewport{0, 0, 8, 4, 0.0f, 1.0f})) << "a new render target brings its viewport";
    GraphicsRef<Surface> bound;
    ASSERT_EQ(device.GetRenderTarget(0, bound.Out()), kOk);
    EXPECT_EQ(bound.Get(), level.Get());
    EXPECT_EQ(device.GetRenderTarget(1, bound.Out()), kInvalidCall);

    EXPECT_EQ(device.SetDepthStencilSurface(plain.Get()), kInvalidCall);
    ASSERT_EQ(device.SetDepthStencilSurface(nullptr), kOk);
    // Having no depth surface bound has an answer of its own, not found, which differs from a bad
    // call.
    EXPECT_EQ(device.GetDepthStencilSurface(bound.Out()), kNotFound);
    // Binding the back buffer again also lets go of the level.
    EXPECT_EQ(device.SetRenderTarget(0, back.Get()), kOk);

    // Another device's objects are never bound.
    NullGraphicsSystem otherSystem;
    PresentParameters p = TestPresentParameters(WindowHandle::None);
    GraphicsDevice* other = nullptr;
    ASSERT_EQ(otherSystem.CreateDevice(DeviceType::Hal, WindowHandle::None, kCreateMixedVertexProcessing, &p,
                                       &other),
              kOk);
    // A render target in the default pool, which its own device would accept. The same goes for
    // the vertex buffer, so belonging to another device is all that is wrong with them.
    GraphicsRef<Texture> foreign;
    ASSERT_EQ(
        other->CreateTexture(8, 8, 1, kUsageRenderTarget, Format::A8R8G8B8, Pool::Default, foreign.Out()),
        kOk);
    GraphicsRef<VertexBuffer> foreignVertices;
    ASSERT_EQ(other->CreateVertexBuffer(48, 0, kFvfXyz, Pool::Managed, foreignVertices.Out()), kOk);
    EXPECT_EQ(device.SetTexture(0, foreign.Get()), kInvalidCall);
    EXPECT_EQ(device.SetRenderTarget(0, this->Level(foreign.Get()).Get()), kInvalidCall);
    EXPECT_EQ(device.SetStreamSource(0, foreignVertices.Get(), 0, 12), kInvalidCall);
    // Both must go before the other device, whose release is expected to reach 0.
    foreign.Reset();
    foreignVertices.Reset();
    EXPECT_EQ(other->Release(), 0u);
}

// A render target pushed every frame asks for its level every frame: the texture hands out the
// one surface it keeps for the level, which holds the texture only while someone uses it.
TYPED_TEST(DeviceRulesTest, ALevelHasOneSurfaceWhichHoldsItsTextureWhileUsed)
{
    GraphicsDevice& device = *this->device_;
    // Raw pointers are used on purpose: the counts below are exact, and a reference object would
    // add or drop holds at moments the test does not show.
    Texture* texture = nullptr;
    ASSERT_EQ(device.CreateTexture(8, 8, 2, kUsageRenderTarget, Format::A8R8G8B8, Pool::Default, &texture),
              kOk);
    Surface* level = nullptr;
    Surface* again = nullptr;
    Surface* second = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), kOk);
    ASSERT_EQ(texture->GetSurfaceLevel(0, &again), kOk);
    ASSERT_EQ(texture->GetSurfaceLevel(1, &second), kOk);
    EXPECT_EQ(again, level);
    EXPECT_NE(second, level);
    // The surface was handed out twice, so it counts 2. The texture counts 3: its creator, level 0
    // and level 1. The second use of level 0 adds nothing to the texture.
    EXPECT_EQ(level->GetRefCount(), 2u);
    EXPECT_EQ(texture->GetRefCount(), 3u) << "each level in use holds the texture once";
    // These two bring the surface to 0. The texture keeps it all the same, so the pointer in level
    // can still be compared and used once it has been taken again.
    level->Release();
    level->Release();
    second->Release();
    EXPECT_EQ(texture->GetRefCount(), 1u) << "a level nobody uses holds nothing";

    // Bound, the level keeps its texture after every user has let both go, and the texture goes
    // once the level is unbound.
    ASSERT_EQ(texture->GetSurfaceLevel(0, &again), kOk);
    EXPECT_EQ(again, level) << "kept while unused";
    GraphicsRef<Surface> back;
    ASSERT_EQ(device.GetBackBuffer(0, back.Out()), kOk);
    ASSERT_EQ(device.SetRenderTarget(0, level), kOk);
    // Gives back the reference taken through again, which is the same surface. From here on only
    // the device holds the level.
    level->Release();
    // The creator's hold ends, and 1 is left for the level, which the device has bound. The
    // texture pointer must not be used after the level is unbound.
    EXPECT_EQ(texture->Release(), 1u) << "the bound level's hold";
    // Describing and clearing the level shows that texture and surface really are alive, not just
    // counted.
    EXPECT_EQ(level->GetDesc().width, 8u);
    ASSERT_EQ(device.Clear(kClearTarget, 0xFF102030u, 1.0f, 0), kOk);
    // Unbinding ends the last hold on the level, and with it the one on the texture. If either
    // survived, the count in TearDown would not reach 0.
    EXPECT_EQ(device.SetRenderTarget(0, back.Get()), kOk);

    // A cube keeps a surface per face and level.
    CubeTexture* cube = nullptr;
    ASSERT_EQ(device.CreateCubeTexture(8, 1, kUsageRenderTarget, Format::A8R8G8B8, Pool::Default, &cube),
              kOk);
    Surface* faces[2] = {};
    ASSERT_EQ(cube->GetCubeMapSurface(CubeFace::PositiveX, 0, &faces[0]), kOk);
    ASSERT_EQ(cube->GetCubeMapSurface(CubeFace::NegativeZ, 0, &faces[1]), kOk);
    EXPECT_NE(faces[0], faces[1]);
    // Released and asked for again, the face must be the same surface, so a face is kept while
    // unused just as a texture level is.
    faces[0]->Release();
    ASSERT_EQ(cube->GetCubeMapSurface(CubeFace::PositiveX, 0, &again), kOk);
    EXPECT_EQ(again, faces[0]);
    again->Release();
    // The other face is still in use and holds the cube. Its release below reaches 0 and lets the
    // cube go too, so neither pointer is valid afterwards.
    EXPECT_EQ(cube->Release(), 1u);
    EXPECT_EQ(faces[1]->Release(), 0u);
}

TYPED_TEST(DeviceRulesTest, ClearsAndFillsWriteTheColourInTheTargetsFormat)
{
    GraphicsDevice& device = *this->device_;
    // A clear has to name something to clear.
    EXPECT_EQ(device.Clear(0, 0, 1.0f, 0), kInvalidCall);
    // The depth must lie between 0 and 1 even when only the colour is cleared.
    EXPECT_EQ(device.Clear(kClearTarget, 0, 1.5f, 0), kInvalidCall);
    GraphicsRef<Surface> d16;
    // As large as the fixture's render target, so that the clears below can use the two together.
    ASSERT_EQ(device.CreateDepthStencilSurface(kSize, kSize, Format::D16, 0, 0, false, d16.Out()), kOk);
    ASSERT_EQ(device.SetDepthStencilSurface(d16.Get()), kOk);
    EXPECT_EQ(device.Clear(kClearStencil, 0, 1.0f, 0), kInvalidCall) << "D16 has no stencil";
    EXPECT_EQ(device.Clear(kClearZBuffer, 0, 1.0f, 0), kOk);
    ASSERT_EQ(device.SetDepthStencilSurface(nullptr), kOk);
    EXPECT_EQ(device.Clear(kClearZBuffer, 0, 1.0f, 0), kInvalidCall) << "no depth surface";
    // Without a depth surface the colour can still be cleared; only the depth clear is refused.
    EXPECT_EQ(device.Clear(kClearTarget, 0xFF000000u, 1.0f, 0), kOk);

    EXPECT_EQ(device.ColorFill(this->Plain(4, 4, Format::A8R8G8B8, Pool::SystemMem).Get(), nullptr, 0),
              kInvalidCall)
        << "device memory only";
    // Fills are for colour surfaces: a depth surface and, further down, a compressed level are
    // refused although both are in device memory.
    EXPECT_EQ(device.ColorFill(d16.Get(), nullptr, 0), kInvalidCall);
    GraphicsRef<Texture> dxt;
    ASSERT_EQ(device.CreateTexture(8, 8, 1, kUsageDynamic, Format::Dxt1, Pool::Default, dxt.Out()), kOk);
    EXPECT_EQ(device.ColorFill(this->Level(dxt.Get()).Get(), nullptr, 0), kInvalidCall);

    struct Case
    {
        Format format;
        // The bytes in memory order, lowest first. For A8R8G8B8 that is blue, green, red, alpha.
        std::vector<std::uint8_t> pixel; // of 0x80336699
    };
    auto floatBytes = [](float f)
    {
        std::uint8_t b[4];
        std::memcpy(b, &f, 4);
        return std::vector<std::uint8_t>(b, b + 4);
    };
    // For R5G6B5 red 51 of 255 becomes 6.2, green 102 becomes 25.2 and blue 153 becomes 18.6,
    // rounded to 6, 25 and 19. Packed, 6 * 2048 + 25 * 32 + 19 is 0x3333. For G16R16 red comes
    // first, 51 * 257 = 0x3333, then green, 0x6666. R32F keeps red alone, as 0.2.
    const Case cases[] = {
        {Format::A8R8G8B8, {0x99, 0x66, 0x33, 0x80}},
        {Format::R5G6B5, {0x33, 0x33}},             // 6, 25 and 19 of 31, 63 and 31
        {Format::G16R16, {0x33, 0x33, 0x66, 0x66}}, // each channel times 257
        {Format::R32F, floatBytes(0x33 / 255.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << static_cast<std::uint32_t>(c.format));
        GraphicsRef<Surface> level = this->RenderTarget(4, 4, c.format);
        ASSERT_TRUE(level);
        // Fills the whole surface with zero first, so that pixels outside the later rectangle have
        // a known value.
        ASSERT_EQ(device.ColorFill(level.Get(), nullptr, 0), kOk);
        // Covers columns 1 and 2 and rows 2 and 3. The rectangle below reaches to column 5 of a
        // surface 4 wide and is refused, not cut down to fit.
        const Rect part{1, 2, 3, 4};
        ASSERT_EQ(device.ColorFill(level.Get(), &part, 0x80336699u), kOk);
        const Rect outside{1, 2, 5, 4};
        EXPECT_EQ(device.ColorFill(level.Get(), &outside, 0x80336699u), kInvalidCall);
        std::vector<std::uint8_t> bytes = this->ReadBack(level.Get());
        std::size_t size = c.pixel.size(), pitch = 4 * size;
        auto at = [&](std::size_t x, std::size_t y) {
            return std::vector<std::uint8_t>(&bytes[y * pitch + x * size],
                                             &bytes[y * pitch + x * size] + size);
        };
        // The first and last pixels inside the rectangle. The one at 3, 3 is just right of it and
        // must stay zero, which shows that the right edge is not included.
        EXPECT_EQ(at(1, 2), c.pixel);
        EXPECT_EQ(at(2, 3), c.pixel);
        EXPECT_EQ(at(0, 0), std::vector<std::uint8_t>(size, 0));
        EXPECT_EQ(at(3, 3), std::vector<std::uint8_t>(size, 0));
    }
}

// The scissor rectangle: a rectangle turned inside out is refused, a new render target puts it
// over the whole target, and a clear with the test on keeps to it inside the viewport.
TYPED_TEST(DeviceRulesTest, TheScissorRectangleBoundsClearsWhileItsTestIsOn)
{
    GraphicsDevice& device = *this->device_;
    for (const Rect& bad : {Rect{3, 0, 2, 4}, Rect{0, 3, 4, 2}, Rect{-1, 0, 4, 4}})
        EXPECT_EQ(device.SetScissorRect(bad), kInvalidCall) << bad.left << "," << bad.top;
    // Set to something other than the full target, so that the change made by the new render
    // target can be seen.
    ASSERT_EQ(device.SetScissorRect({1, 1, 3, 3}), kOk);
    GraphicsRef<Surface> level = this->RenderTarget(8, 4, Format::A8R8G8B8);
    ASSERT_TRUE(level);
    ASSERT_EQ(device.SetRenderTarget(0, level.Get()), kOk);
    Rect r;
    ASSERT_EQ(device.GetScissorRect(&r), kOk);
    // Copied into vectors so that all four edges are compared at once and printed when they
    // differ.
    EXPECT_EQ(std::vector<int>({r.left, r.top, r.right, r.bottom}), std::vector<int>({0, 0, 8, 4}));

    // With the test still off this reaches the whole target and gives every pixel a known start.
    ASSERT_EQ(device.Clear(kClearTarget, 0xFF000000u, 1.0f, 0), kOk);
    // The scissor spans columns 2 to 6 and rows 1 and 2, the viewport columns 0 to 4 and all rows.
    // The clear may touch only what they share: columns 2 to 4 in rows 1 and 2.
    ASSERT_EQ(device.SetScissorRect({2, 1, 7, 3}), kOk);
    ASSERT_EQ(device.SetViewport({0, 0, 5, 4, 0.0f, 1.0f}), kOk);
    ASSERT_EQ(device.SetRenderState(RenderState::ScissorTestEnable, 1), kOk);
    ASSERT_EQ(device.Clear(kClearTarget, 0xFF336699u, 1.0f, 0), kOk);
    ASSERT_EQ(device.SetRenderState(RenderState::ScissorTestEnable, 0), kOk);
    const std::vector<std::uint8_t> bytes = this->ReadBack(level.Get());
    ASSERT_EQ(bytes.size(), 8u * 4u * 4u);
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 8; ++x)
        {
            const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
            // The first byte of a pixel is its blue, 0x99 after the second clear and 0 after the
            // first.
            EXPECT_EQ(bytes[(y * 8 + x) * 4], inside ? 0x99 : 0x00) << "at " << x << ", " << y;
        }
    GraphicsRef<Surface> back;
    ASSERT_EQ(device.GetBackBuffer(0, back.Out()), kOk);
    EXPECT_EQ(device.SetRenderTarget(0, back.Get()), kOk);
}

TYPED_TEST(DeviceRulesTest, CopiesCheckTheirSurfaces)
{
    GraphicsDevice& device = *this->device_;
    GraphicsRef<Surface> level = this->RenderTarget(4, 4, Format::A8R8G8B8);
    ASSERT_TRUE(level);
    ASSERT_EQ(device.ColorFill(level.Get(), nullptr, 0xFF000000u), kOk);
    auto plain = [&](std::uint32_t w, std::uint32_t h, Format format, Pool pool)
    { return this->Plain(w, h, format, pool); };
    GraphicsRef<Surface> source = plain(4, 4, Format::A8R8G8B8, Pool::SystemMem);
    LockedRect locked;
    ASSERT_EQ(source->LockRect(&locked, nullptr, 0), kOk);
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 4; ++x)
        {
            // Gives every pixel its own green, so a copy that lands in the wrong place is seen.
            // Pixel 2, 1 gets 2 * 16 + 1 = 33, colour 0xFF002100. The largest value is 51, which
            // stays within the channel.
            Color c = 0xFF000000u | (x * 16 + y) << 8;
            // Rows are stepped by the pitch the lock gave, which need not be 16.
            std::memcpy(static_cast<std::uint8_t*>(locked.bits) + y * locked.pitch + x * 4, &c, 4);
        }
    source->UnlockRect();

    // Rendered images go to system memory of the same size and format only.
    EXPECT_EQ(device.GetRenderTargetData(level.Get(), plain(2, 2, Format::A8R8G8B8, Pool::SystemMem).Get()),
              kInvalidCall);
    EXPECT_EQ(device.GetRenderTargetData(level.Get(), plain(4, 4, Format::X8R8G8B8, Pool::SystemMem).Get()),
              kInvalidCall);
    EXPECT_EQ(device.GetRenderTargetData(level.Get(), plain(4, 4, Format::A8R8G8B8, Pool::Default).Get()),
              kInvalidCall);
    EXPECT_EQ(device.GetRenderTargetData(source.Get(), plain(4, 4, Format::A8R8G8B8, Pool::SystemMem).Get()),
              kInvalidCall)
        << "not a render target";

    // System memory goes to device memory of the same format, inside it.
    const Rect part{1, 1, 3, 2};
    // At 2, 3 the two pixels just fit into the last row of the 4x4 target; from 3, 3 the second
    // would lie outside.
    const Point at{2, 3}, past{3, 3}, negative{-2, 0};
    EXPECT_EQ(device.UpdateSurface(source.Get(), &part, plain(4, 4, Format::A8R8G8B8, Pool::SystemMem).Get(),
                                   nullptr),
              kInvalidCall);
    EXPECT_EQ(device.UpdateSurface(plain(4, 4, Format::X8R8G8B8, Pool::SystemMem).Get(), nullptr, level.Get(),
                                   nullptr),
              kInvalidCall);
    EXPECT_EQ(device.UpdateSurface(source.Get(), &part, level.Get(), &past), kInvalidCall);
    const Rect outside{3, 3, 5, 4};
    EXPECT_EQ(device.UpdateSurface(source.Get(), &outside, level.Get(), nullptr), kInvalidCall);
    ASSERT_EQ(device.UpdateSurface(source.Get(), &part, level.Get(), &at), kOk);
    // A negative position is moved to 0, with no part of the source cut off: pixel 0, 0 receives
    // source pixel 1, 1, the first of the rectangle.
    ASSERT_EQ(device.UpdateSurface(source.Get(), &part, level.Get(), &negative), kOk) << "lands at 0";
    std::vector<std::uint8_t> bytes = this->ReadBack(level.Get());
    auto pixel = [&](std::uint32_t x, std::uint32_t y)
    {
        Color c;
        std::memcpy(&c, &bytes[y * 16 + x * 4], 4);
        return c;
    };
    auto sourcePixel = [](std::uint32_t x, std::uint32_t y) { return 0xFF000000u | (x * 16 + y) << 8; };
    EXPECT_EQ(pixel(2, 3), sourcePixel(1, 1));
    EXPECT_EQ(pixel(3, 3), sourcePixel(2, 1));
    EXPECT_EQ(pixel(0, 0), sourcePixel(1, 1));
    EXPECT_EQ(pixel(1, 0), sourcePixel(2, 1));
    // Between the two copies and touched by neither, so it still has the colour of the fill.
    EXPECT_EQ(pixel(2, 2), 0xFF000000u);

    // The front buffer is the desktop's size in a window, in A8R8G8B8 system memory.
    DisplayMode desktop;
    ASSERT_EQ(device.GetDisplayMode(&desktop), kOk);
    // Again one thing is wrong at a time: the format, then the size, then the pool. The final call
    // has all three right.
    EXPECT_EQ(device.GetFrontBufferData(
                  plain(desktop.width, desktop.height, Format::X8R8G8B8, Pool::SystemMem).Get()),
              kInvalidCall);
    EXPECT_EQ(device.GetFrontBufferData(plain(kSize, kSize + 1, Format::A8R8G8B8, Pool::SystemMem).Get()),
              kInvalidCall);
    EXPECT_EQ(device.GetFrontBufferData(
                  plain(desktop.width, desktop.height, Format::A8R8G8B8, Pool::Default).Get()),
              kInvalidCall);
    EXPECT_EQ(device.GetFrontBufferData(
                  plain(desktop.width, desktop.height, Format::A8R8G8B8, Pool::SystemMem).Get()),
              kOk);
}

TYPED_TEST(DeviceRulesTest, DrawsStayInsideTheirBuffers)
{
    GraphicsDevice& device = *this->device_;
    const ColorVertex triangle[3] = {{-1, -1, 0.5f, ~0u}, {1, -1, 0.5f, ~0u}, {0, 1, 0.5f, ~0u}};
    const std::uint32_t stride = sizeof(ColorVertex);
    // The refusals come in the order in which a draw gets ready: first no scene, then no vertex
    // layout, later no stream and no stride. Each step supplies what the one before lacked.
    EXPECT_EQ(device.DrawPrimitiveUP(PrimitiveType::TriangleList, 1, triangle, stride), kInvalidCall)
        << "outside a scene";
    ASSERT_EQ(device.BeginScene(), kOk);
    EXPECT_EQ(device.DrawPrimitiveUP(PrimitiveType::TriangleList, 1, triangle, stride), kInvalidCall)
        << "no vertex layout";
    ASSERT_EQ(device.SetFVF(kFvfXyz | kFvfDiffuse), kOk);
    device.SetRenderState(RenderState::Lighting, 0);

    GraphicsRef<VertexBuffer> vb;
    // Holds exactly three vertices, so vertex 2 is the last one a draw may reach.
    ASSERT_EQ(device.CreateVertexBuffer(sizeof triangle, 0, kFvfXyz | kFvfDiffuse, Pool::Managed, vb.Out()),
              kOk);
    void* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), kOk);
    std::memcpy(data, triangle, sizeof triangle);
    vb->Unlock();
    // Indices 0 to 2, and 1 to 3 for draws from a base of -1.
    const std::uint16_t indices[3] = {0, 1, 2}, shiftedIndices[3] = {1, 2, 3};
    GraphicsRef<IndexBuffer> ib, shifted;
    for (auto [buffer, values] : {std::pair{&ib, indices}, std::pair{&shifted, shiftedIndices}})
    {
        ASSERT_EQ(device.CreateIndexBuffer(6, 0, Format::Index16, Pool::Managed, buffer->Out()), kOk);
        ASSERT_EQ((*buffer)->Lock(0, 0, &data, 0), kOk);
        // The size comes from the array because values is only a pointer in here. Both arrays have
        // three 16-bit indices, 6 bytes, the size of the buffers.
        std::memcpy(data, values, sizeof indices);
        (*buffer)->Unlock();
    }

    EXPECT_EQ(device.DrawPrimitive(PrimitiveType::TriangleList, 0, 1), kInvalidCall) << "no stream";
    // A stride of 0 is accepted when the stream is set and refused only when something is drawn
    // from it.
    ASSERT_EQ(device.SetStreamSource(0, vb.Get(), 0, 0), kOk);
    EXPECT_EQ(device.DrawPrimitive(PrimitiveType::TriangleList, 0, 1), kInvalidCall) << "stride 0";
    ASSERT_EQ(device.SetStreamSource(0, vb.Get(), 0, stride), kOk);
    EXPECT_EQ(device.DrawPrimitive(PrimitiveType::TriangleList, 0, 1), kOk);
    // Starting at vertex 1, one triangle needs vertices 1 to 3, and vertex 3 does not exist.
    EXPECT_EQ(device.DrawPrimitive(PrimitiveType::TriangleList, 1, 1), kInvalidCall) << "past the buffer";
    EXPECT_EQ(device.DrawPrimitive(PrimitiveType::TriangleList, 0, 0), kInvalidCall);
    // A value from outside the primitive types is refused before anything is drawn.
    EXPECT_EQ(device.DrawPrimitive(static_cast<PrimitiveType>(9), 0, 1), kInvalidCall);

    EXPECT_EQ(device.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 3, 0, 1), kInvalidCall)
        << "no indices";
    struct Case
    {
        bool shifted;
        std::int32_t base;
        // Together with the base these declare which vertices a draw may use: vertexCount of them,
        // starting at base + minIndex.
        std::uint32_t minIndex, vertexCount, startIndex;
        Result expected;
    };
    // The declared range must lie within vertices 0 to 2. Base 1 gives 1 to 3, and base -1 with
    // lowest index 0 starts at -1. With the shifted indices, base -1 and lowest index 1 give 0 to
    // 2, which fits, while base -2 starts at -1. Starting at index 1 would read indices 1 to 3 of
    // a buffer that has three.
    const Case cases[] = {
        {false, 0, 0, 3, 0, kOk},           {false, 0, 0, 3, 1, kInvalidCall}, // past the indices
        {false, 0, 0, 4, 0, kInvalidCall},                                     // past the vertices
        {false, 1, 0, 3, 0, kInvalidCall},  // the base moves them past the end
        {false, -1, 0, 3, 0, kInvalidCall}, // the lowest index reaches before the buffer
        {true, -1, 1, 3, 0, kOk},           // a base below 0 is fine while base plus lowest index is not
        {true, -2, 1, 3, 0, kInvalidCall},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(device.SetIndices(c.shifted ? shifted.Get() : ib.Get()), kOk);
        EXPECT_EQ(device.DrawIndexedPrimitive(PrimitiveType::TriangleList, c.base, c.minIndex, c.vertexCount,
                                              c.startIndex, 1),
                  c.expected)
            << "base " << c.base << ", lowest index " << c.minIndex << ", " << c.vertexCount
            << " vertices, from index " << c.startIndex;
    }

    // Draws from caller memory check their pointers and leave the streams unbound.
    EXPECT_EQ(device.DrawPrimitiveUP(PrimitiveType::TriangleList, 1, nullptr, stride), kInvalidCall);
    EXPECT_EQ(device.DrawPrimitiveUP(PrimitiveType::TriangleList, 1, triangle, 0), kInvalidCall);
    // Vertices and counts are fine here; X8R8G8B8 is simply not an index format.
    EXPECT_EQ(device.DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, 3, 1, indices, Format::X8R8G8B8,
                                            triangle, stride),
              kInvalidCall);
    // Bound again so that a stream is certainly there for the next draw to take away.
    ASSERT_EQ(device.SetStreamSource(0, vb.Get(), 0, stride), kOk);
    ASSERT_EQ(device.DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, 3, 1, indices, Format::Index16,
                                            triangle, stride),
              kOk);
    EXPECT_EQ(device.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 3, 0, 1), kInvalidCall)
        << "stream 0 and the indices went with the draw from memory";

    // An end marker alone makes a valid declaration that can be created and bound. The refusal
    // comes with the draw, since no element supplies a position.
    const VertexElement none[] = {kDeclEnd};
    GraphicsRef<VertexDeclaration> empty;
    ASSERT_EQ(device.CreateVertexDeclaration(none, empty.Out()), kOk);
    ASSERT_EQ(device.SetVertexDeclaration(empty.Get()), kOk);
    EXPECT_EQ(device.DrawPrimitiveUP(PrimitiveType::TriangleList, 1, triangle, stride), kInvalidCall)
        << "an empty declaration gives nothing to draw";
    ASSERT_EQ(device.SetVertexDeclaration(nullptr), kOk);
    // Closes the scene opened near the top; the many refused draws in between must not have ended
    // it.
    ASSERT_EQ(device.EndScene(), kOk);
}

} // namespace
