// The model components: world matrices, what each draws into the scene queue and with which
// effects, the highlight, shrinking food, interiors against exteriors, the villager's animation
// queue, hands and face, empty appearances and the save record.
#include "Game/Objects/ModelComponents.h"
#include "Display/SceneMgr.h"
#include "Display/TextureResourceMgr.h"
#include "Game/Objects/AppearanceFixture.h"
#include "Game/Objects/GameLinks.h"
#include "Game/Objects/ObjectMgr.h"
#include "Support/StandInGame.h"
#include "Support/StandIns.h"
#include "Game/Objects/StandInObjects.h"
#include "Platform/System/File.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace objtest
{
namespace
{

using VQ::AppearanceMgr;

// The uniform scale expected in the drawn world matrices: a rock, which has no scaling of its own,
// is drawn at 1/84 of the size in its model file. Shrinking food multiplies this further.
constexpr float kS = 1.0f / 84.0f;

// Fixture with a village, a viewed villager standing in it and the scene queue. Tests build
// objects with Place or MakeVillager, call Draw, then read the queue back by model file name
// through Submitted, ItemOf and FiledUnder. The queue keeps its items until Clear, so a test that
// draws several rounds has to clear between them.
class ModelTest : public AppearanceTest
{
protected:
    void SetUp() override
    {
        AppearanceTest::SetUp();
        looks_ = AppearanceMgr::AddRef();
        objects_ = ObjectMgr::AddRef();
        InstallModelComponents();
        InstallStandIns();
        village_ = Make(kTypeVillage);
        objects_->SetVillage(village_);
        viewer_ = Make(kTypeVondri);
        Part<GridLink>(village_, kDataMovementGrid).PlaceObject(viewer_, {5.0f, 5.0f, 0.0f}, {});
        objects_->SetViewVondri(viewer_);
        scene_ = zr::SceneMgr::Instance();
        zr::test::CapturedLog().clear();
    }

    // Drops the fixture's handles and the manager's view and village before releasing the manager,
    // so no fixture handle outlives it. The scene is cleared first because its items point at
    // geometry owned by the objects' models.
    void TearDown() override
    {
        scene_->Clear();
        viewer_.Reset();
        village_.Reset();
        objects_->SetViewVondri({});
        objects_->SetVillage({});
        ObjectMgr::Release();
        AppearanceTest::TearDown();
    }

    // The check is not fatal: if creation fails the test is marked as failed, but the empty handle
    // is still returned to the caller.
    static ObjectHandle Make(int type)
    {
        ObjectHandle object(Object::Create(type));
        EXPECT_TRUE(object);
        return object;
    }

    // An object of the type in the village at the position, with its model and shadow looks.
    ObjectHandle Place(int type, const Vector3& position, int model, int shadow)
    {
        ObjectHandle object = Make(type);
        Part<GridLink>(village_, kDataMovementGrid).PlaceObject(object, position, {});
        Part<ModelLink>(object, kDataExteriorModel).SetAppearance(model);
        // Types without a shadow slot ignore the shadow argument. The exterior model has no such
        // check, so Place is only for types that have one.
        if (ObjectTypeTable::HasKind(type, kDataShadowModel))
            Part<ModelLink>(object, kDataShadowModel).SetAppearance(shadow);
        return object;
    }

    // Builds the three drawn parts of a villager by hand: body 1, shadow 2, and face 2 for a male
    // or 1 for a female. The shadow is given the address of the body of the same villager, so it
    // takes its pose from that body and needs no animation calls of its own.
    ObjectHandle MakeVillager(bool male, const Vector3& position)
    {
        ObjectHandle villager = Make(kTypeVondri);
        Part<GridLink>(village_, kDataMovementGrid).PlaceObject(villager, position, {});
        auto& body = Part<AnimatedModel>(villager, kDataBodyModel);
        body.SetAppearance(1);
        auto& shadow = Part<AnimatedModel>(villager, kDataVillagerShadowModel);
        shadow.SetAppearance(2);
        shadow.FollowSkeleton(&body);
        Part<MorphModel>(villager, kDataFaceModel).SetAppearance(male ? 2 : 1);
        return villager;
    }

    // The model file of each queued item, in queue order.
    std::vector<std::string> Submitted() const
    {
        // Geometry that is not a model, or a model without a resource, becomes "?" instead of
        // being left out. That keeps position i here equal to item i in the queue, which ItemOf
        // and FiledUnder rely on.
        std::vector<std::string> names;
        for (std::size_t i = 0; i < scene_->GetItemCount(); ++i)
        {
            const RenderableGeometry* geometry = scene_->GetItem(i).geometry;
            const zr::TexturedModel* model = nullptr;
            if (const auto* own = dynamic_cast<const zr::ModelGeometry*>(geometry))
                model = own->GetModel();
            names.push_back(
                model != nullptr && model->GetResource() != nullptr ? model->GetResource()->GetName() : "?");
        }
        return names;
    }

    // The queued item of that model file; fails the test when there is not exactly one.
    const zr::RenderQueueItem& ItemOf(const std::string& name) const
    {
        const std::vector<std::string> names = Submitted();
        // The size of the list stands for "not found yet". A second match records a failure but
        // carries on with the later item. No match throws, since there is no item to return a
        // reference to.
        std::size_t found = names.size();
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
            {
                EXPECT_EQ(found, names.size()) << name << " queued twice";
                found = i;
            }
        if (found == names.size())
            throw std::runtime_error(name + " not queued");
        return scene_->GetItem(found);
    }

    // Whether the item of that model file is filed under the effect.
    bool FiledUnder(const std::string& name, const zr::FXHandle& effect) const
    {
        // A bucket holds indexes into the queue, so the names are looked up by the same index. The
        // answer is also false when the model was not queued at all, so a false result alone does
        // not show that the model was drawn without the effect.
        const std::vector<std::string> names = Submitted();
        for (int index : scene_->GetBucketItems(effect))
            if (names[std::size_t(index)] == name)
                return true;
        return false;
    }

    AppearanceMgr* looks_ = nullptr;
    ObjectMgr* objects_ = nullptr;
    zr::SceneMgr* scene_ = nullptr;
    ObjectHandle village_;
    ObjectHandle viewer_;
};

// The item's world as it is drawn (row vectors), against the matrix for column vectors.
void ExpectWorld(const zr::RenderQueueItem& item, const float rows[3][4])
{
    // The item's matrix is the transpose of the expected rows, hence m[c][r]. The move along x,
    // for example, is written as rows[0][3] but sits in world.m[3][0]. The fourth column of the
    // item's matrix is not compared.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(item.world.m[c][r], rows[r][c], 1e-6f) << "row " << r << " column " << c;
}

// Game space has z up and render space has y up, so the position (1, 2, 3) becomes the translation
// (1, 3, 2). Rotations have to be carried over by the same swap, which the quarter turns check.
TEST(ModelMath, WorldMatricesSwapTheUpAxisAndMoveToThePosition)
{
    // The sine and cosine of 45 degrees, half of a quarter turn. Quaternions are written x, y, z,
    // w, so {0, 0, h, h} turns 90 degrees about game z. It takes game x to game y, which is render
    // z, and so the first column of the expected matrix is (0, 0, 1).
    const float h = std::sqrt(0.5f);
    struct Case
    {
        Vector3 p;
        Quaternion q;
        float rows[3][4];
    };
    const Case cases[] = {
        {{1, 2, 3}, {}, {{1, 0, 0, 1}, {0, 1, 0, 3}, {0, 0, 1, 2}}},
        // A quarter turn about the game's up axis turns about the render's up axis.
        {{0, 0, 0}, {0, 0, h, h}, {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}}},
        // A quarter turn about game x (ground y onto up).
        {{4, 5, 6}, {h, 0, 0, h}, {{1, 0, 0, 4}, {0, 0, 1, 6}, {0, -1, 0, 5}}},
    };
    for (const Case& c : cases)
    {
        const plat::Matrix m = WorldMatrix(c.p, c.q);
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(m.m[r][k], c.rows[r][k], 1e-6f) << r << "," << k;
        EXPECT_EQ(m.m[3][0], 0.0f);
        EXPECT_EQ(m.m[3][3], 1.0f);
    }
    // Twelve different numbers make a misplaced element show. Both the second and third rows and
    // the second and third columns trade places: {5, 6, 7, 8} ends up last, as {5, 7, 6, 8}. The
    // fourth column is the translation, so only its rows move. Values are moved without
    // arithmetic, which is why the comparison can be exact.
    const float render[3][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    const BoneMatrix game = RenderToGame(render);
    const float expected[3][4] = {{1, 3, 2, 4}, {9, 11, 10, 12}, {5, 7, 6, 8}};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(game.m[r][k], expected[r][k]);
}

TEST_F(ModelTest, AnObjectQueuesItsModelAndShadowWithTheirEffectLists)
{
    const ObjectHandle rock = Place(kTypeRock, {1, 2, 3}, 1, 2);
    rock->Draw(0.0f, {}, {});
    EXPECT_EQ(Submitted(), (std::vector<std::string>{"Exterior\\Rock_1.x", "Exterior\\Rock_1_shadow.x"}));
    // The position (1, 2, 3) with up and depth swapped gives the last column 1, 3, 2, and 1/84
    // fills the diagonal.
    const float rows[3][4] = {{kS, 0, 0, 1}, {0, kS, 0, 3}, {0, 0, kS, 2}};
    ExpectWorld(ItemOf("Exterior\\Rock_1.x"), rows);
    for (const char* effect : {"TextureSurfaceDiffuseSpecular.fxo", "TextureAmbient.fxo", "Fog.fxo"})
        EXPECT_TRUE(FiledUnder("Exterior\\Rock_1.x", Effect(effect))) << effect;
    EXPECT_TRUE(FiledUnder("Exterior\\Rock_1_shadow.x", Effect("ShadowVolume.fxo")));
    EXPECT_FALSE(FiledUnder("Exterior\\Rock_1_shadow.x", Effect("Fog.fxo")));
    // Nobody hovers over it: no glow.
    EXPECT_TRUE(scene_->GetBucketItems(Effect("Static_Glow.fxo")).empty());
}

// The scale is four times the freshness, held between 0 and 1: 0.1 gives 0.4, 0.2 gives 0.8, and
// 0.3 would give 1.2 but stays at 1. Negative freshness gives 0 rather than a mirrored model, and
// the item is still queued, because ItemOf would throw otherwise.
TEST_F(ModelTest, FoodShrinksInTheLastQuarterOfItsFreshness)
{
    struct Case
    {
        float freshness;
        float scale;
    };
    for (const Case c :
         {Case{0.1f, 0.4f}, Case{0.2f, 0.8f}, Case{0.3f, 1.0f}, Case{1.0f, 1.0f}, Case{-0.5f, 0.0f}})
    {
        SCOPED_TRACE(c.freshness);
        const ObjectHandle fish = Place(kTypeFish, {0, 0, 0}, 24, 29);
        Part<StandInDecay>(fish, kDataDecay).freshness = c.freshness;
        fish->Draw(0.0f, {}, {});
        const float s = kS * c.scale;
        const float rows[3][4] = {{s, 0, 0, 0}, {0, s, 0, 0}, {0, 0, s, 0}};
        ExpectWorld(ItemOf("Items\\Fish_1.x"), rows);
        ExpectWorld(ItemOf("Items\\Fish_1_Shadow.x"), rows);
        // Without this the next round would find two fish under the same name, and ItemOf would
        // report a duplicate.
        scene_->Clear();
    }
}

TEST_F(ModelTest, AnIglooShowsItsInsideOnlyToTheVillagerInIt)
{
    const ObjectHandle igloo = Place(kTypeIgloo, {20, 20, 0}, 16, 17);
    // The interior is set before the first draw, so its absence from that draw comes from where
    // the viewer stands and not from a missing appearance.
    Part<ModelLink>(igloo, kDataInteriorModel).SetAppearance(15);
    igloo->Draw(0.0f, {}, {});
    EXPECT_EQ(Submitted(), (std::vector<std::string>{"Exterior\\igloo.X", "Exterior\\igloo_shadow.x"}));
    scene_->Clear();

    // The active environment follows the viewed villager, so moving the viewer from the village
    // grid to the igloo's own grid is enough to switch which models are drawn. Once inside, the
    // exterior and its shadow are both gone from the queue.
    Part<GridLink>(village_, kDataMovementGrid).RemoveObject(viewer_);
    Part<GridLink>(igloo, kDataMovementGrid).PlaceObject(viewer_, {1, 1, 0}, {});
    ASSERT_EQ(objects_->GetActiveEnvironment().Get(), igloo.Get());
    igloo->Draw(0.0f, {}, {});
    EXPECT_EQ(Submitted(), (std::vector<std::string>{"Interior\\IglooInterior.x"}));
    // Takes the viewer out of the igloo's grid while the igloo still exists; the local handle to
    // it ends with the test.
    Part<GridLink>(igloo, kDataMovementGrid).RemoveObject(viewer_);
}

TEST_F(ModelTest, TheHoverTargetGlowsButNotItsShadows)
{
    const ObjectHandle rock = Place(kTypeRock, {1, 2, 3}, 1, 2);
    const ObjectHandle other = Place(kTypeRock, {9, 9, 0}, 3, 4);
    const ObjectHandle villager = MakeVillager(true, {3, 3, 0});
    // All three objects are drawn in both rounds and only the hover target changes, so a glow on
    // the wrong object would show. A villager glows through two effects: the skinned one for the
    // body and the static one for the face, which is not a skinned model.
    for (const ObjectHandle& target : {rock, villager})
    {
        StandInGame hover;
        hover.hoverTarget = target;
        for (const ObjectHandle& object : {rock, other, villager})
            object->Draw(0.0f, {}, {});
        const zr::FXHandle glow = Effect("Static_Glow.fxo");
        const zr::FXHandle skinnedGlow = Effect("Skinned_Glow.fxo");
        const bool onRock = target.Get() == rock.Get();
        EXPECT_EQ(FiledUnder("Exterior\\Rock_1.x", glow), onRock);
        EXPECT_FALSE(FiledUnder("Exterior\\Rock_1_shadow.x", glow));
        EXPECT_FALSE(FiledUnder("Exterior\\Rock_2.x", glow));
        EXPECT_EQ(FiledUnder("Animated\\Human.x", skinnedGlow), !onRock);
        EXPECT_FALSE(FiledUnder("Animated\\Human_Shadow.x", skinnedGlow));
        EXPECT_EQ(FiledUnder("Morph\\face_male.x", glow), !onRock);
        scene_->Clear();
    }
}

// Numbers fall into two groups. 0, 76 and 98 are known but empty and stay silent, while 200 and -3
// are unknown and log one warning each: {200, -3} gives 2 and {200, 98} gives 1. Drawing twice
// shows that the warnings do not repeat with each frame.
TEST_F(ModelTest, EmptyAndUnknownAppearancesDrawNothing)
{
    struct Case
    {
        int model;
        int shadow;
        std::size_t warnings;
    };
    for (const Case c : {Case{76, 0, 0}, Case{0, 76, 0}, Case{200, -3, 2}, Case{200, 98, 1}})
    {
        zr::test::CapturedLog().clear();
        const ObjectHandle rock = Place(kTypeRock, {1, 1, 0}, c.model, c.shadow);
        rock->Draw(0.0f, {}, {});
        rock->Draw(0.0f, {}, {});
        EXPECT_EQ(scene_->GetItemCount(), 0u);
        EXPECT_EQ(LinesStartingWith("AppearanceMgr - no ").size(), c.warnings);
        // The ray runs along y straight through the rock's spot at (1, 1), so the -1 for a miss
        // comes from the missing model and not from the aim.
        EXPECT_EQ(Part<ModelPickLink>(rock, kDataExteriorModel).IntersectRay({1, -5, 0.5f}, {0, 1, 0}),
                  -1.0f);
    }
    // The villager's empty animated appearance 3 neither draws nor animates.
    const ObjectHandle villager = MakeVillager(false, {2, 2, 0});
    auto& body = Part<AnimatedModel>(villager, kDataBodyModel);
    // Only the body is emptied; the shadow and the face keep their appearances. Still nothing at
    // all may be queued, since both depend on the body's skeleton. Playing and updating must also
    // cope with a body that has no animations.
    body.SetAppearance(3);
    body.PlayAnimation(11, 0.0f, 0.1f, 1.0f);
    body.Update(100.0f);
    villager->Draw(0.0f, {}, {});
    EXPECT_EQ(Submitted(), (std::vector<std::string>{}));
    EXPECT_FALSE(body.IsAnimationPlaying(11));
}

TEST_F(ModelTest, PlayingOneAnimationThenAnotherQueuesTheOverlap)
{
    const ObjectHandle villager = MakeVillager(true, {2, 2, 0});
    auto& body = Part<AnimatedModel>(villager, kDataBodyModel);
    const auto& buffer = body.GetModel().Animation();
    ASSERT_GT(buffer.GetAnimations().size(), 11u);
    const float a = buffer.GetAnimations()[7].period;
    ASSERT_GT(a, 0.0f);
    body.PlayAnimationThen(7, 14, 0.25f, 0.2f, 1.0f);
    ASSERT_EQ(buffer.GetQueue().size(), 2u);
    EXPECT_EQ(buffer.GetQueue()[0].targetAnimation, 7);
    EXPECT_NEAR(buffer.GetQueue()[0].startDelay, 0.0f, 1e-6f);
    EXPECT_NEAR(buffer.GetQueue()[0].blendLength, 0.25f * a, 1e-5f);
    EXPECT_EQ(buffer.GetQueue()[1].targetAnimation, 14);
    EXPECT_NEAR(buffer.GetQueue()[1].startDelay, 0.8f * a, 1e-5f);
    EXPECT_NEAR(buffer.GetQueue()[1].blendLength, 0.2f * a, 1e-5f);
    // Asked again while it is queued: nothing more.
    body.PlayAnimationThen(7, 14, 0.25f, 0.2f, 1.0f);
    EXPECT_EQ(buffer.GetQueue().size(), 2u);

    // The logic steps run the queue: game seconds at 1/192 of a visual second.
    body.Update(1.0f);
    EXPECT_TRUE(body.IsAnimationPlaying(7));
    // This many game seconds are 0.8a visual seconds, the start delay of the second entry. The
    // empty queue checked below shows that the second animation has really begun, since an
    // animation that is only queued already counts as playing.
    body.Update(192.0f * 0.8f * a);
    EXPECT_TRUE(body.IsAnimationPlaying(14));
    EXPECT_TRUE(buffer.GetQueue().empty());
}

TEST_F(ModelTest, AGestureFromIdleBackToIdleIsPlayed)
{
    // A wave while standing idle returns to that same idle: the idle playing must not stop it.
    const ObjectHandle villager = MakeVillager(true, {2, 2, 0});
    auto& body = Part<AnimatedModel>(villager, kDataBodyModel);
    body.PlayAnimation(8, 0.0f, 0.0f, 1.0f);
    body.Update(1.0f);
    ASSERT_TRUE(body.IsAnimationPlaying(8));
    body.PlayAnimationThen(13, 8, 0.1f, 0.1f, 1.0f);
    // No Update has run since the call and both entries are still queued, so waiting in the queue
    // is enough for IsAnimationPlaying to answer true.
    EXPECT_TRUE(body.IsAnimationPlaying(13));
    EXPECT_EQ(body.GetModel().Animation().GetQueue().size(), 2u);
}

TEST_F(ModelTest, VillagersAnimateApartAndTheirShadowsFollowTheirBodies)
{
    const ObjectHandle a = MakeVillager(true, {2, 2, 0});
    const ObjectHandle b = MakeVillager(false, {4, 2, 0});
    auto& bodyA = Part<AnimatedModel>(a, kDataBodyModel);
    auto& bodyB = Part<AnimatedModel>(b, kDataBodyModel);
    // The speed of 1.5 differs from the default so that the check on the second villager can tell
    // whether the two share one animation state: its speed must still be 1.
    bodyA.PlayAnimation(11, 0.0f, 0.1f, 1.5f);
    bodyA.Update(1.0f);
    EXPECT_TRUE(bodyA.IsAnimationPlaying(11));
    EXPECT_FALSE(bodyB.IsAnimationPlaying(11));
    EXPECT_EQ(bodyB.GetModel().Animation().speed, 1.0f);
    auto& shadowA = Part<AnimatedModel>(a, kDataVillagerShadowModel);
    EXPECT_EQ(shadowA.GetSkeleton(), &bodyA.GetModel().Animation());
    EXPECT_EQ(Part<AnimatedModel>(b, kDataVillagerShadowModel).GetSkeleton(), &bodyB.GetModel().Animation());

    // A villager queues its shadow first, then body and face, unlike a rock, whose model comes
    // before its shadow.
    a->Draw(0.0f, {}, {});
    EXPECT_EQ(Submitted(), (std::vector<std::string>{"Animated\\Human_Shadow.x", "Animated\\Human.x",
                                                     "Morph\\face_male.x"}));
    for (const char* effect : {"Skinning.fxo", "SkinningAmbient.fxo", "SkinningFog.fxo"})
        EXPECT_TRUE(FiledUnder("Animated\\Human.x", Effect(effect))) << effect;
    EXPECT_TRUE(FiledUnder("Animated\\Human_Shadow.x", Effect("SkinnedShadowVolume.fxo")));
    // The face sits on the head: above the body's feet, on the villager's spot.
    const plat::Matrix& body = ItemOf("Animated\\Human.x").world;
    const plat::Matrix& face = ItemOf("Morph\\face_male.x").world;
    // In the item's matrix the translation is row 3, with height in column 1. The villager's game
    // position (2, 2, 0) therefore appears as x in m[3][0] and game y in m[3][2].
    EXPECT_NEAR(body.m[3][1], 0.0f, 1e-5f);
    EXPECT_GT(face.m[3][1], 0.5f); // the villager is 0.94 tall
    EXPECT_LT(face.m[3][1], 1.0f);
    EXPECT_NEAR(face.m[3][0], 2.0f, 0.5f);
    EXPECT_NEAR(face.m[3][2], 2.0f, 0.5f);
}

// The hand matrices are relative to the villager, not to the village. It stands at (2, 2), so
// village coordinates would add up to about 4, far beyond the 0.6 allowed. Height is z here,
// because the matrices have been turned back to game axes.
TEST_F(ModelTest, HandsAreInGameUnitsBesideTheBody)
{
    const ObjectHandle villager = MakeVillager(true, {2, 2, 0});
    auto& body = Part<AnimatedModel>(villager, kDataBodyModel);
    BoneMatrix left, right;
    body.GetLeftHandMatrix(left, 0.0f);
    body.GetRightHandMatrix(right, 0.0f);
    const Vector3 l = left.Translation();
    const Vector3 r = right.Translation();
    for (const Vector3& hand : {l, r})
    {
        EXPECT_GT(hand.z, 0.2f); // above the feet, below the head of a villager 0.94 tall
        EXPECT_LT(hand.z, 0.94f);
        EXPECT_LT(std::fabs(hand.x) + std::fabs(hand.y), 0.6f);
    }
    // Keeps the two calls from passing by returning the same hand.
    EXPECT_GT(std::fabs(l.x - r.x) + std::fabs(l.y - r.y), 0.1f);
}

TEST_F(ModelTest, ModelsAnswerRaysInGameUnits)
{
    const ObjectHandle rock = Place(kTypeRock, {10, 10, 0}, 1, 2);
    auto& pick = Part<ModelPickLink>(rock, kDataExteriorModel);
    // The direction has length 1, so the result is a distance in game units: the rock's centre is
    // 10 away and its near side a little less. A distance left in model units would be 84 times
    // larger. Pointing away from the rock or passing 50 above the ground gives -1.
    const float t = pick.IntersectRay({10, 0, 0.2f}, {0, 1, 0});
    EXPECT_GT(t, 5.0f);
    EXPECT_LT(t, 10.0f);
    EXPECT_EQ(pick.IntersectRay({10, 0, 0.2f}, {0, -1, 0}), -1.0f);
    EXPECT_EQ(pick.IntersectRay({0, 0, 50}, {1, 0, 0}), -1.0f);
}

TEST_F(ModelTest, TheSaveRecordIsTheAppearanceAndLoadingCopiesThePrototypeAgain)
{
    const std::string path = (std::filesystem::current_path() / "model.bin").string();
    const ObjectHandle villager = MakeVillager(true, {2, 2, 0});
    const ObjectHandle rock = Place(kTypeRock, {1, 1, 0}, 3, 4);
    {
        // The inner block closes the file before it is read back, so buffered bytes have reached
        // the disk by then.
        auto file = plat::File::Open(path, "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(
            villager->GetComponent(ObjectTypeTable::KindSlot(kTypeVondri, kDataFaceModel))->Save(*file));
        ASSERT_TRUE(
            rock->GetComponent(ObjectTypeTable::KindSlot(kTypeRock, kDataExteriorModel))->Save(*file));
    }
    std::string bytes;
    ASSERT_TRUE(plat::File::ReadAll(path, bytes, false));
    // Each record is just the appearance number as four bytes, lowest byte first: 2 for the male
    // face, then 3 for the rock. The explicit length of 8 is needed because the text contains zero
    // bytes.
    EXPECT_EQ(bytes, std::string("\x02\0\0\0\x03\0\0\0", 8));

    // The receiving objects start with different appearances, face 1 and model 0, so matching
    // values afterwards can only come from loading. The records carry no type or name, so they
    // must be loaded in the order they were saved.
    const ObjectHandle other = MakeVillager(false, {3, 3, 0});
    const ObjectHandle stone = Place(kTypeRock, {1, 1, 0}, 0, 0);
    auto file = plat::File::Open(path, "rb");
    ASSERT_NE(file, nullptr);
    auto& face = Part<MorphModel>(other, kDataFaceModel);
    ASSERT_TRUE(face.Load(*file));
    EXPECT_EQ(face.GetAppearance(), 2);
    EXPECT_EQ(face.GetModel().GetResource(), looks_->GetMorphPrototype(2).GetResource());
    auto& model = Part<StaticModel>(stone, kDataExteriorModel);
    ASSERT_TRUE(model.Load(*file));
    EXPECT_EQ(model.GetModel().GetResource(), looks_->GetStaticPrototype(3).GetResource());
    EXPECT_FALSE(model.Load(*file)); // the file has ended
    std::filesystem::remove(path);
}

// The villager factory hands the body its suit and the face its composed texture through the
// same call; a face that ignored it would show the prototype's face on every villager.
TEST_F(ModelTest, BodyAndFaceTakeTheTextureTheyAreGiven)
{
    const ObjectHandle villager = MakeVillager(true, {2, 2, 0});
    const zr::TextureFileHandle texture = zr::TextureResourceMgr::Instance()->LoadTexture("face.png");
    // Stops here if the texture did not load; otherwise the comparisons below could pass by
    // matching null with null.
    ASSERT_NE(texture.Get(), nullptr);
    // The casts make both calls go through the shared ModelLink interface, the one a caller uses
    // without knowing which kind of model it holds.
    for (ModelLink* model : {static_cast<ModelLink*>(&Part<AnimatedModel>(villager, kDataBodyModel)),
                             static_cast<ModelLink*>(&Part<MorphModel>(villager, kDataFaceModel))})
        model->SetFirstTexture(texture);
    EXPECT_EQ(Part<AnimatedModel>(villager, kDataBodyModel).GetModel().Textures().front().Get(),
              texture.Get());
    EXPECT_EQ(Part<MorphModel>(villager, kDataFaceModel).GetModel().Textures().front().Get(), texture.Get());
}

} // namespace
} // namespace objtest
