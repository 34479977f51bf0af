/*
 * Checks the four sorts of texture that one manager hands out: textures loaded from files, render
 * targets, copies of surfaces and textures filled by a shader function. Each test writes the image
 * or effect files it needs into a temporary directory, asks the manager for handles and then looks
 * at texels, log lines and counts. The manager keeps a separate count for each sort, and a
 * resource leaves its count when its last handle goes. Several tests also lose and reset the
 * device to see which textures are rebuilt and which keep their contents.
 */
#include "Display/TextureResourceMgr.h"
#include "DisplayTestFixture.h"
#include "Platform/Image/TextureLoader.h"
#include "Support/TempDir.h"

#include <cstring>

namespace zr
{
namespace
{

using test::CapturedLog;
using test::DisplayTest;

// A w x h A8R8G8B8 image file of one colour in the given format.
std::string ImageFile(plat::ImageFileFormat format, std::uint32_t w, std::uint32_t h, std::uint32_t colour)
{
    plat::ImageData image;
    // The first four numbers are width, height, depth and level count, so this describes a flat
    // image with a single level.
    image.info = {w, h, 1, 1, plat::Format::A8R8G8B8, plat::ResourceType::Texture, format};
    // The width is widened before the multiplication so that the byte count is not computed in 32
    // bits. A 4 x 4 image takes 4 * 4 * 4 = 64 bytes.
    image.levels.emplace_back(static_cast<std::size_t>(w) * h * 4);
    // The colour is copied in memory order, so on a little-endian machine 0xFF336699 is stored as
    // 99 66 33 FF: blue, green, red, alpha.
    for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i)
        std::memcpy(image.levels[0].data() + i * 4, &colour, 4);
    std::vector<std::uint8_t> bytes;
    plat::EncodeImage(format, image, &bytes);
    return std::string(bytes.begin(), bytes.end());
}

class TextureTest : public DisplayTest
{
protected:
    void SetUp() override
    {
        // The directory is set up first and taken down last, so it exists for as long as the
        // manager does.
        files_.SetUp();
        DisplayTest::SetUp();
        mgr_ = TextureResourceMgr::AddRef();
    }
    void TearDown() override
    {
        TextureResourceMgr::Release();
        DisplayTest::TearDown();
        files_.TearDown();
    }

    // The directory helper is itself a test fixture, and TextureTest already derives from another
    // one, so it is held as a member. The empty TestBody makes it a concrete class and the using
    // lines open its members to the tests. The framework does not run a member's SetUp and
    // TearDown, which is why TextureTest calls them itself.
    struct Files : ::test::TempDirTest
    {
        void TestBody() override {}
        using TempDirTest::Get;
        using TempDirTest::Put;
        using TempDirTest::SetUp;
        using TempDirTest::TearDown;
    } files_;
    TextureResourceMgr* mgr_ = nullptr;
};

TEST_F(TextureTest, FilesAreSharedByTheirExactNameAndFreedWithTheirLastHandle)
{
    // Files are written with forward slashes and mostly requested with backslashes; both spellings
    // reach the same file on disk.
    files_.Put("Resources/Textures/a.tga", ImageFile(plat::ImageFileFormat::Tga, 4, 4, 0xFF336699u));
    files_.Put("Resources/Textures/face.jpg", ImageFile(plat::ImageFileFormat::Jpg, 8, 8, 0xFF808080u));
    {
        TextureFileHandle a = mgr_->LoadTexture("Resources\\Textures\\a.tga");
        TextureFileHandle again = mgr_->LoadTexture("Resources\\Textures\\a.tga", plat::Format::R5G6B5);
        ASSERT_NE(a.Get(), nullptr);
        EXPECT_EQ(again.Get(), a.Get());
        // The second load made no new resource, it only added a reference to the first.
        EXPECT_EQ(a->GetRefCount(), 2);
        ASSERT_NE(a->GetTexture(), nullptr);
        EXPECT_EQ(a->GetKind(), kTexture2D);
        EXPECT_EQ(a->GetWidth(), 4u);
        EXPECT_EQ(a->GetSurfaceDesc().format,
                  plat::Format::A8R8G8B8); // the second request's format is ignored
        EXPECT_EQ(a->GetSurfaceDesc().pool, plat::Pool::Managed);
        // With no level count asked for, a 4 x 4 image gets the full chain of 4, 2 and 1 texels a
        // side, which is 3 levels.
        EXPECT_EQ(a->GetTexture2D()->GetLevelCount(), 3u);
        EXPECT_EQ(*a->GetTextureAddress(), a->GetTexture2D());

        // Names differing in case are two textures; both JPEG spellings compress.
        TextureFileHandle lower = mgr_->LoadTexture("Resources\\Textures\\face.jpg");
        // Only face.jpg was written, so finding the file ignores case while the sharing of
        // textures does not.
        TextureFileHandle upper = mgr_->LoadTexture("Resources\\Textures\\face.JPG");
        ASSERT_NE(lower.Get(), nullptr);
        ASSERT_NE(upper.Get(), nullptr);
        EXPECT_NE(lower.Get(), upper.Get());
        EXPECT_EQ(lower->GetSurfaceDesc().format, plat::Format::Dxt1);
        EXPECT_EQ(upper->GetSurfaceDesc().format, plat::Format::Dxt1);
        // The three are a.tga, face.jpg and face.JPG; the repeated load of a.tga adds nothing.
        EXPECT_EQ(mgr_->GetFileTextureCount(), 3u);

        // The system-memory sheet the processor reads, in the format asked for.
        TextureFileHandle sheet = mgr_->LoadTexture("Resources/Textures/a.tga", plat::Format::X8R8G8B8,
                                                    plat::Pool::SystemMem, 0, 1);
        // Forward slashes make this a different name from the one loaded above, so the request
        // gets a texture of its own. Under the earlier name it would have been given the shared
        // managed texture and its own format and pool would have been ignored.
        ASSERT_NE(sheet.Get(), nullptr);
        plat::LockedRect locked;
        ASSERT_EQ(sheet->GetTexture2D()->LockRect(0, &locked, nullptr, plat::kLockReadOnly), plat::kOk);
        const auto* texel = static_cast<const std::uint8_t*>(locked.bits);
        EXPECT_EQ(texel[0], 0x99); // blue, green, red
        EXPECT_EQ(texel[1], 0x66);
        EXPECT_EQ(texel[2], 0x33);
        sheet->GetTexture2D()->UnlockRect(0);
    }
    // The handles went out of scope with the block above, so both the manager and the device must
    // be empty by now. The empty log shows that ignoring the format of a repeated request is not
    // reported either.
    EXPECT_EQ(mgr_->GetFileTextureCount(), 0u);
    EXPECT_EQ(device_->CountHeldObjects(), 0u);
    EXPECT_TRUE(CapturedLog().empty());
}

TEST_F(TextureTest, MissingFilesGiveAnEmptyResourceAndFailedCreationsAreLogged)
{
    // A missing file and a failed creation end differently. The missing file gives a valid handle
    // to an empty resource, which is counted and not logged, so callers have to check GetTexture
    // as well as the handle. The failed creation gives a null handle, an error line and no entry.
    TextureFileHandle missing = mgr_->LoadTexture("Resources\\Textures\\nothing.dds");
    ASSERT_NE(missing.Get(), nullptr);
    EXPECT_EQ(missing->GetTexture(), nullptr);
    EXPECT_EQ(missing->GetKind(), kTextureNone);
    EXPECT_TRUE(CapturedLog().empty());

    files_.Put("b.bmp", ImageFile(plat::ImageFileFormat::Bmp, 2, 2, 0xFF000000u));
    device_->FailNextCreate(plat::NullCreateKind::Texture);
    TextureFileHandle failed = mgr_->LoadTexture("b.bmp");
    EXPECT_EQ(failed.Get(), nullptr);
    EXPECT_EQ(CountLines("Texture from file b.bmp failed to initialize", QF::kLogError), 1u);
    EXPECT_EQ(mgr_->GetFileTextureCount(), 1u); // only the missing one
    // An empty name is refused like a failed creation, not treated as a missing file. The logged
    // line has two spaces in a row because the empty name stands between them.
    TextureFileHandle empty = mgr_->LoadTexture("");
    EXPECT_EQ(empty.Get(), nullptr);
    EXPECT_EQ(CountLines("Texture from file  failed to initialize", QF::kLogError), 1u);
}

TEST_F(TextureTest, CubeAndVolumeFilesLoadAsTheirKind)
{
    plat::ImageData cube;
    cube.info = {
        4, 4, 1, 1, plat::Format::X8R8G8B8, plat::ResourceType::CubeTexture, plat::ImageFileFormat::Dds};
    cube.faces = 6;
    // One entry per face, each holding 4 * 4 texels of 4 bytes, which is 64.
    cube.levels.assign(6, std::vector<std::uint8_t>(64, 0x20));
    plat::ImageData volume;
    volume.info = {
        4, 2, 3, 1, plat::Format::A8R8G8B8, plat::ResourceType::VolumeTexture, plat::ImageFileFormat::Dds};
    // A volume level holds all its slices in one block: 4 * 2 * 3 texels of 4 bytes, 96 in all.
    volume.levels.assign(1, std::vector<std::uint8_t>(4 * 2 * 3 * 4, 0x40));
    for (auto [name, image] : {std::pair{"sky.dds", &cube}, std::pair{"fog.dds", &volume}})
    {
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(plat::EncodeImage(plat::ImageFileFormat::Dds, *image, &bytes));
        files_.Put(name, std::string(bytes.begin(), bytes.end()));
    }
    TextureFileHandle sky = mgr_->LoadTexture("sky.dds");
    ASSERT_NE(sky.Get(), nullptr);
    EXPECT_EQ(sky->GetKind(), kTextureCube);
    // The general getter and the one for the kind must give the same object.
    EXPECT_EQ(sky->GetTexture(), sky->GetCubeTexture());
    EXPECT_NE(sky->GetCubeTexture(), nullptr);
    EXPECT_EQ(sky->GetWidth(), 4u);

    TextureFileHandle fog = mgr_->LoadTexture("fog.dds", plat::Format::Unknown, plat::Pool::Managed, 0, 1);
    ASSERT_NE(fog.Get(), nullptr);
    EXPECT_EQ(fog->GetKind(), kTextureVolume);
    ASSERT_NE(fog->GetVolumeTexture(), nullptr);
    EXPECT_EQ(fog->GetVolumeDesc().depth, 3u);
    EXPECT_EQ(fog->GetWidth(), 4u);
    EXPECT_EQ(fog->GetHeight(), 2u);
    EXPECT_EQ(fog->GetSurfaceDesc().format, plat::Format::A8R8G8B8);

    // The border texture's save: a cube goes out whole and comes back as a cube.
    ASSERT_EQ(sky->SaveToFile("sky2.dds", plat::ImageFileFormat::Dds), plat::kOk);
    // The new name makes the manager read the file just written; asking for sky.dds again would
    // only share the texture already loaded.
    TextureFileHandle again = mgr_->LoadTexture("sky2.dds");
    ASSERT_NE(again.Get(), nullptr);
    EXPECT_EQ(again->GetKind(), kTextureCube);

    // A file whose header reads but whose pixels are cut short fails to load, and says so.
    std::string tga = ImageFile(plat::ImageFileFormat::Tga, 4, 4, 0xFF000000u);
    files_.Put("cut.tga", tga.substr(0, tga.size() - 5));
    // Unlike a missing file, a damaged one gives no resource at all.
    EXPECT_EQ(mgr_->LoadTexture("cut.tga").Get(), nullptr);
    EXPECT_EQ(CountLines("Texture from file cut.tga failed to initialize", QF::kLogError), 1u);
}

TEST_F(TextureTest, OnlyDevicePoolFilesReloadOnReset)
{
    files_.Put("c.tga", ImageFile(plat::ImageFileFormat::Tga, 2, 2, 0xFF010203u));
    TextureFileHandle managed = mgr_->LoadTexture("c.tga");
    // The leading ./ reaches the same file under another name. With the plain name the request
    // would share the managed texture and the default pool would never be used.
    TextureFileHandle device = mgr_->LoadTexture("./c.tga", plat::Format::Unknown, plat::Pool::Default, 0, 1);
    ASSERT_NE(device.Get(), nullptr);
    ASSERT_NE(device->GetTexture(), nullptr);
    // The managed texture must come through the reset as the same object, so its address is kept
    // for comparison. For the device texture an address would prove little, since a new object may
    // land on the old one, so its rebuilding is shown by the growing number of CreateTexture
    // calls.
    plat::BaseTexture* managedTexture = managed->GetTexture();
    std::size_t creations = record_->CountCalls("CreateTexture");
    ASSERT_EQ(LoseAndReset(mgr_), plat::kOk);
    EXPECT_EQ(managed->GetTexture(), managedTexture);
    ASSERT_NE(device->GetTexture(), nullptr);
    EXPECT_EQ(device->GetTexture2D()->GetPool(), plat::Pool::Default);
    EXPECT_GT(record_->CountCalls("CreateTexture"), creations);
}

TEST_F(TextureTest, RenderTargetsRoundUpAndKeepTheirContentsWhenAsked)
{
    // The unusual depth range of 0.25 to 0.75 makes it visible below that the target's viewport
    // carries the device's range.
    plat::Viewport vp{0, 0, 640, 480, 0.25f, 0.75f};
    device_->SetViewport(vp);
    TextureRenderTargetHandle kept = mgr_->CreateRenderTarget(640, 480, plat::Format::A8R8G8B8, true);
    TextureRenderTargetHandle plain = mgr_->CreateRenderTarget(300, 300, plat::Format::A8R8G8B8, false);
    ASSERT_NE(kept.Get(), nullptr);
    ASSERT_NE(plain.Get(), nullptr);
    // Each side goes up to the next power of two by itself: 640 becomes 1024, 480 becomes 512 and
    // 300 becomes 512. The viewport stays at the 640 x 480 that was asked for, so the used area is
    // smaller than the texture.
    EXPECT_EQ(kept->GetWidth(), 1024u);
    EXPECT_EQ(kept->GetHeight(), 512u);
    EXPECT_EQ(kept->GetViewport(), (plat::Viewport{0, 0, 640, 480, 0.25f, 0.75f}));
    EXPECT_EQ(plain->GetWidth(), 512u);
    EXPECT_EQ(kept->GetName(), "");

    // The level's surface is released straight away, as a reference left behind would keep the
    // device's held-object count above zero at the end. A failing ASSERT_EQ leaves only this
    // lambda, not the test.
    auto fill = [&](TextureRenderTargetResource* target, plat::Color colour)
    {
        plat::Surface* s = nullptr;
        ASSERT_EQ(target->GetTexture2D()->GetSurfaceLevel(0, &s), plat::kOk);
        device_->ColorFill(s, nullptr, colour);
        s->Release();
    };
    auto firstTexel = [&](TextureRenderTargetResource* target)
    {
        std::vector<std::uint8_t> bytes = plat::NullDevice::ReadBytes(target->GetTexture2D());
        std::uint32_t c = 0;
        std::memcpy(&c, bytes.data(), 4);
        return c;
    };
    fill(kept.Get(), 0xFF445566u);
    fill(plain.Get(), 0xFF445566u);
    // Both targets hold the same colour before the reset, so any difference afterwards comes from
    // the flag passed at creation.
    ASSERT_EQ(LoseAndReset(mgr_), plat::kOk);
    ASSERT_NE(kept->GetTexture2D(), nullptr);
    EXPECT_EQ(firstTexel(kept.Get()), 0xFF445566u);
    EXPECT_NE(firstTexel(plain.Get()), 0xFF445566u);
    // The reset rebuilds the targets in place: the handles still work and the count has not grown.
    EXPECT_EQ(mgr_->GetRenderTargetCount(), 2u);

    device_->FailNextCreate(plat::NullCreateKind::Texture);
    TextureRenderTargetHandle failed = mgr_->CreateRenderTarget(64, 64, plat::Format::A8R8G8B8, false);
    EXPECT_EQ(failed.Get(), nullptr);
    EXPECT_EQ(CountLines("Texture render target failed to initialize", QF::kLogError), 1u);
    // The handles are emptied by hand because the counts below are read while the variables are
    // still in scope.
    plain = TextureRenderTargetHandle();
    kept = TextureRenderTargetHandle();
    EXPECT_EQ(mgr_->GetRenderTargetCount(), 0u);
    EXPECT_EQ(device_->CountHeldObjects(), 0u);
}

TEST_F(TextureTest, SurfaceCopiesAndSavesRoundTrip)
{
    plat::Surface* surface = nullptr;
    ASSERT_EQ(
        device_->CreateOffscreenPlainSurface(8, 4, plat::Format::A8R8G8B8, plat::Pool::SystemMem, &surface),
        plat::kOk);
    plat::LockedRect locked;
    ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), plat::kOk);
    // Rows lie locked.pitch bytes apart, which may be more than the 8 * 4 = 32 bytes of texels in
    // a row. The two halves differ in colour and in alpha, so a copy that lost the alpha or
    // mirrored the row would be noticed.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
        {
            std::uint32_t c = x < 4 ? 0x80FF0000u : 0xFF0000FFu; // left half translucent red
            std::memcpy(static_cast<std::uint8_t*>(locked.bits) + y * locked.pitch + x * 4, &c, 4);
        }
    surface->UnlockRect();
    {
        TextureFileHandle copy = mgr_->CloneTexture(surface);
        // The source surface is given up before the copy is read, so the copy must have texels of
        // its own.
        surface->Release();
        ASSERT_NE(copy.Get(), nullptr);
        EXPECT_EQ(mgr_->GetSurfaceCopyCount(), 1u);
        EXPECT_EQ(copy->GetWidth(), 8u);
        EXPECT_EQ(copy->GetHeight(), 4u);
        EXPECT_EQ(copy->GetSurfaceDesc().pool, plat::Pool::Managed);
        std::vector<std::uint8_t> bytes = plat::NullDevice::ReadBytes(copy->GetTexture2D());
        std::uint32_t a, b;
        std::memcpy(&a, bytes.data(), 4);
        // Offset 28 is the eighth texel of the first row, 7 * 4 bytes in, so it belongs to the
        // right half, while offset 0 belongs to the left.
        std::memcpy(&b, bytes.data() + 28, 4);
        EXPECT_EQ(a, 0x80FF0000u);
        EXPECT_EQ(b, 0xFF0000FFu);

        // Saved as DDS and loaded again by name: the same texels.
        EXPECT_EQ(copy->Save("border.dds", plat::ImageFileFormat::Dds), plat::kOk);
        EXPECT_EQ(copy->Save(nullptr, plat::ImageFileFormat::Dds), plat::kOk);
        TextureFileHandle loaded = mgr_->LoadTexture("border.dds");
        ASSERT_NE(loaded.Get(), nullptr);
        EXPECT_EQ(plat::NullDevice::ReadBytes(loaded->GetTexture2D()), bytes);
    }
    // The copy and the texture loaded from its saved file are counted apart, and both were dropped
    // at the end of the block.
    EXPECT_EQ(mgr_->GetSurfaceCopyCount(), 0u);
    EXPECT_EQ(mgr_->GetFileTextureCount(), 0u);
    // A null surface gives a null handle and leaves no entry behind.
    EXPECT_EQ(mgr_->CloneTexture(nullptr).Get(), nullptr);
    EXPECT_EQ(mgr_->GetSurfaceCopyCount(), 0u);
}

// A texture function, and an effect that would fail without the empty technique the check adds.
constexpr const char* kNoise = "float Level = 0.5;\n"
                               "code Functions\n"
                               "{\n"
                               "    vec4 Fill(vec3 p, vec3 size) { return vec4(p.x, p.y, Level, 1.0); }\n"
                               "}\n";

TEST_F(TextureTest, ProceduralTexturesGetTheDocumentedFillWithoutPrograms)
{
    files_.Put("Resources/FX Files/Noise.fx", kNoise);
    // Only the .fx source was written, yet the request names the .fxo file.
    TextureHLSLHandle t = mgr_->CreateHLSLTexture("Resources\\FX Files\\Noise.fxo", kTexture2D, 8, 4, 1,
                                                  "Fill", plat::Format::A8R8G8B8, plat::Pool::Managed);
    ASSERT_NE(t.Get(), nullptr);
    EXPECT_EQ(t->GetName(), "Resources\\FX Files\\Noise.fx") << "the source stands in for the compiled file";
    ASSERT_NE(t->GetTexture2D(), nullptr);
    EXPECT_EQ(t->GetTexture2D()->GetLevelCount(), 1u);
    EXPECT_EQ(t->GetWidth(), 8u);
    EXPECT_EQ(t->GetHeight(), 4u);
    // The expected fill for 8 x 4 texels: 32 times the bytes 80 80 80 FF, 128 bytes in all.
    const std::vector<std::uint8_t> grey = []
    {
        std::vector<std::uint8_t> bytes;
        for (int i = 0; i < 8 * 4; ++i)
            bytes.insert(bytes.end(), {0x80, 0x80, 0x80, 0xFF});
        return bytes;
    }();
    EXPECT_EQ(plat::NullDevice::ReadBytes(t->GetTexture2D()), grey);
    // Kept in a variable because the same line is looked for again after the reset.
    const std::string drawnNot = "Texture shader Fill of Resources\\FX Files\\Noise.fx not drawn on this "
                                 "device: filled with opaque grey";
    EXPECT_EQ(CountLines(drawnNot, QF::kLogInfo), 1u);

    // The same file, kind and size share the texture whatever the function; a cube fills its faces.
    TextureHLSLHandle same = mgr_->CreateHLSLTexture("Resources\\FX Files\\Noise.fx", kTexture2D, 8, 4, 1,
                                                     "Other", plat::Format::A8R8G8B8, plat::Pool::Managed);
    // The file has no function called Other, yet the request succeeds: an existing texture is
    // shared without the function being looked up.
    EXPECT_EQ(same.Get(), t.Get());
    TextureHLSLHandle cube = mgr_->CreateHLSLTexture("Resources\\FX Files\\Noise.fx", kTextureCube, 2, 2, 1,
                                                     "Fill", plat::Format::A8R8G8B8, plat::Pool::Managed);
    ASSERT_NE(cube.Get(), nullptr);
    ASSERT_NE(cube->GetCubeTexture(), nullptr);
    // A 2 x 2 face has 4 texels, so it must match the first 16 bytes of the grey fill.
    for (std::uint32_t face = 0; face < 6; ++face)
        EXPECT_EQ(plat::NullDevice::ReadBytes(cube->GetCubeTexture(), 0, static_cast<plat::CubeFace>(face)),
                  std::vector<std::uint8_t>(grey.begin(), grey.begin() + 16));

    // A reset builds both textures again, with one line each.
    CapturedLog().clear();
    ASSERT_EQ(LoseAndReset(mgr_), plat::kOk);
    ASSERT_NE(t->GetTexture2D(), nullptr);
    EXPECT_EQ(plat::NullDevice::ReadBytes(t->GetTexture2D()), grey);
    // The log was emptied just before the reset, so these two lines are the rebuilding of t and of
    // the cube.
    EXPECT_EQ(CountLines(drawnNot, QF::kLogInfo), 2u);
}

TEST_F(TextureTest, ProceduralTexturesFailOnBrokenFilesAndUnknownFunctions)
{
    // Noise.fx is sound, so its case fails on the function name alone. Broken.fx lacks the
    // semicolon after 0.5 and fails in the compiler.
    files_.Put("Noise.fx", kNoise);
    files_.Put("Broken.fx", "float Level = 0.5\ncode C { }\n");
    struct Case
    {
        const char* file;
        const char* function;
        const char* logged; // after "Texture Shader compilation failed "; null: nothing
    };
    const Case cases[] = {
        {"Noise.fx", "Missing", "(1,1): error: no texture function Missing\n"},
        {"Broken.fx", "Fill", nullptr},
        {"none.fx", "Fill", nullptr}, // fails before any compilation
    };
    for (const Case& c : cases)
    {
        // Emptied for each case, so that the counts of 1 below belong to this file only.
        CapturedLog().clear();
        TextureHLSLHandle t = mgr_->CreateHLSLTexture(c.file, kTexture2D, 8, 8, 1, c.function,
                                                      plat::Format::A8R8G8B8, plat::Pool::Managed);
        EXPECT_EQ(t.Get(), nullptr) << c.file;
        EXPECT_EQ(CountLines(std::string("Texture from hlsl file ") + c.file + " failed to initialize",
                             QF::kLogError),
                  1u)
            << c.file;
        // The exact message is compared only where one is given. For Broken.fx the wording is left
        // open, and the count of compile lines below still expects one.
        if (c.logged != nullptr)
        {
            EXPECT_EQ(CountLines(std::string("Texture Shader compilation failed ") + c.logged, QF::kLogError),
                      1u);
        }
        std::size_t compileLines = 0;
        for (const auto& line : CapturedLog())
            compileLines += line.text.rfind("Texture Shader compilation failed ", 0) == 0;
        // rfind with position 0 matches only at the start of a line, so this counts the compile
        // errors whatever follows the prefix. A file that does not exist never reaches the
        // compiler and must give none.
        EXPECT_EQ(compileLines, std::string(c.file) == "none.fx" ? 0u : 1u) << c.file;
    }
    EXPECT_EQ(mgr_->GetHLSLTextureCount(), 0u);
}

} // namespace
} // namespace zr
