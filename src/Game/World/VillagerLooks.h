#pragma once
// Villager face looks: which face, hair and eye layers a villager's face texture is made of, and
// the tables a village generation draws them from so that no two villagers look alike.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct FaceLook
{
    std::uint8_t face; // face layer, 1 to 5
    std::uint8_t hair; // hair layer, 1 to 4 (male) or 1 to 5 (female)
    std::uint8_t eye;  // eye layer, 1 to 3
    std::uint8_t used; // taken by a villager of the current generation
};
static_assert(sizeof(FaceLook) == 4);

constexpr int kFaceLayerCount = 5;
constexpr int kEyeLayerCount = 3;
constexpr int kMaleHairLayerCount = 4;
constexpr int kFemaleHairLayerCount = 5;
constexpr std::size_t kMaleLookCount = kFaceLayerCount * kEyeLayerCount * kMaleHairLayerCount;     // 60
constexpr std::size_t kFemaleLookCount = kFaceLayerCount * kEyeLayerCount * kFemaleHairLayerCount; // 75

// Empties both tables and fills them face-major, then eye, then hair, all unused.
void BuildLookTables(std::vector<FaceLook>& maleLooks, std::vector<FaceLook>& femaleLooks);

// The bits of a float truncated toward zero to a 32-bit signed integer. Values outside that range
// (and NaN) give 0x80000000, what the game's target hardware has always produced for them.
std::uint32_t TruncateToSeed(float value);

// The look a name gives in a table of lookCount entries: the first draw of a multiply-with-carry
// generator seeded from the name's hash. lookCount must not be 0.
std::uint32_t LookIndexForName(std::string_view name, std::size_t lookCount);

// Layer file prefixes of the face texture, by the villager's gender.
struct FaceLayerPrefixes
{
    const char* face;
    const char* eye;
    const char* hair;
};
FaceLayerPrefixes FaceLayersFor(bool male);
