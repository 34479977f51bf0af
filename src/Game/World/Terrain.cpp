/*
 * Queues the visible village sections and the lake for drawing, and drops snow over the sections
 * that were drawn. MakeSections must run before CreateParticleSystems, which reads each section's
 * column and row and gives it a pair of systems at the same index. Draw rebuilds the list of
 * visible sections and marks their snow systems; Update then emits into the marked ones, using the
 * weather and the viewed villager. Object positions have z as height while particles and the eye
 * have y, so coordinates swap wherever the two meet.
 */
#include "Game/World/Terrain.h"

#include "Display/Camera.h"
#include "Display/RenderMgr.h"
#include "Display/SceneMgr.h"
#include "Game/Objects/AppearanceMgr.h"
#include "Game/Objects/GameLinks.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/World/MovementGrid.h"
#include "Game/World/OutdoorWeather.h"
#include "Game/World/VillageDecalMgr.h"
#include "Game/World/VillageMgr.h"
#include "Game/World/WorldParticles.h"
#include "Models/ModelDraw.h"
#include "Particles/ParticlePresets.h"
#include "Tools/DebugMgr.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VQ::OBJ
{
namespace
{

constexpr float kPi = 3.14159265358979f;
constexpr int kSectionLevel = 3; // the height tree's level with one node per section
const plat::Matrix kIdentity;

enum SnowParameter
{
    kX0,
    kY0,
    kX1,
    kY1,
    kAccumulator,
    kSnowParameterCount
};

const AppearanceMgr::EffectList& EffectsOf(int appearance)
{
    // The result is a reference, so the empty list has to outlive the call.
    static const AppearanceMgr::EffectList none;
    const AppearanceMgr* looks = AppearanceMgr::Instance();
    return looks != nullptr ? looks->GetStaticEffects(appearance) : none;
}

bool HasRect(const zr::ParticleSystemHandle& system)
{
    // Guards the indexed reads of the rectangle and the accumulator: all five floats must be
    // there.
    return system && system->parameters.size() >= kSnowParameterCount;
}

} // namespace

Terrain::Terrain(Object* owner) : owner_(owner)
{
    parameters_.emplace_back("g_drawReflection", &drawReflection_, int(sizeof(drawReflection_)));
}

Terrain::~Terrain()
{
    // Every pair, not only the ones last drawn: a system left unfinished would stay paused in
    // the particle manager long after the village has gone.
    for (const SnowPair& pair : snowSystems_)
    {
        zr::EndSystem(pair.pointSprites);
        zr::EndSystem(pair.billboards);
    }
}

zr::VillageSection* Terrain::MakeSections(int worldSize, int sectionsPerSide)
{
    worldSize_ = worldSize;
    sectionsPerSide_ = sectionsPerSide;
    // Integer division, with zero sections per side giving size 0 instead of dividing by zero.
    sectionSize_ = sectionsPerSide > 0 ? worldSize / sectionsPerSide : 0;
    sectionCount_ = unsigned(sectionsPerSide * sectionsPerSide);
    // Releasing the old array first keeps two sets of sections from existing at once. The visible
    // list holds indices into that array, so it is emptied too.
    sections_.reset();
    sections_ = std::make_unique<zr::VillageSection[]>(sectionCount_);
    visibleSections_.clear();
    return sections_.get();
}

void Terrain::SetLake(const LakeResult& lake)
{
    lake_.CreateVertexBuffer(plat::PrimitiveType::TriangleList, 6, sizeof(LakeSurfaceVertex), 0x102);
    if (zr::VBResource* vb = lake_.GetVertexBuffer().Get())
    {
        if (void* to = vb->Lock(0, 6, 0))
        {
            std::memcpy(to, lake.surface.data(), sizeof(lake.surface));
            vb->Unlock();
        }
    }
    // Cleared first so that a lake without bounds doesn't keep those of the one before. The lake's
    // z becomes the box's y, and the box reaches from height 0 to 1.
    lakeBounds_ = {};
    if (lake.hasBounds)
        lakeBounds_ = {{lake.bounds.minX, lake.bounds.minZ, 0.0f},
                       {lake.bounds.maxX, lake.bounds.maxZ, 1.0f}};
}

float Terrain::SectionSize() const
{
    // The square root turns the count back into sections per side: 64 sections give an eighth of
    // the world's side.
    return sectionCount_ > 0 ? zr::VillageMgr::kWorldSize / std::sqrt(float(sectionCount_)) : 0.0f;
}

void Terrain::CreateParticleSystems()
{
    snowSystems_.clear();
    // One slot for each section, so that a section's index also finds its snow.
    snowSystems_.resize(sectionCount_);
    if (sections_ == nullptr)
        return;
    const float s = SectionSize();
    for (unsigned i = 0; i < sectionCount_; ++i)
    {
        const float c = float(sections_[i].GetColumn());
        const float r = float(sections_[i].GetRow());
        SnowPair& pair = snowSystems_[i];
        pair.pointSprites = zr::CreateTerrainPointSpriteParticles();
        pair.billboards = zr::CreateTerrainBillboardParticles();
        // The rectangle is x0, y0, x1, y1, followed by an empty accumulator. For column 2, row 1
        // and s = 100 it is 200, 100, 300, 200.
        for (const zr::ParticleSystemHandle* system : {&pair.pointSprites, &pair.billboards})
            if (*system)
                (*system)->parameters = {c * s, r * s, (c + 1.0f) * s, (r + 1.0f) * s, 0.0f};
    }
}

bool Terrain::IsCulled(const BoundingBox& box) const
{
    // Without a frustum nothing counts as culled, so everything is queued.
    const CullingView view = GetCullingView();
    return view.frustum != nullptr &&
           view.frustum->IsBoxOutside({box.min.x, box.min.y, box.min.z}, {box.max.x, box.max.y, box.max.z});
}

bool Terrain::IsInView() const
{
    return !IsCulled(lakeBounds_);
}

void Terrain::SubmitLake(int appearance)
{
    zr::SceneMgr* scene = zr::SceneMgr::Instance();
    if (scene != nullptr && lake_.GetVertexBuffer().Get() != nullptr)
        scene->Submit(&lake_, kIdentity, EffectsOf(appearance), &parameters_);
}

void Terrain::Submit()
{
    SubmitLake(kLakeAppearance);
}

void Terrain::Draw(float, const Vector3&, const Quaternion&)
{
    const zr::RenderMgr* render = zr::RenderMgr::Instance();
    const zr::VillageMgr* villages = zr::VillageMgr::Instance();
    // The reflection pass overrides whichever surface the village chose.
    int surface = villages != nullptr ? villages->GetSurfaceAppearance() : kReflectionSurfaceAppearance + 2;
    if (render != nullptr && render->IsReflectionPass())
        surface = kReflectionSurfaceAppearance;
    const AppearanceMgr::EffectList& effects = EffectsOf(surface);
    zr::SceneMgr* scene = zr::SceneMgr::Instance();

    const auto* grid = FindComponent<MovementGrid>(owner_, kDataMovementGrid);
    // A node matches a section only when there are 1 << 3 = 8 sections per side. Otherwise the
    // boxes stay flat at height 0.
    const bool heights =
        grid != nullptr && grid->GetHeightNodeCount() > 0 && sectionsPerSide_ == 1 << kSectionLevel;
    const float s = SectionSize();
    visibleSections_.clear();
    for (unsigned i = 0; sections_ != nullptr && i < sectionCount_; ++i)
    {
        const int c = sections_[i].GetColumn();
        const int r = sections_[i].GetRow();
        BoundingBox box{{float(c) * s, float(r) * s, 0.0f}, {float(c + 1) * s, float(r + 1) * s, 0.0f}};
        if (heights)
        {
            const MovementGrid::HeightNode& node = grid->GetHeightNode(kSectionLevel, c, r);
            box.min.z = node.min;
            box.max.z = node.max;
        }
        if (IsCulled(box))
            continue;
        // Recorded even without a scene, since the snow marking below depends on this list.
        visibleSections_.push_back(int(i));
        if (scene != nullptr)
            scene->Submit(&sections_[i], kIdentity, effects, &parameters_);
    }

    // The decal batches lie on the sections, so they follow them.
    if (zr::VillageDecalMgr* decals = zr::VillageDecalMgr::Instance())
    {
        // The two counters go in by value and by address, so each kind starts from what the
        // previous call left in them.
        int vertex = 0, index = 0;
        for (int kind = 0; kind < zr::kDecalKindCount; ++kind)
            decals->Draw(kind, vertex, index, &vertex, &index);
    }

    if (!IsCulled(lakeBounds_))
        SubmitLake(kLakeSceneAppearance);

    const DebugMgr* debug = DebugMgr::Instance();
    if (debug != nullptr && debug->BoundingBoxes)
    {
        if (zr::RenderMgr* target = zr::RenderMgr::Instance())
        {
            const Vector3 centre = (lakeBounds_.min + lakeBounds_.max) * 0.5f;
            const Vector3 extent = lakeBounds_.max - lakeBounds_.min;
            // World matrices have y as height, hence the swapped centre here and the swapped
            // extent below.
            target->SetWorld(plat::TranslationMatrix(centre.x, centre.z, centre.y));
            zr::DrawDebugBox(extent.x, extent.z, extent.y);
        }
    }

    for (int i : visibleSections_)
    {
        // New sections may not have their snow yet, because MakeSections leaves snowSystems_
        // alone.
        if (std::size_t(i) >= snowSystems_.size())
            continue;
        zr::MarkDrawn(snowSystems_[std::size_t(i)].pointSprites);
        zr::MarkDrawn(snowSystems_[std::size_t(i)].billboards);
    }
}

void Terrain::Update(float dt)
{
    const ObjectMgr* objects = ObjectMgr::Instance();
    const ObjectHandle viewed = objects != nullptr ? objects->GetViewVondri() : ObjectHandle();
    const auto* weather = FindComponent<OutdoorWeather>(owner_, kDataOutdoorWeather);
    if (!viewed || weather == nullptr)
        return;
    const Vector3 v = viewed->position;
    const float e = GetCullingView().eye.y;

    SnowInputs in;
    // Eye height is y and villager height is z. An eye at 30 over a villager at 10 gives an extent
    // of 20, centred at 20, with q = 10. An eye below the villager makes the extent negative; the
    // volume takes its absolute value, and flakes spread evenly either side of the centre.
    in.extent = e - v.z;
    in.centreHeight = e - in.extent / 2.0f;
    const float q = std::fabs(in.extent / 2.0f);
    // An eye level with the viewed villager leaves no height to fill: the rates would be
    // infinite and the accumulators would never come back from it.
    if (!(q > 0.0f))
        return;
    const float a = weather->GetWindDirection();
    in.windSpeed = weather->GetWindSpeed();
    in.wind = {std::cos(a), 0.0f, std::sin(a)};
    in.snowfall = weather->GetSnowfall();
    const float visualScale = zr::VisualTimeScale();
    // Divides the visual time scale back out of dt. A scale of zero gives no time at all, not a
    // division by zero.
    const float t = visualScale != 0.0f ? dt / visualScale : 0.0f;

    for (const SnowPair& pair : snowSystems_)
    {
        if (!zr::WasDrawn(pair.pointSprites) || !HasRect(pair.pointSprites))
            continue;
        const std::vector<float>& rect = pair.pointSprites->parameters;
        const float cx = (rect[kX0] + rect[kX1]) * 0.5f;
        const float cy = (rect[kY0] + rect[kY1]) * 0.5f;
        const float d = std::hypot(v.x - cx, v.y - cy);
        // Snow thins with the distance from the viewed villager to the section's centre: at 75 k
        // is 0.5 and the intensity 0.125, and from 150 on it is zero.
        const float k = std::max(0.0f, 1.0f - d * kIntensityFalloff);
        in.intensity = k * k * k;
        if (zr::CameIntoView(pair.pointSprites))
        {
            // A section coming into view starts with a full box, not an empty sky.
            zr::DropParticles(pair.pointSprites);
            zr::DropParticles(pair.billboards);
            in.lead = 0.0f;
            // The rate an ordinary step would have for t = 1. The step's own emission still
            // follows.
            in.rate = 1.0f / q;
            EmitSnow(pair, in);
        }
        in.lead = 0.5f;
        in.rate = t / q;
        EmitSnow(pair, in);
    }
}

void Terrain::EmitSnow(const SnowPair& pair, const SnowInputs& in)
{
    // Both systems are checked because each keeps its own accumulator, although the rectangle is
    // read from the point sprites.
    if (!zr::ParticlesEnabled() || !HasRect(pair.pointSprites) || !HasRect(pair.billboards))
        return;
    zr::ParticleSystem& P = *pair.pointSprites;
    zr::ParticleSystem& B = *pair.billboards;
    const std::vector<float>& rect = P.parameters;
    const float X = rect[kX1] - rect[kX0];
    const float Y = rect[kY1] - rect[kY0];
    const float h = in.extent;
    const float w = in.windSpeed;
    // The box is shifted upwind so that flakes drift over the section as they fall. With a lead of
    // 0.5 and a wind of 10 along x it moves 5 back along x. The rectangle's y side lies along
    // particle z.
    const plat::Vec3 box{rect[kX0] + X / 2.0f - in.lead * w * in.wind.x,
                         in.centreHeight - in.lead * w * in.wind.y,
                         rect[kY0] + Y / 2.0f - in.lead * w * in.wind.z};
    P.position = B.position = box;
    const float V = X * Y * std::fabs(h);

    // The accumulators carry the fractions of flakes between steps, and grow while nothing
    // falls, so the first flakes of a snowfall come at once.
    float& accB = B.parameters[kAccumulator];
    float& accP = P.parameters[kAccumulator];
    accB += in.rate * kBillboardRate;
    accP += in.rate * kPointSpriteRate;
    const float amount = V * in.snowfall * in.intensity;
    // The negated tests also stop values that are no number, and a positive amount is needed for
    // the divisions below.
    if (!(in.snowfall > 0.0f) || !(in.intensity > 0.0f) || !(amount > 0.0f))
        return;
    // Truncation leaves part of a flake in the accumulator. With an amount of 10 and accB = 1, 4.5
    // flakes become 4, and about 0.111 stays behind, worth the missing half. The clamp to zero
    // absorbs the rounding in kEmissionInverse.
    const int nB = int(amount * accB * kEmission);
    const int nP = int(amount * accP * kEmission);
    accB = std::max(0.0f, accB - float(nB) * kEmissionInverse / amount);
    accP = std::max(0.0f, accP - float(nP) * kEmissionInverse / amount);

    // Jitter grows from a fifth in still air to full at a wind of 15: at 7.5, g is 0.6. It is a
    // global, so the latest emission sets it for all sections.
    const float g = (std::min(w, 15.0f) / 15.0f) * 0.8f + 0.2f;
    zr::g_terrainJitter = {2.0f * g, 0.0f, 2.0f * g};
    // Flakes take 60% of the wind sideways and fall faster as it rises: a wind of 15 gives 9 along
    // it and 1.5 down.
    const plat::Vec3 velocity{w * in.wind.x * 0.6f, -(1.0f + w / 30.0f), w * in.wind.z * 0.6f};

    plat::Vec3 axis{random_.Next() * 2.0f - 1.0f, random_.Next() * 2.0f - 1.0f, random_.Next() * 2.0f - 1.0f};
    const float length2 = axis.x * axis.x + axis.y * axis.y + axis.z * axis.z;
    // An axis this short can't be normalised reliably, so the diagonal replaces it.
    if (length2 < 0.001f)
        axis = {1.0f, 1.0f, 1.0f};
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    // A quaternion holds half the angle, so a quarter of pi makes a quarter turn. All billboards
    // of one emission share it.
    const float sinQuarter = std::sin(kPi / 4.0f);
    const plat::Quaternion quarter{axis.x / length * sinQuarter, axis.y / length * sinQuarter,
                                   axis.z / length * sinQuarter, std::cos(kPi / 4.0f)};
    const auto place = [&](zr::Particle& flake, float u1, float u2, float u3, float u4)
    {
        // The draws lie in [0, 1), so subtracting a half spreads the flakes evenly around the
        // box's centre.
        flake.position = {box.x + X * (u1 - 0.5f), box.y + h * (u2 - 0.5f), box.z + Y * (u3 - 0.5f)};
        flake.velocity = velocity;
        const float period = u4 * 1.2f + 0.2f;
        flake.parameters.assign({period, period});
    };

    for (int n = 0; n < nB; ++n)
    {
        auto* flake = zr::EmitParticle<zr::VariableBillboardImageParticle>(B);
        // Flakes that can't be made are dropped: the accumulator has already paid for them.
        // Leaving before the draws also keeps the table index where it was.
        if (flake == nullptr)
            break;
        const auto u = random_.NextValues<7>();
        place(*flake, u[0], u[1], u[2], u[3]);
        flake->width = flake->height = u[4] * 0.075f + 0.075f;
        flake->colour = 0xFFFFFFFFu;
        // Picks one of four equal bands of the texture: a draw of 0.4 takes the band from 0.25 to
        // 0.5.
        const float row = u[5] <= 0.25f ? 0.0f : u[5] <= 0.5f ? 0.25f : u[5] <= 0.75f ? 0.5f : 0.75f;
        flake->texture = {0.0f, row, 0.25f, row + 0.25f};
        flake->startRotation = quarter;
        flake->spin = quarter;
        flake->UpdateOrientation();
        flake->age = 0.0f;
        // The factor is 2 / pi and turns radians into quarter turns, the unit of spin above. Still
        // air gives about 2, and the cap of a full turn gives 4.
        flake->spinRate = std::min(w * u[6] * 9.42f + 3.14f, 2.0f * kPi) * 0.6366198f;
    }
    for (int n = 0; n < nP; ++n)
    {
        auto* flake = zr::EmitParticle<zr::PointSpriteParticle>(P);
        if (flake == nullptr)
            break;
        const auto u = random_.NextValues<5>();
        place(*flake, u[0], u[1], u[2], u[3]);
        flake->pointScale = u[4] * 0.035f + 0.035f;
        flake->colour = 0x99CFCFCFu;
    }
}

Data* CreateTerrainData(Object* owner)
{
    return new Terrain(owner);
}

} // namespace VQ::OBJ
