#pragma once
// A villager's suit: its level (0 to 4) warms the villager and picks the texture its body shows.
#include "Display/TextureResource.h"
#include "Game/Objects/Data.h"

namespace VQ::OBJ
{

class Object;

class Clothing : public ClassComponent
{
public:
    static constexpr int kLevelCount = 5;
    // Degrees the suit adds to the felt temperature, by level.
    static constexpr float kSuitWarmth[kLevelCount] = {2.5f, 5.0f, 7.5f, 10.0f, 15.0f};

    // Loads the five suit textures.
    explicit Clothing(Object* owner);

    // Never called (the kind neither updates nor draws); each call only warns.
    void Update(float dt) override;
    void Draw(float t, const Vector3& parentPosition, const Quaternion& parentOrientation) override;
    // The level as one 32-bit integer.
    bool Save(plat::File& file) override;
    // A level outside 0..4 is clamped into it: the level indexes the texture and warmth tables.
    bool Load(plat::File& file) override;

    int GetLevel() const { return level_; }
    float GetWarmth() const { return kSuitWarmth[level_]; }
    // Stores the level (clamped into 0..4) and dresses the body model in that suit.
    void SetSuitLevel(int level);

private:
    int level_ = 0;
    Object* owner_;
    zr::TextureFileHandle suitTextures_[kLevelCount];
};

Data* CreateClothingData(Object* owner);

} // namespace VQ::OBJ
