#pragma once
// Who lives in a village: the first name, gender, attribute and face look of the villager of each
// igloo. Slot 0 is the player's villager as the player made it; the other seven are drawn from the
// village name, so a village name and a player name always give the same neighbours.
#include "Game/World/VillagerLooks.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern const std::array<const char*, 90> MaleFirstNames;
extern const std::array<const char*, 97> FemaleFirstNames;

constexpr int kVillagerSlotCount = 8;

// Slots of even number share the player's gender, the odd ones have the other.
bool SlotIsMale(int slot, bool playerIsMale);

// The same for a slot in every village.
float SlotAttribute(int slot);

struct PlayerVillager
{
    std::string_view name;
    bool male;
    float attribute;
};

struct VillagerIdentity
{
    int slot = 0;
    std::string name;
    bool male = false;
    float attribute = 0.0f;
    std::uint32_t lookIndex = 0; // into the look table of the villager's gender
    FaceLook look{};
    int nameIndex = -1; // into the first-name table of the gender; -1 for the player's own name
};

// What one generation has handed out; held by the village manager, meaningful only while a
// generation runs.
struct VillagerDrawTables
{
    std::vector<FaceLook> maleLooks;
    std::vector<FaceLook> femaleLooks;
    std::vector<int> usedMaleNames;
    std::vector<int> usedFemaleNames;

    // Frees the look tables at the end of a generation.
    void ReleaseLooks();
};

// One generation's draws. Constructing it rebuilds the look tables, empties the used-name lists
// and seeds the name generator from the village name; then each slot is drawn once, 0 to 7 in
// order.
class VillagerNameGenerator
{
public:
    VillagerNameGenerator(VillagerDrawTables& tables, std::string_view villageName);

    // Slots must be drawn once each, in order from 0; anything else throws std::logic_error. A
    // neighbour's name is redrawn while it or its face is taken, at most kMostNameDraws times;
    // then it is the first free name with a free face, else the first free name.
    static constexpr int kMostNameDraws = 4096;
    VillagerIdentity DrawSlot(int slot, const PlayerVillager& player);

private:
    VillagerDrawTables& tables_;
    std::uint32_t state_ = 0;
    std::uint32_t carry_ = 0;
    int nextSlot_ = 0;
};

// All eight slots of a village at once, with tables of its own.
std::array<VillagerIdentity, kVillagerSlotCount> DrawVillagers(std::string_view villageName,
                                                               const PlayerVillager& player);
