#pragma once
// Turns a village name into a village: it keeps the generation parameters, builds the village
// object with its ground, lake and sections (held by its terrain) in a fixed order, keeps what the world
// needs of it afterwards (the terrain normals for decals, the surface detail level, the two masks), and
// answers the "Vil_" console commands. Everything it shapes follows from the village name, so a
// saved game can rebuild the same village from the name it stored.
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"
#include "Foundation/String.h"
#include "Game/Objects/GameLinks.h"
#include "Game/Objects/ObjectHandle.h"
#include "Game/World/TerrainHeights.h"
#include "Game/World/TerrainNormals.h"
#include "Game/World/VillagePopulation.h"
#include "Game/World/VillageSection.h"
#include "Game/World/VillagerNames.h"
#include "Game/World/WorldParticles.h"

#include <list>
#include <memory>
#include <vector>

namespace zr
{

class VillageWindow;

class VillageMgr : public QF::Singleton<VillageMgr>, public QF::PoolObject, public VQ::OBJ::VillageLink
{
public:
    using ArgumentList = std::list<QF::String>;
    // Creates the villager of an igloo and returns it through the first argument: a new one for
    // a new village, the saved one when a game is loaded (the file is the open save file).
    using ObjectCallback = VQ::OBJ::VillagerCallback;

    static constexpr int kCellExponent = 7;
    static constexpr int kObjectCellExponent = 4;
    static constexpr int kSectionExponent = 3;
    static constexpr float kWorldSize = 150.0f;
    // Appearance slots of the three village surface effects.
    static constexpr int kSurfaceAppearanceLOD0 = 54;

    // Registers the "Vil_" commands and takes the surface detail from the "Village LOD" setting.
    // The manager answers the objects' village link, and its particle link the particles'.
    VillageMgr();
    ~VillageMgr() override;
    VillageMgr(const VillageMgr&) = delete;
    VillageMgr& operator=(const VillageMgr&) = delete;

    // The world's component classes into the data-kind table; after the object manager has
    // filled it.
    static void InstallComponents();
    // The village as particles see it.
    WorldParticleLink& GetWorldParticleLink() { return particleLink_; }

    // Releases the previous village, then builds the new one; empty (with a log line) when the
    // village object cannot be built.
    VQ::OBJ::ObjectHandle GenerateVillage(const QF::String& villageName, const QF::String& villagerName,
                                          float attribute, bool isMale, ObjectCallback callback, void* file);
    // The village link: its villagers made by the request's callback, by default the new-village
    // set-up.
    VQ::OBJ::ObjectHandle GenerateVillage(const VQ::OBJ::NewVillageRequest& request) override;
    // Lets go of the village, its sections and terrain normals, and every decal. Harmless when
    // there is no village.
    void ReleaseVillage() override;
    void RemoveAllDecals() override;

    // 0 -> 54, 1 -> 55, anything else -> 56; the setting keeps 0, 1 or 2.
    void ApplyVillageLOD(long level);
    void SetVillageLOD(long level) { ApplyVillageLOD(level); }
    int GetSurfaceAppearance() const { return surfaceAppearance_; }

    QF::String GetVillagerName() const { return villagerName_; }
    void SetVillageName(const QF::String& name) { villageName_ = name; }
    const QF::String& GetVillageName() const { return villageName_; }
    VQ::OBJ::ObjectHandle GetVillage() const { return village_; }

    // The generation parameters as the height steps read them.
    TerrainParams GetTerrainParams() const;
    float GetH() const { return H_; }
    float GetLacunarity() const { return lacunarity_; }
    float GetGain() const { return gain_; }
    float GetOffset() const { return offset_; }
    float GetScale() const { return scale_; }

    // Of the current village; empty when there is none.
    const std::vector<TerrainNormal>& GetTerrainNormals() const { return terrainNormals_; }
    // The terrain component's; null without a village.
    const VillageSection* GetSections() const;
    const MaskTexels* GetBorderMask() const { return borderMask_.get(); }
    const MaskTexels* GetLakeMask() const { return lakeMask_.get(); }
    // The same masks on the device; they stay until the next generation or the manager's end.
    const TextureFileHandle& GetBorderTexture() const { return borderTexture_; }
    const TextureFileHandle& GetLakeTexture() const { return lakeTexture_; }
    float GetLakeCentreX() const { return lakeCentre_[0]; }
    float GetLakeCentreY() const { return lakeCentre_[1]; }
    float GetLakeRadius() const { return lakeRadius_; }
    // Where the population put the forest and the snow mine, and how far to keep from them.
    float GetForestSiteX() const { return forestSite_[0]; }
    float GetForestSiteY() const { return forestSite_[1]; }
    float GetSnowMineSiteX() const { return snowMineSite_[0]; }
    float GetSnowMineSiteY() const { return snowMineSite_[1]; }
    float GetForestRadius() const { return forestRadius_; }
    float GetSnowMineRadius() const { return snowMineRadius_; }
    float GetVillageRadius() const { return villageRadius_; }
    int GetVerticesPerSide() const { return verticesPerSide_; }
    int GetSectionsPerSide() const { return sectionsPerSide_; }
    VillagerDrawTables& GetDrawTables() { return drawTables_; }
    // The ground decals the population laid: igloo light pools and dirt under plants.
    const std::vector<GroundDecal>& GetDecals() const { return decals_; }
    // The gossip icon sheet with this village's portraits, held while the village lives so that
    // the portraits stay even before the emote effect takes the sheet; empty without a village.
    const TextureFileHandle& GetGossipIcons() const { return gossipIcons_; }
    // The tweak window of the noise parameters, "VillageTweakWindow" among the debug windows.
    VillageWindow& GetTweakWindow() { return *tweakWindow_; }

    // The console commands.
    static void CmdSetName(const ArgumentList& args);
    static void CmdRecreate(const ArgumentList& args);
    static void CmdSetH(const ArgumentList& args);
    static void CmdSetLacunarity(const ArgumentList& args);
    static void CmdSetGain(const ArgumentList& args);
    static void CmdSetOffset(const ArgumentList& args);
    static void CmdSetScale(const ArgumentList& args);
    static void CmdSaveBorderTexture(const ArgumentList& args);
    static void CmdDestroy(const ArgumentList& args);
    static void CmdSetLOD(const ArgumentList& args);

private:
    friend class VillagePopulation;
    std::unique_ptr<VillageWindow> tweakWindow_;
    WorldParticleLink particleLink_;
    void BuildVillage();

    ObjectCallback callback_ = nullptr;
    void* callbackFile_ = nullptr;
    float H_ = 0.5f;
    float octaves_ = 4.0f;
    float lacunarity_ = 1.7f;
    float offset_ = 1.0f;
    float gain_ = 2.0f;
    float scale_ = 10.0f;
    QF::String villageName_;
    QF::String villagerName_;
    bool villagerIsMale_ = false;
    float villagerAttribute_ = 0.0f;
    int cellExponent_ = 0;
    int sectionExponent_ = 0;
    int sectionsPerSide_ = 0;
    int verticesPerSide_ = 0;
    float worldSize_ = 0.0f;
    float heightScale_ = 12.0f;
    float bowlHeight_ = 1.5f;
    std::unique_ptr<MaskTexels> borderMask_;
    std::unique_ptr<MaskTexels> lakeMask_;
    TextureFileHandle borderTexture_;
    TextureFileHandle lakeTexture_;
    VQ::OBJ::ObjectHandle village_;
    float lakeCentre_[2] = {0.0f, 0.0f};
    float forestSite_[2] = {0.0f, 0.0f};
    float snowMineSite_[2] = {0.0f, 0.0f};
    float lakeRadius_ = 0.0f;
    float forestRadius_ = 0.0f;
    float snowMineRadius_ = 0.0f;
    float villageRadius_ = 20.0f;
    int surfaceAppearance_ = kSurfaceAppearanceLOD0 + 2;
    std::vector<TerrainNormal> terrainNormals_;
    VillagerDrawTables drawTables_;
    std::vector<GroundDecal> decals_;
    TextureFileHandle gossipIcons_;
};

} // namespace zr
