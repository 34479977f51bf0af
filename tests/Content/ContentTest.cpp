// Every model and texture the game names must be in the game folder, readable by our own
// readers, shaped as the game uses it, and made the same way by every run of the generator (the
// sounds and music too).
#include "ContentNames.h"
#include "Models/ModelMgr.h"
#include "Platform/Image/ImageData.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace
{

namespace fs = std::filesystem;

using contentgen::Slashed;
const auto& kModels = contentgen::kModelFiles;
const auto& kTextures = contentgen::kTextureFiles;

std::vector<std::uint8_t> Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Exactly as the game spells it: the game folder's own entry, letter case included.
bool ExistsAsSpelled(const fs::path& root, const std::string& relative)
{
    fs::path at = root;
    for (const fs::path& part : fs::path(relative))
    {
        bool found = false;
        std::error_code ec;
        for (const fs::directory_entry& e : fs::directory_iterator(at, ec))
            found = found || e.path().filename() == part;
        if (!found)
            return false;
        at /= part;
    }
    return true;
}

bool IsShadow(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name.find("_shadow.") != std::string::npos;
}

struct Box
{
    plat::Vec3 min{1e30f, 1e30f, 1e30f}, max{-1e30f, -1e30f, -1e30f};
    void Add(const plat::Vec3& p)
    {
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
};

// In game units (84 model units each).
Box Bounds(const zr::ModelResource& r)
{
    Box box;
    for (const std::vector<plat::Vec3>& list : r.GetPositions())
    {
        for (const plat::Vec3& p : list)
            box.Add(p * (1.0f / 84.0f));
    }
    return box;
}

void FrameNames(const plat::Frame* f, std::vector<std::string>* out)
{
    for (; f != nullptr; f = f->sibling)
    {
        out->push_back(f->name);
        FrameNames(f->firstChild, out);
    }
}

class ContentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zr::ModelMgr::AddRef();
        zr::ModelMgr::Instance()->SetBasePath(std::string(GLIMRA_GAME_DIR) + "/Resources/Models/");
    }
    void TearDown() override { zr::ModelMgr::Release(); }
    static fs::path Game() { return GLIMRA_GAME_DIR; }
    static zr::TexturedModel Load(const char* name)
    {
        return zr::ModelMgr::Instance()->CreateTexturedModel(name);
    }
};

TEST_F(ContentTest, EveryTextureIsThereAndReadableInTheFormatItsNameSays)
{
    std::set<std::string> seen;
    for (const char* name : kTextures)
    {
        SCOPED_TRACE(name);
        EXPECT_TRUE(seen.insert(name).second) << "listed twice";
        const std::string path = Slashed(name);
        ASSERT_TRUE(ExistsAsSpelled(Game(), path));
        const std::vector<std::uint8_t> bytes = Bytes(Game() / path);
        plat::ImageData image;
        ASSERT_TRUE(plat::DecodeImage(bytes.data(), bytes.size(), &image));
        std::string ext = path.substr(path.rfind('.') + 1);
        const std::map<std::string, plat::ImageFileFormat> formats = {{"dds", plat::ImageFileFormat::Dds},
                                                                      {"tga", plat::ImageFileFormat::Tga},
                                                                      {"jpg", plat::ImageFileFormat::Jpg},
                                                                      {"bmp", plat::ImageFileFormat::Bmp},
                                                                      {"png", plat::ImageFileFormat::Png}};
        ASSERT_TRUE(formats.count(ext));
        EXPECT_EQ(image.info.imageFileFormat, formats.at(ext));
        EXPECT_GT(image.info.width, 0u);
    }
    // The face layers are the size the composition writes, and the emote sheet's cells are 64
    // pixels.
    for (const char* layer : {"maleface1.tga", "humaneye3.tga", "girlhair5.tga", "gossip_icons.tga"})
    {
        const std::vector<std::uint8_t> bytes = Bytes(Game() / "Resources/Textures" / layer);
        plat::ImageData image;
        ASSERT_TRUE(plat::DecodeImage(bytes.data(), bytes.size(), &image, true));
        EXPECT_EQ(image.info.width, 512u) << layer;
        EXPECT_EQ(image.info.height, 512u) << layer;
    }
}

TEST_F(ContentTest, EveryModelLoadsWithItsTexturesAndSitsOnTheGround)
{
    std::set<std::string> textures;
    for (const char* name : kTextures)
        textures.insert(Slashed(name));
    std::set<std::string> seen;
    for (const char* name : kModels)
    {
        SCOPED_TRACE(name);
        EXPECT_TRUE(seen.insert(name).second) << "listed twice";
        ASSERT_TRUE(ExistsAsSpelled(Game() / "Resources/Models", Slashed(name)));
        zr::TexturedModel model = Load(name);
        ASSERT_NE(model.GetResource(), nullptr);
        const zr::ModelResource& r = *model.GetResource();
        ASSERT_FALSE(r.GetContainers().empty());
        for (const zr::MeshContainer* c : r.GetContainers())
        {
            for (std::size_t i = 0; i < c->firstTextureNames.size(); ++i)
            {
                for (const std::string& t : {c->firstTextureNames[i], c->secondTextureNames[i]})
                {
                    if (!t.empty())
                    {
                        EXPECT_TRUE(textures.count("Resources/Models/" + t)) << t << " is not made";
                    }
                }
            }
            if (IsShadow(name))
            {
                // Marked meshes: position and normal only (skinned ones add the blend data).
                const unsigned size = c->mesh->GetNumBytesPerVertex();
                EXPECT_TRUE(size == 24 || (size == 72 && c->skinInfo)) << size;
            }
        }
        const Box b = Bounds(r);
        std::printf("%-32s  x %7.3f..%7.3f  y %7.3f..%7.3f  z %7.3f..%7.3f\n", name, b.min.x, b.max.x,
                    b.min.y, b.max.y, b.min.z, b.max.z);
        // At 84 units to the game unit: nothing smaller than a cup or larger than the forest,
        // standing on its own origin.
        const float extent = std::max({b.max.x - b.min.x, b.max.y - b.min.y, b.max.z - b.min.z});
        EXPECT_GT(extent, 0.1f);
        EXPECT_LT(extent, 10.0f);
        if (std::string(name).rfind("Morph", 0) != 0) // faces sit on the head bone
        {
            EXPECT_NEAR(b.min.y, 0.0f, 0.06f);
        }
    }
    EXPECT_EQ(seen.size(), 88u); // 84 static appearances, body, shadow and two faces
}

// One triangle of a model in model space, with what it is drawn with.
struct Triangle
{
    plat::Vec3 p[3];
    plat::Vec3 normal;
    float offset = 0.0f; // the plane's distance along the normal
    std::size_t mesh = 0;
    std::uint32_t material = 0;
};

std::vector<Triangle> Triangles(const zr::ModelResource& r)
{
    std::vector<Triangle> out;
    for (std::size_t c = 0; c < r.GetContainers().size(); ++c)
    {
        const zr::MeshContainer& container = *r.GetContainers()[c];
        const plat::Mesh& mesh = container.sourceMesh ? *container.sourceMesh : *container.mesh;
        const std::vector<plat::Vec3>& positions = r.GetPositions()[c];
        for (std::uint32_t f = 0; f < mesh.GetNumFaces(); ++f)
        {
            Triangle t;
            for (std::uint32_t k = 0; k < 3; ++k)
                t.p[k] = positions.at(mesh.GetIndex(f * 3 + k));
            const plat::Vec3 n = plat::Cross(t.p[1] - t.p[0], t.p[2] - t.p[0]);
            if (plat::Length(n) < 1e-6f)
                continue;
            t.normal = plat::Normalize(n);
            t.offset = plat::Dot(t.normal, t.p[0]);
            t.mesh = c;
            t.material = mesh.Attributes()[f];
            out.push_back(t);
        }
    }
    return out;
}

// Whether two triangles of one plane share some area (touching along an edge or at a corner is
// not overlapping): no edge of either separates them in the plane.
bool OverlapInPlane(const Triangle& a, const Triangle& b)
{
    const plat::Vec3& n = a.normal;
    const int drop = std::fabs(n.x) > std::fabs(n.y) ? (std::fabs(n.x) > std::fabs(n.z) ? 0 : 2)
                                                     : (std::fabs(n.y) > std::fabs(n.z) ? 1 : 2);
    auto flat = [drop](const plat::Vec3& v) -> std::pair<float, float>
    {
        if (drop == 0)
            return {v.y, v.z};
        if (drop == 1)
            return {v.x, v.z};
        return {v.x, v.y};
    };
    std::pair<float, float> pa[3], pb[3];
    for (int k = 0; k < 3; ++k)
    {
        pa[k] = flat(a.p[k]);
        pb[k] = flat(b.p[k]);
    }
    const float touch = 0.01f; // model units: far below a pixel at any distance the game shows
    for (const auto* tri : {pa, pb})
    {
        for (int k = 0; k < 3; ++k)
        {
            const std::pair<float, float> e{tri[(k + 1) % 3].first - tri[k].first,
                                            tri[(k + 1) % 3].second - tri[k].second};
            const float len = std::hypot(e.first, e.second);
            if (len < 1e-6f)
                continue;
            const std::pair<float, float> axis{-e.second / len, e.first / len};
            float minA = 1e30f, maxA = -1e30f, minB = 1e30f, maxB = -1e30f;
            for (int j = 0; j < 3; ++j)
            {
                const float da = pa[j].first * axis.first + pa[j].second * axis.second;
                const float db = pb[j].first * axis.first + pb[j].second * axis.second;
                minA = std::min(minA, da);
                maxA = std::max(maxA, da);
                minB = std::min(minB, db);
                maxB = std::max(maxB, db);
            }
            if (maxA <= minB + touch || maxB <= minA + touch)
                return false;
        }
    }
    return true;
}

// Two faces drawn in one plane, facing one way, with different materials or from different
// meshes, fight over the depth buffer: the picture shows blotches of both. (The shadow twins
// draw no colour and close their shapes on purpose.) Checked in model space: each model's
// meshes as its frames place them.
TEST_F(ContentTest, NoModelDrawsTwoMaterialsInOnePlaneOverOneAnother)
{
    for (const char* name : kModels)
    {
        if (IsShadow(name))
            continue;
        SCOPED_TRACE(name);
        zr::TexturedModel model = Load(name);
        ASSERT_NE(model.GetResource(), nullptr);
        // A face model's meshes are its expressions, drawn one at a time.
        const bool oneMeshAtATime = std::string(name).rfind("Morph", 0) == 0;
        std::vector<Triangle> all = Triangles(*model.GetResource());
        // Faces of one plane meet only within a run of one normal and offset.
        std::sort(all.begin(), all.end(),
                  [](const Triangle& a, const Triangle& b) { return a.offset < b.offset; });
        int fights = 0;
        for (std::size_t i = 0; i < all.size() && fights < 3; ++i)
        {
            for (std::size_t j = i + 1; j < all.size() && all[j].offset - all[i].offset < 0.05f; ++j)
            {
                const Triangle& a = all[i];
                const Triangle& b = all[j];
                if ((a.mesh == b.mesh && a.material == b.material) || (oneMeshAtATime && a.mesh != b.mesh) ||
                    plat::Dot(a.normal, b.normal) < 0.9999f || !OverlapInPlane(a, b))
                    continue;
                ADD_FAILURE() << "mesh " << a.mesh << " material " << a.material << " and mesh " << b.mesh
                              << " material " << b.material << " overlap in the plane of normal ("
                              << a.normal.x << ", " << a.normal.y << ", " << a.normal.z << ") at "
                              << a.offset;
                if (++fights == 3)
                    break;
            }
        }
    }
}

TEST_F(ContentTest, BuildingsOpenTowardMinusZAndShadowsShareTheirModelsFrames)
{
    // The door, the hut's door and the mine's mouth face the game's -y, which is -z here.
    for (const char* building : {"Exterior\\igloo.X", "Exterior\\FishingHut.x", "Exterior\\SnowMine.x"})
    {
        zr::TexturedModel m = Load(building);
        ASSERT_NE(m.GetResource(), nullptr);
        const Box b = Bounds(*m.GetResource());
        EXPECT_LT(b.min.z, -b.max.z) << building;
    }
    const char* const pairs[][2] = {
        {"Exterior\\Rock_1.x", "Exterior\\Rock_1_shadow.x"},
        {"Exterior\\Rock_2.x", "Exterior\\Rock_2_shadow.x"},
        {"Exterior\\Shrub.x", "Exterior\\Shrub_Shadow.x"},
        {"Exterior\\tree.x", "Exterior\\tree_Shadow.x"},
        {"Exterior\\igloo.X", "Exterior\\igloo_shadow.x"},
        {"Exterior\\Forest.x", "Exterior\\Forest_shadow.x"},
        {"Exterior\\FishingHut.x", "Exterior\\FishingHut_shadow.x"},
        {"Exterior\\SnowMine.x", "Exterior\\SnowMine_shadow.x"},
        {"Items\\Wood_3.x", "Items\\Wood_Shadow.x"},
        {"Items\\Fish_4.x", "Items\\Fish_4_Shadow.x"},
        {"Items\\Plate_1.x", "Items\\plate_1_Shadow.x"},
        {"Items\\Plate_2.x", "Items\\plate_2345_Shadow.x"},
        {"Items\\Snow_1.x", "Items\\Snow_Shadow.x"},
        {"Items\\Cup_1.x", "Items\\Cup_Shadow.x"},
        {"Interior\\fireplace_5.x", "Interior\\fireplace_5_shadow.x"},
        {"Interior\\Bed_2.x", "Interior\\Bed_2_Shadow.x"},
        {"Interior\\shelf_1.x", "Interior\\Shelf_1_Shadow.x"},
        {"Animated\\Human.x", "Animated\\Human_Shadow.x"},
    };
    for (const auto& [visible, shadow] : pairs)
    {
        zr::TexturedModel a = Load(visible), b = Load(shadow);
        ASSERT_NE(a.GetResource(), nullptr) << visible;
        ASSERT_NE(b.GetResource(), nullptr) << shadow;
        std::vector<std::string> fa, fb;
        FrameNames(a.GetResource()->GetRoot(), &fa);
        FrameNames(b.GetResource()->GetRoot(), &fb);
        EXPECT_EQ(fa, fb) << shadow;
        if (std::string(visible).find("Human") == std::string::npos)
        {
            EXPECT_EQ(a.GetResource()->GetPositions(), b.GetResource()->GetPositions()) << shadow;
        }
    }
}

TEST_F(ContentTest, FacesAreSixExpressionsOfOneTopology)
{
    for (const char* face : {"Morph\\face_female.x", "Morph\\face_male.x"})
    {
        SCOPED_TRACE(face);
        zr::TexturedModel m = Load(face);
        ASSERT_NE(m.GetResource(), nullptr);
        const std::vector<zr::MeshContainer*>& c = m.GetResource()->GetContainers();
        ASSERT_EQ(c.size(), 6u);
        const plat::Mesh& first = *c[0]->mesh;
        for (int i = 1; i < 6; ++i)
        {
            ASSERT_EQ(c[i]->mesh->GetNumVertices(), first.GetNumVertices()) << i;
            ASSERT_EQ(c[i]->mesh->GetNumFaces(), first.GetNumFaces()) << i;
            for (std::uint32_t k = 0; k < first.GetNumFaces() * 3; ++k)
                ASSERT_EQ(c[i]->mesh->GetIndex(k), first.GetIndex(k)) << i;
            EXPECT_NE(m.GetResource()->GetPositions()[i], m.GetResource()->GetPositions()[i - 1]) << i;
        }
    }
}

class VillagerTest : public ContentTest
{
protected:
    void SetUp() override
    {
        ContentTest::SetUp();
        model_ = zr::ModelMgr::Instance()->CreateAnimatedModel("Animated\\Human.x");
        ASSERT_NE(model_.GetResource(), nullptr);
    }
    // Plays animation `id` from clock 0 and poses it at `t` seconds.
    plat::Vec3 BoneAt(int id, float t, const char* bone)
    {
        zr::AnimationCommandBuffer& anim = model_.Animation();
        if (anim.GetCurrentAnimation() != id)
        {
            zr::AnimationCommand now;
            now.flush = true;
            anim.Queue(now, id);
            anim.Advance(0.0f);
            anim.Pose(0.0f, 1.0f);
        }
        anim.Pose(t, 0.0f);
        const plat::Matrix m = anim.GetFrameMatrix(bone);
        return plat::Vec3{m.m[0][3], m.m[1][3], m.m[2][3]} * (1.0f / 84.0f);
    }
    zr::AnimatedModel model_;
};

TEST_F(VillagerTest, AnimationSetsComeInTheirNumbersOrderAndEachMoves)
{
    const char* const names[] = {
        "BlowKiss",    "PutDown",    "EatDrink",   "Collapse", "PickUp",    "Shove", "StandUp",   "SitDown",
        "Idle",        "IdleCarry",  "Talk",       "Walk",     "WalkCarry", "Wave",  "Sitting",   "SleepBed",
        "GetOutOfBed", "GetIntoBed", "SleepFloor", "Reject",   "Kiss",      "Hug",   "VondriKiss"};
    const std::vector<zr::SkeletonAnimation>& sets = model_.Animation().GetAnimations();
    ASSERT_EQ(sets.size(), 23u);
    for (int id = 0; id < 23; ++id)
    {
        EXPECT_EQ(sets[id].name, names[id]);
        EXPECT_GT(sets[id].period, 0.0f) << names[id];
    }
    // The bones the game asks for are there.
    for (const char* bone :
         {"Vondri_R_Finger0", "Vondri_L_Finger0", "Vondri_L_Foot", "Vondri_R_Foot", "Vondri_Head"})
        EXPECT_NE(plat::FrameFind(model_.GetResource()->GetRoot(), bone), nullptr) << bone;
}

TEST_F(VillagerTest, WalkingSwingsTheFeetInTurnAndTheFigureFacesMinusZ)
{
    const float period = model_.Animation().GetAnimations()[11].period;
    float lead[4];
    for (int q = 0; q < 4; ++q)
    {
        const float t = period * static_cast<float>(q) / 4.0f;
        lead[q] = BoneAt(11, t, "Vondri_R_Foot").z - BoneAt(11, t, "Vondri_L_Foot").z;
        std::printf("walk %.2f: right foot ahead of the left by %.3f\n", t, -lead[q]);
    }
    // Feet side by side at 0 and 1/2, right ahead (toward -z) at 1/4, left ahead at 3/4.
    EXPECT_NEAR(lead[0], 0.0f, 0.02f);
    EXPECT_LT(lead[1], -0.15f);
    EXPECT_NEAR(lead[2], 0.0f, 0.02f);
    EXPECT_GT(lead[3], 0.15f);
    // Standing: the right hand on the -x side, the head on top.
    EXPECT_LT(BoneAt(8, 0, "Vondri_R_Finger0").x, -0.1f);
    EXPECT_GT(BoneAt(8, 0, "Vondri_L_Finger0").x, 0.1f);
    EXPECT_NEAR(BoneAt(8, 0, "Vondri_Head").y, 0.92f, 0.05f);
}

TEST_F(VillagerTest, TheHeldItemFollowsTheRightHandAndPosturesAreHonest)
{
    // In every set, at several times, the item marker keeps its place on the right hand.
    const std::vector<zr::SkeletonAnimation>& sets = model_.Animation().GetAnimations();
    for (int id = 0; id < 23; ++id)
    {
        for (float f : {0.0f, 0.3f, 0.6f, 0.9f})
        {
            const float t = sets[id].period * f;
            const plat::Vec3 d = BoneAt(id, t, "Vondri_R_Finger0") - BoneAt(id, t, "Vondri_R_Hand");
            EXPECT_NEAR(plat::Length(d), 0.0632f, 0.002f) << sets[id].name << " at " << t;
        }
    }
    // Waving lifts the right hand over the head; sleeping lies the head down near the ground;
    // sitting lowers it.
    EXPECT_GT(BoneAt(13, 0.25f, "Vondri_R_Finger0").y, BoneAt(13, 0.25f, "Vondri_Head").y);
    EXPECT_LT(BoneAt(15, 0.0f, "Vondri_Head").y, 0.35f);
    EXPECT_LT(BoneAt(18, 0.0f, "Vondri_Head").y, 0.35f);
    EXPECT_LT(BoneAt(14, 0.0f, "Vondri_Head").y, 0.75f);
    EXPECT_GT(BoneAt(14, 0.0f, "Vondri_Head").y, 0.5f);
    // Carrying holds the hands out in front.
    EXPECT_LT(BoneAt(9, 0.0f, "Vondri_R_Finger0").z, -0.15f);
}

// The game stands a villager going to bed on the point 1.5 in front of the bed's middle, facing
// it, and keeps it there while it sleeps: the motion onto the bed (2 deep, 3 wide) is the model's.
// Seen from that point (facing -z), the sleeper's body lies on the bed, not on the floor where it
// stands, and getting up ends on its feet at the point again.
TEST_F(VillagerTest, ASleeperLiesOnTheBedInFrontOfIt)
{
    const std::vector<zr::SkeletonAnimation>& sets = model_.Animation().GetAnimations();
    const struct
    {
        int id;
        float at; // of the period
    } lying[] = {{15, 0.0f}, {15, 0.4f}, {15, 0.8f}, {17, 0.99f}, {16, 0.0f}};
    for (const auto& c : lying)
    {
        const float t = sets[c.id].period * c.at;
        for (const char* bone : {"Vondri_Head", "Vondri_Pelvis", "Vondri_L_Foot", "Vondri_R_Foot"})
        {
            const plat::Vec3 p = BoneAt(c.id, t, bone);
            const std::string where = std::string(sets[c.id].name) + " at " + std::to_string(t) + ", " + bone;
            EXPECT_GT(p.z, -2.5f) << where;
            EXPECT_LT(p.z, -0.5f) << where;
            EXPECT_GT(p.x, -1.5f) << where;
            EXPECT_LT(p.x, 1.5f) << where;
            EXPECT_LT(p.y, 0.45f) << where;
        }
        // Along the bed's width, not across its depth.
        const plat::Vec3 length = BoneAt(c.id, t, "Vondri_Head") - BoneAt(c.id, t, "Vondri_Pelvis");
        EXPECT_GT(std::fabs(length.x), 2.0f * std::fabs(length.z)) << sets[c.id].name;
    }
    const plat::Vec3 up = BoneAt(16, sets[16].period * 0.99f, "Vondri_Pelvis");
    EXPECT_NEAR(up.x, 0.0f, 0.05f);
    EXPECT_NEAR(up.y, 0.55f, 0.05f);
    EXPECT_NEAR(up.z, 0.0f, 0.05f);
}

TEST(ContentGeneration, EveryRunWritesTheSameBytes)
{
    test::TempDir dir("content");
    for (const char* what : {"models", "textures", "audio"})
    {
        const std::string command = std::string(GLIMRA_CONTENTGEN) + " " + what + " " + dir.Path().string();
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    std::size_t files = 0;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir.Path()))
    {
        if (!e.is_regular_file())
            continue;
        const fs::path relative = fs::relative(e.path(), dir.Path());
        EXPECT_EQ(Bytes(e.path()), Bytes(fs::path(GLIMRA_GAME_DIR) / relative)) << relative;
        ++files;
    }
    // Every sound and cue the build staged was made again.
    std::size_t sounds = 0;
    for (const auto& [folder, extension] :
         {std::pair{"Resources/Sounds", ".wav"}, std::pair{"Resources/Music", ".ogg"}})
    {
        for (const fs::directory_entry& e : fs::directory_iterator(fs::path(GLIMRA_GAME_DIR) / folder))
            sounds += e.path().extension() == extension ? 1 : 0;
    }
    EXPECT_GT(sounds, 100u);
    EXPECT_EQ(files, std::size(kModels) + std::size(kTextures) + sounds);
}

} // namespace
