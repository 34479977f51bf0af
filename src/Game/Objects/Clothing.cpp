/*
 * Keeps a villager's suit level within the range of the texture and warmth tables, whether it
 * comes from a caller or a save file. The constructor loads the textures, SetSuitLevel puts the
 * matching one on the body model, and Load only stores the level.
 */
#include "Game/Objects/Clothing.h"

#include "Display/TextureResourceMgr.h"
#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/DataKind.h"
#include "Game/Objects/RecordIO.h"

#include <string>

namespace VQ::OBJ
{
namespace
{

int ClampLevel(std::int64_t level)
{
    if (level < 0)
        return 0;
    if (level >= Clothing::kLevelCount)
        return Clothing::kLevelCount - 1;
    return int(level);
}

} // namespace

Clothing::Clothing(Object* owner) : owner_(owner)
{
    zr::TextureResourceMgr* textures = zr::TextureResourceMgr::Instance();
    if (textures == nullptr)
        return;
    // File numbers are one above the level: level 0 loads Vondri_suit1.jpg.
    for (int level = 0; level < kLevelCount; ++level)
        suitTextures_[level] =
            textures->LoadTexture("Resources\\Models\\Vondri_suit" + std::to_string(level + 1) + ".jpg");
}

void Clothing::Update(float)
{
    LogShouldNeverGetCalled("VQ::OBJ::Clothing", "Update");
}

void Clothing::Draw(float, const Vector3&, const Quaternion&)
{
    LogShouldNeverGetCalled("VQ::OBJ::Clothing", "Draw");
}

void Clothing::SetSuitLevel(int level)
{
    level_ = ClampLevel(level);
    if (BodyModelLink* body = FindComponent<BodyModelLink>(owner_, kDataBodyModel))
        body->SetFirstTexture(suitTextures_[level_]);
}

bool Clothing::Save(plat::File& file)
{
    return WriteU32(file, std::uint32_t(level_));
}

bool Clothing::Load(plat::File& file)
{
    std::uint32_t level;
    if (!ReadU32(file, level))
        return false;
    // Read back as signed, so 0xFFFFFFFF becomes -1 and clamps to 0; taken as unsigned it would
    // clamp to 4.
    level_ = ClampLevel(std::int32_t(level));
    return true;
}

Data* CreateClothingData(Object* owner)
{
    return new Clothing(owner);
}

} // namespace VQ::OBJ
