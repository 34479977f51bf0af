/*
 * Draws the villagers of a village slot by slot from a number sequence seeded by the village name.
 * A name determines its face through a hash, so a draw proposes both at once and is refused when
 * either is taken. VillagerNameGenerator keeps the sequence, while the used names and used faces
 * live in tables the caller owns. What a slot gets depends on the slots before it, so the order is
 * fixed. DrawVillagers does a complete run with temporary tables.
 */
#include "Game/World/VillagerNames.h"

#include "Game/World/MultiplyWithCarryRNG.h"
#include "Game/World/Noise.h"
#include "Game/World/VillageNameHash.h"

#include <algorithm>
#include <stdexcept>

// Names are drawn by index modulo the table size, so these tables decide every village's
// neighbours: never reorder, add or edit an entry.
const std::array<const char*, 90> MaleFirstNames = {
    "Aaron",     "Abel",   "Adrian",   "Albin",   "Alexander", "Alfred", "Anders",  "Anton",       "Arne",
    "Arvid",     "Axel",   "Benjamin", "Bertil",  "Birger",    "Bjorn",  "Casper",  "Christopher", "Daniel",
    "David",     "Dennis", "Edvin",    "Einar",   "Elias",     "Emil",   "Erik",    "Esbjorn",     "Felix",
    "Filip",     "Folke",  "Fredrik",  "Gabriel", "Gunnar",    "Gustav", "Hampus",  "Harald",      "Henrik",
    "Hugo",      "Ingmar", "Isak",     "Ivar",    "Jakob",     "Joel",   "Johan",   "Jonas",       "Josef",
    "Kalle",     "Karl",   "Kjell",    "Konrad",  "Lars",      "Leif",   "Lennart", "Linus",       "Ludvig",
    "Magnus",    "Malte",  "Markus",   "Martin",  "Mats",      "Melker", "Mikael",  "Nils",        "Olof",
    "Oskar",     "Otto",   "Patrik",   "Per",     "Rasmus",    "Rikard", "Robin",   "Rune",        "Samuel",
    "Sebastian", "Sigurd", "Simon",    "Sixten",  "Staffan",   "Sten",   "Sture",   "Svante",      "Sven",
    "Teodor",    "Tobias", "Torsten",  "Ulf",     "Valter",    "Viktor", "Vilhelm", "Wilmer",      "Yngve",
};

// The alphabet starts again at Agneta, index 82, after Ylva. Sorting the list would change which
// name an index gives.
const std::array<const char*, 97> FemaleFirstNames = {
    "Agnes",   "Alice",   "Alma",    "Amanda",  "Anna",     "Astrid",  "Beata",    "Birgitta", "Britt",
    "Camilla", "Cecilia", "Dagny",   "Ebba",    "Edith",    "Elin",    "Elsa",     "Ellen",    "Emma",
    "Erika",   "Ester",   "Evelina", "Felicia", "Frida",    "Gerda",   "Greta",    "Gunilla",  "Hanna",
    "Hedda",   "Helga",   "Hilda",   "Ida",     "Ingrid",   "Irma",    "Isabella", "Jenny",    "Johanna",
    "Josefin", "Julia",   "Karin",   "Klara",   "Kristina", "Lena",    "Lilly",    "Linnea",   "Lisa",
    "Liv",     "Lotta",   "Lovisa",  "Maja",    "Malin",    "Margit",  "Maria",    "Marta",    "Matilda",
    "Mikaela", "Moa",     "Molly",   "Nora",    "Olivia",   "Petra",   "Ragnhild", "Rebecka",  "Ronja",
    "Sara",    "Selma",   "Signe",   "Siri",    "Sofia",    "Solveig", "Stina",    "Svea",     "Tekla",
    "Thea",    "Tilda",   "Tuva",    "Ulla",    "Ulrika",   "Vera",    "Viola",    "Vilma",    "Wilma",
    "Ylva",    "Agneta",  "Alva",    "Annika",  "Asta",     "Berit",   "Disa",     "Elvira",   "Embla",
    "Freja",   "Gudrun",  "Hulda",   "Inez",    "Kajsa",    "Saga",    "Tyra",
};

// With a male player slot 2 is male and slot 3 female; with a female player it is the reverse.
// Slot 0 gets the player's own gender.
bool SlotIsMale(int slot, bool playerIsMale)
{
    return (slot % 2 == 0) == playerIsMale;
}

// Maps noise from -1 to 1 onto 0 to 1, so 0.2 becomes 0.6.
float SlotAttribute(int slot)
{
    return (GradientNoise(static_cast<float>(slot) * 1.33f) + 1.0f) * 0.5f;
}

// Swapping with an empty vector gives the memory back, which clear() would not. The used-name
// lists stay until the next generator is constructed.
void VillagerDrawTables::ReleaseLooks()
{
    std::vector<FaceLook>().swap(maleLooks);
    std::vector<FaceLook>().swap(femaleLooks);
}

// The tables are held by reference and must outlive the generator. Starting a second generator on
// the same tables wipes what the first has recorded.
VillagerNameGenerator::VillagerNameGenerator(VillagerDrawTables& tables, std::string_view villageName)
    : tables_(tables)
{
    BuildLookTables(tables_.maleLooks, tables_.femaleLooks);
    tables_.usedMaleNames.clear();
    tables_.usedFemaleNames.clear();
    // The same offset places the igloos, so the neighbours belong to the village's layout.
    const std::string seedText = std::string(villageName) + " igloos";
    // Only the x part of the offset is used, and its fraction is dropped: 1234.9 seeds with 1234.
    // The carry starts at 0, so the name alone fixes the sequence.
    state_ = TruncateToSeed(VillageNameOffset(seedText, 13.0f).x);
    carry_ = 0;
}

VillagerIdentity VillagerNameGenerator::DrawSlot(int slot, const PlayerVillager& player)
{
    // A skipped or repeated slot would shift the sequence and change the neighbours after it.
    if (slot != nextSlot_ || slot >= kVillagerSlotCount)
        throw std::logic_error("villager slots are drawn once each, 0 to 7 in order");
    ++nextSlot_;

    VillagerIdentity villager;
    villager.slot = slot;
    villager.male = SlotIsMale(slot, player.male);
    // The tables are picked before the slot 0 case below; SlotIsMale returns the player's gender
    // for slot 0, so they fit the player too.
    std::vector<FaceLook>& looks = villager.male ? tables_.maleLooks : tables_.femaleLooks;
    std::vector<int>& usedNames = villager.male ? tables_.usedMaleNames : tables_.usedFemaleNames;

    if (slot == 0)
    {
        // The player's name is not recorded: a neighbour may carry it too.
        villager.name = std::string(player.name);
        villager.male = player.male;
        villager.attribute = player.attribute;
        // The player comes first, so this face is free to take and is then closed to neighbours. A
        // neighbour of the same gender who draws the identical name gets the same look index,
        // finds it used and is refused; only the fallback that ignores faces could still allow it.
        villager.lookIndex = LookIndexForName(player.name, looks.size());
    }
    else
    {
        const std::uint32_t nameCount = villager.male ? static_cast<std::uint32_t>(MaleFirstNames.size())
                                                      : static_cast<std::uint32_t>(FemaleFirstNames.size());
        const auto nameAt = [&](int n) { return villager.male ? MaleFirstNames[n] : FemaleFirstNames[n]; };
        const auto taken = [&](int n)
        { return std::find(usedNames.begin(), usedNames.end(), n) != usedNames.end(); };
        // Records a name as used and fills in the villager. The look is found by the same hash the
        // tests use, so it is the one that was checked.
        const auto take = [&](int n)
        {
            usedNames.push_back(n);
            villager.name = nameAt(n);
            villager.nameIndex = n;
            villager.lookIndex = LookIndexForName(nameAt(n), looks.size());
        };
        bool drawn = false;
        // Every village so far has found its names within a few draws; the bound only keeps a
        // generator that never comes round to a free name and face from spinning forever.
        for (int draw = 0; draw < kMostNameDraws && !drawn; ++draw)
        {
            // Step advances state_ and carry_, on refused draws too, so the next slot continues
            // from there. A value of 200 gives index 20, Edvin, among the 90 male names and index
            // 6, Beata, among the 97 female ones.
            const std::uint32_t v = zr::MultiplyWithCarryRNG::Step(state_, carry_);
            const int n = static_cast<int>(v % nameCount);
            // The face needs its own test because different names can share a look: there are 90
            // male names for 60 male looks.
            if (taken(n) || looks[LookIndexForName(nameAt(n), looks.size())].used)
                continue;
            take(n);
            drawn = true;
        }
        // Then the first free name with a free face, else the first free name, else the first.
        for (int pass = 0; pass < 2 && !drawn; ++pass)
            for (int n = 0; n < static_cast<int>(nameCount) && !drawn; ++n)
                if (!taken(n) && (pass == 1 || !looks[LookIndexForName(nameAt(n), looks.size())].used))
                {
                    // The first pass asks for a free name and face, the second for a free name
                    // only, so a shared face is accepted before a repeated name.
                    take(n);
                    drawn = true;
                }
        // At most four neighbours share a gender, far fewer than the names in either table, so the
        // second pass already finds one while the lists hold this generation's names.
        if (!drawn)
            take(0);
        // Needs no draw, so it leaves the name sequence untouched.
        villager.attribute = SlotAttribute(slot);
    }

    // Marked before the copy, so the returned look carries used = 1 as well. Later slots see the
    // mark in the table.
    looks[villager.lookIndex].used = 1;
    villager.look = looks[villager.lookIndex];
    return villager;
}

std::array<VillagerIdentity, kVillagerSlotCount> DrawVillagers(std::string_view villageName,
                                                               const PlayerVillager& player)
{
    // Declared before the generator, which keeps a reference to it.
    VillagerDrawTables tables;
    VillagerNameGenerator generator(tables, villageName);
    std::array<VillagerIdentity, kVillagerSlotCount> villagers;
    for (int slot = 0; slot < kVillagerSlotCount; ++slot)
        villagers[slot] = generator.DrawSlot(slot, player);
    // The identities hold their own copies of name and look, so they stay valid after this. Their
    // lookIndex refers to the order in which BuildLookTables fills a table.
    tables.ReleaseLooks();
    return villagers;
}
