#include "Game/World/VillagerLooks.h"

#include "Game/World/MultiplyWithCarryRNG.h"
#include "Game/World/VillageNameHash.h"

#include <cmath>

namespace
{

void FillLooks(std::vector<FaceLook>& looks, int hairCount)
{
    looks.clear();
    looks.reserve(static_cast<std::size_t>(kFaceLayerCount * kEyeLayerCount * hairCount));
    for (int face = 1; face <= kFaceLayerCount; ++face)
        for (int eye = 1; eye <= kEyeLayerCount; ++eye)
            for (int hair = 1; hair <= hairCount; ++hair)
                looks.push_back({static_cast<std::uint8_t>(face), static_cast<std::uint8_t>(hair),
                                 static_cast<std::uint8_t>(eye), 0});
}

} // namespace

void BuildLookTables(std::vector<FaceLook>& maleLooks, std::vector<FaceLook>& femaleLooks)
{
    FillLooks(maleLooks, kMaleHairLayerCount);
    FillLooks(femaleLooks, kFemaleHairLayerCount);
}

std::uint32_t TruncateToSeed(float value)
{
    // A plain cast of an out-of-range float is undefined; pin it to the hardware's answer so every
    // build agrees on freak hashes of very long names.
    if (!(value >= -2147483648.0f && value < 2147483648.0f))
        return 0x80000000u;
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
}

std::uint32_t LookIndexForName(std::string_view name, std::size_t lookCount)
{
    const VillageOffset h = VillageNameOffset(name, 1.0f);
    const float sum = h.y + h.x;
    // A zero seed counts as 1 inside the generator, so no name needs special handling here.
    zr::MultiplyWithCarryRNG rng(TruncateToSeed(sum));
    return rng.Next() % static_cast<std::uint32_t>(lookCount);
}

FaceLayerPrefixes FaceLayersFor(bool male)
{
    if (male)
        return {"Resources\\Textures\\maleface", "Resources\\Textures\\humaneye",
                "Resources\\Textures\\malehair"};
    return {"Resources\\Textures\\girlface", "Resources\\Textures\\humaneye",
            "Resources\\Textures\\girlhair"};
}
