// The village manager over the object manager and the stand-ins: generation from a name, the
// "Vil_" commands, the ground's shading and its sections.
#include "Game/World/VillageMgr.h"
#include "Application/ConfigurationMgr.h"
#include "Display/DisplayDevice.h"
#include "Display/TextureResourceMgr.h"
#include "Game/Objects/ObjectsTestSupport.h"
#include "Game/Objects/StandInObjects.h"
#include "Game/World/MovementGrid.h"
#include "Game/World/MultiplyWithCarryRNG.h"
#include "Game/World/TerrainNormals.h"
#include "Game/World/VillageWindow.h"
#include "Game/World/VillagerFaces.h"
#include "Platform/Graphics/NullDevice.h"
#include "Platform/Toolkit/Toolkit.h"
#include "Platform/Window/Window.h"
#include "Support/TempDir.h"
#include "VillageMgrFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace
{

using namespace objtest;

TEST_F(VillageTest, AVillageFollowsFromItsNameButItsNoiseMapsFromTheSharedGenerator)
{
    // A copy of the shared generator, taken before anything is drawn. Replaying the copy predicts
    // the draws of the generation without moving the shared generator itself.
    zr::MultiplyWithCarryRNG before = SharedRNG;
    const ObjectHandle village = Generate("Frostby");
    ASSERT_TRUE(village);
    EXPECT_EQ(villages_->GetVillage(), village);
    EXPECT_EQ(std::string(village->GetDataAs<QF::String>(kDataName)->CStr()), "Frostby");
    const std::vector<float> heights = Heights();
    const std::vector<TerrainNormal> normals = villages_->GetTerrainNormals();
    ASSERT_EQ(normals.size(), 129u * 129u);
    // Four draws per section, in section order.
    const std::vector<int> maps = NoiseMaps();
    // The low four bits give a number from 0 to 15. The first draw of the copy must match the
    // first map, so an extra draw from the shared generator before or between the sections' draws
    // would shift the sequence and fail here.
    for (int n : maps)
        EXPECT_EQ(n, int(before.Next() & 15u));

    // The same name must give a new object with bit-identical ground. The noise maps are expected
    // to differ, because the shared generator has moved on since the first village.
    const ObjectHandle again = Generate("Frostby");
    ASSERT_TRUE(again);
    EXPECT_NE(again.Get(), village.Get());
    EXPECT_EQ(std::memcmp(Heights().data(), heights.data(), heights.size() * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(villages_->GetTerrainNormals().data(), normals.data(),
                          normals.size() * sizeof(TerrainNormal)),
              0);
    EXPECT_NE(NoiseMaps(), maps);

    Generate("Snowfall");
    EXPECT_NE(Heights(), heights);
}

TEST_F(VillageTest, NamesOfAnyLengthAndBytesGenerate)
{
    // The names cover no bytes at all, multi-byte UTF-8, long runs of the highest byte value and
    // of a plain letter, and control bytes. None holds a zero byte, since the name is passed on
    // through c_str(), which would end there.
    const std::string names[] = {"", "\xC3\x85sa \xE2\x9D\x84 \xF0\x9F\x8F\x94", std::string(5000, '\xFF'),
                                 std::string(20000, 'z'), "\x01\x7F\x80"};
    for (const std::string& name : names)
    {
        objects_->NewVillage(QF::String(name.c_str()), QF::String("Alpha"), 0.5f, true);
        // The size is printed instead of the name, because some names are thousands of bytes long
        // or not printable.
        ASSERT_TRUE(villages_->GetVillage()) << name.size();
        for (float h : Heights())
            ASSERT_TRUE(std::isfinite(h)) << name.size();
    }
}

TEST_F(VillageTest, SetLODChoosesTheSurfaceAndTheSetting)
{
    struct Case
    {
        const char* line;
        int appearance;
        int setting;
    };
    // The surface is 54 plus the setting. Whatever is not 0 or 1 ends at level 2, including a
    // negative number and one too large for an int: -1 gives surface 56 and setting 2.
    const Case cases[] = {{"Vil_SetLOD 0", 54, 0},  {"Vil_SetLOD 1", 55, 1},
                          {"Vil_SetLOD 2", 56, 2},  {"Vil_SetLOD 7", 56, 2},
                          {"Vil_SetLOD -1", 56, 2}, {"Vil_SetLOD 99999999999", 56, 2}};
    for (const Case& c : cases)
    {
        EXPECT_TRUE(Run(c.line).empty()) << c.line;
        EXPECT_EQ(villages_->GetSurfaceAppearance(), c.appearance) << c.line;
        EXPECT_EQ(zr::ConfigurationMgr::Instance()->VillageLOD().value, c.setting) << c.line;
    }
    // Without an argument the command prints its usage and changes nothing, so the surface is
    // still the 56 left by the last case.
    EXPECT_EQ(Run("Vil_SetLOD"), (std::vector<std::string>{"SetVillageLOD: int lod"}));
    EXPECT_EQ(villages_->GetSurfaceAppearance(), 56);
}

TEST_F(VillageTest, ParametersThatCannotMakeATerrainAreRefusedWithTheirUsage)
{
    struct Case
    {
        const char* line;
        float (zr::VillageMgr::*get)() const;
        float expected;
        const char* usage; // null: taken silently
    };
    // The rows share one manager and run in order, so a refused row expects the value of the last
    // accepted one: "nan" leaves H at 0.9. The first scale rows expect 10 before any row has set
    // it, which pins the default. A value may fit a float and still be refused: 1e39 is beyond the
    // float range, 1e30 is not, and both are turned down. For the offset, 0 is the lowest value
    // tried that is accepted.
    const Case cases[] = {
        {"Vil_SetH 0.9", &zr::VillageMgr::GetH, 0.9f, nullptr},
        {"Vil_SetH nan", &zr::VillageMgr::GetH, 0.9f, "SetH: float H"},
        {"Vil_SetH", &zr::VillageMgr::GetH, 0.9f, nullptr},
        // Octave weights beyond any double, and beyond float, would leave every height NaN.
        {"Vil_SetH -1000", &zr::VillageMgr::GetH, 0.9f, "SetH: float H"},
        {"Vil_SetH 1000", &zr::VillageMgr::GetH, 1000.0f, nullptr},
        {"Vil_SetH 0.9", &zr::VillageMgr::GetH, 0.9f, nullptr},
        {"Vil_SetLacunarity 2", &zr::VillageMgr::GetLacunarity, 2.0f, nullptr},
        {"Vil_SetLacunarity 0", &zr::VillageMgr::GetLacunarity, 2.0f, "SetLacunarity: float lacunarity"},
        {"Vil_SetLacunarity -1", &zr::VillageMgr::GetLacunarity, 2.0f, "SetLacunarity: float lacunarity"},
        {"Vil_SetLacunarity 1e-30", &zr::VillageMgr::GetLacunarity, 2.0f, "SetLacunarity: float lacunarity"},
        {"Vil_SetGain -0.5", &zr::VillageMgr::GetGain, -0.5f, nullptr},
        {"Vil_SetGain inf", &zr::VillageMgr::GetGain, -0.5f, "SetGain: float gain"},
        {"Vil_SetOffset 0", &zr::VillageMgr::GetOffset, 0.0f, nullptr},
        {"Vil_SetOffset -0.1", &zr::VillageMgr::GetOffset, 0.0f, "SetOffset: float offset"},
        {"Vil_SetOffset 1e31", &zr::VillageMgr::GetOffset, 0.0f, "SetOffset: float offset"},
        {"Vil_SetScale 1e39", &zr::VillageMgr::GetScale, 10.0f, "SetScale: float scale"},
        {"Vil_SetScale snow", &zr::VillageMgr::GetScale, 10.0f, "SetScale: float scale"}, // reads as 0
        {"Vil_SetScale 12.5", &zr::VillageMgr::GetScale, 12.5f, nullptr},
        {"Vil_SetScale 1e30", &zr::VillageMgr::GetScale, 12.5f, "SetScale: float scale"},
    };
    for (const Case& c : cases)
    {
        const std::vector<std::string> lines = Run(c.line);
        // A null usage demands empty output. A command that was obeyed and one that was silently
        // ignored, such as "Vil_SetH" alone, therefore look alike here, and only the value checked
        // next tells them apart.
        EXPECT_EQ(lines, c.usage ? std::vector<std::string>{c.usage} : std::vector<std::string>{}) << c.line;
        EXPECT_FLOAT_EQ((villages_->*c.get)(), c.expected) << c.line;
    }
}

TEST_F(VillageTest, ChangingHAfterTheFirstVillageLeavesTheGroundAsItWas)
{
    Run("Vil_SetName Frostby");
    Run("Vil_Recreate");
    ASSERT_TRUE(villages_->GetVillage());
    // The ground is copied before H changes. Recreating the same name must then give equal
    // heights, although the manager accepts the new H: once a village has been made, H no longer
    // reaches the ground.
    const std::vector<float> heights = Heights();
    Run("Vil_SetH 0.9");
    Run("Vil_Recreate");
    ASSERT_TRUE(villages_->GetVillage());
    EXPECT_EQ(Heights(), heights);
    // Both managers must refer to the same village after a recreate, not one to the old and one to
    // the new.
    EXPECT_EQ(objects_->GetVillage(), villages_->GetVillage());
}

TEST_F(VillageTest, SetNameWaitsForRecreateAndDestroyingTwiceIsHarmless)
{
    // The manager's name and the name stored in the village are separate. "Vil_SetName" changes
    // the first at once, while the village keeps "Frostby" until it is made again. Without an
    // argument the command leaves the name alone.
    const ObjectHandle village = Generate("Frostby");
    Run("Vil_SetName");
    EXPECT_EQ(std::string(villages_->GetVillageName().CStr()), "Frostby");
    Run("Vil_SetName Icebay");
    EXPECT_EQ(std::string(villages_->GetVillageName().CStr()), "Icebay");
    EXPECT_EQ(std::string(village->GetDataAs<QF::String>(kDataName)->CStr()), "Frostby");

    // The second round destroys when nothing is left, and must be as silent as the first and end
    // in the same state.
    for (int k = 0; k < 2; ++k)
    {
        EXPECT_TRUE(Run("Vil_Destroy").empty());
        EXPECT_FALSE(villages_->GetVillage());
        EXPECT_FALSE(objects_->GetVillage());
        EXPECT_TRUE(villages_->GetTerrainNormals().empty());
        // Without a village the normals are an empty vector but the sections are a null pointer,
        // so callers must test the pointer before indexing it.
        EXPECT_EQ(villages_->GetSections(), nullptr);
    }
    // Recreate needs no living village: it works from the name the manager holds, here the one set
    // before the destruction.
    Run("Vil_Recreate");
    ASSERT_TRUE(objects_->GetVillage());
    EXPECT_EQ(std::string(objects_->GetVillage()->GetDataAs<QF::String>(kDataName)->CStr()), "Icebay");
}

TEST_F(VillageTest, SectionsCopyTheirPatchAndShareTheirBorders)
{
    Generate("Frostby");
    const zr::VillageSection* sections = villages_->GetSections();
    ASSERT_NE(sections, nullptr);
    // The 64 sections are stored with the column running fastest: column 3 of row 2 is at 3 + 8 ×
    // 2 = 19.
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
        {
            const zr::VillageSection& s = sections[i + 8 * j];
            ASSERT_EQ(s.GetColumn(), i);
            ASSERT_EQ(s.GetRow(), j);
            ASSERT_EQ(s.GetWidth(), 17);
            // A patch has 17 × 17 = 289 vertices but the next one starts only 16 further on, so
            // neighbours hold the same border vertices. Eight patches thus span 8 × 16 + 1 = 129
            // vertices.
            ASSERT_EQ(s.GetPatch().size(), 289u);
            // Patch (r, c) is terrain vertex (16 j + r, 16 i + c): its x and z say so.
            const TerrainVertex& corner = s.GetPatch()[16 * 17 + 16];
            EXPECT_FLOAT_EQ(corner.x, float(16 * i + 16) * 150.0f / 128.0f);
            EXPECT_FLOAT_EQ(corner.z, float(16 * j + 16) * 150.0f / 128.0f);
            if (i < 7)
            {
                const zr::VillageSection& right = sections[i + 1 + 8 * j];
                // The last column of one section is the first column of its right neighbour. The
                // bytes must be identical, because even a small difference between the two copies
                // could open a visible seam.
                for (int r = 0; r < 17; ++r)
                    EXPECT_EQ(std::memcmp(&s.GetPatch()[r * 17 + 16], &right.GetPatch()[r * 17], 44), 0);
            }
        }
    EXPECT_EQ(zr::VillageSection::NoiseMapFileName(7), "Resources\\Textures\\noiseNormalMap7c.dds");
    // Each square of the patch is two triangles. The first uses vertices 0, 1, 17 and 18, where 17
    // lies one row further on. The last square starts at 15 × 17 + 15 = 270 and ends at 288, the
    // final vertex.
    const auto& indices = zr::VillageSection::PatchIndices();
    EXPECT_EQ((std::vector<int>(indices.begin(), indices.begin() + 6)),
              (std::vector<int>{0, 17, 1, 1, 17, 18}));
    EXPECT_EQ((std::vector<int>(indices.end() - 6, indices.end())),
              (std::vector<int>{270, 287, 271, 271, 287, 288}));
}

TEST(TerrainNormals, FlatGroundFacesUpWithTangentsAlongU)
{
    TerrainVertices vertices = MakeTerrainVertices();
    for (int i = 0; i < 129; ++i)
        for (int j = 0; j < 129; ++j)
        {
            // The spacing is 150 / 128 = 1.171875, which a float holds exactly, so the checks
            // below can ask for exact results instead of a tolerance.
            vertices[std::size_t(i * 129 + j)].x = float(j) * 1.171875f;
            vertices[std::size_t(i * 129 + j)].z = float(i) * 1.171875f;
            vertices[std::size_t(i * 129 + j)].height = 3.0f;
        }
    // The normals come out twice: as the returned vector and written into the vertices. The memcmp
    // below holds the two copies to the same bits.
    const std::vector<TerrainNormal> normals = ComputeTerrainNormals(vertices);
    ComputeTextureCoordinatesAndTangents(vertices);
    for (std::size_t k = 0; k < vertices.size(); ++k)
    {
        const TerrainVertex& v = vertices[k];
        ASSERT_EQ(v.nx, 0.0f) << k;
        ASSERT_EQ(v.ny, 1.0f) << k;
        ASSERT_EQ(v.nz, 0.0f) << k;
        ASSERT_EQ(v.tx, 1.0f) << k;
        ASSERT_EQ(v.ty, 0.0f) << k;
        ASSERT_EQ(v.tz, 0.0f) << k;
        ASSERT_EQ(std::memcmp(&normals[k], &v.nx, sizeof(TerrainNormal)), 0) << k;
    }
    // Texture coordinates grow by 0.5 per vertex: the last of 129 vertices reaches 128 × 0.5 = 64,
    // and the second one has 0.5.
    EXPECT_EQ(vertices.back().u, 64.0f);
    EXPECT_EQ(vertices.back().v, 64.0f);
    EXPECT_EQ(vertices[1].u, 0.5f);
}

TEST(TerrainNormals, TheCornerTakesItsOnlyTrianglesNormal)
{
    TerrainVertices vertices = MakeTerrainVertices();
    for (int i = 0; i < 129; ++i)
        for (int j = 0; j < 129; ++j)
        {
            TerrainVertex& v = vertices[std::size_t(i * 129 + j)];
            v.x = float(j);
            v.z = float(i);
            v.height = 0.5f * float(j); // a slope rising along x
        }
    ComputeTerrainNormals(vertices);
    // A rise of 0.5 per unit of x gives the direction (-0.5, 1, 0), whose length is the root of
    // 1.25. Scaled to unit length, that is about (-0.447, 0.894, 0).
    const float s = 1.0f / std::sqrt(1.25f);
    // The first corner, the centre and the last corner touch different numbers of triangles. On an
    // even slope all three must still get the same unit normal, so the result may not depend on
    // how many triangles were added up.
    for (std::size_t k : {std::size_t(0), std::size_t(64 * 129 + 64), vertices.size() - 1})
    {
        EXPECT_NEAR(vertices[k].nx, -0.5f * s, 1e-6f) << k;
        EXPECT_NEAR(vertices[k].ny, s, 1e-6f) << k;
        EXPECT_NEAR(vertices[k].nz, 0.0f, 1e-6f) << k;
    }
}

} // namespace

TEST_F(VillageTest, TheTweakWindowQueuesTheRowsCommandAndARecreate)
{
    // A village is made first, so that each click below has an earlier one to replace.
    Run("Vil_SetName Frostby");
    Run("Vil_Recreate");
    zr::VillageWindow& window = villages_->GetTweakWindow();
    EXPECT_EQ(window.GetTitle(), "VillageTweakWindow");
    window.Create(300, 160, 40, 40);
    ASSERT_TRUE(window.HasNativeWindow());
    // The labels are drawn during painting, so a paint message is sent before the painted texts
    // are read. Their order matters: the position of a label is also the row of its edit field and
    // button.
    plat::SendMessage(window.GetHandle(), plat::kMsgPaint, 0, 0);
    std::vector<std::string> labels;
    for (const plat::PaintedText& t : plat::GetToolkit().GetPaintedTexts(window.GetHandle()))
        labels.push_back(t.text);
    EXPECT_EQ(labels, (std::vector<std::string>{"H", "Lacunarity", "Offset", "Gain", "Scale"}));

    struct Case
    {
        int row;
        const char* text;
        float (zr::VillageMgr::*get)() const;
        float expected;
    };
    // Rows count from 0 in label order, so 3 is Gain, 4 is Scale and 0 is H. The values carry over
    // between cases, which is why the empty text still expects a gain of 1.5.
    const Case cases[] = {
        {3, "1.5", &zr::VillageMgr::GetGain, 1.5f},
        {3, "", &zr::VillageMgr::GetGain, 1.5f}, // ignored; the village is made again all the same
        {4, "12.5", &zr::VillageMgr::GetScale, 12.5f},
        {0, "0.8", &zr::VillageMgr::GetH, 0.8f},
    };
    for (const Case& c : cases)
    {
        const auto row = static_cast<std::size_t>(c.row);
        plat::GetToolkit().SetText(window.GetEdits()[row], c.text);
        // The old handle is kept for comparison, since a recreate that reused the village would
        // leave the parameter checks passing.
        const ObjectHandle before = villages_->GetVillage();
        plat::SendMessage(window.GetButtons()[row], plat::kMsgButtonClick, 0, 0);
        // The click changes nothing by itself. It queues the row's command and then the recreate,
        // and both run in the single Update that follows. The empty field queues two as well.
        EXPECT_EQ(commands_->GetPendingCount(), 2u) << c.text;
        commands_->Update(1.0f / 30);
        EXPECT_EQ(commands_->GetPendingCount(), 0u);
        EXPECT_FLOAT_EQ((villages_->*c.get)(), c.expected) << c.text;
        EXPECT_NE(villages_->GetVillage(), before) << "made again";
    }
    // The qualified name selects the Destroy of the base window class, whatever VillageWindow
    // declares itself. The native window has to go before TearDown releases the manager that holds
    // it.
    window.QF::Win32_Window::Destroy();
}

class VillageOnDeviceTest : public VillageDeviceTest
{
protected:
    // The first colour byte of every texel, row by row, as the generation reads its masks.
    static MaskTexels FirstBytes(const std::vector<std::uint8_t>& bytes)
    {
        // A texel takes four bytes, so texel k starts at byte 4 k. The array starts out zeroed,
        // and input that is too short leaves the remaining texels at 0.
        MaskTexels texels{};
        for (std::size_t k = 0; k < texels.size() && k * 4 < bytes.size(); ++k)
            texels[k] = bytes[k * 4];
        return texels;
    }
};

// A 32-bit top-down TGA of one colour (B, G, R, A).
void WriteLayer(const std::string& path, std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a)
{
    std::vector<std::uint8_t> bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 0x28};
    // Four pixels make a picture of 2 × 2 texels. The face test relies on this small size when it
    // expects the third texel of a row to be clear.
    for (int k = 0; k < 4; ++k)
        bytes.insert(bytes.end(), {b, g, r, a});
    // The stream is a temporary, so the file is closed, and its content written out, by the end of
    // this statement.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST_F(VillageOnDeviceTest, EveryVillagerGetsAFaceComposedFromItsLayers)
{
    // The layers are read while the village is generated, so the files must be in place before
    // Generate is called.
    std::filesystem::create_directories("Resources/Textures");
    for (const char* prefix : {"maleface", "girlface", "girlhair"})
        for (int n = 1; n <= 5; ++n)
            WriteLayer(std::string("Resources/Textures/") + prefix + std::to_string(n) + ".tga", 10, 20, 30,
                       200);
    // Men's hair gets a colour of its own and full opacity, so it is seen to cover the face below.
    // The other visible layers share one colour.
    for (int n = 1; n <= 4; ++n)
        WriteLayer("Resources/Textures/malehair" + std::to_string(n) + ".tga", 200, 100, 50, 255);
    // Eyes with an alpha of 0 must leave no trace, although their colour is black.
    for (int n = 1; n <= 3; ++n)
        WriteLayer("Resources/Textures/humaneye" + std::to_string(n) + ".tga", 0, 0, 0, 0);

    ASSERT_TRUE(Generate("Frostby"));
    for (int slot = 0; slot < 8; ++slot)
    {
        SCOPED_TRACE(slot);
        const StandInModel& face = Part<StandInModel>(objects_->GetVillager(slot), kDataFaceModel);
        // Exactly one change means that the face was set once during generation, not set and then
        // replaced.
        EXPECT_EQ(face.textureChanges, 1);
        ASSERT_NE(face.firstTexture.Get(), nullptr);
        EXPECT_EQ(face.firstTexture->GetWidth(), 512u);
        EXPECT_EQ(face.firstTexture->GetSurfaceDesc().format, plat::Format::A8R8G8B8);
        const std::vector<std::uint8_t> bytes =
            plat::NullDevice::ReadBytes(face.firstTexture->GetTexture2D());
        ASSERT_GE(bytes.size(), 512u * 4u);
        // Men (even slots, the player is male) show their opaque hair, women their own face;
        // the face layer's alpha stays; what the layers do not reach is clear.
        const std::vector<std::uint8_t> texel(bytes.begin(), bytes.begin() + 4);
        // For a man the hair replaces the colour but not the alpha: 200, 100, 50 comes from the
        // hair and the final 200 from the face. For a woman hair and face have the same colour, so
        // blending them gives 10, 20, 30 again.
        EXPECT_EQ(texel, slot % 2 == 0 ? (std::vector<std::uint8_t>{200, 100, 50, 200})
                                       : (std::vector<std::uint8_t>{10, 20, 30, 200}));
        // Bytes 8 to 11 are the third texel of the first row, just past the two texels the layers
        // cover.
        EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 8, bytes.begin() + 12),
                  (std::vector<std::uint8_t>{0, 0, 0, 0}));
    }

    // A missing layer leaves the face without a texture, and says which file it was.
    std::filesystem::remove("Resources/Textures/humaneye2.tga");
    // The 2 selects the eye layer that has just been removed, while the face and hair files are
    // still there. One missing layer is enough to make the result null.
    const FaceLook look = {1, 1, 2, 0};
    EXPECT_EQ(zr::ComposeFaceTexture(look, "Resources\\Textures\\maleface", "Resources\\Textures\\humaneye",
                                     "Resources\\Textures\\malehair")
                  .Get(),
              nullptr);
}

TEST_F(VillageOnDeviceTest, TheMasksAreTexturesAndTheBorderSavesAsDds)
{
    // Before any village there is no border to save.
    EXPECT_TRUE(Run("Vil_SaveBorderTexture early.dds").empty());
    EXPECT_FALSE(std::filesystem::exists("early.dds"));

    ASSERT_TRUE(Generate("Frostby"));
    // These are references to the manager's own handles, not copies, so they take no extra hold on
    // the textures. What has to outlive the next generation is copied into borderBytes below.
    const zr::TextureFileHandle& border = villages_->GetBorderTexture();
    const zr::TextureFileHandle& lake = villages_->GetLakeTexture();
    ASSERT_NE(border.Get(), nullptr);
    ASSERT_NE(lake.Get(), nullptr);
    for (const zr::TextureFileHandle* mask : {&border, &lake})
    {
        EXPECT_EQ((*mask)->GetWidth(), 256u);
        EXPECT_EQ((*mask)->GetHeight(), 256u);
        EXPECT_EQ((*mask)->GetSurfaceDesc().format, plat::Format::X8R8G8B8);
        EXPECT_EQ((*mask)->GetSurfaceDesc().pool, plat::Pool::Managed);
    }
    const std::vector<std::uint8_t> borderBytes = plat::NullDevice::ReadBytes(border->GetTexture2D());
    // The mask is kept both as a byte array and as a texture, and the two must agree texel by
    // texel.
    EXPECT_EQ(FirstBytes(borderBytes), *villages_->GetBorderMask());
    EXPECT_EQ(FirstBytes(plat::NullDevice::ReadBytes(lake->GetTexture2D())), *villages_->GetLakeMask());
    // White outside, black inside, the fourth byte 0: the centre is inside, the corner outside.
    const std::size_t centre = (128 * 256 + 128) * 4;
    EXPECT_EQ(std::vector<std::uint8_t>(borderBytes.begin() + centre, borderBytes.begin() + centre + 4),
              (std::vector<std::uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(std::vector<std::uint8_t>(borderBytes.begin(), borderBytes.begin() + 4),
              (std::vector<std::uint8_t>{255, 255, 255, 0}));

    EXPECT_TRUE(Run("Vil_SaveBorderTexture border.dds").empty());
    {
        // The handle lives only in this block, so the test no longer holds the loaded file when
        // the surface copies are counted at the end.
        zr::TextureFileHandle loaded = zr::TextureResourceMgr::Instance()->LoadTexture("border.dds");
        ASSERT_NE(loaded.Get(), nullptr);
        EXPECT_EQ(plat::NullDevice::ReadBytes(loaded->GetTexture2D()), borderBytes);
    }
    // No argument: nothing; a name that would replace the player's files: refused.
    EXPECT_TRUE(Run("Vil_SaveBorderTexture").empty());
    // The names cover the configuration folder, the saves folder and a path that climbs out of the
    // working folder. A .dds ending does not help: "Saves/Game.dds" is refused too.
    for (const char* name : {"Config/Default.ini", "Saves/Game.dds", "../outside.dds"})
        EXPECT_EQ(Run(std::string("Vil_SaveBorderTexture ") + name),
                  (std::vector<std::string>{"SaveBorderTexture: file name refused"}))
            << name;
    EXPECT_FALSE(std::filesystem::exists("Config/Default.ini"));

    // A new generation replaces both textures; none is left behind.
    Generate("Snowfall");
    // borderBytes still holds the border of "Frostby", so this shows that another name gives
    // another outline.
    EXPECT_NE(FirstBytes(plat::NullDevice::ReadBytes(villages_->GetBorderTexture()->GetTexture2D())),
              FirstBytes(borderBytes));
    // The two copies are the current border and the current lake. A higher count would mean that a
    // generation kept textures of the village before it.
    EXPECT_EQ(zr::TextureResourceMgr::Instance()->GetSurfaceCopyCount(), 2u);
}

// One fresh process's village "Frostby": heights, normals and noise-map numbers, written to the
// file the environment names. Only the two-process test below runs it.
TEST_F(VillageTest, DumpOfAFreshRun)
{
    // An ordinary run of the whole suite does not set the variable, and the test then skips itself
    // instead of failing.
    const char* path = std::getenv("GLIMRA_VILLAGE_DUMP");
    if (path == nullptr)
        GTEST_SKIP() << "run by TwoFreshRunsGiveTheSameVillage";
    ASSERT_TRUE(Generate("Frostby"));
    const std::vector<float> heights = Heights();
    const std::vector<TerrainNormal>& normals = villages_->GetTerrainNormals();
    const std::vector<int> maps = NoiseMaps();
    // Raw bytes are written in a fixed order: heights, normals, noise-map numbers. The parent test
    // knows only the total size and compares the bytes, so a change of content here needs the same
    // change in its size formula.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(heights.data()), std::streamsize(heights.size() * sizeof(float)));
    out.write(reinterpret_cast<const char*>(normals.data()),
              std::streamsize(normals.size() * sizeof(TerrainNormal)));
    out.write(reinterpret_cast<const char*>(maps.data()), std::streamsize(maps.size() * sizeof(int)));
    ASSERT_TRUE(out.good());
}

// Nothing but the name may shape a village: two processes, each with its own fresh generator
// and tables, must give the same bytes.
TEST(VillageRuns, TwoFreshRunsGiveTheSameVillage)
{
    test::TempDir folder("village_runs");
    // The link is resolved here, in the test process. Passed on unresolved, it would name
    // whichever program opened it, such as the shell that std::system starts.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> dumps;
    for (const char* name : {"first.bin", "second.bin"})
    {
        const std::filesystem::path dump = folder.Path() / name;
        // The variable is set for the child alone. The filter limits the child to the dump test,
        // which also keeps it from starting further processes through this one.
        const std::string command = "GLIMRA_VILLAGE_DUMP='" + dump.string() + "' '" + self +
                                    "' --gtest_filter=VillageTest.DumpOfAFreshRun > /dev/null";
        // A zero status shows only that the child did not fail, and a skipped test ends that way
        // too. A dump that was never written is caught by the size check below, since it reads as
        // empty.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in(dump, std::ios::binary);
        dumps.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The last term is 64 sections with four numbers each, 256 ints in all.
    const std::size_t bytes = 129 * 129 * (sizeof(float) + sizeof(TerrainNormal)) + 64 * 4 * sizeof(int);
    EXPECT_EQ(dumps[0].size(), bytes);
    // The strings are compared inside EXPECT_TRUE, so a failure prints one sentence instead of
    // both binary dumps.
    EXPECT_TRUE(dumps[0] == dumps[1]) << "the two runs differ";
}
