/*
 * Generates the one village from its name, the villager's data and the noise parameters held here,
 * and keeps the resulting masks, textures, normals and lake data. GenerateVillage drops the old
 * village, stores its arguments in members, creates the object and sizes its movement grid;
 * BuildVillage then works from those members alone. The console commands are static functions that
 * look the manager up when they run. The noise commands only change parameters, so the terrain on
 * screen stays as it is until a village is generated again.
 */
#include "Game/World/VillageMgr.h"

#include "Application/CommandMgr.h"
#include "Application/ConfigurationMgr.h"
#include "Application/Window/ApplicationMgr.h"
#include "Foundation/Log.h"
#include "Game/Objects/DataKind.h"
#include "Game/Objects/NewVillage.h"
#include "Game/Objects/Object.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/Objects/ObjectTypeTable.h"
#include "Game/World/MovementGrid.h"
#include "Game/World/Terrain.h"
#include "Game/World/VillageBorderMask.h"
#include "Game/World/VillageWindow.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Path.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace zr
{
namespace
{

// The view borrows the string's characters, so it is valid only while the string lives unchanged.
std::string_view View(const QF::String& text)
{
    return {text.CStr(), text.GetLength()};
}

// The argument as a float; a number beyond float range becomes infinite instead of undefined.
float ReadFloat(const QF::String& text)
{
    const double value = CommandMgr::ReadNumber(text);
    // Converting a double outside float's range is undefined, so both ends are caught before the
    // cast: 1e39 exceeds FLT_MAX (about 3.4e38) and returns infinity. NaN fails both comparisons
    // and passes through the cast as NaN; SetParameter rejects it, like the infinities, with
    // isfinite.
    if (value > double(FLT_MAX))
        return INFINITY;
    if (value < -double(FLT_MAX))
        return -INFINITY;
    return float(value);
}

void LogConsole(const char* text)
{
    QF::LogLine(QF::kLogConsole, QF::kLogCommand) << text;
}

// What a parameter must be for the noise to make a terrain; NaN and infinities never do.
enum class Range
{
    // Either sign and zero, but still finite.
    Any,
    // Zero passes.
    NotNegative,
    // Zero is refused as well as negatives.
    Positive
};

// Stores the first argument into the manager's field when it can make a terrain, else logs the
// usage line and keeps the old value. No argument: nothing.
void SetParameter(const VillageMgr::ArgumentList& args, VillageMgr& village, float& field, Range range,
                  const char* usage)
{
    if (args.empty())
        return;
    // Further arguments are ignored.
    const float value = ReadFloat(args.front());
    const bool fits =
        std::isfinite(value) && (range == Range::Any || (range == Range::NotNegative && value >= 0.0f) ||
                                 (range == Range::Positive && value > 0.0f));
    // The field is a member of the same manager, so the trial value must be stored before
    // GetTerrainParams is called, or the check would test the old set. The old value is kept here
    // to undo it.
    const float old = field;
    if (fits)
        field = value;
    // Tried with every other parameter as it stands: an overflowing weight table or fractal sum
    // would leave every height NaN.
    if (!fits || !NoiseHeightsStayFinite(village.GetTerrainParams()))
    {
        // Reached both for a value out of range, where the field never changed, and for one that
        // fits alone but overflows together with the other parameters.
        field = old;
        LogConsole(usage);
    }
}

} // namespace

VillageMgr::VillageMgr()
{
    if (CommandMgr* commands = CommandMgr::Instance())
    {
        commands->RegisterCommand("Vil_SetName", &CmdSetName);
        commands->RegisterCommand("Vil_Recreate", &CmdRecreate);
        commands->RegisterCommand("Vil_SetH", &CmdSetH);
        commands->RegisterCommand("Vil_SetLacunarity", &CmdSetLacunarity);
        commands->RegisterCommand("Vil_SetGain", &CmdSetGain);
        commands->RegisterCommand("Vil_SetOffset", &CmdSetOffset);
        commands->RegisterCommand("Vil_SetScale", &CmdSetScale);
        commands->RegisterCommand("Vil_SaveBorderTexture", &CmdSaveBorderTexture);
        commands->RegisterCommand("Vil_Destroy", &CmdDestroy);
        commands->RegisterCommand("Vil_SetLOD", &CmdSetLOD);
    }
    ConfigurationMgr* config = ConfigurationMgr::Instance();
    // With no configuration the level is 1. Level 0 selects the first surface appearance, 1 the
    // second and any other number the third, the same mapping as in ApplyVillageLOD.
    const int level = config != nullptr ? config->VillageLOD().value : 1;
    surfaceAppearance_ = level == 0 ? kSurfaceAppearanceLOD0
                                    : (level == 1 ? kSurfaceAppearanceLOD0 + 1 : kSurfaceAppearanceLOD0 + 2);
    tweakWindow_ = std::make_unique<VillageWindow>();
    ApplicationMgr* app = ApplicationMgr::Instance();
    tweakWindow_->SetTitle(app != nullptr ? app->GetInstance() : nullptr, "VillageTweakWindow");
}

VillageMgr::~VillageMgr()
{
    // The game's wiring installs both links; they must not outlive the manager that answers them.
    if (VQ::OBJ::GetVillageLink() == this)
        VQ::OBJ::SetVillageLink(nullptr);
    // Compared by address, so a link that someone else installed in the meantime stays in place.
    if (&GetParticleLink() == &particleLink_)
        SetParticleLink(nullptr);
    drawTables_ = VillagerDrawTables{};
    village_.Reset();
    gossipIcons_ = TextureFileHandle();
    terrainNormals_ = {};
    borderMask_.reset();
    lakeMask_.reset();
    borderTexture_ = TextureFileHandle();
    lakeTexture_ = TextureFileHandle();
}

// GenerateVillage and BuildVillage look for the village's grid and terrain under these two data
// kinds, so the creators have to be set before a village object is created.
void VillageMgr::InstallComponents()
{
    VQ::OBJ::SetDataKindCreator(VQ::OBJ::kDataMovementGrid, &VQ::OBJ::CreateMovementGridData);
    VQ::OBJ::SetDataKindCreator(VQ::OBJ::kDataTerrain, &VQ::OBJ::CreateTerrainData);
}

// Null when the village has no terrain component. Section (i, j) stands at i + sectionsPerSide_ *
// j, the order in which BuildVillage sets them up.
const VillageSection* VillageMgr::GetSections() const
{
    const auto* terrain = VQ::OBJ::FindComponent<VQ::OBJ::Terrain>(village_.Get(), VQ::OBJ::kDataTerrain);
    return terrain != nullptr ? terrain->GetSections() : nullptr;
}

// A copy of the current values: BuildVillage takes it once so that every pass works with the same
// set, and SetParameter takes it to test a trial value.
TerrainParams VillageMgr::GetTerrainParams() const
{
    TerrainParams params;
    params.worldSize = worldSize_;
    params.villageRadius = villageRadius_;
    params.heightScale = heightScale_;
    params.bowlHeight = bowlHeight_;
    params.noiseScale = scale_;
    params.H = H_;
    params.lacunarity = lacunarity_;
    params.octaves = octaves_;
    params.offset = offset_;
    params.gain = gain_;
    return params;
}

// A request without a callback gets the standard object creation; the other overload stores
// whatever callback it is given, null included.
VQ::OBJ::ObjectHandle VillageMgr::GenerateVillage(const VQ::OBJ::NewVillageRequest& request)
{
    return GenerateVillage(request.villageName, request.villagerName, request.attribute, request.isMale,
                           request.callback != nullptr ? request.callback : &VQ::OBJ::CreateNewVillageObjects,
                           request.file);
}

VQ::OBJ::ObjectHandle VillageMgr::GenerateVillage(const QF::String& villageName,
                                                  const QF::String& villagerName, float attribute,
                                                  bool isMale, ObjectCallback callback, void* file)
{
    ReleaseVillage();
    // Started after the old village is released, so the logged time covers generation only. The
    // unsigned difference stays right if the millisecond counter wraps.
    const std::uint32_t start = plat::Milliseconds();
    callback_ = callback;
    callbackFile_ = file;
    villageName_ = villageName;
    villagerName_ = villagerName;
    villagerAttribute_ = attribute;
    villagerIsMale_ = isMale;

    village_.Assign(VQ::OBJ::Object::Create(VQ::OBJ::kTypeVillage));
    // On failure the old village is already gone and the members hold the new names; the caller
    // gets an empty handle.
    if (!village_)
    {
        QF::LogLine(QF::kLogObject, QF::kLogError)
            << "Cannot generate the village \"" << villageName_.CStr() << "\": its object cannot be built.";
        return {};
    }

    cellExponent_ = kCellExponent;
    sectionExponent_ = kSectionExponent;
    sectionsPerSide_ = 1 << kSectionExponent;
    // A row of cells needs one more vertex than it has cells: an exponent of 7 gives 128 cells and
    // 129 vertices per side.
    verticesPerSide_ = (1 << kCellExponent) + 1;
    worldSize_ = kWorldSize;
    QF::LogLine(QF::kLogApplication, QF::kLogDetail)
        << verticesPerSide_ << " x " << verticesPerSide_ << " vertices for Village";
    QF::LogLine(QF::kLogApplication, QF::kLogDetail)
        << verticesPerSide_ * verticesPerSide_ << " vertices for Village";
    QF::LogLine(QF::kLogApplication, QF::kLogDetail)
        << sectionsPerSide_ * sectionsPerSide_ << " sections for Village";

    if (QF::String* name = village_->GetDataAs<QF::String>(VQ::OBJ::kDataName))
        *name = villageName_;
    // The grid must have its size before BuildVillage, which copies heights only into a grid whose
    // side matches verticesPerSide_.
    if (auto* grid =
            VQ::OBJ::FindComponent<VQ::OBJ::MovementGrid>(village_.Get(), VQ::OBJ::kDataMovementGrid))
        grid->Allocate(kCellExponent, kObjectCellExponent, kWorldSize);

    BuildVillage();

    const float seconds = float(plat::Milliseconds() - start) * 0.001f;
    QF::LogLine(QF::kLogObject, QF::kLogDetail) << seconds << " seconds to GenerateVillage";
    return village_;
}

void VillageMgr::BuildVillage()
{
    village_->position = {};
    village_->orientation = {};
    village_->bounds = {};

    // The sections are made in index order: each draws its noise maps from the shared generator.
    auto* terrain = VQ::OBJ::FindComponent<VQ::OBJ::Terrain>(village_.Get(), VQ::OBJ::kDataTerrain);
    // Without a terrain component there are no sections, but the masks, heights, normals and grid
    // below are still made.
    VillageSection* sections =
        terrain != nullptr ? terrain->MakeSections(int(worldSize_), sectionsPerSide_) : nullptr;

    // Borrowed from villageName_, which must not change while the passes below use it.
    const std::string_view name = View(villageName_);
    const TerrainParams params = GetTerrainParams();
    borderMask_ = std::make_unique<MaskTexels>();
    DrawBorderMask(name, *borderMask_);
    borderTexture_ = MakeMaskTexture(*borderMask_);

    TerrainVertices vertices = MakeTerrainVertices();
    // The passes change the same vertices in place, so their order shapes the result: border,
    // bowl, noise, lake, then smoothing over all of them.
    ApplyBorderHeights(vertices, *borderMask_, params);
    ApplyBowl(vertices, params);
    ApplyNoiseHeights(vertices, name, params);
    // The site comes from the name and parameters, not from the heights. The mask is drawn around
    // it, and ApplyLake then returns the centre and radius that the manager and the terrain keep.
    const LakeSite site = ComputeLakeSite(name, params);
    lakeMask_ = std::make_unique<MaskTexels>();
    DrawLakeMask(name, site.x, site.z, int(worldSize_), *lakeMask_);
    lakeTexture_ = MakeMaskTexture(*lakeMask_);
    const LakeResult lake = ApplyLake(vertices, *lakeMask_, params);
    lakeCentre_[0] = lake.centreX;
    lakeCentre_[1] = lake.centreZ;
    lakeRadius_ = lake.radius;
    if (terrain != nullptr)
        terrain->SetLake(lake);
    SmoothHeights(vertices);
    // Computed after smoothing, the last pass that moves heights; earlier normals would not match
    // the finished surface.
    terrainNormals_ = ComputeTerrainNormals(vertices);
    ComputeTextureCoordinatesAndTangents(vertices);
    auto* grid = VQ::OBJ::FindComponent<VQ::OBJ::MovementGrid>(village_.Get(), VQ::OBJ::kDataMovementGrid);
    // The size check keeps the copy within the grid's storage. It runs after smoothing so that the
    // grid holds the same heights as the sections.
    if (grid != nullptr && grid->GetVertsPerSide() == verticesPerSide_)
        CopyHeightsToGrid(vertices, grid->GetHeights(), grid->GetVertsPerSide());

    // The sections read the finished vertices, so this follows every height pass. The index i runs
    // fastest: with 8 sections per side, i = 3 and j = 2 is section 19.
    for (int i = 0; sections != nullptr && i < sectionsPerSide_; ++i)
        for (int j = 0; j < sectionsPerSide_; ++j)
            sections[std::size_t(i + sectionsPerSide_ * j)].SetUp(i, j, vertices);

    QF::LogLine(QF::kLogObject, QF::kLogInfo) << "Fill quad tree.";
    // The tree is built over the grid's heights, so it has to follow the copy above.
    if (grid != nullptr)
        grid->BuildHeightTree();
    QF::LogLine(QF::kLogObject, QF::kLogInfo) << "Create village objects.";
    // The population lays ground decals, which copy heights from the grid and normals from
    // terrainNormals_, so both must be complete by now.
    VillagePopulation(*this).CreateVillageObjects();
    QF::LogLine(QF::kLogObject, QF::kLogInfo) << "Initialize terrain.";
    if (terrain != nullptr)
        terrain->CreateParticleSystems();
}

// Drops this manager's handle and what depends on the village. The masks and their textures stay
// until the next generation replaces them, so the border texture can still be saved afterwards.
void VillageMgr::ReleaseVillage()
{
    village_.Reset();
    terrainNormals_.clear();
    // Clearing alone keeps the vector's capacity; this asks for the memory back.
    terrainNormals_.shrink_to_fit();
    RemoveAllDecals();
    gossipIcons_ = TextureFileHandle();
}

// Decals are held in two places, this manager's own list and the decal manager, and both are
// emptied. The decal manager may not exist.
void VillageMgr::RemoveAllDecals()
{
    decals_.clear();
    if (VillageDecalMgr* decals = VillageDecalMgr::Instance())
        decals->ClearAll();
}

void VillageMgr::ApplyVillageLOD(long level)
{
    // Anything but 0 and 1 becomes 2, so 5 and -1 both select the third appearance. The
    // configuration receives the reduced number, not the one typed.
    const int setting = level == 0 ? 0 : (level == 1 ? 1 : 2);
    surfaceAppearance_ = kSurfaceAppearanceLOD0 + setting;
    if (ConfigurationMgr* config = ConfigurationMgr::Instance())
        config->VillageLOD().value = setting;
}

void VillageMgr::CmdSetName(const ArgumentList& args)
{
    if (VillageMgr* self = Instance(); self != nullptr && !args.empty())
        self->SetVillageName(args.front());
}

void VillageMgr::CmdRecreate(const ArgumentList&)
{
    // Both managers are needed before anything is destroyed, so a missing one leaves the current
    // village untouched.
    VillageMgr* self = Instance();
    VQ::OBJ::ObjectMgr* objects = VQ::OBJ::ObjectMgr::Instance();
    if (self == nullptr || objects == nullptr)
        return;
    // Copies: the new village replaces what the manager holds while it is generated.
    const QF::String villageName = self->villageName_;
    const QF::String villagerName = self->villagerName_;
    objects->DestroyVillage();
    // The noise parameters are not passed along: they stay in this manager's fields, where
    // BuildVillage reads them, which is how the Vil_Set commands take effect.
    objects->NewVillage(villageName, villagerName, self->villagerAttribute_, self->villagerIsMale_);
}

void VillageMgr::CmdSetH(const ArgumentList& args)
{
    if (VillageMgr* self = Instance())
        SetParameter(args, *self, self->H_, Range::Any, "SetH: float H");
}

// Must be above zero: "0" or "-2" logs the usage line and the old value stays.
void VillageMgr::CmdSetLacunarity(const ArgumentList& args)
{
    if (VillageMgr* self = Instance())
        SetParameter(args, *self, self->lacunarity_, Range::Positive, "SetLacunarity: float lacunarity");
}

void VillageMgr::CmdSetGain(const ArgumentList& args)
{
    if (VillageMgr* self = Instance())
        SetParameter(args, *self, self->gain_, Range::Any, "SetGain: float gain");
}

// Zero is accepted here, unlike for lacunarity and scale.
void VillageMgr::CmdSetOffset(const ArgumentList& args)
{
    if (VillageMgr* self = Instance())
        SetParameter(args, *self, self->offset_, Range::NotNegative, "SetOffset: float offset");
}

void VillageMgr::CmdSetScale(const ArgumentList& args)
{
    if (VillageMgr* self = Instance())
        SetParameter(args, *self, self->scale_, Range::Positive, "SetScale: float scale");
}

void VillageMgr::CmdSaveBorderTexture(const ArgumentList& args)
{
    VillageMgr* self = Instance();
    // The texture is null until a first village has been built.
    if (self == nullptr || self->borderTexture_.Get() == nullptr || args.empty())
        return;
    // The picture follows the screenshot's rule: it lands in the game folder and replaces
    // nothing but an earlier picture.
    const std::string target = plat::ResolvePictureWritePath(View(args.front()));
    if (target.empty())
    {
        LogConsole("SaveBorderTexture: file name refused");
        return;
    }
    // The data is written as DDS whatever extension was typed. A failed write is only logged,
    // under the name as typed rather than the resolved path.
    if (plat::Failed(self->borderTexture_->Save(target.c_str(), plat::ImageFileFormat::Dds)))
        QF::LogLine(QF::kLogConsole, QF::kLogCommand)
            << "SaveBorderTexture: not written: " << args.front().CStr();
}

// The manager lets go of its handle, normals and decals before the object manager destroys the
// village. The second step runs even when this manager does not exist.
void VillageMgr::CmdDestroy(const ArgumentList&)
{
    if (VillageMgr* self = Instance())
        self->ReleaseVillage();
    if (VQ::OBJ::ObjectMgr* objects = VQ::OBJ::ObjectMgr::Instance())
        objects->DestroyVillage();
}

void VillageMgr::CmdSetLOD(const ArgumentList& args)
{
    VillageMgr* self = Instance();
    if (self == nullptr)
        return;
    if (args.empty())
    {
        LogConsole("SetVillageLOD: int lod");
        return;
    }
    // Text that does not start with a number reads as 0 and selects level 0; "3x" reads as 3 and
    // becomes level 2.
    self->ApplyVillageLOD(std::strtol(args.front().CStr(), nullptr, 10));
}

} // namespace zr
