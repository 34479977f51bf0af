#pragma once
// Loads each effect file once and shares it by its path; keeps the one pool that makes shared
// parameters common to every effect. Follows the display manager's loss and reset broadcasts.
#include "Display/FXResource.h"
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"
#include "Platform/Effects/EffectPool.h"

#include <map>
#include <string>

namespace zr
{

class FXResourceMgr : public QF::Singleton<FXResourceMgr>, public QF::PoolObject
{
public:
    // Where the effect editor finds the sources, relative to the game folder.
    static constexpr const char* kSourceFolder = "..\\src\\Display\\Source\\FX Files\\";

    FXResourceMgr();
    ~FXResourceMgr() override;
    FXResourceMgr(const FXResourceMgr&) = delete;
    FXResourceMgr& operator=(const FXResourceMgr&) = delete;

    // The effect already loaded under this path (exactly as written), else a new one; empty
    // when it cannot be made.
    FXHandle LoadFX(const std::string& path);
    // Called by the last handle: tears the resource down and deletes it.
    bool Release(FXResource* resource);
    using QF::Singleton<FXResourceMgr>::Release;
    void OnLostDevice();
    void OnResetDevice();
    // Builds the source (includes from the effect sources' folder) and, only when that works,
    // puts it in place of the resource's effect: handles stay valid and draw the new code. On
    // failure the running effect stays and `errors` gets the messages.
    bool Recompile(FXResource* resource, const std::string& source, std::string* errors);

    plat::EffectPool& GetPool() { return pool_; }
    const std::map<std::string, FXResource*>& GetEffects() const { return effects_; }

    // The pixel-shader level whose techniques an effect keeps: the card's own unless one was set
    // to stand for another card (tools and tests); -1 goes back to the card's. The renderer's
    // level ("Gfx_SetPSVersion", "Gfx_SetSpecular") only chooses among the kept techniques.
    void SetPixelShaderLevel(int level) { levelOverride_ = level; }
    int GetPixelShaderLevel() const;

private:
    std::map<std::string, FXResource*> effects_;
    plat::EffectPool pool_;
    int levelOverride_ = -1;
};

} // namespace zr
