// What a generated village holds: the resource places, the igloos with their villagers and
// light pools, the plants on free ground, all following from the village name.
#include "Game/World/VillagePopulation.h"
#include "Game/Objects/Descriptions.h"
#include "Game/Objects/Entrance.h"
#include "Game/Objects/Inventory.h"
#include "Game/Objects/NewVillage.h"
#include "VillageMgrFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

using namespace objtest;

// A snapshot by value of one object on the ground, so the layout of one generation can still be
// compared after the village has been generated anew.
struct Placed
{
    int type;
    Vector3 position;
    Quaternion turn;
    // Appearance of the exterior model, or -1 when the object has no such component; shadow
    // follows the same rule.
    int model;
    int shadow;
};

// Positions and turns are compared byte by byte, not within a tolerance: a repeated generation
// must give the same floats to the last bit, and even 0.0 against -0.0 counts as a difference.
bool operator==(const Placed& a, const Placed& b)
{
    return a.type == b.type && a.model == b.model && a.shadow == b.shadow &&
           std::memcmp(&a.position, &b.position, sizeof a.position) == 0 &&
           std::memcmp(&a.turn, &b.turn, sizeof a.turn) == 0;
}

// An object without name data gives an empty string, so callers can compare or print the result
// without a null check.
std::string NameOf(const Object* object)
{
    const QF::String* name = object->GetDataAs<QF::String>(kDataName);
    return name != nullptr ? name->CStr() : "";
}

// Measured on the ground plane only; the height p.z plays no part in any of the distance rules
// below.
float Distance(const Vector3& p, float x, float y)
{
    return std::hypot(p.x - x, p.y - y);
}

class PopulationTest : public VillageTest
{
protected:
    // Every object on the village's ground once, in cell order.
    std::vector<Object*> OnGround() const
    {
        const auto& grid = Part<MovementGrid>(villages_->GetVillage(), kDataMovementGrid);
        std::vector<Object*> found;
        // The grid can list one object in several cells. The set drops the repeats while the
        // vector keeps the order of first sighting, which does not depend on pointer values and so
        // can be compared between generations.
        std::set<Object*> seen;
        for (int y = 0; y < grid.GetCellsPerSide(); ++y)
            for (int x = 0; x < grid.GetCellsPerSide(); ++x)
                for (const ObjectHandle& object : *grid.GetCell(x, y))
                    if (seen.insert(object.Get()).second)
                        found.push_back(object.Get());
        return found;
    }

    // Scans the whole grid again on each call and keeps the order of OnGround. The result is empty
    // when nothing matches, so tests that take element 0 rely on the village holding at least one
    // such object.
    std::vector<Object*> OfType(int type) const
    {
        std::vector<Object*> found;
        for (Object* object : OnGround())
            if (object->GetType() == type)
                found.push_back(object);
        return found;
    }

    // Reduces the ground to comparable values in cell order. Two layouts are equal only if the
    // same things stand in the same sequence, not merely if the same set of things exists.
    std::vector<Placed> Layout() const
    {
        std::vector<Placed> layout;
        for (Object* object : OnGround())
        {
            const auto* model = FindComponent<StandInModel>(object, kDataExteriorModel);
            const auto* shadow = FindComponent<StandInModel>(object, kDataShadowModel);
            layout.push_back({object->GetType(), object->position, object->orientation,
                              model ? model->appearance : -1, shadow ? shadow->appearance : -1});
        }
        return layout;
    }

    // An empty slot becomes "-" instead of being skipped, so a name keeps its index and a villager
    // who changes slot shows up as a difference.
    std::vector<std::string> Villagers() const
    {
        std::vector<std::string> names;
        for (int slot = 0; slot < 8; ++slot)
            names.push_back(objects_->GetVillager(slot) ? NameOf(objects_->GetVillager(slot).Get()) : "-");
        return names;
    }
};

TEST_F(PopulationTest, TheSameNameGivesTheSamePlacesTurnsAndVillagers)
{
    for (const char* name : {"Frostby", "Vondria", "A"})
    {
        SCOPED_TRACE(name);
        Generate(name);
        const std::vector<Placed> first = Layout();
        const std::vector<std::string> villagers = Villagers();
        // Copied, because the manager's own list is generated again before the comparison.
        const std::vector<zr::GroundDecal> decals = villages_->GetDecals();
        // A different village comes in between, so anything carried over from the previous
        // generation would spoil the repeat. The inequality that follows also shows that the
        // layout really depends on the name.
        Generate("Somewhere else");
        EXPECT_NE(Layout(), first);
        Generate(name);
        EXPECT_EQ(Layout(), first);
        EXPECT_EQ(Villagers(), villagers);
        // Must stop the test on a mismatch: the loop below indexes the new list by the old count.
        ASSERT_EQ(villages_->GetDecals().size(), decals.size());
        for (std::size_t i = 0; i < decals.size(); ++i)
            EXPECT_EQ(std::memcmp(&villages_->GetDecals()[i], &decals[i], sizeof decals[i]), 0) << i;
    }
}

TEST_F(PopulationTest, EveryIglooHoldsOneVillagerNamedAfterItAndSlotZeroIsThePlayer)
{
    Generate("Frostby");
    // The resource places and igloos have exact counts. Plants have only upper limits, since fewer
    // may be placed, and of the plants only trees are required to appear at all.
    EXPECT_EQ(OfType(kTypeIceFishingHut).size(), 1u);
    EXPECT_EQ(OfType(kTypeForest).size(), 1u);
    EXPECT_EQ(OfType(kTypeSnowMine).size(), 1u);
    const std::vector<Object*> igloos = OfType(kTypeIgloo);
    ASSERT_EQ(igloos.size(), 8u);
    EXPECT_LE(OfType(kTypeShrub).size(), 10u);
    EXPECT_LE(OfType(kTypeRock).size(), 7u);
    EXPECT_LE(OfType(kTypeTree).size(), 20u);
    EXPECT_GT(OfType(kTypeTree).size(), 0u);

    std::set<std::string> names;
    for (int slot = 0; slot < 8; ++slot)
    {
        SCOPED_TRACE(slot);
        const ObjectHandle villager = objects_->GetVillager(slot);
        ASSERT_TRUE(villager);
        names.insert(NameOf(villager.Get()));
        // Villager and igloo are linked from both sides: the controller's home and the villager's
        // container name the igloo, and the igloo's description names the villager as resident.
        // All of these must agree.
        Object* home = Part<StandInController>(villager, kDataController).home;
        ASSERT_NE(home, nullptr);
        EXPECT_EQ(villager->container, home);
        EXPECT_EQ(NameOf(home), NameOf(villager.Get()) + "'s Igloo");
        EXPECT_EQ(Part<IglooDescription>(ObjectHandle(home), kDataIglooDescription).resident, villager.Get());
        // Generate passes true for the player, and the slots alternate from there, so the even
        // slots are male.
        EXPECT_EQ(Part<StandInController>(villager, kDataController).isMale, slot % 2 == 0);
        // Without a device the layers cannot load: the face still takes the empty texture.
        const StandInModel& face = Part<StandInModel>(villager, kDataFaceModel);
        EXPECT_EQ(face.textureChanges, 1);
        EXPECT_EQ(face.firstTexture.Get(), nullptr);
    }
    // Eight insertions leaving eight entries means no two villagers share a name.
    EXPECT_EQ(names.size(), 8u);
    EXPECT_EQ(NameOf(objects_->GetVillager(0).Get()), "Alpha");
    EXPECT_EQ(objects_->GetHumanVondri(), objects_->GetVillager(0));
    EXPECT_EQ(objects_->GetViewVondri(), objects_->GetVillager(0));

    const auto& description = Part<VillageDescription>(villages_->GetVillage(), kDataVillageDescription);
    // The village's own links must point at the very objects found on the ground, not at others of
    // the same type.
    EXPECT_EQ(description.forest.Get(), OfType(kTypeForest)[0]);
    EXPECT_EQ(description.snowMine.Get(), OfType(kTypeSnowMine)[0]);
    EXPECT_EQ(description.fishingHut.Get(), OfType(kTypeIceFishingHut)[0]);
}

TEST_F(PopulationTest, IgloosKeepThePlaceTheirPickGaveThemWhateverIsPutInThemAfterwards)
{
    for (const char* name : {"Frostby", "Vondria"})
    {
        SCOPED_TRACE(name);
        Generate(name);
        // The thirteen igloo sites and the same picks, snapped: furnishing an igloo and making
        // its villager must leave the igloo where its pick put it, unturned.
        zr::PlacementCandidates sites;
        // Of the 5 by 5 points spaced 10 apart, those within 20 of the centre stay: the inner nine
        // and the four at exactly 20 along the axes. A point such as (95, 85) is about 22.4 away
        // and drops out, which leaves 13.
        for (float y = 55.0f; y <= 95.0f; y += 10.0f)
            for (float x = 55.0f; x <= 95.0f; x += 10.0f)
                if (Distance({x, y, 0.0f}, 75.0f, 75.0f) <= 20.0f)
                    sites.push_back({x, y, 0.0f});
        ASSERT_EQ(sites.size(), 13u);
        const VillageOffset offset = VillageNameOffset(std::string(name) + " igloos", 13.0f);
        const auto& ground = Part<MovementGrid>(villages_->GetVillage(), kDataMovementGrid);
        for (int slot = 0; slot < 8; ++slot)
        {
            SCOPED_TRACE(slot);
            // Each pick removes its site from the list, so the picks must be repeated once per
            // slot, in slot order, for the later ones to match.
            Vector3 p = zr::PickPlacement(sites, slot, offset, 3.0f);
            // A pick carries no ground height, so p is snapped in place before the comparison;
            // without this z would stay 0.
            ground.SnapToGround(p);
            const Object* igloo = Part<StandInController>(objects_->GetVillager(slot), kDataController).home;
            ASSERT_NE(igloo, nullptr);
            // An exact match of bytes, so even a tiny shift caused by furnishing the igloo or
            // making its villager fails here.
            EXPECT_EQ(std::memcmp(&igloo->position, &p, sizeof p), 0)
                << igloo->position.x << ", " << igloo->position.y << ", " << igloo->position.z;
            EXPECT_EQ(igloo->orientation.w, 1.0f);
            EXPECT_EQ(igloo->orientation.z, 0.0f);
            EXPECT_EQ(igloo->container, villages_->GetVillage().Get());
        }
    }
}

TEST_F(PopulationTest, ALoadedIglooFindsItsFurnitureAgainAndKeepsNoLinkToWhatWent)
{
    Generate("Frostby");
    const ObjectHandle villager = objects_->GetVillager(3);
    const ObjectHandle home(Part<StandInController>(villager, kDataController).home);
    ASSERT_TRUE(home);
    const std::string path = TempFile("igloo.rec");
    {
        // The inner block ends this file's scope before the path is opened for reading below.
        auto file = OpenFile(path, "wb");
        ASSERT_TRUE(home->Save(*file));
    }

    // Read back into a bare igloo set up as a new one would be, and into the furnished igloo
    // itself, whose grid throws its own furniture away for what the file holds.
    ObjectHandle bare(Object::Create(kTypeIgloo));
    // The interior has to be in place before Load, which reads the saved contents into it.
    SetUpIglooInterior(*bare.Get());
    for (const ObjectHandle& igloo : {bare, home})
    {
        SCOPED_TRACE(igloo == home ? "furnished" : "bare");
        {
            auto file = OpenFile(path, "rb");
            ASSERT_TRUE(igloo->Load(*file));
        }
        const IglooDescription& description = Part<IglooDescription>(igloo, kDataIglooDescription);
        // The owner must be the igloo that was loaded into. For the bare one that is a different
        // object from the igloo that was saved.
        EXPECT_EQ(description.owner, igloo.Get());
        // Also holds for the furnished igloo, which had its villager before loading: the count
        // must not become 2.
        EXPECT_EQ(description.occupants, 1);
        struct Link
        {
            Object* object;
            int type;
            const char* name; // null: no name to check
        };
        // The raw links are gathered in a table so each gets the same checks: set, of the right
        // type, and contained in this igloo rather than in the one the file came from.
        for (const Link& link : {Link{description.bed, kTypeBedding, "Old Bed"},
                                 Link{description.fireplace, kTypeFirePlace, "Spit"},
                                 Link{description.shelf, kTypeItemShelf, "Tiny Shelf"},
                                 Link{description.exit, kTypeExit, nullptr}})
        {
            SCOPED_TRACE(link.type);
            ASSERT_NE(link.object, nullptr);
            EXPECT_EQ(link.object->GetType(), link.type);
            EXPECT_EQ(link.object->container, igloo.Get());
            if (link.name != nullptr)
            {
                EXPECT_EQ(NameOf(link.object), link.name);
            }
        }
        // The saved igloo has no trophy case, so the link must be null after loading.
        EXPECT_EQ(description.trophyCase, nullptr);
        EXPECT_EQ(Part<Inventory>(ObjectHandle(description.shelf), kDataFurnitureInventory).GetCount(), 3u);
    }
}

TEST_F(PopulationTest, PlacesIgloosLightsAndPlantsKeepTheirRules)
{
    for (const char* name : {"Frostby", "Vondria", "Northwind", "Q"})
    {
        SCOPED_TRACE(name);
        Generate(name);
        // Centre of the ground on both axes; the ground is 150 wide, as the mask lookup below
        // shows.
        const float half = 75.0f;
        const float lakeX = villages_->GetLakeCentreX(), lakeY = villages_->GetLakeCentreY();
        const float lakeRadius = villages_->GetLakeRadius();

        // The hut on the lake; the forest and the mine a third and two thirds around from it.
        const Vector3 hut = OfType(kTypeIceFishingHut)[0]->position;
        EXPECT_FLOAT_EQ(hut.x, lakeX);
        EXPECT_FLOAT_EQ(hut.y, lakeY);
        const float lakeAngle = std::atan2(lakeY - half, lakeX - half);
        std::multiset<int> turns;
        for (int type : {kTypeForest, kTypeSnowMine})
        {
            const Vector3 p = OfType(type)[0]->position;
            EXPECT_GE(Distance(p, half, half), 38.75f - 1e-3f);
            float turn = (std::atan2(p.y - half, p.x - half) - lakeAngle) * 180.0f / 3.14159265f;
            // The difference of two atan2 angles lies between -360 and 360. Adding 720 makes it
            // positive before fmod, so -120 becomes 600 and then 240.
            turn = std::fmod(turn + 720.0f, 360.0f);
            turns.insert(int(std::lround(turn)));
        }
        // Forest and mine may swap bearings from village to village, but they cannot share one:
        // {120, 120} would not match.
        EXPECT_EQ(turns, (std::multiset<int>{120, 240}));
        EXPECT_FLOAT_EQ(villages_->GetForestRadius(), 12.0f);
        EXPECT_FLOAT_EQ(villages_->GetSnowMineRadius(), 12.0f);

        // Each igloo's light pool lies 3.5 in front of it; its door is where it was made.
        std::vector<const zr::GroundDecal*> lights;
        for (const zr::GroundDecal& decal : villages_->GetDecals())
            if (decal.kind == zr::kDecalIglooLight)
                lights.push_back(&decal);
        const std::vector<Object*> igloos = OfType(kTypeIgloo);
        ASSERT_EQ(lights.size(), 8u);
        for (Object* igloo : igloos)
        {
            bool lit = false;
            // A pool is a square of half-width 1.65 centred 3.5 below the igloo in y. For an igloo
            // at y = 75 the centre is at 71.5 and the corners checked are at 69.85 and 73.15. One
            // matching pool among the eight is enough.
            for (const zr::GroundDecal* light : lights)
                lit = lit || (std::fabs(light->corners[0][0] - (igloo->position.x - 1.65f)) < 1e-4f &&
                              std::fabs(light->corners[0][1] - (igloo->position.y - 3.5f - 1.65f)) < 1e-4f &&
                              std::fabs(light->corners[3][1] - (igloo->position.y - 3.5f + 1.65f)) < 1e-4f &&
                              light->angle == 3.1415927f && light->value == 0.7f);
            EXPECT_TRUE(lit) << NameOf(igloo);
            // Sites lie within 20 of the centre and the jitter adds up to 3 per axis, so the
            // farthest is 20 + 3 * sqrt(2), about 24.24.
            EXPECT_LE(Distance(igloo->position, half, half), 20.0f + 3.0f * std::sqrt(2.0f));
            const Entrance& door = Part<Entrance>(ObjectHandle(igloo), kDataOutsideEntrance);
            EXPECT_FLOAT_EQ(door.offset.y, -4.3f);
            // The door's turn maps +y to -y, so it faces the side where the light pool lies.
            EXPECT_NEAR(Rotate(door.orientation, {0.0f, 1.0f, 0.0f}).y, -1.0f, 1e-5f);
        }

        // Free ground: the rules hold at every candidate point.
        zr::VillagePopulation population(*villages_);
        const zr::PlacementCandidates candidates = population.CollectPlacementCandidates();
        // An empty list would let the loop below pass without checking anything.
        EXPECT_FALSE(candidates.empty());
        const MaskTexels& border = *villages_->GetBorderMask();
        for (const Vector3& p : candidates)
        {
            EXPECT_GE(Distance(p, half, half), 20.0f);
            EXPECT_GE(Distance(p, lakeX, lakeY), lakeRadius);
            EXPECT_GE(Distance(p, villages_->GetForestSiteX(), villages_->GetForestSiteY()), 12.0f);
            EXPECT_GE(Distance(p, villages_->GetSnowMineSiteX(), villages_->GetSnowMineSiteY()), 12.0f);
            // Keeps a margin of 20 from each edge of the ground.
            EXPECT_TRUE(p.x >= 20.0f && p.y >= 20.0f && p.x <= 130.0f && p.y <= 130.0f);
            EXPECT_LE(p.z, 3.0f);
            // The mask has 256 by 256 texels in rows, and only 0 is free ground. The point (75,
            // 20) falls in column 128 and row 34, so index 34 * 256 + 128 = 8832.
            EXPECT_EQ(border[std::size_t(int(p.y / 150.0f * 256.0f) * 256 + int(p.x / 150.0f * 256.0f))], 0);
        }
        // The jitter moves a plant off its point by at most 10 per axis; height and lake are
        // tested where it ends up.
        for (int type : {kTypeShrub, kTypeRock, kTypeTree})
            for (Object* plant : OfType(type))
            {
                EXPECT_LE(plant->position.z, 3.0f);
                EXPECT_GE(Distance(plant->position, lakeX, lakeY), lakeRadius);
                // Candidates start at least 20 from the centre, but the jitter may carry a plant
                // inwards by 10 * sqrt(2), leaving a lower limit of about 5.86.
                EXPECT_GE(Distance(plant->position, half, half), 20.0f - 10.0f * std::sqrt(2.0f));
                EXPECT_NEAR(plant->orientation.x, 0.0f, 0.0f);
                // With x at zero, a unit length made up of z and w alone means the plant is turned
                // about the vertical axis and never tilted.
                EXPECT_NEAR(plant->orientation.z * plant->orientation.z +
                                plant->orientation.w * plant->orientation.w,
                            1.0f, 1e-5f);
            }

        // Rocks alternate between the two rock looks.
        std::set<std::pair<int, int>> looks;
        // Model and shadow are kept as a pair, so a rock wearing one look's model with the other's
        // shadow, such as (1, 4), fails.
        for (Object* rock : OfType(kTypeRock))
            looks.insert({Part<StandInModel>(ObjectHandle(rock), kDataExteriorModel).appearance,
                          Part<StandInModel>(ObjectHandle(rock), kDataShadowModel).appearance});
        for (const auto& look : looks)
            EXPECT_TRUE(look == std::make_pair(1, 2) || look == std::make_pair(3, 4));
    }
}

TEST(PickPlacementTest, TakesOneCandidateOutAndAnEmptyListGivesNothing)
{
    zr::PlacementCandidates empty;
    // With nothing to pick from, the result is the zero vector, without the jitter added.
    const Vector3 none = zr::PickPlacement(empty, 0, {1.0f, 2.0f}, 10.0f);
    EXPECT_EQ(none.x, 0.0f);
    zr::PlacementCandidates list;
    for (int i = 0; i < 13; ++i)
        list.push_back({float(10 * i), 50.0f, 7.0f});
    std::set<float> taken;
    for (int k = 0; k < 13; ++k)
    {
        // The list is passed by reference and shrinks with each call. The height of 7 given to the
        // candidates does not come back: a pick has z = 0.
        const Vector3 p = zr::PickPlacement(list, k, {26.0f, 39.0f}, 3.0f);
        EXPECT_EQ(p.z, 0.0f);
        EXPECT_NEAR(p.y, 50.0f, 3.0f);
        // Candidates are 10 apart and the jitter is at most 3, so rounding recovers the one that
        // was picked: 47 gives 4.7 and then 5.
        taken.insert(std::round(p.x / 10.0f));
    }
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(taken.size(), 13u);
}

} // namespace
