#pragma once
// Everything that stands on a freshly shaped village: the ice fishing hut on the lake, the
// forest and the snow mine around the centre, eight igloos with their villagers, and the
// shrubs, rocks and trees on the free ground, with the ground decals that go with them. Every
// place, turn and choice comes from the village name, so a name always gives the same village.
#include "Game/Objects/ObjectHandle.h"
#include "Game/Objects/ObjectMath.h"
#include "Game/World/VillageDecalMgr.h"
#include "Game/World/VillageNameHash.h"

#include <array>
#include <vector>

namespace VQ::OBJ
{
class MovementGrid;
class Object;
} // namespace VQ::OBJ

namespace zr
{

class VillageMgr;

// A ground decal as the decal batches take it: four corners on the ground (x, y), a turn and a
// strength.
struct GroundDecal
{
    int kind = 0;
    float corners[4][2] = {};
    float angle = 0.0f;
    float value = 0.0f;
};

// The square of the half size around (x, y), corners in the order the batches expect.
GroundDecal SquareDecal(int kind, float x, float y, float halfSize, float angle, float value);

using PlacementCandidates = std::vector<VQ::OBJ::Vector3>;

// Takes one candidate out of the list, chosen from the name's offset and k, and jitters it on
// the ground by up to the jitter on each axis; the origin (nothing taken) when the list is
// empty.
VQ::OBJ::Vector3 PickPlacement(PlacementCandidates& candidates, int k, const VillageOffset& offset,
                               float jitter);

class VillagePopulation
{
public:
    static constexpr int kIglooCount = 8;
    static constexpr int kShrubCount = 10;
    static constexpr int kRockCount = 7;
    static constexpr int kTreeCount = 20;
    static constexpr float kResourceRadius = 12.0f;
    // Plants stand no higher than this at their place: a quarter of the height scale.
    static constexpr float kHighestPlant = 3.0f;

    explicit VillagePopulation(VillageMgr& village);

    // The whole population, in its fixed order.
    void CreateVillageObjects();
    // The hut, forest and snow mine sites.
    std::array<VQ::OBJ::Vector3, 3> CreateResourceLocations();
    // The free ground points for plants, in loop order.
    PlacementCandidates CollectPlacementCandidates() const;
    void CreateIgloosAndVillagers(int count);
    void CreateShrubs(PlacementCandidates& candidates);
    void CreateRocks(PlacementCandidates& candidates);
    void CreateTrees(PlacementCandidates& candidates);

private:
    struct PlantKind;
    void CreatePlants(const PlantKind& kind, PlacementCandidates& candidates);
    VQ::OBJ::MovementGrid* Grid() const;

    VillageMgr& village_;
};

} // namespace zr
