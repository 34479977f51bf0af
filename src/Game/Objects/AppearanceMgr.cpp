/*
 * Fills four sets of arrays, one per index space, with the prototypes and effect lists the game
 * draws with. The constructor walks a fixed load order of (space, index) entries, turns each into
 * a row naming a model file and its effect files, and has Load put the results in the arrays of
 * that space. The getters then only check the index and read those arrays, so a bad index gives a
 * shared empty object instead of a stray read. An appearance needs both a row and a place in the
 * load order; with only one of the two its slot stays empty.
 */
#include "Game/Objects/AppearanceMgr.h"

#include "Display/FXResourceMgr.h"
#include "Foundation/Log.h"
#include "Models/ModelMgr.h"
#include "Platform/System/MessageBox.h"

#include <initializer_list>
#include <string>

namespace VQ
{

// What Load needs for one appearance. A default row has no model and no effects, and loading it
// changes nothing.
struct AppearanceMgr::Row
{
    std::string model; // empty: effects only
    // The pointers are copied, not the text, so the names must outlive the row; string literals
    // do.
    std::vector<const char*> effects;
    bool shadow = false; // loaded with its stored vertex layout
};

namespace
{

using Effects = std::vector<const char*>;

// The order counts: the pass getters hand out the first effect of a list. The lists ending in 2
// leave out Fog.fxo; the interior models and the cups use them.
const Effects kT = {"TextureSurfaceDiffuseSpecular.fxo", "TextureAmbient.fxo", "Fog.fxo"};
const Effects kT2 = {"TextureSurfaceDiffuseSpecular.fxo", "TextureAmbient.fxo"};
const Effects kN = {"NormalMapping.fxo", "NormalMappingAmbient.fxo", "Fog.fxo"};
const Effects kN2 = {"NormalMapping.fxo", "NormalMappingAmbient.fxo"};
const Effects kS = {"ShadowVolume.fxo"};

const char* const kNotFoundTitle = "File Not Found Error";
const char* const kNotFoundText = "The following file was not found: \n\n";
const char* const kNotRequiredText =
    "This file is not strictly required for gameplay,\nbut may some effects or models may not appear "
    "correctly.\nPlease ensure that the Resources folder exists.\nIf the problem persists, re-install "
    "Glimra.";

// Builds one file name of a numbered run: "Items\\Wood_", 1 and ".x" give Items\Wood_1.x.
std::string Numbered(const char* prefix, int n, const char* suffix)
{
    return prefix + std::to_string(n) + suffix;
}

AppearanceMgr::Row Visible(std::string model, const Effects& effects)
{
    return {std::move(model), effects, false};
}

// The true flag makes Load switch mesh preparation off while this model is created.
AppearanceMgr::Row Shadow(std::string model)
{
    return {std::move(model), kS, true};
}

// The empty model name makes Load skip the model part, so the prototype stays empty and no missing
// model is reported.
AppearanceMgr::Row EffectsOnly(const Effects& effects)
{
    return {"", effects, false};
}

// The static table, row by index; rows 0 and 76 are empty.
AppearanceMgr::Row StaticRow(int i)
{
    // Single files are matched here; the numbered runs are worked out from the index after the
    // switch.
    switch (i)
    {
    case 1:
        return Visible("Exterior\\Rock_1.x", kT);
    case 2:
        return Shadow("Exterior\\Rock_1_shadow.x");
    case 3:
        return Visible("Exterior\\Rock_2.x", kT);
    case 4:
        return Shadow("Exterior\\Rock_2_shadow.x");
    case 5:
        return Visible("Exterior\\Shrub.x", kT);
    case 6:
        return Shadow("Exterior\\Shrub_Shadow.x");
    case 7:
        return Visible("Exterior\\tree.x", kN);
    case 8:
        return Shadow("Exterior\\tree_Shadow.x");
    case 14:
        return Shadow("Items\\Wood_Shadow.x");
    case 15:
        return Visible("Interior\\IglooInterior.x", kN2);
    case 16:
        return Visible("Exterior\\igloo.X", kN);
    case 17:
        return Shadow("Exterior\\igloo_shadow.x");
    case 18:
        return Visible("Exterior\\FishingHut.x", kN);
    case 19:
        return Shadow("Exterior\\FishingHut_shadow.x");
    case 20:
        return Visible("Exterior\\Forest.x", kN);
    case 21:
        return Shadow("Exterior\\Forest_shadow.x");
    case 22:
        return Visible("Exterior\\SnowMine.x", kN);
    case 23:
        return Shadow("Exterior\\SnowMine_shadow.x");
    case 39:
        return Shadow("Items\\plate_1_Shadow.x");
    case 40:
        return Shadow("Items\\plate_2345_Shadow.x");
    case 46:
        return Shadow("Items\\Snow_Shadow.x");
    case 52:
        return Shadow("Items\\Cup_Shadow.x");
    case 53:
        return Visible("Interior\\ExitMat.x", kT2);
    case 54:
        // The ground lays its sky and its fog with the sun; VillageAmbient gives back what the
        // shadow's shade takes of them (VillageFog is the fog alone).
        return EffectsOnly({"VillageSurfaceLOD0.fxo", "VillageAmbient.fxo"});
    case 55:
        return EffectsOnly({"VillageSurfaceLOD1.fxo", "VillageAmbient.fxo"});
    case 56:
        return EffectsOnly({"VillageSurfaceLOD2.fxo", "VillageAmbient.fxo"});
    case 57:
        return EffectsOnly({"Lake.fxo"});
    case 58:
        return EffectsOnly({"LakeAmbient.fxo", "Fog.fxo"});
    case 59:
        return EffectsOnly({"LakeReflection.fxo"});
    case 60:
        return EffectsOnly({"FootPrints.fxo"});
    case 61:
        return EffectsOnly({"VillageDecal.fxo", "VillageDecalAmbient.fxo"});
    case 62:
    case 63:
    case 64:
        return EffectsOnly({"SimpleNoLigthWireFrameFFP.fxo"});
    case 75:
        return Visible("Interior\\TrophyCase.x",
                       {"MaterialSurfaceDiffuseSpecular.fxo", "TextureAmbient.fxo"});
    case 87:
        return Visible("Interior\\shelf_1.x", kT2);
    case 97:
        return EffectsOnly({"Static_Glow.fxo"});
    default:
        break;
    }
    // Each run subtracts one less than its first index, so its files count from 1: 9 gives
    // Wood_1.x and 13 gives Wood_5.x. Row 14 above is the one shadow for all five.
    if (i >= 9 && i <= 13)
        return Visible(Numbered("Items\\Wood_", i - 8, ".x"), kT);
    // Fish have a shadow per model, five rows further on: 24 is Fish_1.x and 29 is
    // Fish_1_Shadow.x.
    if (i >= 24 && i <= 28)
        return Visible(Numbered("Items\\Fish_", i - 23, ".x"), kT);
    if (i >= 29 && i <= 33)
        return Shadow(Numbered("Items\\Fish_", i - 28, "_Shadow.x"));
    if (i >= 34 && i <= 38)
        return Visible(Numbered("Items\\Plate_", i - 33, ".x"), kT);
    if (i >= 41 && i <= 45)
        return Visible(Numbered("Items\\Snow_", i - 40, ".x"), kT);
    if (i >= 47 && i <= 51)
        return Visible(Numbered("Items\\Cup_", i - 46, ".x"), kT2);
    if (i >= 65 && i <= 69)
        return Visible(Numbered("Interior\\fireplace_", i - 64, ".x"), kN2);
    if (i >= 70 && i <= 74)
        return Shadow(Numbered("Interior\\fireplace_", i - 69, "_shadow.x"));
    if (i >= 77 && i <= 81)
        return Visible(Numbered("Interior\\Bed_", i - 76, ".x"), kT2);
    if (i >= 82 && i <= 86)
        return Shadow(Numbered("Interior\\Bed_", i - 81, "_Shadow.x"));
    // Row 87 is shelf 1, so this run starts at file 2: 88 gives Shelf_2.x and 91 gives Shelf_5.x.
    // The shadow run below covers all five, 92 giving number 1.
    if (i >= 88 && i <= 91)
        return Visible(Numbered("Interior\\Shelf_", i - 86, ".x"), kT2);
    if (i >= 92 && i <= 96)
        return Shadow(Numbered("Interior\\Shelf_", i - 91, "_Shadow.x"));
    // Rows 0 and 76 end up here, as does an index past the table.
    return {};
}

AppearanceMgr::Row AnimatedRow(int i)
{
    switch (i)
    {
    case 1:
        return Visible("Animated\\Human.x", {"Skinning.fxo", "SkinningAmbient.fxo", "SkinningFog.fxo"});
    case 2:
        return {"Animated\\Human_Shadow.x", {"SkinnedShadowVolume.fxo"}, true};
    case 4:
        return EffectsOnly({"Skinned_Glow.fxo"});
    default:
        return {};
    }
}

AppearanceMgr::Row MorphRow(int i)
{
    switch (i)
    {
    case 1:
        return Visible("Morph\\face_female.x", kT);
    case 2:
        return Visible("Morph\\face_male.x", kT);
    default:
        return {};
    }
}

// The names are looked up by index, with a null in slot 0. The array takes its size from
// kParticleCount, so raising the count without adding a name leaves a null entry, which AddEffect
// skips.
AppearanceMgr::Row ParticleRow(int i)
{
    static const char* const kFiles[AppearanceMgr::kParticleCount] = {nullptr,
                                                                      "Image.fxo",
                                                                      "Image_NoFog.fxo",
                                                                      "AdditiveImage.fxo",
                                                                      "SubtractiveImage.fxo",
                                                                      "Pointsprite.fxo",
                                                                      "AdditivePointsprite.fxo",
                                                                      "SubtractivePointsprite.fxo",
                                                                      "FireBillboard.fxo",
                                                                      "GossipBillboard.fxo"};
    if (i <= 0 || i >= AppearanceMgr::kParticleCount)
        return {};
    return EffectsOnly({kFiles[i]});
}

struct Entry
{
    AppearanceMgr::Space space;
    int index;
};

// The name goes only into the log line and is not a key: "Fish" stands for two groups.
struct Group
{
    const char* name;
    std::vector<Entry> entries;
};

std::vector<Entry> Statics(std::initializer_list<int> indices)
{
    std::vector<Entry> entries;
    for (int i : indices)
        entries.push_back({AppearanceMgr::kStaticSpace, i});
    return entries;
}

// Both ends are included: 9 to 14 gives six entries.
std::vector<Entry> StaticRange(int first, int last)
{
    std::vector<Entry> entries;
    for (int i = first; i <= last; ++i)
        entries.push_back({AppearanceMgr::kStaticSpace, i});
    return entries;
}

// Visible and shadow of five levels, interleaved: v, s, v + 1, s + 1, ...
std::vector<Entry> Interleaved(int visible, int shadow)
{
    std::vector<Entry> entries;
    // Interleaved(65, 70) gives 65, 70, 66, 71 and so on to 69, 74, so each level's model is
    // followed at once by its shadow.
    for (int n = 0; n < 5; ++n)
    {
        entries.push_back({AppearanceMgr::kStaticSpace, visible + n});
        entries.push_back({AppearanceMgr::kStaticSpace, shadow + n});
    }
    return entries;
}

std::vector<Entry> Join(std::vector<Entry> a, const std::vector<Entry>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The load order; each group ends with its log line.
std::vector<Group> LoadGroups()
{
    using A = AppearanceMgr;
    // Starts at 1 because particle index 0 has no effect.
    std::vector<Entry> particles;
    for (int i = 1; i < A::kParticleCount; ++i)
        particles.push_back({A::kParticleSpace, i});
    // A new row must also be entered here, or it is never loaded. The order decides the order of
    // prefetching, loading and logging, not where a result is stored; that is the entry's space
    // and index.
    return {
        {"Villager Body", {{A::kAnimatedSpace, 1}, {A::kAnimatedSpace, 2}}},
        {"Villager Faces", {{A::kMorphSpace, 2}, {A::kMorphSpace, 1}}},
        {"Tree", Statics({7, 8})},
        {"Rocks", Statics({1, 2, 3, 4})},
        {"Shrub", Statics({5, 6})},
        {"Igloo", Statics({16, 17})},
        {"Village", Statics({54, 55, 56})},
        {"Lake", Statics({57, 58, 59})},
        {"Footprints", Statics({60})},
        {"Village Decals", Statics({61})},
        {"Exit Mat", Statics({53})},
        {"Fishing Hut", Statics({18, 19})},
        {"Snow Mine", Statics({22, 23})},
        {"Forest", Statics({20, 21})},
        {"Igloo Interior", Statics({15})},
        {"Fireplaces", Interleaved(65, 70)},
        {"Beds", Interleaved(77, 82)},
        {"Trophy Case", Statics({75})},
        {"Shelves", Interleaved(87, 92)},
        {"Wood", StaticRange(9, 14)},
        {"Fish", Interleaved(24, 29)},
        {"Water", StaticRange(47, 52)},
        {"Fish", Join(Statics({39, 40}), StaticRange(34, 38))},
        {"Snow", Join(Statics({46}), StaticRange(41, 45))},
        {"Glow", {{A::kStaticSpace, A::kStaticGlow}, {A::kAnimatedSpace, A::kAnimatedGlow}}},
        {"Particles", particles},
        {"Shapes", Statics({62, 64, 63})},
    };
}

// Does not stop the load: the caller carries on, and the slot stays without that model or effect.
void ReportMissing(const std::string& file)
{
    // The box's format, "The following file was not found: \n\n%s\n\n%s", filled in.
    const std::string text = std::string(kNotFoundText) + file + "\n\n" + kNotRequiredText;
    plat::ShowMessageBox(kNotFoundTitle, text, plat::MessageBoxButtons::Ok);
    QF::LogLine(QF::kLogApplication, QF::kLogWarning)
        << "The AppearanceMgr could not get a handle to the file \"" << file.c_str() << "\"";
}

// Assigning a default value makes each element let go of what it held. The index is tested before
// it is lowered, so with three items the body sees 2, 1, 0 and the unsigned count never wraps
// inside it.
template <typename T, std::size_t N> void ClearBackToFront(T (&items)[N])
{
    for (std::size_t i = N; i-- > 0;)
        items[i] = T();
}

// Being the more specialised overload, this one is chosen for arrays of effect lists. Clearing
// destroys the handles; shrinking asks for the storage back as well.
template <std::size_t N> void ClearBackToFront(std::vector<zr::FXHandle> (&lists)[N])
{
    for (std::size_t i = N; i-- > 0;)
    {
        lists[i].clear();
        lists[i].shrink_to_fit();
    }
}

// The getters return references to these for an index outside its table. They are namespace
// constants, not locals, so such a reference stays valid after the call.
const AppearanceMgr::EffectList kNoEffects;
const zr::TexturedModel kNoModel;
const zr::MorphModel kNoMorph;

// Called twice for an entry, once to collect model names and once to load. The row must depend on
// the entry alone, or the prefetched names would not match the models asked for later.
AppearanceMgr::Row RowOf(const Entry& entry)
{
    switch (entry.space)
    {
    case AppearanceMgr::kStaticSpace:
        return StaticRow(entry.index);
    case AppearanceMgr::kAnimatedSpace:
        return AnimatedRow(entry.index);
    case AppearanceMgr::kMorphSpace:
        return MorphRow(entry.index);
    case AppearanceMgr::kParticleSpace:
        return ParticleRow(entry.index);
    }
    return {};
}

} // namespace

AppearanceMgr::AppearanceMgr()
{
    const std::vector<Group> groups = LoadGroups();
    zr::ModelMgr* models = zr::ModelMgr::Instance();
    if (models != nullptr)
    {
        // The model files are text; others parse them while this thread builds the ones before.
        std::vector<std::string> names;
        // The names are gathered in the same order as the loading loop below uses them; rows
        // without a model are passed over.
        for (const Group& group : groups)
            for (const Entry& entry : group.entries)
                if (std::string model = RowOf(entry).model; !model.empty())
                    names.push_back(std::move(model));
        models->Prefetch(names);
    }
    // Runs even without a model manager: the effects still load, and each row that names a model
    // is reported as missing.
    for (const Group& group : groups)
    {
        for (const Entry& entry : group.entries)
            Load(entry.space, entry.index, RowOf(entry));
        QF::LogLine(QF::kLogApplication, QF::kLogInfo) << "AppearanceMgr - Initialized " << group.name;
    }
    // Closes the Prefetch above, and so comes after the last Load.
    if (models != nullptr)
        models->EndPrefetch();
}

AppearanceMgr::~AppearanceMgr()
{
    // The game's wiring installs the source; it must not outlive the effect lists it hands out.
    if (zr::GetParticleEffectSource() == this)
        zr::SetParticleEffectSource(nullptr);
    // The arrays are emptied in the reverse of their declaration order, effects before prototypes.
    // A new array should take its place here accordingly.
    ClearBackToFront(particleEffects_);
    ClearBackToFront(morphEffects_);
    ClearBackToFront(staticEffects_);
    ClearBackToFront(animatedEffects_);
    ClearBackToFront(morphPrototypes_);
    ClearBackToFront(staticPrototypes_);
    ClearBackToFront(animatedPrototypes_);
}

// Fills one slot from its row. The index is not checked here, unlike in the getters, so the
// entries in LoadGroups must stay within the counts in the header.
void AppearanceMgr::Load(Space space, int index, const Row& row)
{
    EffectList* list = nullptr;
    switch (space)
    {
    case kStaticSpace:
        list = &staticEffects_[index];
        break;
    case kAnimatedSpace:
        list = &animatedEffects_[index];
        break;
    case kMorphSpace:
        list = &morphEffects_[index];
        break;
    case kParticleSpace:
        list = &particleEffects_[index];
        break;
    }
    if (!row.model.empty())
    {
        zr::ModelMgr* models = zr::ModelMgr::Instance();
        // Shadow volumes are extruded from the stored vertices; the generated channels would
        // only cost memory.
        const bool prepare = zr::g_prepareMeshes;
        // The flag is global, so it is changed only around this one model. The old value is put
        // back, rather than simply true, to keep whatever setting was in force before.
        if (row.shadow)
            zr::g_prepareMeshes = false;
        // Stays false when there is no model manager, so that case is reported like a missing
        // file.
        bool loaded = false;
        if (models != nullptr)
        {
            const char* name = row.model.c_str();
            switch (space)
            {
            case kStaticSpace:
                staticPrototypes_[index].Assign(models->CreateTexturedModel(name));
                // Success is judged by whether the assigned prototype has a resource behind it.
                loaded = staticPrototypes_[index].GetResource() != nullptr;
                break;
            case kAnimatedSpace:
                animatedPrototypes_[index].Assign(models->CreateAnimatedModel(name));
                loaded = animatedPrototypes_[index].GetResource() != nullptr;
                break;
            case kMorphSpace:
                morphPrototypes_[index].Assign(models->CreateMorphModel(name));
                loaded = morphPrototypes_[index].GetResource() != nullptr;
                break;
            // Particle appearances have no prototype array; their rows carry effects only.
            case kParticleSpace:
                break;
            }
        }
        if (row.shadow)
            zr::g_prepareMeshes = prepare;
        if (!loaded)
            ReportMissing(row.model);
    }
    // Effects are added even if the model failed to load, in the order the row names them.
    for (const char* effect : row.effects)
        AddEffect(effect, *list);
}

void AppearanceMgr::AddEffect(const char* file, EffectList& list)
{
    if (file == nullptr)
        return;
    const std::string path = std::string("Resources\\FX Files\\") + file;
    zr::FXResourceMgr* effects = zr::FXResourceMgr::Instance();
    // Without an effect manager the handle is empty, and the file is reported as missing below.
    zr::FXHandle handle = effects != nullptr ? effects->LoadFX(path) : zr::FXHandle();
    if (handle.Get() == nullptr)
    {
        ReportMissing(path);
        // Nothing is pushed for a failed file, so a list holds no empty handles and the effects
        // after it move up one place.
        return;
    }
    list.push_back(handle);
}

// The gate in front of the arrays for the getters. It is const, which is why the set of reported
// indices is mutable.
bool AppearanceMgr::InRange(Space space, int index, int count) const
{
    if (index >= 0 && index < count)
        return true;
    // insert reports true only for a new pair, so asking for static index 120 in every frame logs
    // one line. The same number in another space is a different pair and gets its own.
    if (reported_.insert({space, index}).second)
    {
        // Indexed by the Space value, which starts at 1, hence the blank first name. The order
        // must follow the enum.
        static const char* const kSpaces[] = {"", "particle", "static", "animated", "morph"};
        QF::LogLine(QF::kLogApplication, QF::kLogWarning)
            << "AppearanceMgr - no " << kSpaces[space] << " appearance " << index << "; it draws nothing";
    }
    return false;
}

// A bad index needs no check of its own: GetStaticEffects turns it into the empty list, which
// gives an empty handle here.
zr::FXHandle AppearanceMgr::GetModelPassEffect(int staticIndex) const
{
    const EffectList& list = GetStaticEffects(staticIndex);
    return list.empty() ? zr::FXHandle() : list.front();
}

zr::FXHandle AppearanceMgr::GetAnimatedPassEffect(int animatedIndex) const
{
    const EffectList& list = GetAnimatedEffects(animatedIndex);
    return list.empty() ? zr::FXHandle() : list.front();
}

// Does not copy the prototype; it asks the model manager for another model under the name of the
// prototype's resource. An index with effects only, such as 4, has no resource and gives an empty
// model.
zr::AnimatedModel AppearanceMgr::GetAnimatedModel(int animatedIndex) const
{
    zr::ModelMgr* models = zr::ModelMgr::Instance();
    if (!InRange(kAnimatedSpace, animatedIndex, kAnimatedCount) || models == nullptr)
        return {};
    const zr::ModelResource* resource = animatedPrototypes_[animatedIndex].GetResource();
    if (resource == nullptr)
        return {};
    return models->CreateAnimatedModel(resource->GetName().c_str());
}

// Both arms of the conditional are const objects of the same type, so the result is a reference
// and nothing is copied. The other range-checked getters below work the same way.
const zr::TexturedModel& AppearanceMgr::GetStaticPrototype(int index) const
{
    return InRange(kStaticSpace, index, kStaticCount) ? staticPrototypes_[index] : kNoModel;
}

const zr::MorphModel& AppearanceMgr::GetMorphPrototype(int index) const
{
    return InRange(kMorphSpace, index, kMorphCount) ? morphPrototypes_[index] : kNoMorph;
}

const AppearanceMgr::EffectList& AppearanceMgr::GetStaticEffects(int index) const
{
    return InRange(kStaticSpace, index, kStaticCount) ? staticEffects_[index] : kNoEffects;
}

const AppearanceMgr::EffectList& AppearanceMgr::GetAnimatedEffects(int index) const
{
    return InRange(kAnimatedSpace, index, kAnimatedCount) ? animatedEffects_[index] : kNoEffects;
}

const AppearanceMgr::EffectList& AppearanceMgr::GetMorphEffects(int index) const
{
    return InRange(kMorphSpace, index, kMorphCount) ? morphEffects_[index] : kNoEffects;
}

const AppearanceMgr::EffectList& AppearanceMgr::GetParticleEffects(int index) const
{
    return InRange(kParticleSpace, index, kParticleCount) ? particleEffects_[index] : kNoEffects;
}

// The key's group is a Space value and its effect the index in that space. An empty list becomes
// null, so a caller that gets a pointer can count on at least one effect. The pointer leads into
// this object's arrays and must not be used after its destruction.
const AppearanceMgr::EffectList* AppearanceMgr::GetBatchEffects(const zr::BatchKey& key) const
{
    const EffectList* list = nullptr;
    switch (key.group)
    {
    case kParticleSpace:
        list = &GetParticleEffects(key.effect);
        break;
    case kStaticSpace:
        list = &GetStaticEffects(key.effect);
        break;
    case kAnimatedSpace:
        list = &GetAnimatedEffects(key.effect);
        break;
    case kMorphSpace:
        list = &GetMorphEffects(key.effect);
        break;
    default:
        return nullptr;
    }
    return list->empty() ? nullptr : list;
}

} // namespace VQ
