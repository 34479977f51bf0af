#pragma once
// The village ground as a component of the village object: the 64 terrain sections and the
// frozen lake, each culled against the culling camera and queued in the scene, and the falling
// snow, two particle systems per section that fill only over the sections drawn last frame.
// Village building fills it; it keeps no save record, the name rebuilds it.
#include "Display/FXResource.h"
#include "Display/VBRenderableGeometry.h"
#include "Game/Objects/Data.h"
#include "Game/World/RandomTable.h"
#include "Game/World/TerrainHeights.h"
#include "Game/World/VillageSection.h"
#include "Particles/ParticleSystem.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace VQ::OBJ
{

class Object;

class Terrain : public ClassComponent
{
public:
    static constexpr int kSectionCount = zr::VillageSection::kSectionCount;
    // Appearance kinds: the reflection pass's surface, the lake's main pass and its scene pass.
    static constexpr int kReflectionSurfaceAppearance = 54;
    static constexpr int kLakeAppearance = 57;
    static constexpr int kLakeSceneAppearance = 58;
    // The snow's shared tuning.
    static constexpr float kBillboardRate = 0.4f;
    static constexpr float kPointSpriteRate = 0.6f;
    static constexpr float kEmission = 0.45f;
    static constexpr float kEmissionInverse = 2.2222223f;
    static constexpr float kIntensityFalloff = 0.006666667f; // 1 / 150

    // A section's two snow systems; user parameters x0, y0, x1, y1 and the emission accumulator.
    struct SnowPair
    {
        zr::ParticleSystemHandle pointSprites;
        zr::ParticleSystemHandle billboards;
    };
    // What one emission reads of the world.
    struct SnowInputs
    {
        float centreHeight = 0.0f; // m, halfway between the viewed villager and the eye
        float extent = 0.0f;       // h, eye height less the villager's
        float lead = 0.0f;         // how far upwind the box moves, in wind-seconds
        float rate = 0.0f;
        float windSpeed = 0.0f;
        plat::Vec3 wind;
        float snowfall = 0.0f;
        float intensity = 0.0f;
    };

    explicit Terrain(Object* owner);
    ~Terrain() override;

    // The snow step.
    void Update(float dt) override;
    // Culls and queues the sections and the lake, and marks the snow of the drawn sections.
    void Draw(float t, const Vector3& parentPosition, const Quaternion& parentOrientation) override;
    // Whether the lake bounds are in the culling camera's view; the reflection pass needs it.
    bool IsInView() const;
    // Queues the lake surface with its main effect, before the rest of the scene.
    void Submit();

    // Village building: a fresh array of sections (each made by its constructor, in index
    // order, so each draws its noise maps in turn), the sizes that go with it, the lake surface
    // and bounds, and last the snow systems.
    zr::VillageSection* MakeSections(int worldSize, int sectionsPerSide);
    void SetLake(const LakeResult& lake);
    void CreateParticleSystems();

    const zr::VillageSection* GetSections() const { return sections_.get(); }
    unsigned GetSectionCount() const { return sectionCount_; }
    const VBRenderableGeometry& GetLake() const { return lake_; }
    const BoundingBox& GetLakeBounds() const { return lakeBounds_; }
    const std::vector<int>& GetVisibleSections() const { return visibleSections_; }
    const std::vector<SnowPair>& GetSnowSystems() const { return snowSystems_; }
    int GetWorldSize() const { return worldSize_; }
    int GetSectionSize() const { return sectionSize_; }
    int GetSectionsPerSide() const { return sectionsPerSide_; }

    // One emission into a section's pair (the step's own work, open for its tests).
    void EmitSnow(const SnowPair& pair, const SnowInputs& in);

private:
    bool IsCulled(const BoundingBox& box) const;
    float SectionSize() const;
    void SubmitLake(int appearance);

    std::unique_ptr<zr::VillageSection[]> sections_;
    VBRenderableGeometry lake_;
    BoundingBox lakeBounds_;
    unsigned sectionCount_ = 0;
    Object* owner_;
    int worldSize_ = 0;
    int sectionSize_ = 0;
    int sectionsPerSide_ = 0;
    std::vector<int> visibleSections_;
    // The effects' BOOL: four bytes.
    std::int32_t drawReflection_ = 0;
    std::vector<zr::EffectParameter> parameters_;
    std::vector<SnowPair> snowSystems_;
    zr::RandomTable random_;
};

Data* CreateTerrainData(Object* owner);

} // namespace VQ::OBJ
