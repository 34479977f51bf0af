/*
 * Tests loading, filtering, converting and saving textures and surfaces against a null device
 * whose contents can be read back. Most pictures start as an ImageData made in code, are encoded
 * into a file in a temporary directory, loaded through the public calls, and then compared texel
 * by texel with values worked out from the source. The fixture owns the device and a record of its
 * calls and violations, and checks at the end of a test that no reference to the device is left.
 * Textures and surfaces must therefore be released before the test body ends, by a GraphicsRef or
 * by hand.
 */
#include "Platform/Image/TextureLoader.h"
#include "ImageTestSupport.h"
#include "Platform/Graphics/NullDevice.h"
#include "Platform/Graphics/PixelFormat.h"
#include "Platform/System/File.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace plat
{
namespace
{

using test::Encode;
using test::MakeImage;
using test::PixelAt;

// Gives each test a fresh device and temporary directory. The record is held by shared pointer so
// that it can still be read once the device is gone.
class TextureLoaderTest : public ::test::TempDirTest
{
protected:
    void SetUp() override
    {
        // The base class sets up first, since the tests put their files through it.
        TempDirTest::SetUp();
        PresentParameters params;
        GraphicsDevice* device = nullptr;
        ASSERT_EQ(system_.CreateDevice(DeviceType::Hal, WindowHandle::None, kCreateMixedVertexProcessing,
                                       &params, &device),
                  kOk);
        // The cast relies on system_ being a NullGraphicsSystem. It gives access to the null
        // device's extras, such as FailNextCreate and CountHeldObjects.
        device_ = static_cast<NullDevice*>(device);
        record_ = device_->GetRecord();
    }
    void TearDown() override
    {
        // A result of 0 means this was the last reference. Local GraphicsRef objects have already
        // been destroyed here, because gtest calls TearDown after the test body returns. The
        // violations are read after the release, so those noted during it count too.
        EXPECT_EQ(device_->Release(), 0u);
        EXPECT_TRUE(record_->violations.empty()) << record_->DescribeViolations();
        TempDirTest::TearDown();
    }

    // Encodes the picture in memory and stores the bytes under a path relative to the test's
    // directory.
    static void PutImage(const std::string& path, ImageFileFormat format, const ImageData& image)
    {
        std::vector<std::uint8_t> bytes = Encode(format, image);
        Put(path, std::string(bytes.begin(), bytes.end()));
    }

    // Reads one 32-bit texel of a level or cube face. The width is that of the level being read,
    // not of the whole texture, because it sets the row offset: level 1 of a 4x2 texture needs 2.
    // It fits only formats of four bytes a pixel.
    static std::uint32_t Texel(const GraphicsObject* texture, std::uint32_t level, std::uint32_t width,
                               std::uint32_t x, std::uint32_t y, CubeFace face = CubeFace::PositiveX)
    {
        std::vector<std::uint8_t> bytes = NullDevice::ReadBytes(texture, level, face);
        std::uint32_t c = 0;
        std::memcpy(&c, bytes.data() + (y * width + x) * 4, 4);
        return c;
    }

    NullGraphicsSystem system_;
    NullDevice* device_ = nullptr;
    std::shared_ptr<NullDeviceRecord> record_;
};

// Works out what a box filter should give: the mean of each 8-bit channel on its own, rounded to
// nearest with halves going up. Alpha values 195, 165, 188 and 158 sum to 706; adding 2 and
// dividing by 4 gives 177, where plain division would give 176. The list must not be empty, as its
// size is the divisor.
std::uint32_t Average(std::initializer_list<std::uint32_t> colours)
{
    std::uint32_t out = 0;
    for (int s = 0; s < 32; s += 8)
    {
        std::uint32_t sum = 0;
        for (std::uint32_t c : colours)
            sum += (c >> s) & 0xFF;
        out |= ((sum + static_cast<std::uint32_t>(colours.size()) / 2) /
                static_cast<std::uint32_t>(colours.size()))
               << s;
    }
    return out;
}

TEST_F(TextureLoaderTest, FileTextureGetsAFullBoxFilteredChainAndTheRequestedFormat)
{
    ImageData image = MakeImage(4, 2);
    PutImage("Tex/a.tga", ImageFileFormat::Tga, image);

    ImageInfo info;
    // The file was stored as Tex/a.tga. Asking with a backslash here, and in another letter case
    // below, checks that the lookup accepts both.
    ASSERT_EQ(GetImageInfoFromFile("Tex\\a.tga", &info), kOk);
    EXPECT_EQ(info.width, 4u);
    EXPECT_EQ(info.imageFileFormat, ImageFileFormat::Tga);
    EXPECT_EQ(info.format, Format::A8R8G8B8);

    Texture* texture = nullptr;
    ASSERT_EQ(CreateTextureFromFile(device_, "tex/A.TGA", TextureCreation{}, nullptr, &texture), kOk);
    // Holds the reference until the end of the test, including the early return of a failed
    // ASSERT, so the device's final count still comes out at 0.
    GraphicsRef<Texture> hold(texture);
    ASSERT_EQ(texture->GetLevelCount(), 3u); // 4x2, 2x1, 1x1
    EXPECT_EQ(texture->GetPool(), Pool::Managed);
    EXPECT_EQ(Texel(texture, 0, 4, 3, 1), PixelAt(image, 3, 1));
    // Texel (1, 0) of the 2x1 level covers source columns 2 and 3 of both rows. Its blue is the
    // mean of 100, 140, 100 and 140, which is 120.
    EXPECT_EQ(Texel(texture, 1, 2, 1, 0), Average({PixelAt(image, 2, 0), PixelAt(image, 3, 0),
                                                   PixelAt(image, 2, 1), PixelAt(image, 3, 1)}));

    // A converted format, one level, and a colour key that clears the matching texel.
    TextureCreation c;
    c.mipLevels = 1;
    c.format = Format::X8R8G8B8;
    // The key is the full 32-bit value of pixel (1, 0), alpha included, so it matches that pixel
    // alone.
    c.colorKey = PixelAt(image, 1, 0);
    Texture* keyed = nullptr;
    ASSERT_EQ(CreateTextureFromFile(device_, "Tex/a.tga", c, nullptr, &keyed), kOk);
    GraphicsRef<Texture> holdKeyed(keyed);
    EXPECT_EQ(keyed->GetLevelCount(), 1u);
    SurfaceDesc d;
    keyed->GetLevelDesc(0, &d);
    EXPECT_EQ(d.format, Format::X8R8G8B8);
    // The top byte of X8R8G8B8 carries no meaning, so only the colour is compared. The keyed texel
    // turns black while its neighbour at (0, 0) keeps its colour.
    EXPECT_EQ(Texel(keyed, 0, 4, 1, 0) & 0xFFFFFFu, 0u);
    EXPECT_EQ(Texel(keyed, 0, 4, 0, 0) & 0xFFFFFFu, PixelAt(image, 0, 0) & 0xFFFFFFu);

    // JPEG into block compression, from memory.
    std::vector<std::uint8_t> jpg = Encode(ImageFileFormat::Jpg, MakeImage(8, 8, false));
    // Clears the colour key and the single-level setting of the case above; with mipLevels still 1
    // the chain of 8, 4, 2 and 1 expected below would not be made.
    c = {};
    c.format = Format::Dxt1;
    Texture* dxt = nullptr;
    // The info argument is optional, as the null in the other calls shows. Here it must describe
    // the source, so it reports JPEG although the texture is Dxt1.
    ASSERT_EQ(CreateTextureFromMemory(device_, jpg.data(), jpg.size(), c, &info, &dxt), kOk);
    GraphicsRef<Texture> holdDxt(dxt);
    dxt->GetLevelDesc(0, &d);
    EXPECT_EQ(d.format, Format::Dxt1);
    EXPECT_EQ(dxt->GetLevelCount(), 4u);
    EXPECT_EQ(info.imageFileFormat, ImageFileFormat::Jpg);
}

TEST_F(TextureLoaderTest, DdsLevelsFacesAndSlicesLoadAsWritten)
{
    // A 2-D file whose second level is not the filtered first: the file's own level is kept.
    ImageData twoLevels;
    twoLevels.info = {2, 2, 1, 2, Format::A8R8G8B8, ResourceType::Texture, ImageFileFormat::Dds};
    // The first level is 2x2 pixels of four bytes, all 0x10. Filtering it would give 0x10 in each
    // byte of the second level, so 1, 2, 3, 4 can only come from the file.
    twoLevels.levels = {std::vector<std::uint8_t>(16, 0x10), {1, 2, 3, 4}};
    PutImage("two.dds", ImageFileFormat::Dds, twoLevels);
    Texture* texture = nullptr;
    ASSERT_EQ(CreateTextureFromFile(device_, "two.dds", TextureCreation{}, nullptr, &texture), kOk);
    EXPECT_EQ(NullDevice::ReadBytes(texture, 1), twoLevels.levels[1]);
    texture->Release();

    ImageData cube;
    cube.info = {4, 4, 1, 1, Format::X8R8G8B8, ResourceType::CubeTexture, ImageFileFormat::Dds};
    cube.faces = 6;
    // Each face is 4x4 pixels, 64 bytes, in one shade of its own: face 2 holds 80, or 0x50, and
    // face 5 holds 200. A face stored in the wrong place would show the wrong shade.
    for (int f = 0; f < 6; ++f)
        cube.levels.emplace_back(64, static_cast<std::uint8_t>(f * 40));
    PutImage("cube.dds", ImageFileFormat::Dds, cube);
    CubeTexture* cubeTexture = nullptr;
    ASSERT_EQ(CreateCubeTextureFromFile(device_, "cube.dds", TextureCreation{}, nullptr, &cubeTexture), kOk);
    EXPECT_EQ(cubeTexture->GetLevelCount(), 3u);
    EXPECT_EQ(NullDevice::ReadBytes(cubeTexture, 0, CubeFace::NegativeZ), cube.levels[5]);
    // The file has one level a face, so this 1x1 level was filtered from the 4x4 one. A face of
    // one shade keeps it, and 0x50 shows that PositiveY was filtered from its own texels.
    EXPECT_EQ(Texel(cubeTexture, 2, 1, 0, 0, CubeFace::PositiveY) & 0xFFFFFFu, 0x505050u);
    cubeTexture->Release();

    ImageData volume;
    volume.info = {2, 2, 2, 1, Format::A8R8G8B8, ResourceType::VolumeTexture, ImageFileFormat::Dds};
    volume.levels = {std::vector<std::uint8_t>(32, 0)};
    // A slice is 2x2 pixels, 16 bytes, so the second starts at byte 16. Four texels of 0 and four
    // of 0x80 average to 0x40; filtering within one slice would give 0 or 0x80 instead.
    std::fill(volume.levels[0].begin() + 16, volume.levels[0].end(), 0x80); // second slice
    PutImage("vol.dds", ImageFileFormat::Dds, volume);
    VolumeTexture* volumeTexture = nullptr;
    ASSERT_EQ(CreateVolumeTextureFromFile(device_, "vol.dds", TextureCreation{}, nullptr, &volumeTexture),
              kOk);
    ASSERT_EQ(volumeTexture->GetLevelCount(), 2u);
    EXPECT_EQ(NullDevice::ReadBytes(volumeTexture, 1),
              std::vector<std::uint8_t>(4, 0x40)); // both slices averaged
    volumeTexture->Release();

    // The wrong kind of file for the call fails and makes nothing.
    EXPECT_EQ(CreateCubeTextureFromFile(device_, "two.dds", TextureCreation{}, nullptr, &cubeTexture), kFail);
    // The pointer still held the address of the cube released above, so null here shows that the
    // failed call wrote to it.
    EXPECT_EQ(cubeTexture, nullptr);
    EXPECT_EQ(CreateTextureFromFile(device_, "cube.dds", TextureCreation{}, nullptr, &texture), kFail);
    // Counts what is still alive on the device: the textures released by hand are gone and the
    // failed loads left nothing behind.
    EXPECT_EQ(device_->CountHeldObjects(), 0u);
}

TEST_F(TextureLoaderTest, MissingBrokenAndUnmakeableTexturesFail)
{
    // The length is given because the data has zero bytes in it; without it the string would stop
    // at the first one and be empty.
    Put("broken.tga", std::string("\0\0\2\0\0\0\0\0\0\0\0\0\4\0\4\0\40\0abc", 21));
    PutImage("ok.bmp", ImageFileFormat::Bmp, MakeImage(2, 2));
    ImageInfo info;
    Texture* texture = nullptr;
    EXPECT_EQ(GetImageInfoFromFile("missing.dds", &info), kFail);
    EXPECT_EQ(CreateTextureFromFile(device_, "missing.dds", TextureCreation{}, nullptr, &texture), kFail);
    EXPECT_EQ(CreateTextureFromFile(device_, "broken.tga", TextureCreation{}, nullptr, &texture), kFail);
    // Makes one texture creation fail even though the file is good. It applies once, so the later
    // load of the same file succeeds. The check after it accepts any negative result, not just
    // kFail.
    device_->FailNextCreate(NullCreateKind::Texture);
    EXPECT_LT(CreateTextureFromFile(device_, "ok.bmp", TextureCreation{}, nullptr, &texture), 0);
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(device_->CountHeldObjects(), 0u);

    // A device-pool texture is filled through a system-memory copy.
    TextureCreation c;
    c.pool = Pool::Default;
    ASSERT_EQ(CreateTextureFromFile(device_, "ok.bmp", c, nullptr, &texture), kOk);
    EXPECT_EQ(texture->GetPool(), Pool::Default);
    EXPECT_EQ(Texel(texture, 0, 2, 1, 1) & 0xFFFFFFu, PixelAt(MakeImage(2, 2), 1, 1) & 0xFFFFFFu);
    // The 2x2 picture gets two levels, 2x2 and 1x1, and each is copied to the device texture by
    // one call.
    EXPECT_EQ(record_->CountCalls("UpdateSurface"), 2u);
    texture->Release();
}

TEST_F(TextureLoaderTest, SurfacesCopyScaleAndSaveInEveryFormat)
{
    ImageData image = MakeImage(4, 4);
    Texture* texture = nullptr;
    TextureCreation c;
    // One level is enough, as the surface calls below work on level 0 only.
    c.mipLevels = 1;
    PutImage("src.tga", ImageFileFormat::Tga, image);
    ASSERT_EQ(CreateTextureFromFile(device_, "src.tga", c, nullptr, &texture), kOk);
    GraphicsRef<Texture> hold(texture);
    Surface* source = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &source), kOk);
    GraphicsRef<Surface> holdSource(source);

    // 4x4 onto 2x2 in another format: box filtered.
    Surface* small = nullptr;
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(2, 2, Format::A8R8G8B8, Pool::SystemMem, &small), kOk);
    GraphicsRef<Surface> holdSmall(small);
    ASSERT_EQ(LoadSurfaceFromSurface(device_, small, nullptr, source, nullptr, kImageFilterBox, 0), kOk);
    std::vector<std::uint8_t> bytes = NullDevice::ReadBytes(small);
    std::uint32_t got;
    // Byte 12 is the fourth pixel, (1, 1) of the 2x2 surface, which covers source columns and rows
    // 2 and 3.
    std::memcpy(&got, bytes.data() + 12, 4);
    EXPECT_EQ(got, Average({PixelAt(image, 2, 2), PixelAt(image, 3, 2), PixelAt(image, 2, 3),
                            PixelAt(image, 3, 3)}));
    // The right edge, 5, lies past the width of 4. The call must refuse such a rectangle rather
    // than trim it.
    Rect outside{0, 0, 5, 1};
    EXPECT_EQ(LoadSurfaceFromSurface(device_, small, nullptr, source, &outside, kImageFilterBox, 0),
              kInvalidCall);

    // A part of the surface, written as each format and read back.
    Rect part{1, 1, 4, 3};
    struct Case
    {
        const char* name;
        ImageFileFormat format;
        // Largest difference allowed in a colour channel. JPEG is lossy and needs room; the other
        // formats must match exactly.
        int tolerance;
    };
    const Case cases[] = {{"p.bmp", ImageFileFormat::Bmp, 0},
                          {"p.tga", ImageFileFormat::Tga, 0},
                          {"p.jpg", ImageFileFormat::Jpg, 40},
                          {"p.dds", ImageFileFormat::Dds, 0},
                          {"p.png", ImageFileFormat::Png, 0}};
    for (const Case& cs : cases)
    {
        SCOPED_TRACE(cs.name);
        ASSERT_EQ(SaveSurfaceToFile(cs.name, cs.format, source, &part), kOk);
        std::string file = Get(cs.name);
        ImageData back;
        ASSERT_TRUE(DecodeImage(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), &back));
        ASSERT_EQ(back.info.width, 3u);
        ASSERT_EQ(back.info.height, 2u);
        // The part starts at (1, 1), so its last pixel (2, 1) is pixel (3, 2) of the source. An
        // offset or row order mistake would pick another colour.
        std::uint32_t want = PixelAt(image, 3, 2), have = PixelAt(back, 2, 1);
        // Stops after blue, green and red. Alpha is left out, as JPEG cannot store it.
        for (int s = 0; s < 24; s += 8)
            EXPECT_LE(std::abs(static_cast<int>((want >> s) & 0xFF) - static_cast<int>((have >> s) & 0xFF)),
                      cs.tolerance);
    }
    std::vector<std::uint8_t> memory;
    ASSERT_EQ(SaveSurfaceToMemory(&memory, ImageFileFormat::Dds, source, nullptr), kOk);
    // A null rectangle saves the whole surface. The bytes must equal a direct encoding of the
    // source picture, so this case covers alpha as well.
    EXPECT_EQ(memory, Encode(ImageFileFormat::Dds, image));
    // The directory does not exist, so the save has to report an error.
    EXPECT_NE(SaveSurfaceToFile("nowhere/x.dds", ImageFileFormat::Dds, source, nullptr), kOk);
}

TEST_F(TextureLoaderTest, TexturesSaveWholeAndFilterTheirLevels)
{
    Texture* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 4, 3, 0, Format::A8R8G8B8, Pool::Managed, &texture), kOk);
    GraphicsRef<Texture> hold(texture);
    LockedRect locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), kOk);
    ImageData image = MakeImage(4, 4);
    // Copies row by row because the pitch of a locked level may be larger than the 16 bytes of a
    // row.
    for (int y = 0; y < 4; ++y)
        std::memcpy(static_cast<std::uint8_t*>(locked.bits) + y * locked.pitch,
                    image.levels[0].data() + y * 16, 16);
    texture->UnlockRect(0);
    // Fills levels 1 and 2 from level 0, which must be written and unlocked by now.
    ASSERT_EQ(FilterTexture(texture, 0, kImageFilterBox), kOk);
    EXPECT_EQ(Texel(texture, 1, 2, 0, 0), Average({PixelAt(image, 0, 0), PixelAt(image, 1, 0),
                                                   PixelAt(image, 0, 1), PixelAt(image, 1, 1)}));
    // The texture has levels 0 to 2, so 3 cannot be a source level.
    EXPECT_EQ(FilterTexture(texture, 3, kImageFilterBox), kInvalidCall);

    ASSERT_EQ(SaveTextureToFile("t.dds", ImageFileFormat::Dds, texture), kOk);
    Texture* again = nullptr;
    ASSERT_EQ(CreateTextureFromFile(device_, "t.dds", TextureCreation{}, nullptr, &again), kOk);
    GraphicsRef<Texture> holdAgain(again);
    ASSERT_EQ(again->GetLevelCount(), 3u);
    // All three levels must come back byte for byte, so the DDS file carries the whole chain.
    for (std::uint32_t l = 0; l < 3; ++l)
        EXPECT_EQ(NullDevice::ReadBytes(again, l), NullDevice::ReadBytes(texture, l)) << l;

    ASSERT_EQ(SaveTextureToFile("t.tga", ImageFileFormat::Tga, texture), kOk);
    std::string tga = Get("t.tga");
    ImageData back;
    ASSERT_TRUE(DecodeImage(reinterpret_cast<const std::uint8_t*>(tga.data()), tga.size(), &back));
    // TGA holds a single picture, so only level 0 is written. Its bytes, alpha included, must
    // equal the source.
    EXPECT_EQ(back.levels, image.levels);
}

// What each saved picture held just before the new one took its place.
std::vector<std::string> g_beforeReplace;

// Runs while the new picture is still under its temporary name and records what shot.png holds at
// that moment. The folder is taken from the temporary's path; with no slash in it, rfind gives
// npos, adding 1 wraps to 0, and the name is looked up in the current directory. A file that
// cannot be opened is noted as an empty string.
void NoteBeforeReplace(const std::string& temporary)
{
    std::ifstream in(temporary.substr(0, temporary.rfind('/') + 1) + "shot.png", std::ios::binary);
    g_beforeReplace.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A picture is written whole beside the old one and only then takes its name, so a full disk or
// a kill while writing leaves the earlier picture, not an empty or cut file.
TEST_F(TextureLoaderTest, SavedPicturesReplaceTheOldFileOnlyWhenWhole)
{
    Texture* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed, &texture), kOk);
    GraphicsRef<Texture> hold(texture);
    Surface* surface = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), kOk);
    GraphicsRef<Surface> holdSurface(surface);

    Put("shot.png", "earlier");
    // The list is global and outlives a test, so entries of an earlier run are dropped first.
    g_beforeReplace.clear();
    File::SetBeforeReplaceHook(&NoteBeforeReplace);
    // The results are kept and checked only after the hook is removed. An ASSERT here would return
    // at once and leave the hook set for later tests.
    const Result fromSurface = SaveSurfaceToFile("shot.png", ImageFileFormat::Png, surface, nullptr);
    const std::string first = Get("shot.png");
    const Result fromTexture = SaveTextureToFile("shot.png", ImageFileFormat::Png, texture);
    File::SetBeforeReplaceHook(nullptr);
    ASSERT_EQ(fromSurface, kOk);
    ASSERT_EQ(fromTexture, kOk);
    // One entry for each save: the first found the old text, the second found the complete picture
    // written by the first.
    EXPECT_EQ(g_beforeReplace, (std::vector<std::string>{"earlier", first}));
    ImageData back;
    const std::string now = Get("shot.png");
    EXPECT_TRUE(DecodeImage(reinterpret_cast<const std::uint8_t*>(now.data()), now.size(), &back));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, (std::vector<std::string>{"shot.png"})) << "no temporary stays behind";
}

TEST_F(TextureLoaderTest, RenderTargetsCopyThroughSystemMemory)
{
    Texture* target = nullptr;
    Texture* backup = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, kUsageRenderTarget, Format::X8R8G8B8, Pool::Default, &target),
              kOk);
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, Format::X8R8G8B8, Pool::SystemMem, &backup), kOk);
    GraphicsRef<Texture> holdTarget(target), holdBackup(backup);
    Surface *t = nullptr, *b = nullptr;
    target->GetSurfaceLevel(0, &t);
    backup->GetSurfaceLevel(0, &b);
    GraphicsRef<Surface> holdT(t), holdB(b);
    // One flat colour, so filtering cannot change it and any texel can stand for the whole
    // surface.
    ASSERT_EQ(device_->ColorFill(t, nullptr, 0xFF123456u), kOk);
    ASSERT_EQ(LoadSurfaceFromSurface(device_, b, nullptr, t, nullptr, kImageFilterLinear, 0), kOk);
    EXPECT_EQ(Texel(backup, 0, 4, 3, 3), 0xFF123456u);
    // Wipes the target, so that finding the first colour again proves the copy back took place.
    ASSERT_EQ(device_->ColorFill(t, nullptr, 0xFF000000u), kOk);
    ASSERT_EQ(LoadSurfaceFromSurface(device_, t, nullptr, b, nullptr, kImageFilterLinear, 0), kOk);
    EXPECT_EQ(Texel(target, 0, 4, 0, 0), 0xFF123456u);
}

} // namespace
} // namespace plat
