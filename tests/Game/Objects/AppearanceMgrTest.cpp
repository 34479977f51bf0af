// The appearance manager: the load with its log lines and message boxes, the tables by index,
// the bounds of every index space and the particle batches' effects.
#include "Game/Objects/AppearanceFixture.h"
#include "Particles/ParticleEffectSource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace objtest
{
namespace
{

using VQ::AppearanceMgr;

// Serves both as the filter for the log lines and as the length to cut off, which leaves the bare
// group name.
const char* const kInitialized = "AppearanceMgr - Initialized ";

TEST_F(AppearanceTest, EveryFilePresentLogsTheGroupsInOrderAndAsksNothing)
{
    // The first AddRef does the whole load. SetUp has already supplied missing effects and cleared
    // the boxes and the log, so what is read below comes from this load alone. The fixture's
    // TearDown releases the manager.
    ASSERT_NE(AppearanceMgr::AddRef(), nullptr);
    // The 27 names are compared as a list because order matters and "Fish" occurs twice, at places
    // 21 and 23; a set would lose one of them.
    const std::vector<std::string> expected = {
        "Villager Body", "Villager Faces", "Tree",           "Rocks",          "Shrub",    "Igloo",
        "Village",       "Lake",           "Footprints",     "Village Decals", "Exit Mat", "Fishing Hut",
        "Snow Mine",     "Forest",         "Igloo Interior", "Fireplaces",     "Beds",     "Trophy Case",
        "Shelves",       "Wood",           "Fish",           "Water",          "Fish",     "Snow",
        "Glow",          "Particles",      "Shapes"};
    std::vector<std::string> groups;
    for (const zr::test::CapturedLine& line : LinesStartingWith(kInitialized))
    {
        // The lines are gathered by their text from any channel, so channel and level have to be
        // checked separately.
        EXPECT_EQ(line.channel, QF::kLogApplication);
        EXPECT_EQ(line.level, QF::kLogInfo);
        groups.push_back(line.text.substr(std::string(kInitialized).size()));
    }
    EXPECT_EQ(groups, expected);
    EXPECT_TRUE(AskedBoxes().empty());
    EXPECT_TRUE(LinesStartingWith("The AppearanceMgr could not").empty());
    // The switch the shadows were loaded under is back on for whatever loads next.
    EXPECT_TRUE(zr::g_prepareMeshes);
}

TEST_F(AppearanceTest, AMissingModelCostsOneBoxAndOneWarningAndTheLoadGoesOn)
{
    // The file must be hidden before AddRef, since that is when it is read. The destructor gives
    // it its name back even when an ASSERT leaves early, which matters because the tests of this
    // binary share one copied folder.
    const HiddenFile hidden("Resources/Models/Items/Fish_3.x");
    const AppearanceMgr* looks = AppearanceMgr::AddRef();
    ASSERT_NE(looks, nullptr);
    ASSERT_EQ(AskedBoxes().size(), 1u);
    EXPECT_EQ(AskedBoxes()[0].title, "File Not Found Error");
    // A model is named by its path below the models folder, while a missing effect is named with
    // its full "Resources\FX Files\" path.
    EXPECT_EQ(AskedBoxes()[0].text,
              "The following file was not found: \n\nItems\\Fish_3.x\n\nThis file is not strictly required "
              "for gameplay,\nbut may some effects or models may not appear correctly.\nPlease ensure that "
              "the Resources folder exists.\nIf the problem persists, re-install Glimra.");
    const auto warnings = LinesStartingWith("The AppearanceMgr could not");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].text, "The AppearanceMgr could not get a handle to the file \"Items\\Fish_3.x\"");
    EXPECT_EQ(warnings[0].channel, QF::kLogApplication);
    EXPECT_EQ(warnings[0].level, QF::kLogWarning);
    // All 27 groups still report, the one with the missing fish included, so this line does not
    // mean that a group is complete.
    EXPECT_EQ(LinesStartingWith(kInitialized).size(), 27u);

    // Fish of row 2 draw nothing, their shadow and their neighbours do.
    EXPECT_EQ(looks->GetStaticPrototype(26).GetResource(), nullptr);
    EXPECT_EQ(looks->GetStaticEffects(26).size(), 3u);
    EXPECT_NE(looks->GetStaticPrototype(31).GetResource(), nullptr);
    EXPECT_NE(looks->GetStaticPrototype(25).GetResource(), nullptr);
    EXPECT_NE(looks->GetStaticPrototype(27).GetResource(), nullptr);
}

TEST_F(AppearanceTest, AMissingEffectLeavesItsListWithoutIt)
{
    const HiddenFile hidden("Resources/FX Files/Static_Glow.fxo");
    const AppearanceMgr* looks = AppearanceMgr::AddRef();
    ASSERT_EQ(AskedBoxes().size(), 1u);
    // The blank lines on both sides are part of the search, so the path must stand alone in the
    // text and be complete.
    EXPECT_NE(AskedBoxes()[0].text.find("\n\nResources\\FX Files\\Static_Glow.fxo\n\n"), std::string::npos);
    EXPECT_EQ(LinesStartingWith("The AppearanceMgr could not get a handle to the file "
                                "\"Resources\\FX Files\\Static_Glow.fxo\"")
                  .size(),
              1u);
    // The missing effect is left out instead of being entered as a null handle. Code that walks a
    // list can therefore take its size as the number of effects it really has.
    EXPECT_TRUE(looks->GetStaticEffects(AppearanceMgr::kStaticGlow).empty());
    // An empty list has no pass effect: highlighted models go without the glow.
    EXPECT_EQ(looks->GetModelPassEffect(AppearanceMgr::kStaticGlow).Get(), nullptr);
}

TEST_F(AppearanceTest, EachIndexHoldsItsModelAndItsEffects)
{
    const AppearanceMgr* looks = AppearanceMgr::AddRef();
    struct Case
    {
        AppearanceMgr::Space space;
        int index;
        std::size_t effects;
        bool model;
        const char* first; // the main pass; null for an empty list
    };
    // The rows cover the combinations a caller can meet: model and effects, effects without a
    // model (static 55, 58 and 97), and neither (index 0 of three spaces, static 76, animated 3).
    // Shadow models, such as static 2 and 96, have a single effect.
    const Case cases[] = {
        {AppearanceMgr::kStaticSpace, 0, 0, false, nullptr},
        {AppearanceMgr::kStaticSpace, 1, 3, true, "TextureSurfaceDiffuseSpecular.fxo"},
        {AppearanceMgr::kStaticSpace, 2, 1, true, "ShadowVolume.fxo"},
        {AppearanceMgr::kStaticSpace, 7, 3, true, "NormalMapping.fxo"},
        {AppearanceMgr::kStaticSpace, 15, 2, true, "NormalMapping.fxo"},
        {AppearanceMgr::kStaticSpace, 47, 2, true, "TextureSurfaceDiffuseSpecular.fxo"},
        {AppearanceMgr::kStaticSpace, 55, 2, false, "VillageSurfaceLOD1.fxo"},
        {AppearanceMgr::kStaticSpace, 58, 2, false, "LakeAmbient.fxo"},
        {AppearanceMgr::kStaticSpace, 75, 2, true, "MaterialSurfaceDiffuseSpecular.fxo"},
        {AppearanceMgr::kStaticSpace, 76, 0, false, nullptr},
        {AppearanceMgr::kStaticSpace, 87, 2, true, "TextureSurfaceDiffuseSpecular.fxo"},
        {AppearanceMgr::kStaticSpace, 96, 1, true, "ShadowVolume.fxo"},
        {AppearanceMgr::kStaticSpace, 97, 1, false, "Static_Glow.fxo"},
        {AppearanceMgr::kAnimatedSpace, 0, 0, false, nullptr},
        {AppearanceMgr::kAnimatedSpace, 1, 3, true, "Skinning.fxo"},
        {AppearanceMgr::kAnimatedSpace, 2, 1, true, "SkinnedShadowVolume.fxo"},
        {AppearanceMgr::kAnimatedSpace, 3, 0, false, nullptr},
        {AppearanceMgr::kAnimatedSpace, 4, 1, false, "Skinned_Glow.fxo"},
        {AppearanceMgr::kMorphSpace, 1, 3, true, "TextureSurfaceDiffuseSpecular.fxo"},
        {AppearanceMgr::kMorphSpace, 2, 3, true, "TextureSurfaceDiffuseSpecular.fxo"},
        {AppearanceMgr::kParticleSpace, 0, 0, false, nullptr},
        {AppearanceMgr::kParticleSpace, 5, 1, false, "Pointsprite.fxo"},
        {AppearanceMgr::kParticleSpace, 9, 1, false, "GossipBillboard.fxo"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "space " << c.space << " index " << c.index);
        const AppearanceMgr::EffectList* list = nullptr;
        bool model = false;
        // Each space has accessors of its own. The table uses just these four spaces, so list is
        // set before it is read below.
        switch (c.space)
        {
        case AppearanceMgr::kStaticSpace:
            list = &looks->GetStaticEffects(c.index);
            model = looks->GetStaticPrototype(c.index).GetResource() != nullptr;
            break;
        case AppearanceMgr::kAnimatedSpace:
            list = &looks->GetAnimatedEffects(c.index);
            model = looks->GetAnimatedModel(c.index).GetResource() != nullptr;
            break;
        case AppearanceMgr::kMorphSpace:
            list = &looks->GetMorphEffects(c.index);
            model = looks->GetMorphPrototype(c.index).GetResource() != nullptr;
            break;
        case AppearanceMgr::kParticleSpace:
            // No model is looked up for particles, so model stays false, as their rows expect.
            list = &looks->GetParticleEffects(c.index);
            break;
        }
        EXPECT_EQ(list->size(), c.effects);
        EXPECT_EQ(model, c.model);
        // EXPECT does not stop at a wrong size, so the list is checked again before front(), which
        // is undefined on an empty one.
        if (c.first != nullptr && !list->empty())
        {
            // Loading the same name again yields the same resource, so comparing the pointers is
            // enough to identify the effect.
            EXPECT_EQ(list->front().Get(), Effect(c.first).Get());
        }
        // The batch keys read the same lists; an empty one has nothing to draw with.
        const AppearanceMgr::EffectList* batch = looks->GetBatchEffects({c.space, c.index});
        // The addresses are compared, not the contents: a batch key must lead to the very list the
        // accessor returns, or to null when that list is empty.
        EXPECT_EQ(batch, c.effects > 0 ? list : nullptr);
    }
}

TEST_F(AppearanceTest, IndicesOutsideTheTablesReadEmptyAndAreLoggedOnce)
{
    const AppearanceMgr* looks = AppearanceMgr::AddRef();
    // Drops the lines of the load, so that only those caused by the lookups below are counted.
    zr::test::CapturedLog().clear();
    // The second round repeats every bad lookup and must add no line. Static 98 and -1 are also
    // asked for through two accessors within one round, and still count once each.
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_EQ(looks->GetStaticPrototype(98).GetResource(), nullptr);
        EXPECT_EQ(looks->GetStaticPrototype(-1).GetResource(), nullptr);
        EXPECT_TRUE(looks->GetStaticEffects(98).empty());
        EXPECT_EQ(looks->GetModelPassEffect(-1).Get(), nullptr);
        EXPECT_EQ(looks->GetAnimatedModel(5).GetResource(), nullptr);
        EXPECT_EQ(looks->GetAnimatedPassEffect(5).Get(), nullptr);
        EXPECT_EQ(looks->GetMorphPrototype(3).GetResource(), nullptr);
        EXPECT_TRUE(looks->GetParticleEffects(10).empty());
        EXPECT_EQ(looks->GetBatchEffects({AppearanceMgr::kMorphSpace, 1000}), nullptr);
        // Spaces 0 and 5 do not exist. They give null without a line of their own, which is why
        // the count below stays at six.
        EXPECT_EQ(looks->GetBatchEffects({0, 1}), nullptr);
        EXPECT_EQ(looks->GetBatchEffects({5, 1}), nullptr);
    }
    // One line for each bad index: static 98 and -1, animated 5, morph 3 and 1000, particle 10.
    const auto lines = LinesStartingWith("AppearanceMgr - no ");
    EXPECT_EQ(lines.size(), 6u);
    for (const auto& line : lines)
        EXPECT_EQ(line.level, QF::kLogWarning) << line.text;
}

TEST_F(AppearanceTest, TheManagerFeedsTheParticleBatchesUntilItGoes)
{
    AppearanceMgr* looks = AppearanceMgr::AddRef();
    zr::SetParticleEffectSource(looks);
    // The key {1, 1} is index 1 of the particle space; in the other three spaces that index leads
    // with a different effect.
    const AppearanceMgr::EffectList* images = zr::GetParticleEffectSource()->GetBatchEffects({1, 1});
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(images->front().Get(), Effect("Image.fxo").Get());
    // This was the only user, so the manager goes and withdraws itself as the source. Both looks
    // and images dangle from here on and must not be used.
    AppearanceMgr::Release();
    EXPECT_EQ(zr::GetParticleEffectSource(), nullptr);
}

TEST_F(AppearanceTest, ShadowModelsKeepTheirStoredVertices)
{
    const AppearanceMgr* looks = AppearanceMgr::AddRef();
    const auto stride = [&](int index)
    {
        // EXPECT is used because ASSERT needs a function that returns void. A missing model or an
        // empty one gives 0, and as the left side of the comparisons below that fails too.
        const zr::ModelResource* resource = looks->GetStaticPrototype(index).GetResource();
        EXPECT_NE(resource, nullptr);
        return resource == nullptr || resource->GetContainers().empty()
                   ? 0u
                   : resource->GetContainers().front()->mesh->GetNumBytesPerVertex();
    };
    // The rock gets generated texture coordinates, normals and tangents; its shadow does not.
    EXPECT_GT(stride(1), stride(2));
    // A second model and its shadow, at 16 and 17, show the same difference in bytes per vertex.
    EXPECT_GT(stride(16), stride(17));
}

TEST_F(AppearanceTest, AnimatedModelsOfOneAppearanceAnimateApart)
{
    const AppearanceMgr* looks = AppearanceMgr::AddRef();
    // The models are returned by value: both copies point to one shared resource, but each has its
    // own animation state.
    zr::AnimatedModel a = looks->GetAnimatedModel(1);
    zr::AnimatedModel b = looks->GetAnimatedModel(1);
    ASSERT_NE(a.GetResource(), nullptr);
    EXPECT_EQ(a.GetResource(), b.GetResource());
    a.Animation().Queue({}, 11);
    a.Animation().Update(0.5f);
    // After half a second, animation 11 may be the current one or still be blending in; either
    // shows that a has started. Nothing was queued on b, so it must show no trace of it.
    EXPECT_EQ(a.Animation().GetCurrentAnimation() == 11 || a.Animation().IsBlending(), true);
    EXPECT_TRUE(b.Animation().GetQueue().empty());
    EXPECT_FALSE(b.Animation().IsBlending());
    EXPECT_FALSE(b.Animation().IsPlaying(11));
}

} // namespace
} // namespace objtest
