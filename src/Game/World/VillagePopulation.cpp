/*
 * Puts the places, villagers and plants on a shaped village, writing its results straight into the
 * manager's private fields as its friend. CreateVillageObjects runs the steps: the resource sites
 * come first, the free plant points are filtered against them, and igloos and plants follow.
 * Igloos draw from a small list of their own around the centre, while shrubs, rocks and trees use
 * up one shared list. The draws are seeded by hashes of the village name, so changing a suffix, a
 * cell, a start number or the order of steps moves things in villages that already exist.
 */
#include "Game/World/VillagePopulation.h"

#include "Display/TextureResourceMgr.h"
#include "Foundation/Log.h"
#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/DataKind.h"
#include "Game/Objects/Descriptions.h"
#include "Game/Objects/Entrance.h"
#include "Game/Objects/Object.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/World/MovementGrid.h"
#include "Game/World/MultiplyWithCarryRNG.h"
#include "Game/World/Noise.h"
#include "Game/World/VillageMgr.h"
#include "Game/World/VillagerFaces.h"
#include "Game/World/VillagerNames.h"
#include "Game/World/VillagerPortrait.h"

#include <cmath>
#include <string>

namespace zr
{
namespace
{

using VQ::OBJ::BoundingBox;
using VQ::OBJ::Object;
using VQ::OBJ::ObjectHandle;
using VQ::OBJ::Vector3;

// One kind of placeable object as MakeObject needs it. Rows are filled by position, so a new or
// moved field must be followed in every row here and in the plant rows further down.
struct PlaceRow
{
    int type;
    // Relative to the object's own origin. In these rows z starts at 0, so the origin lies on the
    // ground.
    BoundingBox bounds;
    int model;
    int shadow;
    Vector3 entranceDirection;
    // In the four rows below it lies 1 unit beyond the box on the -y side: the igloo's box ends at
    // y = -3.3 and its offset is -4.3. Change the two together, or the entrance ends up inside the
    // footprint.
    Vector3 entranceOffset;
};

const PlaceRow kHut = {
    VQ::OBJ::kTypeIceFishingHut, {{-2.0f, -2.0f, 0.0f}, {2.0f, 2.0f, 4.0f}}, 18, 19, {0.0f, 3.0f, 0.0f},
    {-0.2f, -3.0f, 0.0f}};
const PlaceRow kForest = {
    VQ::OBJ::kTypeForest, {{-7.25f, -6.2f, 0.0f}, {7.25f, 5.7f, 9.0f}}, 20, 21, {0.0f, 6.0f, 0.0f},
    {0.0f, -7.2f, 0.0f}};
const PlaceRow kSnowMine = {
    VQ::OBJ::kTypeSnowMine, {{-3.35f, -3.0f, 0.0f}, {3.35f, 6.0f, 5.0f}}, 22, 23, {0.0f, 6.5f, 0.0f},
    {0.0f, -4.0f, 0.0f}};
const PlaceRow kIgloo = {
    VQ::OBJ::kTypeIgloo, {{-2.5f, -3.3f, 0.0f}, {2.5f, 2.5f, 3.0f}}, 16, 17, {0.0f, 2.0f, 0.0f},
    {0.0f, -4.3f, 0.0f}};

constexpr float kPi = 3.1415927f;
constexpr float kIglooLightHalfSize = 1.65f;
// The light pool lies in front of the door, on the -y side.
constexpr float kIglooLightAhead = 3.5f;

// A new object of the row with its box, its way in or out and its looks; unplaced.
ObjectHandle MakeObject(const PlaceRow& row)
{
    // An empty handle is passed on to the caller. The steps below treat each component as
    // optional, so a type without an entrance or a shadow model is still returned.
    ObjectHandle object(Object::Create(row.type));
    if (!object)
        return {};
    object->bounds = row.bounds;
    if (VQ::OBJ::Entrance* entrance = VQ::OBJ::FindEntrance(object.Get(), VQ::OBJ::kDataOutsideEntrance))
    {
        // The turn first: the offset is the entrance's own and stays as written.
        VQ::OBJ::OrientationFromDirection(row.entranceDirection, *entrance);
        entrance->offset = row.entranceOffset;
    }
    if (auto* model = VQ::OBJ::FindComponent<VQ::OBJ::ModelLink>(object.Get(), VQ::OBJ::kDataExteriorModel))
        model->SetAppearance(row.model);
    if (auto* shadow = VQ::OBJ::FindComponent<VQ::OBJ::ModelLink>(object.Get(), VQ::OBJ::kDataShadowModel))
        shadow->SetAppearance(row.shadow);
    return object;
}

// Height is left out, so a hill does not push a point out of a radius measured on the map.
float GroundDistance(const Vector3& p, float x, float y)
{
    const float dx = p.x - x, dy = p.y - y;
    return std::sqrt(dx * dx + dy * dy);
}

// The composed face of the slot's look; a face whose layers could not be loaded gets the empty
// texture all the same. The gender is the villager's own, as its controller holds it.
void GiveFace(Object* villager, const VillagerIdentity& identity, std::vector<TextureFileHandle>* keptLayers)
{
    VQ::OBJ::ModelLink* face = VQ::OBJ::FindComponent<VQ::OBJ::ModelLink>(villager, VQ::OBJ::kDataFaceModel);
    if (face == nullptr)
        return;
    // The identity's gender serves only when the villager has no controller.
    const auto* controller =
        VQ::OBJ::FindComponent<VQ::OBJ::ControllerLink>(villager, VQ::OBJ::kDataController);
    const FaceLayerPrefixes layers =
        FaceLayersFor(controller != nullptr ? controller->IsMale() : identity.male);
    face->SetFirstTexture(
        ComposeFaceTexture(identity.look, layers.face, layers.eye, layers.hair, keptLayers));
}

void LogStep(const char* text)
{
    QF::LogLine(QF::kLogObject, QF::kLogInfo) << text;
}

} // namespace

// What sets one kind of plant apart in the shared CreatePlants loop. It too is filled by position
// in CreateShrubs, CreateRocks and CreateTrees.
struct VillagePopulation::PlantKind
{
    // Appended to the village name before hashing, so kinds in the same village get offsets of
    // their own. The leading space is part of the hashed text.
    const char* suffix;
    float cell;
    // Number of the first draw; it then rises with each attempt, not with each plant placed.
    int firstK;
    // Factor by which the bounding box grows for the blocked test only. The shrub's 6 turns a box
    // from -0.5 to 0.5 into one from -3 to 3 on the ground.
    float spacing;
    float dirtHalfSize; // 0: no dirt
    int count;
    PlaceRow row;
    PlaceRow oddRow; // rocks alternate their look
};

namespace
{

// Kept in the village's list and laid on its ground by the decal manager when there is one.
void LayDecal(std::vector<GroundDecal>& list, const GroundDecal& decal, const VQ::OBJ::MovementGrid* grid)
{
    list.push_back(decal);
    if (VillageDecalMgr* decals = VillageDecalMgr::Instance())
        decals->AddDecal(decal.kind, decal.corners, decal.angle, decal.value, grid);
}

} // namespace

GroundDecal SquareDecal(int kind, float x, float y, float halfSize, float angle, float value)
{
    GroundDecal decal;
    decal.kind = kind;
    // The second coordinate changes fastest, so corners 0 and 3 are opposite each other and
    // 0-1-2-3 does not run around the edge. Around (10, 20) with half size 1 they are (9, 19), (9,
    // 21), (11, 19), (11, 21).
    const float corners[4][2] = {{x - halfSize, y - halfSize},
                                 {x - halfSize, y + halfSize},
                                 {x + halfSize, y - halfSize},
                                 {x + halfSize, y + halfSize}};
    for (int i = 0; i < 4; ++i)
    {
        decal.corners[i][0] = corners[i][0];
        decal.corners[i][1] = corners[i][1];
    }
    decal.angle = angle;
    decal.value = value;
    return decal;
}

Vector3 PickPlacement(PlacementCandidates& candidates, int k, const VillageOffset& offset, float jitter)
{
    if (candidates.empty())
        return {};
    const float b = float(candidates.size());
    const float c = float(k + 1);
    const float h1 = LatticeHash(c + offset.x, 0.0f).first;
    const float h2 = LatticeHash(c + offset.y, 0.0f).first;
    const float e1 = h1 * (b - 1.0f);
    const float e2 = h2 * (b - 1.0f);
    // The product of two hashed indices is folded back into the list. With 5 candidates and hashes
    // 0.5 and 0.75, the factors are 2 and 3, their product is 6, and 6 mod 5 takes candidate 1.
    std::size_t m = std::size_t(std::fmod(e2 * e1, b));
    if (m >= candidates.size())
        m = candidates.size() - 1;
    // Copied before the last candidate overwrites its slot. This removal needs no shifting but
    // reorders the list, so each pick depends on all the picks before it.
    Vector3 result = candidates[m];
    candidates[m] = candidates.back();
    candidates.pop_back();
    result.x += GradientNoise(c * 0.133f + offset.x) * jitter;
    result.y += GradientNoise(c * 0.266f + offset.y) * jitter;
    // The jitter has moved the point, so its old height no longer applies. Callers snap it to the
    // ground again.
    result.z = 0.0f;
    return result;
}

VillagePopulation::VillagePopulation(VillageMgr& village) : village_(village) {}

// Null when the village has no movement grid, so callers test it before use.
VQ::OBJ::MovementGrid* VillagePopulation::Grid() const
{
    return VQ::OBJ::FindComponent<VQ::OBJ::MovementGrid>(village_.village_.Get(), VQ::OBJ::kDataMovementGrid);
}

void VillagePopulation::CreateVillageObjects()
{
    LogStep("Creating resource locations.");
    const std::array<Vector3, 3> sites = CreateResourceLocations();
    // The order is the one CreateResourceLocations returns: hut, forest, mine. That call reads
    // lakeCentre_, so the lake must have its place before the population starts.
    village_.lakeCentre_[0] = sites[0].x;
    village_.lakeCentre_[1] = sites[0].y;
    village_.forestSite_[0] = sites[1].x;
    village_.forestSite_[1] = sites[1].y;
    village_.snowMineSite_[0] = sites[2].x;
    village_.snowMineSite_[1] = sites[2].y;
    village_.forestRadius_ = kResourceRadius;
    village_.snowMineRadius_ = kResourceRadius;
    // Must follow the stores above, because the filter reads the sites and radii from the manager.
    // Collected earlier, it would leave plant points inside the forest and the mine.
    PlacementCandidates candidates = CollectPlacementCandidates();
    LogStep("Creating igloos.");
    CreateIgloosAndVillagers(kIglooCount);
    LogStep("Creating shrubs.");
    CreateShrubs(candidates);
    LogStep("Creating rocks.");
    CreateRocks(candidates);
    LogStep("Creating trees.");
    CreateTrees(candidates);
}

std::array<Vector3, 3> VillagePopulation::CreateResourceLocations()
{
    VQ::OBJ::MovementGrid* grid = Grid();
    const ObjectHandle hut = MakeObject(kHut);
    const ObjectHandle forest = MakeObject(kForest);
    const ObjectHandle mine = MakeObject(kSnowMine);
    if (auto* description = VQ::OBJ::FindComponent<VQ::OBJ::VillageDescription>(
            village_.village_.Get(), VQ::OBJ::kDataVillageDescription))
    {
        description->forest = forest;
        description->snowMine = mine;
        description->fishingHut = hut;
    }
    const float size = village_.worldSize_;
    const float half = size * 0.5f;
    const float r = village_.villageRadius_;
    const auto snap = [grid](Vector3 p)
    {
        if (grid != nullptr)
            grid->SnapToGround(p);
        return p;
    };
    const Vector3 hutSite = snap({village_.lakeCentre_[0], village_.lakeCentre_[1], 0.0f});

    float dx = village_.lakeCentre_[0] - half;
    float dy = village_.lakeCentre_[1] - half;
    const float length = std::sqrt(dx * dx + dy * dy);
    // A lake at the very centre gives no direction; any fixed one keeps the sites apart.
    if (length > 0.0f)
    {
        dx /= length;
        dy /= length;
    }
    else
    {
        dx = 1.0f;
        dy = 0.0f;
    }
    // 2.0943952 is 120 degrees in radians. Turning the centre-to-lake direction once and then
    // again spreads lake and sites evenly: a lake along (1, 0) gives (-0.5, 0.87) and (-0.5,
    // -0.87).
    const float c = std::cos(2.0943952f);
    const float s = std::sin(2.0943952f);
    const float d1x = dx * c - dy * s, d1y = dx * s + dy * c;
    const float d2x = d1x * c - d1y * s, d2y = d1x * s + d1y * c;
    const VillageOffset o = VillageNameOffset(village_.villageName_.CStr(), 37.0f);
    // The absolute value means noise can only push a site outward. With a world of 150 and a
    // village radius of 20, a site is at least 18.75 + 20 = 38.75 from the centre, outside the
    // igloo circle.
    const float r1 = std::fabs(GradientNoise((o.y + o.x) * 0.333f) * size * 0.125f) + size * 0.125f + r;
    Vector3 siteA = snap({half + d1x * r1, half + d1y * r1, 0.0f});
    const float r2 =
        std::fabs(GradientNoise((o.y * 0.3f + o.x * 0.7f) * 0.733f) * size * 0.125f) + size * 0.125f + r;
    Vector3 siteB = snap({half + d2x * r2, half + d2y * r2, 0.0f});
    // Seeded from the name's offset, so the same name makes the same choice of which side gets the
    // forest. The swap comes before the placing and the return, so both see the same sites.
    MultiplyWithCarryRNG rng(TruncateToSeed(o.x) * 1432u);
    if ((rng.Next() & 2047u) > 1024u)
        std::swap(siteA, siteB);

    if (grid != nullptr)
    {
        grid->PlaceObject(hut, hutSite, {});
        grid->PlaceObject(forest, siteA, {});
        grid->PlaceObject(mine, siteB, {});
    }
    return {hutSite, siteA, siteB};
}

PlacementCandidates VillagePopulation::CollectPlacementCandidates() const
{
    PlacementCandidates kept;
    const VQ::OBJ::MovementGrid* grid = Grid();
    const MaskTexels* border = village_.borderMask_.get();
    const float size = village_.worldSize_;
    const float half = size * 0.5f;
    // Points lie 9 apart, starting at 9. A world of 150 gives 141 / 9 = 15 per axis, from 9 to
    // 135.
    const int count = (int(size) - 9) / 9;
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < count; ++j)
        {
            Vector3 p = {float(9 + 9 * i), float(9 + 9 * j), 0.0f};
            if (grid != nullptr)
                grid->SnapToGround(p);
            // Drops points higher than a quarter of the height scale, which is 3 for a scale of 12
            // and so matches kHighestPlant.
            if (p.z > village_.heightScale_ * 0.25f)
                continue;
            if (GroundDistance(p, village_.lakeCentre_[0], village_.lakeCentre_[1]) < village_.lakeRadius_ ||
                GroundDistance(p, village_.forestSite_[0], village_.forestSite_[1]) <
                    village_.forestRadius_ ||
                GroundDistance(p, village_.snowMineSite_[0], village_.snowMineSite_[1]) <
                    village_.snowMineRadius_ ||
                GroundDistance(p, half, half) < village_.villageRadius_)
                continue;
            // Keeps a strip of 20 free along the edge. In a world of 150 this leaves 27 to 126, or
            // 12 points per axis. It also keeps the mask index below in range.
            if (p.x < 20.0f || p.y < 20.0f || p.x > size - 20.0f || p.y > size - 20.0f)
                continue;
            // Scales world units to mask texels, stored row by row with y as the row. Any texel
            // other than zero rules the point out.
            const int row = int(p.y / size * float(kMaskSize));
            const int column = int(p.x / size * float(kMaskSize));
            if (border != nullptr && (*border)[std::size_t(row * kMaskSize + column)] != 0)
                continue;
            kept.push_back(p);
        }
    return kept;
}

void VillagePopulation::CreateIgloosAndVillagers(int count)
{
    // The processor writes the portraits into it; the emote effect, when it loaded the sheet
    // first, shares its own copy.
    if (TextureResourceMgr* textures = TextureResourceMgr::Instance())
        village_.gossipIcons_ =
            textures->LoadTexture(kGossipIconsFile, plat::Format::Unknown, plat::Pool::SystemMem);
    VQ::OBJ::MovementGrid* grid = Grid();
    const float half = village_.worldSize_ * 0.5f;
    const float r = village_.villageRadius_;
    // A square grid with step 10, cut to the village circle. With a radius of 20 it yields 13
    // sites, enough for eight igloos; (20, 10) from the centre is already 22.4 away and drops out.
    PlacementCandidates sites;
    for (float y = half - r; y <= half + r; y += 10.0f)
        for (float x = half - r; x <= half + r; x += 10.0f)
            if (GroundDistance({x, y, 0.0f}, half, half) <= r)
                sites.push_back({x, y, 0.0f});

    const std::string name = village_.villageName_.CStr();
    const VillageOffset offset = VillageNameOffset(name + " igloos", 13.0f);
    VillagerNameGenerator names(village_.drawTables_, name);
    const std::string playerName = village_.villagerName_.CStr();
    const PlayerVillager player = {playerName, village_.villagerIsMale_, village_.villagerAttribute_};
    VQ::OBJ::ObjectMgr* objects = VQ::OBJ::ObjectMgr::Instance();

    auto* description = VQ::OBJ::FindComponent<VQ::OBJ::VillageDescription>(village_.village_.Get(),
                                                                            VQ::OBJ::kDataVillageDescription);
    // Villagers share face layers: loaded once for all of them, let go when the last is made.
    std::vector<TextureFileHandle> faceLayers;
    for (int k = 0; k < count; ++k)
    {
        ObjectHandle igloo = MakeObject(kIgloo);
        // The villager made below takes the igloo for its home.
        if (description != nullptr && igloo)
            description->igloos.push_back(igloo);
        Vector3 p = PickPlacement(sites, k, offset, 3.0f);
        if (grid != nullptr)
        {
            grid->SnapToGround(p);
            grid->PlaceObject(igloo, p, {});
        }
        // Igloos are placed without a turn, so the door side is -y for all of them. The pool
        // reaches from 1.85 to 5.15 in front of the igloo's origin, across the box edge at 3.3.
        LayDecal(village_.decals_,
                 SquareDecal(kDecalIglooLight, p.x, p.y - kIglooLightAhead, kIglooLightHalfSize, kPi, 0.7f),
                 grid);

        // Drawn in slot order and outside the test below, so the names are drawn whether or not a
        // callback makes the villagers.
        const VillagerIdentity identity = names.DrawSlot(k, player);
        if (village_.callback_ != nullptr && igloo)
        {
            ObjectHandle villager;
            village_.callback_(villager, igloo, k, QF::String(identity.name.c_str()), identity.male,
                               identity.attribute, village_.callbackFile_);
            // The villager of the first igloo becomes both the one the human plays and the one the
            // view follows.
            if (k == 0 && objects != nullptr)
            {
                objects->SetHumanVondri(villager);
                objects->SetViewVondri(villager);
            }
            GiveFace(villager.Get(), identity, &faceLayers);
            RenderVillagerPortrait(k, villager, village_.gossipIcons_);
        }
        else if (auto* floor =
                     VQ::OBJ::FindComponent<VQ::OBJ::GridLink>(igloo.Get(), VQ::OBJ::kDataMovementGrid))
        {
            // Without a callback no villager is made, and the igloo gets a bare flat floor here.
            // The heights are set before the tree is built.
            floor->Allocate(2, 2, 16.0f);
            floor->SetAllHeights(0.0f);
            floor->BuildHeightTree();
        }
    }
    // Only after the loop, since every slot's draw works on these tables.
    village_.drawTables_.ReleaseLooks();
}

// Tries to place kind.count plants, each with up to ten draws from the shared list. A plant that
// finds no place is left out, so a village may hold fewer than the count.
void VillagePopulation::CreatePlants(const PlantKind& kind, PlacementCandidates& candidates)
{
    VQ::OBJ::MovementGrid* grid = Grid();
    const VillageOffset offset =
        VillageNameOffset(std::string(village_.villageName_.CStr()) + kind.suffix, kind.cell);
    int k = kind.firstK;
    for (int i = 0; i < kind.count; ++i)
    {
        // The look follows the plant's number, not the number placed, so a rock left out does not
        // shift the looks of the later ones.
        const ObjectHandle plant = MakeObject(i % 2 == 0 ? kind.row : kind.oddRow);
        if (!plant || grid == nullptr)
            continue;
        for (int attempt = 0; attempt < 10 && !candidates.empty(); ++attempt)
        {
            // A rejected point is used up too: it does not return to the list for later plants or
            // kinds.
            Vector3 p = PickPlacement(candidates, k, offset, 10.0f);
            ++k;
            grid->SnapToGround(p);
            // Asked again although the candidates were filtered, because a jitter of 10 can carry
            // a point uphill or into the lake.
            if (p.z > kHighestPlant ||
                GroundDistance(p, village_.lakeCentre_[0], village_.lakeCentre_[1]) < village_.lakeRadius_)
                continue;
            // Plants keep their distance: the footprint is asked for grown by the spacing.
            const BoundingBox own = plant->bounds;
            const Vector3 centre = (own.min + own.max) * 0.5f;
            // Grown about the box's centre, in height as well. The true box must be back before
            // PlaceObject, or the plant would enter the grid with the grown one.
            plant->bounds = {centre + (own.min - centre) * kind.spacing,
                             centre + (own.max - centre) * kind.spacing};
            const bool blocked = grid->IsFootprintBlocked(p, *plant.Get());
            plant->bounds = own;
            if (blocked)
                continue;
            plant->position = p;
            plant->orientation = {};
            // Half the turn, as a quaternion about z needs it: noise of 0.5 gives a = 1.57 and a
            // turn of 3.14. The noise is sampled at the place itself, so the turn is repeatable.
            const float a = GradientNoise((p.y + p.x) * 1.33f) * 6.28f * 0.5f;
            grid->PlaceObject(plant, p, {0.0f, 0.0f, std::sin(a), std::cos(a)});
            if (kind.dirtHalfSize > 0.0f)
                LayDecal(village_.decals_, SquareDecal(kDecalDirt, p.x, p.y, kind.dirtHalfSize, 0.0f, 1.0f),
                         grid);
            break;
        }
    }
}

void VillagePopulation::CreateShrubs(PlacementCandidates& candidates)
{
    const PlaceRow shrub = {VQ::OBJ::kTypeShrub, {{-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 1.5f}}, 5, 6, {}, {}};
    // Both rows are the same, so the alternation in CreatePlants has no effect here.
    CreatePlants({" Shrubs", 21.0f, 10, 6.0f, 0.5f, kShrubCount, shrub, shrub}, candidates);
}

void VillagePopulation::CreateRocks(PlacementCandidates& candidates)
{
    const BoundingBox box = {{-1.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 1.0f}};
    const PlaceRow even = {VQ::OBJ::kTypeRock, box, 1, 2, {}, {}};
    const PlaceRow odd = {VQ::OBJ::kTypeRock, box, 3, 4, {}, {}};
    // Rocks alternate between two looks that share one box, and their dirt size of 0 means no
    // decal is laid.
    CreatePlants({" rocks", 19.0f, 7, 3.0f, 0.0f, kRockCount, even, odd}, candidates);
}

void VillagePopulation::CreateTrees(PlacementCandidates& candidates)
{
    const PlaceRow tree = {VQ::OBJ::kTypeTree, {{-1.7f, -1.7f, 0.0f}, {1.7f, 1.7f, 9.0f}}, 7, 8, {}, {}};
    CreatePlants({" trees", 23.0f, 20, 2.5f, 1.7f, kTreeCount, tree, tree}, candidates);
}

} // namespace zr
