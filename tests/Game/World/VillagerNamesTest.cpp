/*
 * Pins down how a village name and a player decide who lives in the village. Fixed villages with
 * known results are compared slot by slot in ExpectVillage, once through DrawVillagers and once
 * through a VillagerNameGenerator working on shared VillagerDrawTables. That second path has a
 * fixed order: construct the generator on the tables, draw the slots from 0 upwards, then release
 * the looks. The other tests hold the rules behind those results, such as distinct names and
 * looks, alternating gender, the way out when no face is free, and the conversion of floats to
 * seeds.
 */
#include "Game/World/VillagerNames.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// What one slot must hold after the draw.
struct ExpectedVillager
{
    const char* name;
    bool male;
    // Kept as the bit pattern of the float, so the comparison is exact.
    std::uint32_t attributeBits;
    // Index into the look table of the villager's own gender, so the same number for a man and a
    // woman means two different looks.
    std::uint32_t lookIndex;
    // Index into the first-name table of the villager's gender. It is -1 for the player, whose
    // name is given and not drawn, even when it also stands in the table, as Harald does below.
    int nameIndex;
};

// One village and player with the full expected result. Slot 0 repeats the player's own data, so
// the table covers the player as well as the neighbours.
struct VillageCase
{
    const char* village;
    const char* player;
    bool playerMale;
    ExpectedVillager slots[kVillagerSlotCount];
};

constexpr std::uint32_t kPlayerAttribute = 0x3e800000u; // 0.25
// The attribute of slots 1 to 7 depends on the slot alone.
constexpr std::uint32_t kA1 = 0x3f2195e1u, kA2 = 0x3f000000u, kA3 = 0x3f013fffu, kA4 = 0x3ebdb432u,
                        kA5 = 0x3f000000u, kA6 = 0x3f028ff3u, kA7 = 0x3f0f9979u;

// Worked out independently of this code from the generation rules.
const VillageCase kVillages[] = {
    {"Glimra",
     "Ola",
     true,
     {{"Ola", true, kPlayerAttribute, 25, -1},
      {"Annika", false, kA1, 57, 84},
      {"Harald", true, kA2, 36, 34},
      {"Lovisa", false, kA3, 23, 47},
      {"Yngve", true, kA4, 54, 89},
      {"Petra", false, kA5, 16, 59},
      {"Abel", true, kA6, 26, 1},
      {"Marta", false, kA7, 61, 52}}},
    {"Snowfield",
     "Ingrid",
     false,
     {{"Ingrid", false, kPlayerAttribute, 35, -1},
      {"Hugo", true, kA1, 40, 36},
      {"Elin", false, kA2, 13, 14},
      {"Lennart", true, kA3, 55, 51},
      {"Signe", false, kA4, 62, 65},
      {"Folke", true, kA5, 52, 28},
      {"Hedda", false, kA6, 39, 27},
      {"Anton", true, kA7, 51, 7}}},
    // Empty names hash to a zero seed, which the generator treats as 1.
    {"",
     "",
     true,
     {{"", true, kPlayerAttribute, 45, -1},
      {"Margit", false, kA1, 69, 50},
      {"Per", true, kA2, 0, 66},
      {"Solveig", false, kA3, 18, 68},
      {"Linus", true, kA4, 21, 52},
      {"Greta", false, kA5, 48, 24},
      {"Isak", true, kA6, 19, 38},
      {"Signe", false, kA7, 62, 65}}},
    // Two draws here hit a used name or look and are drawn again.
    {"Village3",
     "Ola",
     true,
     {{"Ola", true, kPlayerAttribute, 25, -1},
      {"Agneta", false, kA1, 45, 82},
      {"Svante", true, kA2, 40, 79},
      {"Nora", false, kA3, 59, 57},
      {"Sixten", true, kA4, 48, 75},
      {"Ulrika", false, kA5, 10, 76},
      {"Alfred", true, kA6, 29, 5},
      {"Tuva", false, kA7, 39, 74}}},
    // The player took Harald's look, so the neighbour who would have been Harald is drawn again
    // and every later draw moves on.
    {"Glimra",
     "Harald",
     true,
     {{"Harald", true, kPlayerAttribute, 36, -1},
      {"Annika", false, kA1, 57, 84},
      {"Martin", true, kA2, 55, 57},
      {"Nora", false, kA3, 59, 57},
      {"Svante", true, kA4, 40, 79},
      {"Jenny", false, kA5, 51, 34},
      {"Olof", true, kA6, 44, 62},
      {"Gudrun", false, kA7, 3, 91}}},
};

// The attribute is built from the same bits that slot 0 expects, so it must pass through the draw
// unchanged.
PlayerVillager Player(const VillageCase& c)
{
    return {c.player, c.playerMale, std::bit_cast<float>(kPlayerAttribute)};
}

// Serves both the one-call draw and the slot-by-slot draw, so the two paths are held to the same
// results.
void ExpectVillage(const VillageCase& c, const std::array<VillagerIdentity, kVillagerSlotCount>& got)
{
    for (int k = 0; k < kVillagerSlotCount; ++k)
    {
        SCOPED_TRACE(std::string(c.village) + " / " + c.player + " slot " + std::to_string(k));
        const ExpectedVillager& e = c.slots[k];
        EXPECT_EQ(got[k].slot, k);
        EXPECT_EQ(got[k].name, e.name);
        EXPECT_EQ(got[k].male, e.male);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(got[k].attribute), e.attributeBits);
        EXPECT_EQ(got[k].lookIndex, e.lookIndex);
        EXPECT_EQ(got[k].nameIndex, e.nameIndex);
        // A look handed out is marked as taken, for the player as well as for the neighbours.
        EXPECT_EQ(got[k].look.used, 1);
    }
}

} // namespace

TEST(VillagerNames, VillagesGiveTheirKnownNeighbours)
{
    for (const VillageCase& c : kVillages)
        ExpectVillage(c, DrawVillagers(c.village, Player(c)));
}

TEST(VillagerNames, GenerationsRepeatWithSharedTables)
{
    // The manager keeps one set of tables across generations: each generation must start afresh.
    VillagerDrawTables tables;
    // Village 0 comes back after villages 1 and 4. Index 4 has the same village name with another
    // player, so names or looks left over from it would change the repeat.
    const int order[] = {0, 1, 0, 4, 0, 2};
    for (int index : order)
    {
        const VillageCase& c = kVillages[index];
        // A new generator for each round on the same tables: the state of a draw belongs to one
        // village and must not run on into the next.
        VillagerNameGenerator generator(tables, c.village);
        std::array<VillagerIdentity, kVillagerSlotCount> got;
        for (int k = 0; k < kVillagerSlotCount; ++k)
            got[k] = generator.DrawSlot(k, Player(c));
        ExpectVillage(c, got);
        // Empties both look tables, so the next round has to fill them again before it can draw.
        tables.ReleaseLooks();
        EXPECT_TRUE(tables.maleLooks.empty());
        EXPECT_TRUE(tables.femaleLooks.empty());
    }
}

TEST(VillagerNames, NamesAndLooksNeverRepeatWithinAVillage)
{
    // 200 names, each with a male and a female player, give 400 villages in which the draw has to
    // avoid repeats.
    for (int i = 0; i < 200; ++i)
    {
        const std::string village = "Test village " + std::to_string(i);
        for (bool male : {true, false})
        {
            const auto got = DrawVillagers(village, {"Ola", male, 0.5f});
            std::set<std::string> names;
            // Gender is part of the key because men and women have separate look tables: male look
            // 40 and female look 40 may occur together.
            std::set<std::pair<bool, std::uint32_t>> looks;
            for (const VillagerIdentity& v : got)
            {
                EXPECT_EQ(v.male, SlotIsMale(v.slot, male)) << village;
                EXPECT_EQ(std::bit_cast<std::uint32_t>(v.attribute),
                          std::bit_cast<std::uint32_t>(v.slot == 0 ? 0.5f : SlotAttribute(v.slot)));
                // The player is left out of the name check because a neighbour may have the same
                // name, but takes part in the look check below.
                if (v.slot != 0)
                {
                    EXPECT_TRUE(names.insert(v.name).second) << village << ": " << v.name;
                }
                EXPECT_TRUE(looks.insert({v.male, v.lookIndex}).second) << village << " slot " << v.slot;
            }
        }
    }
}

TEST(VillagerNames, ANeighbourWithNoFreeFaceLeftEndsOnTheFirstFreeName)
{
    // A draw that can never find a free name with a free face must still end: with every woman's
    // face taken, the first free name comes back.
    struct Case
    {
        std::vector<int> namesTaken;
        int expected;
    };
    // Name indices already taken, and the index expected back. In the last case 0 and 2 are taken,
    // so the gap at 1 must be found, not the number after the highest one.
    const Case cases[] = {{{}, 0}, {{0, 1, 2}, 3}, {{0, 2}, 1}};
    for (const Case& c : cases)
    {
        VillagerDrawTables tables;
        VillagerNameGenerator generator(tables, "Glimra");
        const PlayerVillager player{"Ola", true, 0.25f};
        // Slots have to be drawn in order, so the player comes first; the women's looks are then
        // marked as taken for slot 1, which is a woman when the player is a man.
        generator.DrawSlot(0, player);
        for (FaceLook& look : tables.femaleLooks)
            look.used = 1;
        tables.usedFemaleNames = c.namesTaken;
        // The one case where a look may be shared: a free name still comes back although its face
        // is in use.
        const VillagerIdentity neighbour = generator.DrawSlot(1, player);
        EXPECT_FALSE(neighbour.male);
        EXPECT_EQ(neighbour.nameIndex, c.expected);
        EXPECT_EQ(neighbour.name, FemaleFirstNames[std::size_t(c.expected)]);
    }
}

TEST(VillagerNames, PlayerMayShareANeighboursName)
{
    // A male player named after a woman of the village does not take her look: she still moves in.
    const auto got = DrawVillagers("Glimra", {"Annika", true, 0.25f});
    EXPECT_EQ(got[0].name, "Annika");
    // The player's look comes from the men's table, so it leaves the look of the woman Annika
    // free.
    EXPECT_EQ(got[0].lookIndex, 27u);
    EXPECT_EQ(got[1].name, "Annika");
    EXPECT_FALSE(got[1].male);
    // The same neighbour as for the player Ola in this village, so sharing a name has not shifted
    // the later draws.
    EXPECT_EQ(got[2].name, "Harald");
}

TEST(VillagerNames, GenderAlternatesFromThePlayer)
{
    for (int k = 0; k < kVillagerSlotCount; ++k)
    {
        EXPECT_EQ(SlotIsMale(k, true), k % 2 == 0) << k;
        EXPECT_EQ(SlotIsMale(k, false), k % 2 == 1) << k;
    }
}

TEST(VillagerNames, SlotsMustBeDrawnOnceInOrder)
{
    VillagerDrawTables tables;
    VillagerNameGenerator generator(tables, "Glimra");
    const PlayerVillager player{"Ola", true, 0.25f};
    // The refused call must not move the generator on, since the loop below still starts at slot 0
    // and has to succeed.
    EXPECT_THROW(generator.DrawSlot(1, player), std::logic_error);
    for (int k = 0; k < kVillagerSlotCount; ++k)
        generator.DrawSlot(k, player);
    EXPECT_THROW(generator.DrawSlot(kVillagerSlotCount, player), std::logic_error);
    // Once all slots are drawn, going back to one of them is refused as well, not only going past
    // the end.
    EXPECT_THROW(generator.DrawSlot(7, player), std::logic_error);
}

TEST(VillagerNames, FirstNameTablesHoldDistinctPlainNames)
{
    struct Table
    {
        const char* const* names;
        std::size_t count;
        std::size_t maxLength;
        // Size of the gender's look table, which LookIndexForName needs to map a name to a look.
        std::size_t lookCount;
    };
    const Table tables[] = {{MaleFirstNames.data(), MaleFirstNames.size(), 11, kMaleLookCount},
                            {FemaleFirstNames.data(), FemaleFirstNames.size(), 9, kFemaleLookCount}};
    EXPECT_EQ(MaleFirstNames.size(), 90u);
    EXPECT_EQ(FemaleFirstNames.size(), 97u);
    for (const Table& t : tables)
    {
        std::set<std::string> seen;
        std::set<std::uint32_t> looks;
        for (std::size_t i = 0; i < t.count; ++i)
        {
            const std::string name = t.names[i];
            EXPECT_GE(name.size(), 3u) << name;
            EXPECT_LE(name.size(), t.maxLength) << name;
            for (char ch : name)
            {
                // Only visible ASCII, without spaces. The cast matters where char is signed,
                // because a byte above 127 would otherwise compare as negative.
                EXPECT_TRUE(static_cast<unsigned char>(ch) > 32 && static_cast<unsigned char>(ch) < 127)
                    << name;
            }
            EXPECT_TRUE(seen.insert(name).second) << name;
            looks.insert(LookIndexForName(name, t.lookCount));
        }
        // With four looks taken there must still be names with a free look, or a draw never ends.
        EXPECT_GT(looks.size(), 8u);
    }
}

TEST(VillagerLooks, TablesListEveryLayerCombinationUnused)
{
    // Both vectors start with junk marked as used, so the test also shows that BuildLookTables
    // replaces old contents instead of adding to them. Five faces, three eyes and four or five
    // hairs give 60 and 75 entries.
    std::vector<FaceLook> male{{9, 9, 9, 1}};
    std::vector<FaceLook> female(3, FaceLook{9, 9, 9, 1});
    BuildLookTables(male, female);
    ASSERT_EQ(male.size(), 60u);
    ASSERT_EQ(female.size(), 75u);
    for (auto [looks, hairCount] : {std::pair{&male, 4}, std::pair{&female, 5}})
        for (int face = 1; face <= 5; ++face)
            for (int eye = 1; eye <= 3; ++eye)
                for (int hair = 1; hair <= hairCount; ++hair)
                {
                    // Hair changes fastest, then eyes, then face, and the layer numbers start at
                    // 1. Male face 2, eye 3, hair 1 is (1 * 3 + 2) * 4 + 0 = 20; the last female
                    // look is (4 * 3 + 2) * 5 + 4 = 74.
                    const FaceLook& l = (*looks)[((face - 1) * 3 + (eye - 1)) * hairCount + (hair - 1)];
                    EXPECT_EQ(l.face, face);
                    EXPECT_EQ(l.eye, eye);
                    EXPECT_EQ(l.hair, hair);
                    EXPECT_EQ(l.used, 0);
                }
}

TEST(VillagerLooks, SeedsTruncateTowardZeroAsBits)
{
    EXPECT_EQ(TruncateToSeed(3458.75f), 3458u);
    // Truncation gives -2, whose 32-bit pattern is 0xFFFFFFFE; rounding down would give -3.
    EXPECT_EQ(TruncateToSeed(-2.9f), 0xFFFFFFFEu);
    EXPECT_EQ(TruncateToSeed(-2147483648.0f), 0x80000000u);
    // The largest float below 2 to the power 31, so the last value at the top that still converts
    // normally.
    EXPECT_EQ(TruncateToSeed(2147483520.0f), 2147483520u);
    // From here on the values do not fit a signed 32-bit integer, where a plain C++ cast would be
    // undefined. Too large, too small and NaN must all give 0x80000000.
    EXPECT_EQ(TruncateToSeed(2147483648.0f), 0x80000000u);
    EXPECT_EQ(TruncateToSeed(-1e20f), 0x80000000u);
    EXPECT_EQ(TruncateToSeed(std::numeric_limits<float>::quiet_NaN()), 0x80000000u);
}

TEST(VillagerLooks, LayerPrefixesFollowGender)
{
    // Face and hair textures differ by gender, while the eye textures are shared by both.
    const FaceLayerPrefixes m = FaceLayersFor(true);
    EXPECT_STREQ(m.face, "Resources\\Textures\\maleface");
    EXPECT_STREQ(m.eye, "Resources\\Textures\\humaneye");
    EXPECT_STREQ(m.hair, "Resources\\Textures\\malehair");
    const FaceLayerPrefixes f = FaceLayersFor(false);
    EXPECT_STREQ(f.face, "Resources\\Textures\\girlface");
    EXPECT_STREQ(f.eye, "Resources\\Textures\\humaneye");
    EXPECT_STREQ(f.hair, "Resources\\Textures\\girlhair");
}
